// object_browser_bench.cpp - the object Browser over 500 and 2,000 user objects of 20 members each (10
// functions with arguments, 5 events, 5 instance variables) in four libraries: opened on the User Object tab
// until every class shows, then each class selected with its Functions and Instance Variables open. The
// baseline is the same run's machine queries alone: the class names, each class found, its function indexes
// and members, its instance variables and their type names.
//
// The libraries are written once per run in ORVANTA_BENCH_DIR (default: the temporary folder) and compiled by
// the machine's compile core; only the Browser's work and the queries are measured.
#include <benchmark/benchmark.h>
#include <qxhost/host.h>
#include <qxhost/services.h>
#include <qxhost/workspace_files.h>
#include <qxshr190.h>
#include <qxvm190.h>

#include <automation.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library_bench_support.h"
#include "objectbrowser/browser_dialog.h"
#include "objectbrowser/multi_tree.h"
#include "ratio_reporter.h"
#include "source/compiled_entry.h"

namespace {

constexpr int kLibraries = 4;
constexpr int64_t kSmall = 500;
constexpr int64_t kLarge = 2000;
constexpr int kUserObjectTab = 4;

std::u16string UserObjectSource(const std::u16string& name) {
  std::u16string text = u"global type " + name + u" from userobject\r\n";
  for (int e = 1; e <= 5; ++e) text += bench::Numbered("event ue_event%d (long al_row, string as_text)\r\n", e);
  text += u"end type\r\n\r\ntype variables\r\n";
  for (int v = 1; v <= 5; ++v) text += bench::Numbered("long il_value%d\r\n", v);
  text += u"end variables\r\n\r\nforward prototypes\r\n";
  std::u16string bodies;
  for (int f = 1; f <= 10; ++f) {
    std::u16string prototype = bench::Numbered("public function long of_function%d", f) +
                               u" (long al_first, readonly string as_second)";
    text += prototype + u"\r\n";
    bodies += u"\r\n" + prototype + u"\r\nreturn al_first\r\nend function\r\n";
  }
  return text + u"end prototypes\r\n" + bodies;
}

void WriteCompiled(const std::u16string& path, const std::vector<std::pair<std::u16string, std::u16string>>& sources) {
  if (ShrLibraryCreate(nullptr, path.c_str(), u"bench") != 0) std::exit(1);
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!library || ShrLibraryBeginBatch(library) != 0) std::exit(1);
  std::vector<std::u16string> names;
  for (const auto& [name, text] : sources) {
    ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u"an object of the benchmark");
    ShrEntryWrite(library, text.data(), static_cast<DWORD>(text.size() * sizeof(char16_t)));
    ShrEntryClose(library);
    names.push_back(name);
  }
  if (ShrLibraryEndBatch(library, TRUE) != 0) std::exit(1);
  std::vector<std::pair<std::u16string, qxvm::SourceError>> failures;
  if (qxvm::CompileSourceEntries(library, names, {}, &failures) != static_cast<int>(names.size())) {
    std::fprintf(stderr, "%zu entries do not compile; the first at line %d: %s\n", failures.size(),
                 failures.empty() ? 0 : failures.front().second.line,
                 failures.empty() ? "" : text::ToUtf8(failures.front().second.message).c_str());
    std::exit(1);
  }
  ShrLibraryClose(library);
}

// A workspace of one target: the application and count user objects spread over four libraries.
std::u16string WriteWorkspace(int64_t count) {
  std::u16string folder = bench::Numbered("B:\\objects%lld", count);
  CreateDirectoryW(folder.c_str(), nullptr);
  std::vector<std::u16string> libraries;
  for (int l = 0; l < kLibraries; ++l) {
    std::vector<std::pair<std::u16string, std::u16string>> sources;
    if (l == 0)
      sources.emplace_back(u"benchapp.sra", u"global type benchapp from application\r\nend type\r\n"
                                            u"global benchapp benchapp\r\n");
    for (int64_t i = l; i < count; i += kLibraries) {
      std::u16string name = bench::Numbered("u_object_%05lld", i);
      sources.emplace_back(name + u".sru", UserObjectSource(name));
    }
    libraries.push_back(folder + bench::Numbered("\\objects%lld.qxl", l + 1));
    WriteCompiled(libraries.back(), sources);
  }
  qxhost::TargetDefinition target{folder + u"\\bench.qxt", u"benchapp", libraries.front(), libraries};
  qxhost::WorkspaceDefinition workspace{folder + u"\\bench.qxw", {target.path}, target.path};
  if (!qxhost::WriteTargetFile(target) || !qxhost::WriteWorkspaceFile(workspace)) std::exit(1);
  return workspace.path;
}

struct Bench {
  std::filesystem::path folder;
  std::unique_ptr<qxhost::IdeHost> host;
  std::u16string small, large;
  int64_t open = 0;  // the size whose workspace is open
};

Bench& Setup() {
  static Bench* bench = [] {
    auto* b = new Bench;
    b->folder = bench::MapBenchFolder("orvanta-object-browser-");
    std::filesystem::create_directories(b->folder / "home");
    ::setenv("ORVANTA_HOME", (b->folder / "home").c_str(), 1);
    b->small = WriteWorkspace(kSmall);
    b->large = WriteWorkspace(kLarge);
    b->host = qxhost::IdeHost::Create();
    if (!b->host) std::exit(1);
    std::atexit([] { std::filesystem::remove_all(Setup().folder); });
    return b;
  }();
  return *bench;
}

IdeContext* TargetContext(IdeContext* context) {
  IQX_Workspace* workspace = nullptr;
  context->serviceProvider->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(&workspace));
  IQX_Target* target = nullptr;
  workspace->GetCurrentTarget(&target);
  IQX_ServiceContainer* services = nullptr;
  target->GetServices(&services);
  IdeContext* found = nullptr;
  services->QueryService(IID_IQX_IdeContext, reinterpret_cast<void**>(&found));
  services->Release();
  target->Release();
  workspace->Release();
  return found;
}

bool QueryEveryClass(void* vm, int64_t count);

// The IDE with the workspace of that size open, its machine having read every class once: the machine reads an
// object's entry when first asked for it, and neither side should pay for that.
IdeContext* OpenSize(int64_t count) {
  Bench& b = Setup();
  if (b.open != count) {
    if (!b.host->OpenWorkspace(count == kSmall ? b.small : b.large).empty()) std::exit(1);
    b.open = count;
    if (!QueryEveryClass(TargetContext(b.host->Context())->vm, count)) std::exit(1);
  }
  return b.host->Context();
}

HTREEITEM Heading(HWND right, std::u16string_view text) {
  for (HTREEITEM item = TreeView_GetRoot(right); item; item = TreeView_GetNextSibling(right, item))
    if (qxlib::browser::BrowserTree_ItemText(right, item) == text) return item;
  return nullptr;
}

int ChildCount(HWND tree, HTREEITEM parent) {
  int count = 0;
  for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item)) ++count;
  return count;
}

// Opens the Browser on the User Object tab and selects every class with its two headings open; false when a
// pane does not show what it should.
bool BrowseEveryClass(IdeContext* context, int64_t count) {
  if (PL_Browser(context, 0) != 1) return false;
  HWND dialog = context->windows->browser;
  HWND panes = automation::FindControlByClass(dialog, kMultiTreeClass);
  HWND left = qxlib::browser::LeftPane(panes), right = qxlib::browser::RightPane(panes);
  automation::SelectTab(automation::FindControl(dialog, 10039), kUserObjectTab);
  bool shown = TreeView_GetCount(left) == static_cast<UINT>(count);
  // Opened once, the headings stay open from class to class.
  PL_SetBrowserLeftFocus(left);
  for (const char16_t* text : {u"Functions", u"Instance Variables"}) {
    HTREEITEM heading = Heading(right, text);
    TreeView_SelectItem(right, heading);
    TreeView_Expand(right, heading, TVE_EXPAND);
  }
  PL_SetBrowserLeftFocus(left);
  for (HTREEITEM item = TreeView_GetRoot(left); item && shown; item = TreeView_GetNextSibling(left, item)) {
    TreeView_SelectItem(left, item);
    shown = ChildCount(right, Heading(right, u"Instance Variables")) == 5 &&
            ChildCount(right, Heading(right, u"Functions")) >= 10;
  }
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  automation::PumpMessages();
  return shown;
}

void Browser(benchmark::State& state) {
  IdeContext* context = OpenSize(state.range(0));
  for (auto _ : state)
    if (!BrowseEveryClass(context, state.range(0))) state.SkipWithError("the Browser does not show every class");
}

// The machine's answers the Browser turns into lines, asked directly.
bool QueryEveryClass(void* vm, int64_t count) {
  LONG names = 0;
  LPWSTR* classes = VmListClassNames(vm, VM_KIND_USER_OBJECT, &names);
  bool complete = names == count;
  for (LONG c = 0; c < names && complete; ++c) {
    DWORD handle = VmGetClassHandle(vm, VmFindClassByName(vm, nullptr, classes[c], VM_KIND_USER_OBJECT), classes[c]);
    LONG functions = 0;
    WORD* indexes = VmGetFunctionIndexes(vm, handle, 1, 1, &functions);
    for (LONG f = 0; f < functions; ++f) {
      LONG argCount = 0, access = 0, external = 0, hidden = 0, inherited = 0;
      LPCWSTR name = nullptr, result = nullptr;
      VmArgumentRecord* arguments = VmGetClassMember(vm, handle, indexes[f], &argCount, &name, &result, &access,
                                                     &external, &hidden, nullptr, nullptr, &inherited, nullptr,
                                                     nullptr);
      for (LONG a = 0; a < argCount; ++a) VmFree(vm, arguments[a].arrayText);
      VmFree(vm, arguments);
    }
    VmFree(vm, indexes);
    LONG variables = 0;
    VmVariableRecord* records = VmListInstanceVariables(vm, handle, &variables);
    for (LONG v = 0; v < variables; ++v) benchmark::DoNotOptimize(VmGetClassInfo(vm, records[v].type));
    VmFree(vm, records);
    complete = functions >= 10 && variables == 5;
  }
  VmFree(vm, classes);
  return complete;
}

void Baseline(benchmark::State& state) {
  void* vm = TargetContext(OpenSize(state.range(0)))->vm;
  for (auto _ : state)
    if (!QueryEveryClass(vm, state.range(0))) state.SkipWithError("the machine does not answer for every class");
}

BENCHMARK(Browser)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Baseline)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter({{"Browser/500/iterations:3", "Baseline/500/iterations:3", 3.0},
                                 {"Browser/2000/iterations:3", "Baseline/2000/iterations:3", 3.0},
                                 {"Browser/2000/iterations:3", "Browser/500/iterations:3", 4.5}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 1;
}
