// vm_session_bench.cpp - the virtual machine over libraries of user objects: compiling every source entry,
// against reading the same entries with SQLite directly and writing as many bytes; looking every class up by
// name in a session over 10,000 classes, against the same over 1,000; listing each class's functions.
//
// The libraries (4 of 2,500 entries, and 4 of 250) are made once per run in ORVANTA_BENCH_DIR (default: the
// temporary folder); their source entries are put in with SQLite, one transaction per library, since only
// the work measured counts.
#include <benchmark/benchmark.h>
#include <qxvm190.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "source/compiled_entry.h"

namespace {

// Every set has this many libraries, so the sizes are 4 * 2,500 = 10,000 and 4 * 250 = 1,000
// classes. BySize and main derive the same products from these constants.
constexpr int kLibraries = 4;
constexpr int kLargePerLibrary = 2500;
constexpr int kSmallPerLibrary = 250;
// Counted in bytes, which makes 2,048 UTF-16 units for one source.
constexpr size_t kSourceBytes = 4096;
constexpr LONG kUserObject = 16517;
constexpr WORD kNoClass = 0xFFFF;

// One set of libraries. The first three vectors share the library's index, while classes is flat:
// object i of library l stands at l * perLibrary + i.
struct Libraries {
  std::vector<std::u16string> paths;    // "B:\\large\\objects1.qxl" ...
  std::vector<std::string> hostPaths;
  std::vector<std::vector<std::u16string>> sources;  // per library: "u_obj_7.sru" ...
  std::vector<std::u16string> classes;               // every object name, library by library
  // Set once the compiled entries are in the libraries, so that Compiled does not make them again.
  bool compiled = false;
};

struct Bench {
  std::filesystem::path folder;
  Libraries large, small;
  std::string scratchHost;
};

// One check serves opening, preparing and stepping, so a row or the end of a statement passes as
// well as plain success. Any other result ends the process.
void Check(int result, sqlite3* db) {
  if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

void Exec(sqlite3* db, const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db); }

// The caller closes the handle. SQLite normally hands one back even when opening fails, which lets
// Check read the message from it.
sqlite3* OpenDirect(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(path.c_str(), &db, flags, nullptr), db);
  return db;
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  Check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
  return statement;
}

std::u16string Number(int value) { return text::FromUtf8(std::to_string(value)); }

// A user object with ten functions whose bodies fill the source to about kSourceBytes.
std::u16string UserObjectSource(const std::u16string& name) {
  // ListFunctions reports an error for a class with fewer than ten functions, so this count cannot
  // go lower by itself.
  constexpr int kFunctions = 10;
  std::u16string text = u"global type " + name + u" from serviceobject\r\nend type\r\n\r\n";
  // The room left after the header is shared equally, in UTF-16 units. For u_obj_7 the header
  // takes 52, so each function gets (2048 - 52) / 10 = 199. The subtraction is unsigned, so the
  // header has to stay shorter than the whole source.
  const size_t perFunction = (kSourceBytes / sizeof(char16_t) - text.size()) / kFunctions;
  for (int f = 1; f <= kFunctions; ++f) {
    std::u16string function = u"public function long of_f" + Number(f) + u" (long al_a, string as_b)\r\nlong ll_total\r\n";
    const std::u16string tail = u"return ll_total\r\nend function\r\n\r\n";
    for (int step = 1;; ++step) {
      std::u16string line = u"ll_total = ll_total + al_a * " + Number(step) + u"\r\n";
      if (function.size() + line.size() + tail.size() > perFunction) break;
      function += line;
    }
    text += function + tail;
  }
  return text;
}

// The folder and drivePath must name the same directory: each library is created through the drive
// path and then filled through the host path.
void MakeLibraries(const std::filesystem::path& folder, const std::u16string& drivePath, int perLibrary,
                   Libraries* out) {
  std::filesystem::create_directories(folder);
  for (int l = 0; l < kLibraries; ++l) {
    std::u16string path = drivePath + u"\\objects" + Number(l + 1) + u".qxl";
    std::string host = (folder / ("objects" + std::to_string(l + 1) + ".qxl")).string();
    if (ShrLibraryCreate(nullptr, path.c_str(), u"bench") != 0) {
      std::fprintf(stderr, "cannot create the library %s\n", host.c_str());
      std::exit(1);
    }
    out->paths.push_back(path);
    out->hostPaths.push_back(host);
    out->sources.emplace_back();
    // Opened without the create flag, so the file must already be there. Its tables come from
    // ShrLibraryCreate; nothing here creates them.
    sqlite3* db = OpenDirect(host, SQLITE_OPEN_READWRITE);
    Exec(db, "BEGIN");
    sqlite3_stmt* entry = Prepare(db,
                                  "INSERT INTO entries (key, name, comment, modified, size) VALUES (?1, ?2, 'user "
                                  "object', strftime('%s', 'now'), ?3) RETURNING id");
    sqlite3_stmt* bytes = Prepare(db, "INSERT INTO entry_data (id, data) VALUES (?1, ?2)");
    for (int i = 0; i < perLibrary; ++i) {
      // Numbers run on from one library to the next, so no object name occurs twice in a set. In
      // the large set the second library starts at u_obj_2500.
      std::u16string object = u"u_obj_" + Number(l * perLibrary + i);
      std::u16string source = UserObjectSource(object);
      std::u16string name = object + u".sru";
      // The key is the name in upper case, with its extension. CompileSqliteBaseline forms its
      // keys the same way to find these rows.
      std::string key = text::ToUtf8(text::ToUpper(name)), utf8 = text::ToUtf8(name);
      sqlite3_bind_text(entry, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(entry, 2, utf8.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(entry, 3, static_cast<sqlite3_int64>(source.size() * sizeof(char16_t)));
      Check(sqlite3_step(entry), db);
      // RETURNING makes the insert yield a row, and the id has to be read from it before the
      // reset. It ties the data row to its entry.
      sqlite3_int64 id = sqlite3_column_int64(entry, 0);
      sqlite3_reset(entry);
      sqlite3_bind_int64(bytes, 1, id);
      sqlite3_bind_blob(bytes, 2, source.data(), static_cast<int>(source.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
      Check(sqlite3_step(bytes), db);
      sqlite3_reset(bytes);
      out->sources.back().push_back(name);
      out->classes.push_back(object);
    }
    // Both statements go before the close, because sqlite3_close refuses a connection that still
    // has unfinalized statements.
    sqlite3_finalize(entry);
    sqlite3_finalize(bytes);
    Exec(db, "COMMIT");
    sqlite3_close(db);
  }
}

// Every source entry of the libraries made into its compiled entry; false when one is refused.
bool CompileAll(const Libraries& libraries) {
  for (size_t l = 0; l < libraries.paths.size(); ++l) {
    HLIBRARY library = ShrLibraryOpen(nullptr, libraries.paths[l].c_str(), SHR_LIBRARY_READWRITE, 0);
    if (!library) return false;
    std::vector<std::pair<std::u16string, qxvm::SourceError>> failures;
    int compiled = qxvm::CompileSourceEntries(library, libraries.sources[l], {}, &failures);
    // Closed before the results are looked at, so the early return below leaves no library open.
    ShrLibraryClose(library);
    for (const auto& [source, error] : failures)
      std::fprintf(stderr, "%s line %d: %s\n", text::ToUtf8(source).c_str(), error.line,
                   text::ToUtf8(error.message).c_str());
    // Each source must have given a compiled entry. The first library that falls short ends the
    // work, and the ones after it are not compiled.
    if (compiled != static_cast<int>(libraries.sources[l].size())) return false;
  }
  return true;
}

Bench& Setup() {
  // Built on the first call and shared by all later ones. The object is never deleted, so the exit
  // handler can still read the folder's path.
  static Bench* bench = [] {
    auto* b = new Bench;
    const char* base = std::getenv("ORVANTA_BENCH_DIR");
    // The random number keeps runs that share a base folder apart.
    b->folder = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                ("orvanta-vm-bench-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(b->folder);
    // The mapping comes before MakeLibraries, which creates the libraries under B: paths.
    platform::MapDrive(u'B', b->folder.string());
    MakeLibraries(b->folder / "large", u"B:\\large", kLargePerLibrary, &b->large);
    MakeLibraries(b->folder / "small", u"B:\\small", kSmallPerLibrary, &b->small);
    b->scratchHost = (b->folder / "scratch.db").string();
    sqlite3* scratch = OpenDirect(b->scratchHost, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    Exec(scratch, "CREATE TABLE scratch (name TEXT PRIMARY KEY, data BLOB NOT NULL)");
    sqlite3_close(scratch);
    ::sync();  // the set-up's pages reach the disk before anything is timed
    // Registered as the last step because the handler calls Setup itself, which must not be
    // entered again while this initializer is still running.
    std::atexit([] { std::filesystem::remove_all(Setup().folder); });
    return b;
  }();
  return *bench;
}

// Compiles a set at most once. Callers reach it through BySize before their timed loops, so the
// work stays out of their figures.
Libraries& Compiled(Libraries& libraries) {
  if (!libraries.compiled) {
    if (!CompileAll(libraries)) std::exit(1);
    libraries.compiled = true;
  }
  return libraries;
}

void CompileMachine(benchmark::State& state) {
  Libraries& libraries = Setup().large;
  for (auto _ : state) {
    if (!CompileAll(libraries)) state.SkipWithError("compile failed");
  }
  // Spares the lookup and function runs a second compile of the large set.
  libraries.compiled = true;
}

// Reads every source entry from the file and writes as many bytes into a scratch table, one transaction per
// library.
void CompileSqliteBaseline(benchmark::State& state) {
  Bench& b = Setup();
  const Libraries& libraries = b.large;
  sqlite3* scratch = OpenDirect(b.scratchHost, SQLITE_OPEN_READWRITE);
  sqlite3_stmt* write = Prepare(scratch, "INSERT OR REPLACE INTO scratch (name, data) VALUES (?1, ?2)");
  for (auto _ : state) {
    for (size_t l = 0; l < libraries.hostPaths.size(); ++l) {
      // Opened and closed inside the timed loop, as CompileAll does with its libraries, so both
      // sides pay for it.
      sqlite3* db = OpenDirect(libraries.hostPaths[l], SQLITE_OPEN_READONLY);
      sqlite3_stmt* read =
          Prepare(db, "SELECT d.data FROM entries e JOIN entry_data d ON d.id = e.id WHERE e.key = ?1");
      Exec(scratch, "BEGIN IMMEDIATE");
      for (const auto& source : libraries.sources[l]) {
        std::string key = text::ToUtf8(text::ToUpper(source));
        sqlite3_bind_text(read, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(read) != SQLITE_ROW) state.SkipWithError("read failed");
        sqlite3_bind_text(write, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        // The blob belongs to the read statement and lasts only until that is stepped or reset, so
        // it is bound as a copy and the read is reset last.
        sqlite3_bind_blob(write, 2, sqlite3_column_blob(read, 0), sqlite3_column_bytes(read, 0), SQLITE_TRANSIENT);
        Check(sqlite3_step(write), scratch);
        sqlite3_reset(write);
        sqlite3_reset(read);
      }
      Exec(scratch, "COMMIT");
      sqlite3_finalize(read);
      sqlite3_close(db);
    }
  }
  sqlite3_finalize(write);
  sqlite3_close(scratch);
}

// Only 10,000 selects the large set; any other number gives the small one.
Libraries& BySize(int64_t classes) {
  Bench& b = Setup();
  return Compiled(classes == kLibraries * kLargePerLibrary ? b.large : b.small);
}

void* OpenOver(const Libraries& libraries, ShrPool* pool) {
  std::vector<LPCWSTR> paths;
  for (const auto& path : libraries.paths) paths.push_back(path.c_str());
  return VmOpenSession(nullptr, 0, paths.data(), static_cast<LONG>(paths.size()), pool, 0, nullptr, nullptr);
}

// One iteration resolves one class; the iterations run through every class of a fresh session once.
void LookupByName(benchmark::State& state) {
  const Libraries& libraries = BySize(state.range(0));
  ShrPool* pool = ShrHeapCreate(0);
  void* session = OpenOver(libraries, pool);
  size_t next = 0;
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    // main asks for as many iterations as there are classes, so each name is looked up once. More
    // iterations would wrap round and mix in names the session has already resolved.
    const std::u16string& name = libraries.classes[next++ % libraries.classes.size()];
    if (VmFindClassByName(session, nullptr, name.c_str(), kUserObject) == kNoClass) state.SkipWithError("no class");
  }
  ShrHeapDestroy(pool);
}

// One iteration lists the functions of one class, already resolved in the session.
void ListFunctions(benchmark::State& state) {
  const Libraries& libraries = BySize(state.range(0));
  ShrPool* pool = ShrHeapCreate(0);
  void* session = OpenOver(libraries, pool);
  std::vector<WORD> ids;
  // Resolved before timing starts, in the order of classes, so that ids[i] and classes[i] speak of
  // the same object.
  for (const auto& name : libraries.classes) ids.push_back(VmFindClassByName(session, nullptr, name.c_str(), kUserObject));
  size_t next = 0;
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    size_t i = next++ % ids.size();
    DWORD handle = VmGetClassHandle(session, ids[i], libraries.classes[i].c_str());
    LONG count = 0;
    WORD* indexes = VmGetFunctionIndexes(session, handle, 0, 0, &count);
    if (!indexes || count < 10) state.SkipWithError("functions missing");
    // The list is handed back in each iteration, so lists do not pile up in the session during a
    // long run.
    VmFree(session, indexes);
  }
  ShrHeapDestroy(pool);
}

// Has to match the name the benchmark library builds from Arg and Iterations, such as
// Lookup/10000/iterations:10000, since the ratios refer to runs by name.
std::string RunName(const char* name, int64_t classes) {
  return std::string(name) + "/" + std::to_string(classes) + "/iterations:" + std::to_string(classes);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  constexpr int64_t kLarge = kLibraries * kLargePerLibrary, kSmall = kLibraries * kSmallPerLibrary;
  // Registered first, so the large set has no compiled entries yet when this run is timed. A
  // lookup run before it would have compiled them through BySize.
  benchmark::RegisterBenchmark("CompileAll/machine", CompileMachine)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CompileAll/sqlite", CompileSqliteBaseline)->Iterations(1)->Unit(benchmark::kMillisecond);
  for (int64_t classes : {kLarge, kSmall})
    benchmark::RegisterBenchmark("Lookup", LookupByName)->Arg(classes)->Iterations(classes)->Unit(benchmark::kMicrosecond);
  // A Lookup iteration is one class, so its ratio compares the cost per lookup: ten times the
  // classes should not make a single lookup ten times slower.
  std::vector<bench::Ratio> ratios = {
      {"CompileAll/machine/iterations:1", "CompileAll/sqlite/iterations:1", 5},
      {RunName("Lookup", kLarge), RunName("Lookup", kSmall), 2},
  };
  for (int64_t classes : {kLarge, kSmall})
    benchmark::RegisterBenchmark("Functions", ListFunctions)->Arg(classes)->Iterations(classes)->Unit(benchmark::kMicrosecond);
  ratios.push_back({RunName("Functions", kLarge), RunName("Functions", kSmall), 0});
  bench::RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Comes after the runs, whose times the ratios need. The exit code tells a missed ratio (2) from
  // bad arguments (1).
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 2;
}
