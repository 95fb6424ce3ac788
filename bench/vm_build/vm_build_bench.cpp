// vm_build_bench.cpp - a runtime library built from a library of user objects (every source compiled, the
// compiled entries written into a new runtime library) and a full check of the same library through the
// compiler, against copying the same entries into a new database with SQLite directly; each over 5,000 and
// 1,000 entries, to see that the cost grows with the entries and no faster. Then a full compile of 1,000
// larger objects (about 10 KB of source each, 10.4 MB in all) against a plain read of the same sources.
//
// The libraries are made once per run in ORVANTA_BENCH_DIR (default: the temporary folder). The compiler
// (qxcmp190) is loaded by name; without it the check is skipped.
#include <benchmark/benchmark.h>
#include <module_export.h>
#include <qxcmp190.h>
#include <qxvm190.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ratio_reporter.h"

namespace {

constexpr int64_t kLarge = 5000;
constexpr int64_t kSmall = 1000;
constexpr int kFunctions = 4;
constexpr int64_t kLargeSources = 1000;

using CheckWork = CmpCheckWork;
using CheckEntryFunction = decltype(&CmpCheckEntry);

struct Library {
  std::u16string path;  // "B:\\objects5000.qxl"
  std::string hostPath;
};

struct Bench {
  std::filesystem::path folder;
  std::map<int64_t, Library> libraries;
  Library sources;  // the larger objects
  int64_t sourceBytes = 0;
  CheckEntryFunction checkEntry = nullptr;
};

std::u16string Number(int64_t value) { return text::FromUtf8(std::to_string(value)); }

// A user object that inherits from another of the library (the first from the machine's class), with a few
// functions, about 2 KB of text.
std::u16string UserObjectSource(int64_t index) {
  std::u16string name = u"u_obj_" + Number(index);
  std::u16string ancestor = index == 0 ? u"serviceobject" : u"u_obj_" + Number(index / 2);
  std::u16string text = u"global type " + name + u" from " + ancestor + u"\r\nlong il_total\r\nend type\r\n\r\n";
  for (int f = 1; f <= kFunctions; ++f) {
    text += u"public function long of_f" + Number(f) + u" (long al_a, string as_b)\r\nlong ll_step\r\n";
    for (int step = 1; step <= 8; ++step) text += u"ll_step = ll_step + al_a * " + Number(step) + u"\r\n";
    text += u"il_total = il_total + ll_step\r\nreturn il_total\r\nend function\r\n\r\n";
  }
  return text;
}

// A larger user object, about 10 KB as stored: instance variables, a user event and functions with blocks and
// comments, as written by hand.
std::u16string LargeObjectSource(int64_t index) {
  std::u16string name = u"u_doc_" + Number(index);
  std::u16string ancestor = index == 0 ? u"serviceobject" : u"u_doc_" + Number(index / 2);
  std::u16string text =
      u"forward\r\nglobal type " + name + u" from " + ancestor + u"\r\nend type\r\nend forward\r\n\r\n";
  text += u"global type " + name + u" from " + ancestor + u"\r\n";
  for (int v = 1; v <= 6; ++v) text += u"long il_count" + Number(v) + u" = " + Number(v * 10) + u"\r\n";
  text += u"string is_title = \"document " + Number(index) + u"\"\r\n";
  text += u"event ue_changed (long al_row)\r\nend type\r\n\r\n";
  for (int f = 1; f <= 10; ++f) {
    std::u16string fn = u"of_step" + Number(f);
    text += u"// " + fn + u": adds the row's weight to the running totals\r\n";
    text += u"public function long " + fn + u" (long al_row, string as_name, readonly decimal adec_rate)\r\n";
    text += u"long ll_index, ll_total\r\nstring ls_text\r\n";
    text += u"if al_row <= 0 then return -1\r\n";
    text += u"for ll_index = 1 to al_row\r\n";
    text += u"\tif mod(ll_index, " + Number(f + 1) + u") = 0 then\r\n";
    text += u"\t\tll_total = ll_total + ll_index * adec_rate\r\n\telse\r\n";
    text += u"\t\tls_text = as_name + \" \" + string(ll_index)\r\n\tend if\r\nnext\r\n";
    text += u"il_count1 = il_count1 + ll_total // kept for the next call\r\n";
    text += u"return ll_total\r\nend function\r\n\r\n";
  }
  text += u"on " + name + u".ue_changed;\r\nil_count2 = al_row\r\nend on\r\n";
  return text;
}

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

Library MakeLibrary(const std::filesystem::path& folder, int64_t entries, const std::string& stem = "objects",
                    std::u16string (*sourceOf)(int64_t) = UserObjectSource, int64_t* totalBytes = nullptr) {
  Library library;
  std::string fileName = stem + std::to_string(entries) + ".qxl";
  library.path = u"B:\\" + text::FromUtf8(fileName);
  library.hostPath = (folder / fileName).string();
  if (ShrLibraryCreate(nullptr, library.path.c_str(), u"bench") != 0) Fail("cannot create a library");
  HLIBRARY file = ShrLibraryOpen(nullptr, library.path.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!file || ShrLibraryBeginBatch(file) != 0) Fail("cannot write a library");
  for (int64_t i = 0; i < entries; ++i) {
    std::u16string source = sourceOf(i);
    std::u16string name = source.substr(source.find(u"global type ") + 12);
    name = name.substr(0, name.find(u' ')) + u".sru";
    auto bytes = static_cast<DWORD>(source.size() * sizeof(char16_t));
    if (totalBytes) *totalBytes += bytes;
    if (ShrEntryOpen(file, name.c_str(), SHR_ENTRY_WRITE, u"user object") != 0 ||
        ShrEntryWrite(file, source.data(), bytes) != static_cast<int>(bytes) || ShrEntryClose(file) != 0)
      Fail("cannot write a source");
  }
  if (ShrLibraryEndBatch(file, TRUE) != 0) Fail("cannot commit a library");
  ShrLibraryClose(file);
  return library;
}

Bench& Setup() {
  static Bench* bench = [] {
    auto* b = new Bench;
    const char* base = std::getenv("ORVANTA_BENCH_DIR");
    b->folder = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                ("orvanta-build-bench-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(b->folder);
    platform::MapDrive(u'B', b->folder.string());
    for (int64_t entries : {kLarge, kSmall}) b->libraries[entries] = MakeLibrary(b->folder, entries);
    b->sources = MakeLibrary(b->folder, kLargeSources, "documents", LargeObjectSource, &b->sourceBytes);
    if (HMODULE compiler = LoadLibraryW(u"qxcmp190.dll"))
      b->checkEntry = QX_EXPORT(compiler, CmpCheckEntry);
    ::sync();  // the set-up's pages reach the disk before anything is timed
    std::atexit([] { std::filesystem::remove_all(Setup().folder); });
    return b;
  }();
  return *bench;
}

void* OpenSession(const Library& library, ShrPool* pool) {
  LPCWSTR list[] = {library.path.c_str()};
  void* session = VmOpenSession(nullptr, 0, list, 1, pool, 0, nullptr, nullptr);
  if (!session) Fail("cannot open a session");
  return session;
}

void RemoveOutput(const std::u16string& path) {
  DeleteFileW(path.c_str());
  ::sync();
}

// One iteration: every source compiled and the runtime library written.
void BuildRuntimeLibrary(benchmark::State& state) {
  const Library& library = Setup().libraries.at(state.range(0));
  ShrPool* pool = ShrHeapCreate(0);
  void* session = OpenSession(library, pool);
  std::u16string output = u"B:\\objects" + Number(state.range(0)) + u".qxd";
  RuntimeBuildOptions options{};
  options.libraryPath = library.path.c_str();
  options.outputPath = output.c_str();
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    RemoveOutput(output);
    timing.ResumeTiming();
    if (!VmBuildRuntimeLibrary(session, &options)) {
      LONG count = 0;
      VmCompileMessage* messages = VmTakeCompileMessages(session, &count);
      std::string why = count ? text::ToUtf8(messages[0].entry) + ": " + text::ToUtf8(messages[0].text)
                              : "error " + std::to_string(GetLastError());
      VmFree(session, messages);
      state.SkipWithError(("build failed: " + why).c_str());
      break;
    }
  }
  ShrHeapDestroy(pool);
}

// One iteration: a full check, every object of the library compiled again.
void CheckEntryFull(benchmark::State& state) {
  const Bench& b = Setup();
  const Library& library = b.libraries.at(state.range(0));
  ShrPool* pool = ShrHeapCreate(0);
  void* session = OpenSession(library, pool);
  CheckWork work{};
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    LONG result = -1;
    if (b.checkEntry(session, 1, &work, &result) != 0 || result != 0) {
      state.SkipWithError("check failed");
      break;
    }
  }
  ShrHeapDestroy(pool);
}

// One iteration: a full compile of the larger objects, every source read, parsed and its compiled entry written.
void CompileSources(benchmark::State& state) {
  const Bench& b = Setup();
  ShrPool* pool = ShrHeapCreate(0);
  void* session = OpenSession(b.sources, pool);
  for (auto _ : state) {
    if (VmRebuildObjects(session, VM_REBUILD_FULL) != 0) {
      LONG count = 0;
      VmCompileMessage* messages = VmTakeCompileMessages(session, &count);
      std::string why = count ? text::ToUtf8(messages[0].entry) + ": " + text::ToUtf8(messages[0].text) : "";
      VmFree(session, messages);
      state.SkipWithError(("compile failed: " + why).c_str());
      break;
    }
  }
  state.counters["MB"] = static_cast<double>(b.sourceBytes) / 1e6;
  ShrHeapDestroy(pool);
}

// One iteration: the same sources read plainly, every source's bytes taken from the library's file.
void ReadSources(benchmark::State& state) {
  const Bench& b = Setup();
  for (auto _ : state) {
    HLIBRARY file = ShrLibraryOpen(nullptr, b.sources.path.c_str(), SHR_LIBRARY_READ, 0);
    if (!file) Fail("cannot open the library");
    std::vector<std::u16string> names;
    ShrLibraryListEntries(
        file, u"^.*\\.sru$",
        [](const ShrEntryListRecord* record, void* context) {
          static_cast<std::vector<std::u16string>*>(context)->emplace_back(record->name);
          return 0;
        },
        &names);
    int64_t total = 0;
    std::string bytes;
    char buffer[65536];
    for (const auto& name : names) {
      bytes.clear();
      if (ShrEntryOpen(file, name.c_str(), SHR_ENTRY_READ, nullptr) != 0) Fail("cannot read a source");
      int read = 0;
      while ((read = ShrEntryRead(file, buffer, sizeof(buffer))) > 0) bytes.append(buffer, static_cast<size_t>(read));
      ShrEntryClose(file);
      total += static_cast<int64_t>(bytes.size());
    }
    ShrLibraryClose(file);
    if (total != b.sourceBytes) {
      state.SkipWithError("sources missing");
      break;
    }
  }
}

void Check(int result, sqlite3* db) {
  if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// One iteration: every entry of the library read with SQLite and written into a new database of two tables.
void SqliteCopy(benchmark::State& state) {
  const Bench& b = Setup();
  const Library& library = b.libraries.at(state.range(0));
  std::string copy = (b.folder / ("copy" + std::to_string(state.range(0)) + ".db")).string();
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    std::filesystem::remove(copy);
    ::sync();
    timing.ResumeTiming();
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    Check(sqlite3_open_v2(library.hostPath.c_str(), &source, SQLITE_OPEN_READONLY, nullptr), source);
    Check(sqlite3_open_v2(copy.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), target);
    Check(sqlite3_exec(target,
                       "BEGIN; CREATE TABLE entries (id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, name TEXT, "
                       "comment TEXT, modified INTEGER, size INTEGER); CREATE TABLE entry_data (id INTEGER PRIMARY "
                       "KEY, data BLOB NOT NULL);",
                       nullptr, nullptr, nullptr),
          target);
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* entry = nullptr;
    sqlite3_stmt* data = nullptr;
    Check(sqlite3_prepare_v2(source,
                             "SELECT e.key, e.name, e.comment, e.modified, e.size, d.data FROM entries e JOIN "
                             "entry_data d ON d.id = e.id",
                             -1, &read, nullptr),
          source);
    Check(sqlite3_prepare_v2(target,
                             "INSERT INTO entries (key, name, comment, modified, size) VALUES (?1, ?2, ?3, ?4, ?5) "
                             "RETURNING id",
                             -1, &entry, nullptr),
          target);
    Check(sqlite3_prepare_v2(target, "INSERT INTO entry_data (id, data) VALUES (?1, ?2)", -1, &data, nullptr),
          target);
    int copied = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
      for (int column = 0; column < 5; ++column) sqlite3_bind_value(entry, column + 1, sqlite3_column_value(read, column));
      Check(sqlite3_step(entry), target);
      sqlite3_int64 id = sqlite3_column_int64(entry, 0);
      sqlite3_reset(entry);
      sqlite3_bind_int64(data, 1, id);
      sqlite3_bind_value(data, 2, sqlite3_column_value(read, 5));
      Check(sqlite3_step(data), target);
      sqlite3_reset(data);
      ++copied;
    }
    Check(sqlite3_exec(target, "COMMIT", nullptr, nullptr, nullptr), target);
    sqlite3_finalize(read);
    sqlite3_finalize(entry);
    sqlite3_finalize(data);
    sqlite3_close(source);
    sqlite3_close(target);
    if (copied < state.range(0)) {
      state.SkipWithError("entries missing");
      break;
    }
  }
}

// Every run is repeated and the repetitions of all runs interleaved, so that the ratios compare medians: a vCPU
// that slows down for a while slows every size and the baseline alike.
constexpr int kRepetitions = 5;

std::string RunName(const char* name, int64_t entries, int iterations) {
  return std::string(name) + "/" + std::to_string(entries) + "/iterations:" + std::to_string(iterations) +
         "/repeats:" + std::to_string(kRepetitions);
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::InitializeInterleaved(argc, argv)) return 1;
  const Bench& b = Setup();
  const std::map<int64_t, int> iterations = {{kLarge, 3}, {kSmall, 10}};
  std::vector<std::pair<const char*, void (*)(benchmark::State&)>> runs = {{"SqliteCopy", SqliteCopy},
                                                                          {"BuildRuntimeLibrary", BuildRuntimeLibrary}};
  if (b.checkEntry) runs.emplace_back("CheckEntryFull", CheckEntryFull);
  for (const auto& [name, function] : runs)
    for (const auto& [entries, count] : iterations)
      benchmark::RegisterBenchmark(name, function)->Arg(entries)->Iterations(count)->Repetitions(kRepetitions)
          ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

  auto large = [&](const char* name) { return RunName(name, kLarge, iterations.at(kLarge)); };
  auto small = [&](const char* name) { return RunName(name, kSmall, iterations.at(kSmall)); };
  // Against the copy: within 6 times. Growth from 1,000 to 5,000 entries: linear is 5, and 6 allows a fifth
  // more per entry.
  std::vector<bench::Ratio> ratios = {
      {large("BuildRuntimeLibrary"), large("SqliteCopy"), 6},
      {large("BuildRuntimeLibrary"), small("BuildRuntimeLibrary"), 6},
      {large("SqliteCopy"), small("SqliteCopy"), 0},
  };
  if (b.checkEntry) {
    ratios.push_back({large("CheckEntryFull"), large("SqliteCopy"), 6});
    ratios.push_back({large("CheckEntryFull"), small("CheckEntryFull"), 6});
  }
  const int compiles = 5;
  benchmark::RegisterBenchmark("ReadSources", ReadSources)->Arg(kLargeSources)->Iterations(compiles)
      ->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CompileSources", CompileSources)->Arg(kLargeSources)->Iterations(compiles)
      ->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
  // A compile of every source within 3 times the plain read of the same sources.
  ratios.push_back(
      {RunName("CompileSources", kLargeSources, compiles), RunName("ReadSources", kLargeSources, compiles), 3});
  bench::RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!b.checkEntry) std::printf("CheckEntryFull: skipped (qxcmp190 with CmpCheckEntry is not there)\n");
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 2;
}
