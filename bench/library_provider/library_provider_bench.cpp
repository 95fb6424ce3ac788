// library_provider_bench.cpp - the "Windows" node of a library opened in the list browser until every row
// shows, next to the shared library's own listing of the same two patterns into a callback that copies name,
// comment and size. The node must take at most twice the listing's time, and grow no worse than n log n from
// 2,500 to 10,000 windows.
//
// Each library (n ".win" and n ".srw" entries) is made once per run in ORVANTA_BENCH_DIR (default: the
// temporary folder), in one batch, since only the work measured counts.
#include <benchmark/benchmark.h>
#include <qxhost/host.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entry_copy_support.h"
#include "list_bench_support.h"
#include "providers/kind_nodes.h"
#include "ratio_reporter.h"

namespace {

std::filesystem::path BenchFolder() { return bench::BenchFolder("library_provider_bench"); }

// The library of n windows: each with a compiled entry and its source, with a comment.
std::u16string WindowLibrary(int windows) {
  static std::map<int, std::u16string> made;
  if (auto found = made.find(windows); found != made.end()) return found->second;
  BenchFolder();
  std::u16string path = text::Format(u"B:\\windows%d.qxl", windows);
  ShrLibraryCreate(nullptr, path.c_str(), u"benchmark");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ShrLibraryBeginBatch(library);
  const std::string data(256, 'x');
  for (int i = 0; i < windows; ++i) {
    for (const char16_t* suffix : {u"win", u"srw"}) {
      std::u16string name = text::Format(u"w_%06d.%s", (i * 7919) % windows, suffix);
      std::u16string comment = text::Format(u"window %d (%s)", i, suffix);
      ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, comment.c_str());
      ShrEntryWrite(library, data.data(), static_cast<DWORD>(data.size()));
      ShrEntryClose(library);
    }
  }
  ShrLibraryEndBatch(library, TRUE);
  ShrLibraryClose(library);
  made[windows] = path;
  return path;
}

using bench::ListFixture;

// The node opened in the list, read afresh: the library listed, each entry item made and shown as a row.
void WindowsNodeInList(benchmark::State& state) {
  const int windows = static_cast<int>(state.range(0));
  std::u16string library = WindowLibrary(windows);
  ListFixture fixture;
  std::u16string url = u"file://" + library + u"?type=Library";
  StringObjectPtr urlText(url.c_str());
  InterfacePtr<IUB_ProviderItem> node;
  UB_CreateWindowExpansions(fixture.Services(), urlText.Get(), IID_IUB_ProviderItem,
                            reinterpret_cast<void**>(node.Out()));
  fixture.Browser()->OpenRoot(node.Get());
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    fixture.Browser()->Refresh(0);
    if (fixture.Rows() != windows) state.SkipWithError("not every window shows");
  }
  state.SetComplexityN(windows);
}

// The node's own part: its children listed and made, without a browser.
void WindowsNodeChildren(benchmark::State& state) {
  const int windows = static_cast<int>(state.range(0));
  std::u16string library = WindowLibrary(windows);
  ListFixture fixture;
  std::u16string url = u"file://" + library + u"?type=Library";
  StringObjectPtr urlText(url.c_str());
  InterfacePtr<IUB_ProviderItem> node;
  UB_CreateWindowExpansions(fixture.Services(), urlText.Get(), IID_IUB_ProviderItem,
                            reinterpret_cast<void**>(node.Out()));
  for (auto _ : state) {
    InterfacePtr<IEnumObjects> children;
    node->GetChildren(children.Out());
    int count = 0;
    for (InterfacePtr<IUnknown> child; children && children->Next(1, child.Out(), nullptr) == S_OK;) ++count;
    if (count != windows) state.SkipWithError("not every window listed");
  }
}

using bench::CopiedEntry;
using bench::CopyEntry;

// The shared library's listing of the same two patterns.
void SharedListing(benchmark::State& state) {
  const int windows = static_cast<int>(state.range(0));
  std::u16string path = WindowLibrary(windows);
  for (auto _ : state) {
    std::vector<CopiedEntry> entries;
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    ShrLibraryListEntriesEx(library, u".*win$", CopyEntry, &entries);
    ShrLibraryListEntriesEx(library, u".*srw$", CopyEntry, &entries);
    ShrLibraryClose(library);
    if (entries.size() != static_cast<size_t>(2 * windows)) state.SkipWithError("not every entry listed");
  }
}

}  // namespace

// Repeated and interleaved, so that the ratios compare medians: a vCPU that slows down for a while slows
// every size and the baseline alike.
constexpr int kRepetitions = 5;
BENCHMARK(WindowsNodeInList)->Name("WindowsNode")->Arg(2500)->Arg(10000)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowsNodeChildren)->Name("WindowsNodeChildren")->Arg(2500)->Arg(10000)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(SharedListing)->Name("SharedListing")->Arg(2500)->Arg(10000)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!bench::InitializeInterleaved(argc, argv)) return 1;
  // n log n from 2,500 to 10,000: 4 * log(10000) / log(2500).
  const double growth = 4.0 * std::log(10000.0) / std::log(2500.0);
  // The runs' names, as repeated runs are named.
  const auto run = [](const char* name) { return std::string(name) + "/repeats:" + std::to_string(kRepetitions); };
  bench::RatioReporter reporter({
      {run("WindowsNode/10000"), run("SharedListing/10000"), 2.0},
      {run("WindowsNode/2500"), run("SharedListing/2500"), 2.0},
      {run("WindowsNode/10000"), run("WindowsNode/2500"), growth},
      {run("WindowsNodeChildren/10000"), run("SharedListing/10000"), 0},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  std::filesystem::remove_all(BenchFolder());
  return met ? 0 : 2;
}
