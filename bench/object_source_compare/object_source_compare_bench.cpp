// object_source_compare_bench.cpp - the IDE's source comparison over 500 and 2,000 equal objects (4 KB
// source, a quarter with a binary section), against the same work per object done directly in the same
// run: open the library with SQLite and read the object's rows, read the file, compare bytes.
//
// The libraries and their export files are written once per run in ORVANTA_BENCH_DIR (default: the
// temporary folder); the libraries lie outside any workspace, so their sources lie beside them.
#include <benchmark/benchmark.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <sqlite3.h>
#include <win/text.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "entrydialogs/exportfile/export_file.h"
#include "library_bench_support.h"
#include "ratio_reporter.h"

namespace {

constexpr int64_t kSmall = 500;
constexpr int64_t kLarge = 2000;
constexpr size_t kSourceBytes = 4096;
constexpr size_t kBinaryBytes = 1024;

std::filesystem::path& Folder() {
  static std::filesystem::path folder;
  return folder;
}

using bench::Numbered;
using bench::ObjectOf;

std::u16string LibraryOf(int64_t count) { return Numbered("B:\\lib%lld.qxl", count); }
bool HasBinary(int64_t i) { return i % 4 == 0; }

// The library and, beside it, each object's export file as the painter writes it (UTF-8).
void WriteLibraryAndSources(int64_t count) {
  const std::u16string path = LibraryOf(count);
  HLIBRARY library = bench::WriteObjectLibrary(path, count, kSourceBytes, kBinaryBytes, HasBinary);
  const std::u16string folder = path + u".src\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  ShrPool* pool = ShrHeapCreate(0);
  for (int64_t i = 0; i < count; ++i) {
    const std::u16string name = ObjectOf(i) + u".srw";
    LPWSTR text = nullptr;
    int bytes = 0;
    if (PL_UtilReadEntrySource(pool, library, name.c_str(), &text, &bytes, nullptr) != 2) std::exit(1);
    HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (!ShrFileWriteText(pool, file, text, bytes / 2, nullptr, 0, SHR_ENCODING_UTF8)) std::exit(1);
    CloseHandle(file);
    ShrHeapFree(pool, text);
  }
  ShrHeapDestroy(pool);
  ShrLibraryClose(library);
}

void Setup() {
  static bool done = [] {
    const char* base = std::getenv("ORVANTA_BENCH_DIR");
    Folder() = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
               ("orvanta-source-compare-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(Folder());
    platform::MapDrive(u'B', Folder().string());
    WriteLibraryAndSources(kSmall);
    WriteLibraryAndSources(kLarge);
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return true;
  }();
  (void)done;
}

void IsObjectSrcSame(benchmark::State& state) {
  Setup();
  const std::u16string library = LibraryOf(state.range(0));
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    for (int64_t i = 0; i < state.range(0); ++i)
      if (QX_IsObjectSrcSame(nullptr, library.c_str(), 0, (ObjectOf(i) + u".srw").c_str()) != 1)
        state.SkipWithError("an equal object was found different");
  }
}

// One row's data by its entry key.
bool ReadRow(sqlite3_stmt* read, const std::string& key, std::string& data) {
  sqlite3_reset(read);
  sqlite3_bind_text(read, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(read) != SQLITE_ROW) return false;
  data.assign(static_cast<const char*>(sqlite3_column_blob(read, 1)), static_cast<size_t>(sqlite3_column_bytes(read, 1)));
  return true;
}

// Per object: open the library, read its source row (and binary row), read the file, compare bytes.
void DirectCompare(benchmark::State& state) {
  Setup();
  const std::string library = (Folder() / ("lib" + std::to_string(state.range(0)) + ".qxl")).string();
  const std::filesystem::path sources = library + ".src";
  std::vector<char> file(64 * 1024);
  size_t compared = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < state.range(0); ++i) {
      const std::string object = text::ToUtf8(ObjectOf(i));
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(library.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) state.SkipWithError("open");
      sqlite3_stmt* read = nullptr;
      sqlite3_prepare_v2(db, "SELECT e.comment, d.data FROM entries e JOIN entry_data d ON d.id = e.id WHERE e.key = ?1",
                         -1, &read, nullptr);
      std::string source, binary;
      std::string upper = object;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!ReadRow(read, upper + ".SRW", source)) state.SkipWithError("no source row");
      if (HasBinary(i) && !ReadRow(read, upper + ".BIN", binary)) state.SkipWithError("no binary row");
      sqlite3_finalize(read);
      sqlite3_close(db);
      std::FILE* in = std::fopen((sources / (object + ".srw")).c_str(), "rb");
      size_t size = in ? std::fread(file.data(), 1, file.size(), in) : 0;
      if (in) std::fclose(in);
      compared += std::memcmp(file.data(), source.data(), std::min(size, source.size())) == 0;
    }
  }
  benchmark::DoNotOptimize(compared);
}

std::string RunName(const char* name, int64_t count) { return std::string(name) + "/" + std::to_string(count) + "/iterations:3"; }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int64_t count : {kSmall, kLarge}) {
    benchmark::RegisterBenchmark("IsObjectSrcSame", IsObjectSrcSame)->Arg(count)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DirectCompare", DirectCompare)->Arg(count)->Iterations(3)->Unit(benchmark::kMillisecond);
  }
  std::vector<bench::Ratio> ratios;
  for (int64_t count : {kSmall, kLarge})
    ratios.push_back({RunName("IsObjectSrcSame", count), RunName("DirectCompare", count), 3});
  // Linear: four times the objects within four times the instructions, with a tenth to spare.
  ratios.push_back({RunName("IsObjectSrcSame", kLarge), RunName("IsObjectSrcSame", kSmall), 4.4});
  bench::RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 2;
}
