// library_search_bench.cpp - the library search over 500 and 2,000 entries of 20 KB: plain texts (queries)
// against reading the same entries and scanning lower-cased copies with std::u16string_view::find, and
// scripts (windows) against their own count.
#include <benchmark/benchmark.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "entrydialogs/records/entry_records.h"
#include "entrydialogs/search/library_search.h"
#include "library_bench_support.h"
#include "ratio_reporter.h"

namespace {

constexpr int64_t kSmall = 500;
constexpr int64_t kLarge = 2000;
// Counted in bytes, while the texts are UTF-16, so 20,480 bytes are 10,240 char16_t. The writers
// below therefore compare text.size() * 2 with it.
constexpr size_t kEntryBytes = 20 * 1024;
// The entries hold this name in lower case only, so the expected counts come out only if case is
// ignored.
constexpr char16_t kPattern[] = u"Needle_Of_The_Run";

// Lines of a query; the pattern is in the last line of every tenth entry.
std::u16string QueryText(int64_t i) {
  // The 200 bytes kept back leave room for the pattern's line. A line here takes 138 bytes, so the
  // loop stops after 147 of them at 20,286 bytes, and the last line adds 68.
  std::u16string text;
  while (text.size() * 2 < kEntryBytes - 200) text += u"select a.col_one, b.col_two from t_one a, t_two b where a.id = b.id\r\n";
  if (i % 10 == 0) text += u"and a.name = 'needle_of_the_run'\r\n";
  return text;
}

// A window of functions; the pattern is in a script of every tenth entry.
std::u16string WindowText(int64_t i) {
  std::u16string object = bench::Numbered("w_%06lld", i);
  std::u16string text = u"global type " + object + u" from window\r\nend type\r\n";
  // The size is tested before a whole function is added, and one takes about 550 bytes, so the
  // text can end slightly above kEntryBytes.
  for (int f = 0; text.size() * 2 < kEntryBytes - 400; ++f) {
    std::u16string name = bench::Numbered("of_f%d", f);
    text += u"public function long " + name + u" (long al_x)\r\n";
    for (int line = 0; line < 8; ++line) text += u"\tal_x = al_x + " + bench::Numbered("%d", line) + u" // adds\r\n";
    text += u"return al_x\r\nend function\r\n";
  }
  // One script at most holds the pattern, so counting matching scripts or matching entries gives
  // the same number.
  if (i % 10 == 0) text += u"public function long of_needle ()\r\nreturn needle_of_the_run\r\nend function\r\n";
  return text;
}

struct Library {
  std::u16string path;
  std::vector<std::u16string> queries, windows;  // entry names
};

struct Bench {
  std::filesystem::path folder;
  IdeContext context{};
  Library small, large;
};

// Runs during set-up, where there is no benchmark state to report an error to, so a library that
// can't be created, opened or batched ends the program.
Library WriteLibrary(int64_t count) {
  Library library;
  library.path = bench::Numbered("B:\\search_%lld.qxl", count);
  if (ShrLibraryCreate(nullptr, library.path.c_str(), u"bench") != 0) std::exit(1);
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.path.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!handle || ShrLibraryBeginBatch(handle) != 0) std::exit(1);
  auto write = [&](const std::u16string& name, const std::u16string& text) {
    ShrEntryOpen(handle, name.c_str(), SHR_ENTRY_WRITE, u"");
    // The length is in bytes and leaves out the terminating zero, so readers must take the text's
    // length from the entry header.
    ShrEntryWrite(handle, text.data(), static_cast<DWORD>(text.size() * 2));
    ShrEntryClose(handle);
  };
  for (int64_t i = 0; i < count; ++i) {
    std::u16string query = bench::Numbered("q_%06lld", i), window = bench::Numbered("w_%06lld", i);
    write(query + u".srq", QueryText(i));
    write(window + u".srw", WindowText(i));
    // The names kept end in .qry and .win, though only the .srq and .srw sources are written.
    // Baseline has to swap the ending before it reads.
    library.queries.push_back(query + u".qry");
    library.windows.push_back(window + u".win");
  }
  if (ShrLibraryEndBatch(handle, TRUE) != 0) std::exit(1);
  ShrLibraryClose(handle);
  return library;
}

// The first call maps the folder and writes both libraries; later calls return the same object. It
// is never deleted, so the exit handler can still read its folder.
Bench& Setup() {
  static Bench* bench = [] {
    auto* b = new Bench;
    b->folder = bench::MapBenchFolder("orvanta-library-search-");
    std::filesystem::create_directories(b->folder / "home");
    ::setenv("ORVANTA_HOME", (b->folder / "home").c_str(), 1);
    b->context.pool = ShrHeapCreate(0);
    b->small = WriteLibrary(kSmall);
    b->large = WriteLibrary(kLarge);
    // Registered after the libraries are written: WriteLibrary may call std::exit, and a handler
    // already in place would then enter Setup() again while its static is still being initialized.
    std::atexit([] { std::filesystem::remove_all(Setup().folder); });
    return b;
  }();
  return *bench;
}

// Any count but kSmall gives the large library, so a third size needs a case of its own here.
const Library& LibraryOf(int64_t count) { return count == kSmall ? Setup().small : Setup().large; }

// Searches the entries of one kind as the painter's dialog hands them over.
void Search(benchmark::State& state, bool scripts) {
  Bench& b = Setup();
  const Library& library = LibraryOf(state.range(0));
  const std::vector<std::u16string>& names = scripts ? library.windows : library.queries;
  LibEntryRecord* libraryRecord =
      PL_UtilEntryAdd(&b.context, nullptr, 0, u"", library.path.c_str(), nullptr, nullptr, nullptr, 0, nullptr);
  library.path.copy(libraryRecord->key, library.path.size());
  // The records are made once, before timing starts, and every iteration searches the same ones.
  std::vector<LibEntryRecord*> entries;
  for (const auto& name : names)
    entries.push_back(PL_UtilEntryAdd(&b.context, libraryRecord, scripts ? 16 : 13, name.c_str(), u"", nullptr,
                                      nullptr, nullptr, 0, nullptr));
  LibrarySearchState search{};
  search.context = &b.context;
  search.pool = b.context.pool;
  search.searchDeclarations = search.searchScripts = 1;
  // Entry 0 holds the pattern too, so 500 entries give 50 matches and 2,000 give 200.
  const LONG expected = static_cast<LONG>(state.range(0) / 10);
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    // Duplicating the pattern and filling the selection are part of the time measured.
    search.pattern = ShrHeapStrDup(search.pool, kPattern, 0);
    search.selection = ShrListCreate(search.pool, 0);
    for (LibEntryRecord* entry : entries) ShrListAppend(search.selection, entry);
    PL_UtilSearchLibraries(&search);
    // The count is read before PL_UtilFreeSearchResults gets the search state.
    if (search.matchCount != expected) state.SkipWithError("wrong count of matches");
    PL_UtilFreeSearchResults(&search);
    ShrHeapFree(search.pool, search.pattern);
  }
  // The entries were added under the library's record, so they are freed before it.
  for (LibEntryRecord* entry : entries) PL_UtilFreeEntryTree(nullptr, &b.context, entry, 0);
  PL_UtilFreeEntryTree(nullptr, &b.context, libraryRecord, 0);
}

void PlainText(benchmark::State& state) { Search(state, false); }
void Scripts(benchmark::State& state) { Search(state, true); }

// Reads every query entry and finds the lower-cased pattern in a lower-cased copy.
void Baseline(benchmark::State& state) {
  const Library& library = LibraryOf(state.range(0));
  const std::u16string pattern = text::ToLower(kPattern);
  for (auto _ : state) {
    int64_t found = 0;
    for (const auto& name : library.queries) {
      // The library is opened and closed again for each entry, so 2,000 entries cost 2,000
      // openings per iteration, all within the baseline's time.
      HLIBRARY handle = ShrLibraryOpen(nullptr, library.path.c_str(), SHR_LIBRARY_READ, 0);
      // Cuts the three letters after the dot: q_000010.qry becomes q_000010.srq.
      std::u16string source = name.substr(0, name.size() - 3) + u"srq";
      ShrEntryHeader header{};
      ShrEntryOpen(handle, source.c_str(), SHR_ENTRY_READ, nullptr);
      ShrEntryReadInfo(handle, source.c_str(), &header);
      std::u16string text(header.size / 2, u'\0');
      // Rounding down to an even count keeps the read within the buffer: a size of 20,355 bytes
      // would give 10,177 characters and a read of 20,354 bytes.
      ShrEntryRead(handle, text.data(), header.size & ~1u);
      ShrEntryClose(handle);
      ShrLibraryClose(handle);
      std::u16string lower = text::ToLower(text);
      if (std::u16string_view(lower).find(pattern) != std::u16string_view::npos) ++found;
    }
    if (found != state.range(0) / 10) state.SkipWithError("wrong count of matches");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int64_t count : {kSmall, kLarge}) {
    benchmark::RegisterBenchmark("Baseline", Baseline)->Arg(count)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainText", PlainText)->Arg(count)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Scripts", Scripts)->Arg(count)->Unit(benchmark::kMillisecond);
  }
  // These endings must match the names the library gives the runs, such as PlainText/500. Fixing
  // iterations or a minimum time above would lengthen those names.
  const std::string small = "/" + std::to_string(kSmall), large = "/" + std::to_string(kLarge);
  // Linear growth, with a tenth to spare.
  const double linear = 1.1 * static_cast<double>(kLarge) / kSmall;
  // Plain text may take up to twice the baseline at either size. Scripts are held only to their
  // own growth, where linear is 1.1 * 2000 / 500 = 4.4.
  bench::RatioReporter reporter({{"PlainText" + small, "Baseline" + small, 2.0},
                                 {"PlainText" + large, "Baseline" + large, 2.0},
                                 {"Scripts" + large, "Scripts" + small, linear}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  // 2 tells a missed ratio apart from the 1 returned for bad arguments or a failed set-up.
  return met ? 0 : 2;
}
