// library_maintenance_bench.cpp - optimizing libraries of 2,000 and 10,000 entries of 4 KB, and copying 1,000
// forms with their compiled entries, next to SQLite copying the same rows between the same kinds of files.
//
// The baselines do what a program holding the files itself would do: optimizing copies every row into a fresh
// library in one transaction; copying objects copies each object's rows in a transaction of its own, since each
// copy is an operation of its own. The libraries are written once per run in ORVANTA_BENCH_DIR (default: the
// temporary folder); each optimize starts from a fresh copy of its library, made outside the time measured.
#include <benchmark/benchmark.h>
#include <qxshr190.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/painter/painter_record.h"
#include "library_bench_support.h"
#include "ratio_reporter.h"
#include "sqlite_bench_support.h"

namespace {

constexpr int64_t kSmall = 2000;
constexpr int64_t kLarge = 10000;
constexpr int kObjects = 1000;
constexpr size_t kEntryBytes = 4096;
constexpr LONG kFormKind = 23;

struct Bench {
  std::filesystem::path folder;
  IdeContext context{};
  PainterRecord painter{};
  HWND window = nullptr;
};

std::u16string LibraryOf(int64_t count) { return bench::Numbered("B:\\source%lld.qxl", count); }
std::filesystem::path HostOf(const Bench& b, const std::u16string& path) {
  return b.folder / text::ToUtf8(path.substr(3));
}
const std::u16string kWork = u"B:\\work.qxl";
const std::u16string kFresh = u"B:\\fresh.qxl";
const std::u16string kForms = u"B:\\forms.qxl";
const std::u16string kTarget = u"B:\\target.qxl";

Bench& Setup() {
  static Bench* bench = [] {
    auto* b = new Bench;
    b->folder = bench::MapBenchFolder("orvanta-maintenance-");
    // Objects with their source and compiled entry, so that optimize carries every entry over.
    for (int64_t count : {kSmall, kLarge}) bench::WriteObjectEntries(LibraryOf(count), count / 2, kEntryBytes, {u".srw", u".win"});
    bench::WriteObjectEntries(kForms, kObjects, kEntryBytes, {u".srw", u".win"});
    b->context.pool = ShrHeapCreate(0);
    b->window = CreateWindowExW(0, u"static", u"", WS_OVERLAPPED, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    b->painter.context = &b->context;
    b->painter.pool = b->context.pool;
    b->painter.owner = b->window;
    b->painter.scratchList = CreateWindowExW(0, u"listbox", u"", WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0, 200,
                                             300, b->window, nullptr, nullptr, nullptr);
    ::sync();  // the set-up's pages reach the disk before anything is timed
    std::atexit([] { std::filesystem::remove_all(Setup().folder); });
    return b;
  }();
  return *bench;
}

using bench::Check;
using bench::Exec;
using bench::OpenDirect;
using bench::Prepare;

// Copies rows of one library file into another: all of them, or those of the keys given.
class RowCopier {
 public:
  RowCopier(const std::filesystem::path& source, const std::filesystem::path& target)
      : m_source(OpenDirect(source, true)), m_target(OpenDirect(target, false)) {
    m_all = Prepare(m_source,
                    "SELECT e.key, e.name, e.comment, e.modified, e.size, d.data FROM entries e "
                    "JOIN entry_data d ON d.id = e.id ORDER BY e.key");
    m_one = Prepare(m_source,
                    "SELECT e.key, e.name, e.comment, e.modified, e.size, d.data FROM entries e "
                    "JOIN entry_data d ON d.id = e.id WHERE e.key = ?1");
    m_meta = Prepare(m_target,
                     "INSERT INTO entries (key, name, comment, modified, size) VALUES (?1, ?2, ?3, ?4, ?5) "
                     "ON CONFLICT (key) DO UPDATE SET comment = ?3, modified = ?4, size = ?5 RETURNING id");
    m_bytes = Prepare(m_target, "INSERT OR REPLACE INTO entry_data (id, data) VALUES (?1, ?2)");
  }
  ~RowCopier() {
    for (sqlite3_stmt* statement : {m_all, m_one, m_meta, m_bytes}) sqlite3_finalize(statement);
    sqlite3_close(m_source);
    sqlite3_close(m_target);
  }

  int64_t CopyAll() {
    Exec(m_target, "BEGIN IMMEDIATE");
    int64_t copied = 0;
    while (sqlite3_step(m_all) == SQLITE_ROW) copied += Store(m_all);
    sqlite3_reset(m_all);
    Exec(m_target, "COMMIT");
    return copied;
  }

  int64_t CopyKeys(const std::vector<std::string>& keys) {
    Exec(m_target, "BEGIN IMMEDIATE");
    int64_t copied = 0;
    for (const std::string& key : keys) {
      sqlite3_bind_text(m_one, 1, key.c_str(), -1, SQLITE_STATIC);
      if (sqlite3_step(m_one) == SQLITE_ROW) copied += Store(m_one);
      sqlite3_reset(m_one);
    }
    Exec(m_target, "COMMIT");
    return copied;
  }

 private:
  int Store(sqlite3_stmt* row) {
    for (int column = 0; column < 5; ++column) sqlite3_bind_value(m_meta, column + 1, sqlite3_column_value(row, column));
    Check(sqlite3_step(m_meta), m_target);
    sqlite3_int64 id = sqlite3_column_int64(m_meta, 0);
    sqlite3_reset(m_meta);
    sqlite3_bind_int64(m_bytes, 1, id);
    sqlite3_bind_value(m_bytes, 2, sqlite3_column_value(row, 5));
    Check(sqlite3_step(m_bytes), m_target);
    sqlite3_reset(m_bytes);
    return 1;
  }

  sqlite3* m_source;
  sqlite3* m_target;
  sqlite3_stmt* m_all = nullptr;
  sqlite3_stmt* m_one = nullptr;
  sqlite3_stmt* m_meta = nullptr;
  sqlite3_stmt* m_bytes = nullptr;
};

// Outside the time measured: the copy's pages reach the disk before the run, so that their writing does not
// land in it.
void FreshCopyOf(Bench& b, const std::u16string& source, const std::u16string& work) {
  std::filesystem::copy_file(HostOf(b, source), HostOf(b, work), std::filesystem::copy_options::overwrite_existing);
  ::sync();
}

void RemoveLibrary(Bench& b, const std::u16string& path) { std::filesystem::remove(HostOf(b, path)); }

void Optimize(benchmark::State& state) {
  Bench& b = Setup();
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    FreshCopyOf(b, LibraryOf(state.range(0)), kWork);
    timing.ResumeTiming();
    if (PL_LibOptimize(&b.painter, b.window, kWork.c_str()) != 0) state.SkipWithError("optimize failed");
  }
  HLIBRARY library = ShrLibraryOpen(nullptr, kWork.c_str(), SHR_LIBRARY_READ, 0);
  if (ShrLibraryMatchEntries(library, u".*", nullptr) != state.range(0)) state.SkipWithError("entries lost");
  ShrLibraryClose(library);
}

// The same rows into a fresh library, which then takes the old one's place.
void OptimizeSqlite(benchmark::State& state) {
  Bench& b = Setup();
  for (auto _ : state) {
    state.PauseTiming();
    FreshCopyOf(b, LibraryOf(state.range(0)), kWork);
    RemoveLibrary(b, kFresh);
    state.ResumeTiming();
    if (ShrLibraryCreate(nullptr, kFresh.c_str(), u"bench") != 0) state.SkipWithError("create failed");
    int64_t copied = RowCopier(HostOf(b, kWork), HostOf(b, kFresh)).CopyAll();
    std::filesystem::remove(HostOf(b, kWork));
    std::filesystem::rename(HostOf(b, kFresh), HostOf(b, kWork));
    if (copied != state.range(0)) state.SkipWithError("wrong count");
  }
}

void CopyObjects(benchmark::State& state) {
  Bench& b = Setup();
  int caller = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveLibrary(b, kTarget);
    if (ShrLibraryCreate(nullptr, kTarget.c_str(), u"target") != 0) state.SkipWithError("create failed");
    state.ResumeTiming();
    for (int i = 0; i < kObjects; ++i)
      if (PL_ObjectCopy(&b.context, &caller, bench::ObjectOf(i).c_str(), kForms.c_str(), kTarget.c_str(), kFormKind) != 0)
        state.SkipWithError("copy failed");
  }
}

void CopyObjectsSqlite(benchmark::State& state) {
  Bench& b = Setup();
  std::vector<std::vector<std::string>> keys;
  for (int i = 0; i < kObjects; ++i) {
    std::string object = text::ToUtf8(text::ToUpper(bench::ObjectOf(i)));
    keys.push_back({object + ".SRW", object + ".WIN"});
  }
  for (auto _ : state) {
    state.PauseTiming();
    RemoveLibrary(b, kTarget);
    if (ShrLibraryCreate(nullptr, kTarget.c_str(), u"target") != 0) state.SkipWithError("create failed");
    state.ResumeTiming();
    RowCopier copier(HostOf(b, kForms), HostOf(b, kTarget));
    int64_t copied = 0;
    for (const auto& object : keys) copied += copier.CopyKeys(object);
    if (copied != 2 * kObjects) state.SkipWithError("wrong count");
  }
}

constexpr int kRuns = 5;

std::string RunName(const char* name, int64_t count) {
  return std::string(name) + "/" + std::to_string(count) + "/iterations:" + std::to_string(kRuns);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int64_t count : {kSmall, kLarge}) {
    benchmark::RegisterBenchmark("Optimize", Optimize)->Arg(count)->Iterations(kRuns)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OptimizeSqlite", OptimizeSqlite)
        ->Arg(count)
        ->Iterations(kRuns)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("CopyObjects", CopyObjects)->Iterations(2)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CopyObjectsSqlite", CopyObjectsSqlite)->Iterations(2)->Unit(benchmark::kMillisecond);
  std::vector<bench::Ratio> ratios;
  for (int64_t count : {kSmall, kLarge})
    ratios.push_back({RunName("Optimize", count), RunName("OptimizeSqlite", count), 3});
  ratios.push_back({"CopyObjects/iterations:2", "CopyObjectsSqlite/iterations:2", 3});
  // Linear: five times the entries take at most about five times the instructions.
  ratios.push_back({RunName("Optimize", kLarge), RunName("Optimize", kSmall), 6});
  bench::RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 2;
}
