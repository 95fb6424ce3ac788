// import_rebuild_bench.cpp - 1,000 and 4,000 query export files through the import pipeline (import, type
// compile and regeneration passes, no rebuild), against reading each file's text with ShrFileReadText and
// writing it as one entry in the same run.
//
// The files are written once per run in ORVANTA_BENCH_DIR (default: the temporary folder); each timed run
// imports into a fresh library made outside the timing.
#include <benchmark/benchmark.h>
#include <qxshr190.h>
#include <qxsys190/context.h>
#include <qxvm190.h>
#include <win/text.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "entrydialogs/importrebuild/import_rebuild.h"
#include "library_bench_support.h"
#include "ratio_reporter.h"

namespace {

// Times an import of export files against a plain read-and-store of the same files, at two file
// counts, and turns the ratios into the exit code. The first benchmark to run triggers Setup,
// which writes the files for both counts and builds the item lists that later runs share. Each
// iteration then gets a new library from FreshLibrary with the timing paused. The names main gives
// the reporter come from RunName and must match the registered runs.
constexpr int64_t kSmall = 1000;
constexpr int64_t kLarge = 4000;
// The repeated line has 84 characters with its line end, so a file's body is 40 * 84 = 3,360
// characters after the two header lines.
constexpr size_t kQueryLines = 40;

using bench::Numbered;

std::u16string QueryOf(int64_t i) { return Numbered("q_%06lld", i); }
std::u16string FolderOf(int64_t count) { return Numbered("B:\\queries%lld\\", count); }
// The kind becomes part of the printf format, so it must hold no percent sign: "import" with 1000
// gives B:\import1000.qxl.
std::u16string LibraryOf(int64_t count, const char* kind) {
  return Numbered((std::string("B:\\") + kind + "%lld.qxl").c_str(), count);
}

struct Bench {
  std::filesystem::path folder;
  IdeContext context{};
  // Resized once, before any item's address goes into a list; resizing later would move the items
  // and leave those addresses dangling.
  std::vector<ImportItem> items[2];
  std::deque<std::u16string> texts;  // the items' paths and names, which stay where they are
  ShrList* lists[2] = {};
};

void WriteQueries(int64_t count) {
  std::u16string folder = FolderOf(count);
  CreateDirectoryW(folder.c_str(), nullptr);
  for (int64_t i = 0; i < count; ++i) {
    std::u16string name = QueryOf(i) + u".srq";
    std::u16string text = u"$QXExportHeader$" + name + u"\r\n$QXExportComments$query " + QueryOf(i) + u"\r\n";
    for (size_t line = 0; line < kQueryLines; ++line)
      text += u"select orders.id, orders.customer, orders.total from orders where orders.id > 1000\r\n";
    HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (!ShrFileWriteText(nullptr, file, text.data(), static_cast<int>(text.size()), nullptr, 0,
                          SHR_ENCODING_UNICODE_LE))
      std::exit(1);
    CloseHandle(file);
  }
}

// The static's initializer runs on the first call only. The Bench is never deleted, so pointers
// into it hold until the process ends.
Bench& Setup() {
  static Bench* bench = [] {
    auto* b = new Bench;
    b->folder = bench::MapBenchFolder("orvanta-import-rebuild-");
    b->context.pool = ShrHeapCreate(0);
    int slot = 0;
    for (int64_t count : {kSmall, kLarge}) {
      WriteQueries(count);
      auto& items = b->items[slot];
      items.resize(static_cast<size_t>(count));
      b->lists[slot] = ShrListCreate(b->context.pool, 0);
      for (int64_t i = 0; i < count; ++i) {
        ImportItem& item = items[static_cast<size_t>(i)];
        // A deque's emplace_back leaves earlier strings in place. In a growing vector a short
        // string, whose characters sit inside the object, would move and break the stored pointer.
        item.entryName = b->texts.emplace_back(QueryOf(i) + u".srq").data();
        item.filePath = b->texts.emplace_back(FolderOf(count) + QueryOf(i) + u".srq").data();
        item.flags = kImportItemSelected;
        ShrListAppend(b->lists[slot], &item);
      }
      ++slot;
    }
    // The handler calls Setup only at exit, when the static is already set; calling it here would
    // re-enter the initializer.
    std::atexit([] { std::filesystem::remove_all(Setup().folder); });
    return b;
  }();
  return *bench;
}

std::u16string FreshLibrary(benchmark::State& state, bench::CountedTiming& timing, const char* kind) {
  timing.PauseTiming();
  std::u16string path = LibraryOf(state.range(0), kind);
  // The first iteration finds no file to delete, so the result is not checked.
  DeleteFileW(path.c_str());
  ShrLibraryCreate(nullptr, path.c_str(), u"bench");
  timing.ResumeTiming();
  return path;
}

void ImportAndRebuild(benchmark::State& state) {
  Bench& b = Setup();
  int slot = state.range(0) == kSmall ? 0 : 1;
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    std::u16string library = FreshLibrary(state, timing, "import");
    // The path string is new in each iteration, so the items must be pointed at it again; it has
    // to outlive the import call. The loop over the items stays out of the timing.
    timing.PauseTiming();
    for (ImportItem& item : b.items[slot]) {
      item.libraryPath = library.data();
      item.statusMessage = 0;
    }
    timing.ResumeTiming();
    if (PL_UtilImportAndRebuild(&b.context, nullptr, nullptr, static_cast<LONG>(state.range(0)), b.lists[slot],
                                kRebuildNone) != 1)
      state.SkipWithError("an import failed");
  }
}

// The baseline: each file's text read with the shared library's reader and written as one entry.
void ReadTextWriteEntry(benchmark::State& state) {
  Bench& b = Setup();
  std::u16string folder = FolderOf(state.range(0));
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    std::u16string path = FreshLibrary(state, timing, "plain");
    HLIBRARY library = ShrLibraryOpen(b.context.pool, path.c_str(), SHR_LIBRARY_WRITE, 0);
    for (int64_t i = 0; i < state.range(0); ++i) {
      std::u16string name = QueryOf(i) + u".srq";
      HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      DWORD size = GetFileSize(file, nullptr);
      void* block = nullptr;
      // Set again for each file, because the reader gets its address and may change it.
      DWORD encoding = SHR_ENCODING_DETECT;
      int read = ShrFileReadText(b.context.pool, 0, file, &block, static_cast<int>(size), 1, &encoding, 0);
      CloseHandle(file);
      ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, nullptr);
      // The reader's result counts characters while the write takes bytes: 3,424 characters make
      // 6,848 bytes.
      ShrEntryWrite(library, block, static_cast<DWORD>(read) * sizeof(WCHAR));
      if (ShrEntryClose(library) != 0 || read <= 0) state.SkipWithError("a store failed");
      ShrHeapFree(b.context.pool, block);
    }
    ShrLibraryClose(library);
  }
}

// Google Benchmark adds the argument and a fixed iteration count to a run's name, giving
// "ImportAndRebuild/1000/iterations:3"; changing Iterations(3) in main means changing this suffix.
std::string RunName(const char* name, int64_t count) {
  return std::string(name) + "/" + std::to_string(count) + "/iterations:3";
}

}  // namespace

// Exits with 1 for an unknown argument, 2 when PrintRatios reports false and 0 otherwise.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int64_t count : {kSmall, kLarge}) {
    benchmark::RegisterBenchmark("ImportAndRebuild", ImportAndRebuild)
        ->Arg(count)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadTextWriteEntry", ReadTextWriteEntry)
        ->Arg(count)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  }
  std::vector<bench::Ratio> ratios;
  for (int64_t count : {kSmall, kLarge})
    ratios.push_back({RunName("ImportAndRebuild", count), RunName("ReadTextWriteEntry", count), 2});
  // Growth, shown beside the baseline's own: each file is its own commit, so the library's size shows in both.
  ratios.push_back({RunName("ImportAndRebuild", kLarge), RunName("ImportAndRebuild", kSmall), 0});
  ratios.push_back({RunName("ReadTextWriteEntry", kLarge), RunName("ReadTextWriteEntry", kSmall), 0});
  bench::RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 2;
}
