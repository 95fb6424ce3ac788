// namespaces_bench.cpp - a workspace target of five libraries of 2,000 entries each, in 50 namespaces: the
// target's namespace listing and the windows of one namespace, next to the shared library's own listing of
// the same patterns over the same libraries into a callback that copies name, comment and size. The two
// listings together must take at most twice the shared library's time.
//
// The libraries and the workspace are made once per run in ORVANTA_BENCH_DIR (default: the temporary folder).
#include <benchmark/benchmark.h>
#include <qxhost/host.h>
#include <qxhost/workspace_files.h>

#include <filesystem>
#include <string>
#include <vector>

#include "entry_copy_support.h"
#include "list_bench_support.h"
#include "providers/file_items.h"
#include "providers/namespace_items.h"
#include "ratio_reporter.h"

namespace {

constexpr int kLibraries = 5;
constexpr int kEntries = 2000;  // per library: 500 windows and 500 functions, each compiled and as source
constexpr int kNamespaces = 50;

std::filesystem::path Folder() { return bench::BenchFolder("namespaces_bench"); }

std::u16string LibraryPath(int library) { return text::Format(u"B:\\lib%d.qxl", library); }

void WriteLibraries() {
  const std::string data(256, 'x');
  for (int l = 0; l < kLibraries; ++l) {
    ShrLibraryCreate(nullptr, LibraryPath(l).c_str(), u"benchmark");
    HLIBRARY library = ShrLibraryOpen(nullptr, LibraryPath(l).c_str(), SHR_LIBRARY_READWRITE, 0);
    ShrLibraryBeginBatch(library);
    for (int i = 0; i < kEntries / 4; ++i) {
      const int space = (i * 7 + l) % kNamespaces;
      for (const char16_t* entry : {u"ns%02d::w_%05d.win", u"ns%02d::w_%05d.srw", u"ns%02d::f_%05d.fun",
                                    u"ns%02d::f_%05d.srf"}) {
        const std::u16string name = text::Format(entry, space, l * kEntries + i);
        ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u"an entry. see ns::other");
        ShrEntryWrite(library, data.data(), static_cast<DWORD>(data.size()));
        ShrEntryClose(library);
      }
    }
    ShrLibraryEndBatch(library, TRUE);
    ShrLibraryClose(library);
  }
}

// A host with the workspace of one target over the five libraries open.
class WorkspaceFixture {
 public:
  WorkspaceFixture() {
    static const bool written = [] {
      Folder();
      WriteLibraries();
      qxhost::TargetDefinition target{u"B:\\app.qxt", u"app", LibraryPath(0), {}};
      for (int l = 0; l < kLibraries; ++l) target.libraries.push_back(LibraryPath(l));
      qxhost::WorkspaceDefinition workspace{u"B:\\demo.qxw", {target.path}, target.path};
      return qxhost::WriteTargetFile(target) && qxhost::WriteWorkspaceFile(workspace);
    }();
    qxhost::HostOptions options;
    options.frameWindow = false;
    m_host = qxhost::IdeHost::Create(options);
    m_ready = written && m_host->OpenWorkspace(u"B:\\demo.qxw").empty();
  }
  [[nodiscard]] bool Ready() const { return m_ready; }
  IQX_ServiceContainer* Services() { return m_host->Services(); }

 private:
  std::unique_ptr<qxhost::IdeHost> m_host;
  bool m_ready = false;
};

int CountChildren(IUB_ProviderItem* item) {
  InterfacePtr<IEnumObjects> children;
  item->GetChildren(children.Out());
  int count = 0;
  for (InterfacePtr<IUnknown> child; children && children->Next(1, child.Out(), nullptr) == S_OK;) ++count;
  return count;
}

// The target's namespaces listed, then the windows of one of them.
void NamespacesAndWindows(benchmark::State& state) {
  WorkspaceFixture fixture;
  if (!fixture.Ready()) return state.SkipWithError("the workspace does not open");
  StringObjectPtr filesUrl(u"file://B:\\app.qxt?tag=1");
  StringObjectPtr windowsUrl(u"file://B:\\app.qxt?tag=1&target=B:\\app.qxt&nsName=ns07");
  InterfacePtr<IUB_ProviderItem> files, windows;
  FP_CreateFileExpansions(fixture.Services(), filesUrl.Get(), IID_IUB_ProviderItem, reinterpret_cast<void**>(files.Out()));
  CUB_NSWindowExpansions::Create(fixture.Services(), windowsUrl.Get(), IID_IUB_ProviderItem,
                                 reinterpret_cast<void**>(windows.Out()));
  for (auto _ : state) {
    if (CountChildren(files.Get()) != kNamespaces + 1) state.SkipWithError("not every namespace listed");
    if (CountChildren(windows.Get()) != kLibraries * kEntries / 4 / kNamespaces)
      state.SkipWithError("not every window listed");
  }
}

using bench::CopiedEntry;
using bench::CopyEntry;

// The same patterns over the same libraries: five source kinds for the namespaces, then both window patterns.
void SharedListing(benchmark::State& state) {
  WorkspaceFixture fixture;
  if (!fixture.Ready()) return state.SkipWithError("the workspace does not open");
  for (auto _ : state) {
    std::vector<CopiedEntry> entries;
    for (const auto& patterns : {std::vector<LPCWSTR>{u".*srw$", u".*srs$", u".*sru$", u".*srf$", u".*srm$"},
                                 std::vector<LPCWSTR>{u".*win$", u".*srw$"}})
      for (int l = 0; l < kLibraries; ++l) {
        HLIBRARY library = ShrLibraryOpen(nullptr, LibraryPath(l).c_str(), SHR_LIBRARY_READ, 0);
        for (LPCWSTR pattern : patterns) ShrLibraryListEntriesEx(library, pattern, CopyEntry, &entries);
        ShrLibraryClose(library);
      }
    if (entries.size() != static_cast<size_t>(kLibraries * kEntries)) state.SkipWithError("not every entry listed");
  }
}

}  // namespace

BENCHMARK(NamespacesAndWindows)->Name("NamespacesAndWindows")->Unit(benchmark::kMillisecond);
BENCHMARK(SharedListing)->Name("SharedListing")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter({{"NamespacesAndWindows", "SharedListing", 2.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  std::filesystem::remove_all(Folder());
  return met ? 0 : 2;
}
