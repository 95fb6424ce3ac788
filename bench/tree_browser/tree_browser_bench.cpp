// tree_browser_bench.cpp - a tree browser made through its export in the real host, over the tests'
// provider: opening a root and expanding every node of a tree of n items, then refreshing it (a rebuild that
// opens every node again), also with the last node selected, which the refresh selects again by its URL. All
// should grow as n log n, never n squared.
//
// Two shapes: "deep" has n/100 folders of 100 items each, "flat" one folder of n items (its sort is the
// largest single piece of work).
#include <benchmark/benchmark.h>
#include <painter_exports.h>
#include <qxhost/host.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/browser/browser.h"
#include "growth_reporter.h"
#include "tree_provider.h"

namespace {

constexpr int kFolderSize = 100;

// Labels in a scrambled order, the same for every run, so that the sort has work to do.
std::u16string Label(uint32_t& seed, int i) {
  seed = seed * 1664525u + 1013904223u;
  return text::Format(u"w_%08x_%d", seed, i);
}

std::shared_ptr<treetest::TreeModel> Model(int count, bool flat) {
  auto model = std::make_shared<treetest::TreeModel>();
  model->Add(u"B:\\root");
  uint32_t seed = 12345;
  int folders = flat ? 1 : std::max(1, count / kFolderSize);
  int perFolder = flat ? count : kFolderSize;
  for (int f = 0; f < folders; ++f) {
    std::u16string folder = text::Format(u"B:\\root\\d%05d", f);
    model->AddChild(u"B:\\root", folder);
    for (int i = 0; i < perFolder; ++i) {
      treetest::NodeSetup leaf;
      leaf.label = Label(seed, i);
      leaf.type = u"Window";
      model->AddChild(folder, folder + u"\\" + leaf.label, leaf);
    }
  }
  return model;
}

struct Session {
  std::unique_ptr<qxhost::IdeHost> host = qxhost::IdeHost::Create();
  HWND window = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 600, nullptr,
                                nullptr, nullptr, nullptr);
  IUB_Browser* browser = nullptr;

  Session() {
    PL_CreateTreeBrowser(host->Services(), IID_IUB_Browser, window, reinterpret_cast<void**>(&browser));
    if (browser) browser->Move(0, 0, 400, 600);
  }
  ~Session() {
    HWND own = nullptr;
    if (browser) browser->GetWindow(&own);
    if (own) DestroyWindow(own);
    if (browser) browser->Release();
    DestroyWindow(window);
  }
  HWND Tree() const {
    HWND control = nullptr;
    browser->GetControl(&control);
    return control;
  }
};

// Opens the root and expands every folder under it; the number of nodes shown.
UINT OpenAndExpand(Session& session, const std::shared_ptr<treetest::TreeModel>& model) {
  InterfacePtr<IUB_ProviderItem> root = treetest::MakeTreeItem(session.host->Services(), model, u"B:\\root");
  session.browser->OpenRoot(root.Get());
  HWND tree = session.Tree();
  for (HTREEITEM folder = TreeView_GetChild(tree, TreeView_GetRoot(tree)); folder;
       folder = TreeView_GetNextSibling(tree, folder))
    TreeView_Expand(tree, folder, TVE_EXPAND);
  return TreeView_GetCount(tree);
}

void Expect(benchmark::State& state, UINT shown, int count, bool flat) {
  UINT expected = static_cast<UINT>(1 + count + (flat ? 1 : count / kFolderSize));
  if (shown != expected) state.SkipWithError("the tree does not show every item");
}

void OpenAndExpandAll(benchmark::State& state, bool flat) {
  int count = static_cast<int>(state.range(0));
  auto model = Model(count, flat);
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    auto session = std::make_unique<Session>();
    timing.ResumeTiming();
    UINT shown = OpenAndExpand(*session, model);
    timing.PauseTiming();
    Expect(state, shown, count, flat);
    session.reset();
    timing.ResumeTiming();
  }
  state.SetComplexityN(count);
}

// The last node of the tree, the deepest in the last folder.
HTREEITEM LastNode(HWND tree) {
  HTREEITEM last = TreeView_GetRoot(tree);
  for (HTREEITEM child = last; child; child = TreeView_GetChild(tree, last)) {
    last = child;
    while (HTREEITEM next = TreeView_GetNextSibling(tree, last)) last = next;
  }
  return last;
}

std::u16string NodeText(HWND tree, HTREEITEM node) {
  WCHAR text[128] = {};
  TVITEMW item = {};
  item.mask = TVIF_TEXT;
  item.hItem = node;
  item.pszText = text;
  item.cchTextMax = 128;
  if (!node || !TreeView_GetItem(tree, &item)) return {};
  return text;
}

// With selectLast, the last node is selected first and must be selected again after the refresh.
void RefreshAll(benchmark::State& state, bool flat, bool selectLast) {
  int count = static_cast<int>(state.range(0));
  auto model = Model(count, flat);
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    auto session = std::make_unique<Session>();
    OpenAndExpand(*session, model);
    HWND tree = session->Tree();
    std::u16string label;
    if (selectLast) {
      HTREEITEM last = LastNode(tree);
      label = NodeText(tree, last);
      TreeView_SelectItem(tree, last);
    }
    timing.ResumeTiming();
    session->browser->Refresh(0);
    timing.PauseTiming();
    Expect(state, TreeView_GetCount(tree), count, flat);
    if (selectLast && NodeText(tree, TreeView_GetSelection(tree)) != label)
      state.SkipWithError("the selection did not come back");
    session.reset();
    timing.ResumeTiming();
  }
  state.SetComplexityN(count);
}

void DeepOpenAndExpand(benchmark::State& state) { OpenAndExpandAll(state, false); }
void DeepRefresh(benchmark::State& state) { RefreshAll(state, false, false); }
void FlatOpenAndExpand(benchmark::State& state) { OpenAndExpandAll(state, true); }
void FlatRefresh(benchmark::State& state) { RefreshAll(state, true, false); }
void DeepRefreshSelected(benchmark::State& state) { RefreshAll(state, false, true); }
void FlatRefreshSelected(benchmark::State& state) { RefreshAll(state, true, true); }

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(5000)->Arg(10000)->Arg(20000)->Repetitions(browserbench::kRepetitions)->ReportAggregatesOnly(true);
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
}

BENCHMARK(DeepOpenAndExpand)->Apply(Sizes);
BENCHMARK(DeepRefresh)->Apply(Sizes);
BENCHMARK(FlatOpenAndExpand)->Apply(Sizes);
BENCHMARK(FlatRefresh)->Apply(Sizes);
BENCHMARK(DeepRefreshSelected)->Apply(Sizes);
BENCHMARK(FlatRefreshSelected)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) { return browserbench::RunWithGrowth(argc, argv); }
