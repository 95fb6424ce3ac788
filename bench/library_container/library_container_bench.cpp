// library_container_bench.cpp - the library services next to the same work done with SQLite directly on
// the same file: listing by pattern, reading every entry, writing and copying a thousand entries.
//
// The library of 10,000 entries of 4 KB is made once per run in ORVANTA_BENCH_DIR (default: the temporary
// folder); its entries are put in with SQLite in one transaction, since only the work measured counts.
#include <benchmark/benchmark.h>
#include <qxshr190.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "sqlite_bench_support.h"

namespace {

// Runs listing, reading, writing and copying in pairs, once through the library services and once
// through SQLite statements on the same files, and compares the times of each pair. Setup builds
// the shared data on first use: the services create both libraries, which gives them their tables,
// and SQLite then fills the first one. Both sides of a pair check the same counts or sizes, so a
// side that does less work is reported as an error instead of looking fast. The run names
// registered at the end must match those main hands to the reporter.
constexpr int kEntries = 10000;
// The writes and copies take the first 1,000 of the names Setup stored. The writes therefore
// replace existing entries, and the number of entries that the listings check stays at 10,000.
constexpr int kWritten = 1000;
constexpr size_t kEntrySize = 4096;

struct Bench {
  std::filesystem::path folder;
  std::vector<std::u16string> names;  // "w_000000.srw" ...; every other one ".win"
  // keys[i] belongs to names[i], upper-cased and in UTF-8: w_000001.win becomes W_000001.WIN.
  // Built beforehand so that the SQLite side spends no timed work on converting names.
  std::vector<std::string> keys;      // the names as the file keys them
  std::string data;
  std::u16string library = u"B:\\bench.qxl";
  std::u16string target = u"B:\\target.qxl";
  // The same two files as host paths, for SQLite, which opens them without the mapped drive B:.
  std::string libraryHost, targetHost;
};

using bench::Check;
using bench::Exec;
using bench::OpenDirect;
using bench::Prepare;

// Built once, on the first benchmark's call, and never deleted. The drive has to be mapped before
// the libraries are created, because their paths begin with B:.
Bench& Setup() {
  static Bench* bench = [] {
    auto* b = new Bench;
    const char* base = std::getenv("ORVANTA_BENCH_DIR");
    b->folder = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                ("orvanta-bench-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(b->folder);
    platform::MapDrive(u'B', b->folder.string());
    b->libraryHost = (b->folder / "bench.qxl").string();
    b->targetHost = (b->folder / "target.qxl").string();
    b->data.assign(kEntrySize, 'x');
    for (int i = 0; i < kEntries; ++i) {
      char name[32];
      // Even numbers get srw and odd ones win, so exactly half of the entries, 5,000, match the
      // second pattern.
      std::snprintf(name, sizeof(name), "w_%06d.%s", i, i % 2 ? "win" : "srw");
      b->names.push_back(text::FromUtf8(name));
      b->keys.push_back(text::ToUtf8(text::ToUpper(b->names.back())));
    }
    if (ShrLibraryCreate(nullptr, b->library.c_str(), u"bench") != 0 ||
        ShrLibraryCreate(nullptr, b->target.c_str(), u"target") != 0) {
      std::fprintf(stderr, "cannot create the libraries in %s\n", b->folder.c_str());
      std::exit(1);
    }
    sqlite3* db = OpenDirect(b->libraryHost, false);
    Exec(db, "BEGIN");
    // RETURNING hands back the new row's id, under which the entry's bytes are then stored in
    // entry_data; the read queries join the two tables on it.
    sqlite3_stmt* entry =
        Prepare(db,
                "INSERT INTO entries (key, name, comment, modified, size) VALUES (?1, ?2, 'generated', "
                "strftime('%s', 'now'), ?3) RETURNING id");
    sqlite3_stmt* bytes = Prepare(db, "INSERT INTO entry_data (id, data) VALUES (?1, ?2)");
    for (int i = 0; i < kEntries; ++i) {
      std::string name = text::ToUtf8(b->names[i]);
      sqlite3_bind_text(entry, 1, b->keys[i].c_str(), -1, SQLITE_STATIC);
      // The name is a local of this loop pass, so SQLite takes its own copy. The key and the data
      // live in the Bench and outlast the statements, so they are bound without copying.
      sqlite3_bind_text(entry, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(entry, 3, kEntrySize);
      Check(sqlite3_step(entry), db);
      // The id has to be fetched before the reset, which ends the current row. The insert itself
      // is complete by then, as SQLite makes the changes before it returns the first row.
      sqlite3_int64 id = sqlite3_column_int64(entry, 0);
      sqlite3_reset(entry);
      sqlite3_bind_int64(bytes, 1, id);
      sqlite3_bind_blob(bytes, 2, b->data.data(), static_cast<int>(b->data.size()), SQLITE_STATIC);
      Check(sqlite3_step(bytes), db);
      sqlite3_reset(bytes);
    }
    sqlite3_finalize(entry);
    sqlite3_finalize(bytes);
    Exec(db, "COMMIT");
    sqlite3_close(db);
    ::sync();  // the set-up's pages reach the disk before anything is timed
    // The folder is looked up through Setup at exit, when the static is set; a call from inside
    // the initializer would re-enter it.
    std::atexit([] { std::filesystem::remove_all(Setup().folder); });
    return b;
  }();
  return *bench;
}

// The SQL form of the two patterns listed.
const char* LikeOf(int64_t pattern) { return pattern == 0 ? "%" : "%srw"; }
// Pattern 0 takes every name and the other those ending in srw. It must select the same entries as
// LikeOf, since both listings are checked against the same counts.
const char16_t* PatternOf(int64_t pattern) { return pattern == 0 ? u"^.*$" : u".*srw$"; }

void ListShr(benchmark::State& state) {
  Bench& b = Setup();
  HLIBRARY library = ShrLibraryOpen(nullptr, b.library.c_str(), SHR_LIBRARY_READ, 0);
  for (auto _ : state) {
    // The callback adds up each record's size and first comment character, so the listing has to
    // deliver these fields; DoNotOptimize then keeps the sum from being dropped.
    int64_t bytes = 0;
    int listed = ShrLibraryListEntriesEx(
        library, PatternOf(state.range(0)),
        [](const ShrEntryListRecordEx* record, void* context) {
          *static_cast<int64_t*>(context) += record->size + record->comment[0];
          return 0;
        },
        &bytes);
    benchmark::DoNotOptimize(bytes);
    if (listed != (state.range(0) == 0 ? kEntries : kEntries / 2)) state.SkipWithError("wrong count");
  }
  ShrLibraryClose(library);
}

void ListSqlite(benchmark::State& state) {
  Bench& b = Setup();
  sqlite3* db = OpenDirect(b.libraryHost, true);
  // Prepared once outside the loop, so an iteration pays for running the query but not for parsing
  // it.
  sqlite3_stmt* list = Prepare(db,
                               "SELECT name, modified, size, scc_version IS NOT NULL, comment FROM entries "
                               "WHERE name LIKE ?1 ORDER BY key");
  for (auto _ : state) {
    int64_t bytes = 0;
    int listed = 0;
    sqlite3_bind_text(list, 1, LikeOf(state.range(0)), -1, SQLITE_STATIC);
    while (sqlite3_step(list) == SQLITE_ROW) {
      // Needs a comment in every row, since SQLite returns a null pointer for the text of a NULL
      // column; Setup inserts each entry with one.
      bytes += sqlite3_column_bytes(list, 0) + sqlite3_column_int64(list, 2) + sqlite3_column_text(list, 4)[0];
      ++listed;
    }
    sqlite3_reset(list);
    benchmark::DoNotOptimize(bytes);
    if (listed != (state.range(0) == 0 ? kEntries : kEntries / 2)) state.SkipWithError("wrong count");
  }
  sqlite3_finalize(list);
  sqlite3_close(db);
}

void ReadShr(benchmark::State& state) {
  Bench& b = Setup();
  HLIBRARY library = ShrLibraryOpen(nullptr, b.library.c_str(), SHR_LIBRARY_READ, 0);
  std::vector<char> buffer(kEntrySize + 2);
  for (auto _ : state) {
    for (const auto& name : b.names) {
      ShrEntryHeader header{};
      // The order matters: the entry is opened, its header gives the size, and that size is then
      // the length to read. The buffer has room for kEntrySize + 2 bytes, so entries in this
      // library must not grow beyond that.
      if (ShrEntryOpen(library, name.c_str(), SHR_ENTRY_READ, nullptr) != 0 ||
          ShrEntryReadInfo(library, name.c_str(), &header) != 0 ||
          ShrEntryRead(library, buffer.data(), header.size) != static_cast<int>(kEntrySize))
        state.SkipWithError("read failed");
      ShrEntryClose(library);
    }
  }
  ShrLibraryClose(library);
}

void ReadSqlite(benchmark::State& state) {
  Bench& b = Setup();
  sqlite3* db = OpenDirect(b.libraryHost, true);
  sqlite3_stmt* read = Prepare(db, "SELECT d.data FROM entries e JOIN entry_data d ON d.id = e.id WHERE e.key = ?1");
  std::vector<char> buffer(kEntrySize + 2);
  for (auto _ : state) {
    for (const auto& key : b.keys) {
      sqlite3_bind_text(read, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (sqlite3_step(read) != SQLITE_ROW || sqlite3_column_bytes(read, 0) != static_cast<int>(kEntrySize))
        state.SkipWithError("read failed");
      // Copies the bytes out so that this side, too, ends with them in the caller's buffer. It
      // must come before the reset, after which SQLite's blob pointer is no longer valid.
      std::memcpy(buffer.data(), sqlite3_column_blob(read, 0), kEntrySize);
      sqlite3_reset(read);
    }
  }
  sqlite3_finalize(read);
  sqlite3_close(db);
}

// Each side writes the thousand entries once untimed before it is timed: with the same instructions and system
// calls on both sides, whichever side wrote first after the reads was the slower, by tens of milliseconds.
void WriteShr(benchmark::State& state) {
  Bench& b = Setup();
  HLIBRARY library = ShrLibraryOpen(nullptr, b.library.c_str(), SHR_LIBRARY_READWRITE, 0);
  auto writeAll = [&] {
    for (int i = 0; i < kWritten; ++i) {
      if (ShrEntryOpen(library, b.names[i].c_str(), SHR_ENTRY_WRITE, nullptr) != 0 ||
          ShrEntryWrite(library, b.data.data(), kEntrySize) != static_cast<int>(kEntrySize) ||
          ShrEntryClose(library) != 0)
        state.SkipWithError("write failed");
    }
  };
  writeAll();
  for (auto _ : state) writeAll();
  ShrLibraryClose(library);
}

// One transaction per entry, as the library commits each entry when it is closed.
void WriteSqlite(benchmark::State& state) {
  Bench& b = Setup();
  sqlite3* db = OpenDirect(b.libraryHost, false);
  // Updates in place and returns the id for the second statement, so it relies on the entry
  // existing already. A key without a row would yield no id.
  sqlite3_stmt* meta =
      Prepare(db, "UPDATE entries SET modified = strftime('%s', 'now'), size = ?2 WHERE key = ?1 RETURNING id");
  sqlite3_stmt* bytes = Prepare(db, "UPDATE entry_data SET data = ?2 WHERE id = ?1");
  auto writeAll = [&] {
    for (int i = 0; i < kWritten; ++i) {
      // IMMEDIATE takes the write lock at the start of the transaction instead of at the first
      // update.
      Exec(db, "BEGIN IMMEDIATE");
      sqlite3_bind_text(meta, 1, b.keys[i].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int64(meta, 2, kEntrySize);
      Check(sqlite3_step(meta), db);
      sqlite3_int64 id = sqlite3_column_int64(meta, 0);
      // Reset before the commit: the statement stopped at its RETURNING row still counts as a
      // write in progress, and SQLite refuses to commit while one is.
      sqlite3_reset(meta);
      sqlite3_bind_int64(bytes, 1, id);
      sqlite3_bind_blob(bytes, 2, b.data.data(), static_cast<int>(kEntrySize), SQLITE_STATIC);
      Check(sqlite3_step(bytes), db);
      sqlite3_reset(bytes);
      Exec(db, "COMMIT");
    }
  };
  writeAll();
  for (auto _ : state) writeAll();
  sqlite3_finalize(meta);
  sqlite3_finalize(bytes);
  sqlite3_close(db);
}

// Each copy names both libraries by path and passes no open handle, unlike CopySqlite, which keeps
// its two connections open throughout. The first pass fills the empty target; the later ones meet
// entries of the same names.
void CopyShr(benchmark::State& state) {
  Bench& b = Setup();
  for (auto _ : state) {
    for (int i = 0; i < kWritten; ++i)
      if (ShrEntryCopy(nullptr, b.names[i].c_str(), nullptr, b.library.c_str(), b.target.c_str()) != 0)
        state.SkipWithError("copy failed");
  }
}

// Reads from one open file and writes into the other, one transaction per entry.
void CopySqlite(benchmark::State& state) {
  Bench& b = Setup();
  sqlite3* source = OpenDirect(b.libraryHost, true);
  sqlite3* target = OpenDirect(b.targetHost, false);
  sqlite3_stmt* read = Prepare(source,
                               "SELECT e.name, e.comment, e.modified, e.size, d.data FROM entries e "
                               "JOIN entry_data d ON d.id = e.id WHERE e.key = ?1");
  // Handles a target that already holds the key, as it does from the second iteration on: the row
  // is updated and keeps its id. RETURNING gives the id in both cases.
  sqlite3_stmt* meta = Prepare(target,
                               "INSERT INTO entries (key, name, comment, modified, size) VALUES (?1, ?2, ?3, ?4, ?5) "
                               "ON CONFLICT (key) DO UPDATE SET comment = ?3, modified = ?4, size = ?5 RETURNING id");
  // REPLACE is needed for the same reason: an entry that kept its id already has a data row under
  // it.
  sqlite3_stmt* bytes = Prepare(target, "INSERT OR REPLACE INTO entry_data (id, data) VALUES (?1, ?2)");
  for (auto _ : state) {
    for (int i = 0; i < kWritten; ++i) {
      sqlite3_bind_text(read, 1, b.keys[i].c_str(), -1, SQLITE_STATIC);
      Check(sqlite3_step(read), source);
      Exec(target, "BEGIN IMMEDIATE");
      sqlite3_bind_text(meta, 1, b.keys[i].c_str(), -1, SQLITE_STATIC);
      // The values pass straight from the source's current row, so the read statement must stay on
      // that row until the data is bound below; only then is it reset.
      sqlite3_bind_value(meta, 2, sqlite3_column_value(read, 0));
      sqlite3_bind_value(meta, 3, sqlite3_column_value(read, 1));
      sqlite3_bind_value(meta, 4, sqlite3_column_value(read, 2));
      sqlite3_bind_value(meta, 5, sqlite3_column_value(read, 3));
      Check(sqlite3_step(meta), target);
      sqlite3_int64 id = sqlite3_column_int64(meta, 0);
      sqlite3_reset(meta);
      sqlite3_bind_int64(bytes, 1, id);
      sqlite3_bind_value(bytes, 2, sqlite3_column_value(read, 4));
      Check(sqlite3_step(bytes), target);
      sqlite3_reset(bytes);
      sqlite3_reset(read);
      Exec(target, "COMMIT");
    }
  }
  sqlite3_finalize(read);
  sqlite3_finalize(meta);
  sqlite3_finalize(bytes);
  sqlite3_close(source);
  sqlite3_close(target);
}

}  // namespace

// The arguments are the pattern numbers and end up in the run names, as in "List/library/0".
BENCHMARK(ListShr)->Name("List/library")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ListSqlite)->Name("List/sqlite")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadShr)->Name("ReadAll/library")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadSqlite)->Name("ReadAll/sqlite")->Unit(benchmark::kMillisecond);
// A fixed iteration count adds "/iterations:3" to the run's name, and main's pairs include it. The
// list and read runs leave the count to the library and have no such suffix.
BENCHMARK(WriteShr)->Name("Write1000/library")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WriteSqlite)->Name("Write1000/sqlite")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CopyShr)->Name("Copy1000/library")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CopySqlite)->Name("Copy1000/sqlite")->Unit(benchmark::kMillisecond)->Iterations(3);

// Returns 1 for an unknown argument, 2 when PrintRatios reports false and 0 otherwise, so a script
// can tell a missed ratio from a wrong call.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The library against SQLite doing the same work on the same file.
  bench::RatioReporter reporter({
      {"List/library/0", "List/sqlite/0", 1.2},
      {"List/library/1", "List/sqlite/1", 1.2},
      {"ReadAll/library", "ReadAll/sqlite", 1.2},
      {"Write1000/library/iterations:3", "Write1000/sqlite/iterations:3", 1.5},
      {"Copy1000/library/iterations:3", "Copy1000/sqlite/iterations:3", 0},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 2;
}
