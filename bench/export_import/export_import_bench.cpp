// export_import_bench.cpp - exporting 1,000 and 4,000 entries (4 KB source, 1 KB binary) to files and reading
// the files back into a library, against writing and reading the same file bytes with the platform's plain
// file calls in the same run; and, to show what the library's commit of each imported file costs alone, the
// same plain reads each stored as one entry.
//
// And an export file whose comments line holds 1 M, 10 M and 30 M characters, read into a library: the line is
// read in linear time, ten times the length within twelve times the instructions.
//
// The libraries are written once per run in ORVANTA_BENCH_DIR (default: the temporary folder), in one batch.
#include <benchmark/benchmark.h>
#include <qxshr190.h>
#include <qxsys190/context.h>
#include <win/text.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "entrydialogs/exportfile/export_file.h"
#include "library_bench_support.h"
#include "ratio_reporter.h"

namespace {

constexpr int64_t kSmall = 1000;
constexpr int64_t kLarge = 4000;
constexpr size_t kSourceBytes = 4096;
constexpr size_t kBinaryBytes = 1024;
constexpr int64_t kCommentShort = 1'000'000;
constexpr int64_t kCommentLong = 10'000'000;
constexpr int64_t kCommentHuge = 30'000'000;

struct Bench {
  std::filesystem::path folder;
  IdeContext context{};
  std::vector<char> fileBytes;  // one exported file, what the plain calls write and read
};

using bench::Numbered;
using bench::ObjectOf;

std::u16string LibraryOf(int64_t count) { return Numbered("B:\\from%lld.qxl", count); }
std::u16string ExportFolderOf(int64_t count) { return Numbered("B:\\export%lld\\", count); }

void WriteLibrary(int64_t count) {
  auto everyObject = [](int64_t) { return true; };
  ShrLibraryClose(bench::WriteObjectLibrary(LibraryOf(count), count, kSourceBytes, kBinaryBytes, everyObject));
  CreateDirectoryW(ExportFolderOf(count).c_str(), nullptr);
  CreateDirectoryW(Numbered("B:\\plain%lld", count).c_str(), nullptr);
}

Bench& Setup() {
  static Bench* bench = [] {
    auto* b = new Bench;
    const char* base = std::getenv("ORVANTA_BENCH_DIR");
    b->folder = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                ("orvanta-export-import-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(b->folder);
    platform::MapDrive(u'B', b->folder.string());
    WriteLibrary(kSmall);
    WriteLibrary(kLarge);
    b->context.pool = ShrHeapCreate(0);
    std::atexit([] { std::filesystem::remove_all(Setup().folder); });
    return b;
  }();
  return *bench;
}

void Export(benchmark::State& state) {
  Bench& b = Setup();
  PainterRecord painter{};
  painter.context = &b.context;
  painter.pool = b.context.pool;
  painter.library = ShrLibraryOpen(nullptr, LibraryOf(state.range(0)).c_str(), SHR_LIBRARY_READ, 0);
  std::u16string folder = ExportFolderOf(state.range(0));
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    for (int64_t i = 0; i < state.range(0); ++i) {
      std::u16string entry = ObjectOf(i) + u".win";
      painter.entryName = entry.data();
      if (qxlib::WriteExportFile(&painter, (folder + ObjectOf(i) + u".srw").c_str(), TRUE) != qxlib::kExportWritten)
        state.SkipWithError("an export failed");
    }
  }
  ShrLibraryClose(painter.library);
  if (b.fileBytes.empty()) {
    std::filesystem::path first = b.folder / ("export" + std::to_string(state.range(0))) / "w_000000.srw";
    auto size = std::filesystem::file_size(first);
    b.fileBytes.resize(size);
    std::FILE* file = std::fopen(first.c_str(), "rb");
    if (!file || std::fread(b.fileBytes.data(), 1, size, file) != size) std::exit(1);
    std::fclose(file);
  }
}

// An empty library to read into, made outside the timing.
HLIBRARY OpenFreshLibrary(bench::CountedTiming& timing, const std::u16string& path) {
  timing.PauseTiming();
  DeleteFileW(path.c_str());
  ShrLibraryCreate(nullptr, path.c_str(), u"bench");
  timing.ResumeTiming();
  return ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_WRITE, 0);
}

void Import(benchmark::State& state) {
  Bench& b = Setup();
  std::u16string folder = ExportFolderOf(state.range(0));
  std::u16string into = Numbered("B:\\into%lld.qxl", state.range(0));
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    HLIBRARY library = OpenFreshLibrary(timing, into);
    // The run's files go in one batch, as an import of many files does.
    if (ShrLibraryBeginBatch(library) != 0) state.SkipWithError("no batch");
    for (int64_t i = 0; i < state.range(0); ++i) {
      std::u16string path = folder + ObjectOf(i) + u".srw";
      HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      WCHAR name[MAX_PATH] = {};
      bool read = qxlib::ReadExportHeader(nullptr, file, TRUE, name) &&
                  qxlib::ReadExportFileIntoLibrary(library, file, name, (ObjectOf(i) + u".bin").c_str());
      CloseHandle(file);
      if (!read) state.SkipWithError("an import failed");
      if ((i + 1) % 250 == 0 && (ShrLibraryEndBatch(library, TRUE) != 0 || ShrLibraryBeginBatch(library) != 0))
        state.SkipWithError("the batch was not stored");
    }
    if (ShrLibraryEndBatch(library, TRUE) != 0) state.SkipWithError("the batch was not stored");
    ShrLibraryClose(library);
  }
  (void)b;
}

void PlainWrite(benchmark::State& state) {
  Bench& b = Setup();
  std::u16string folder = Numbered("B:\\plain%lld\\", state.range(0));
  for (auto _ : state) {
    for (int64_t i = 0; i < state.range(0); ++i) {
      HANDLE file = CreateFileW((folder + ObjectOf(i) + u".srw").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD written = 0;
      WriteFile(file, b.fileBytes.data(), static_cast<DWORD>(b.fileBytes.size()), &written, nullptr);
      CloseHandle(file);
      if (written != b.fileBytes.size()) state.SkipWithError("a write failed");
    }
  }
}

// The bytes of a file in one read with the platform's calls; the count read.
DWORD ReadPlain(const std::u16string& path, std::vector<char>& buffer) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD read = 0;
  ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr);
  CloseHandle(file);
  return read;
}

void PlainRead(benchmark::State& state) {
  Bench& b = Setup();
  std::u16string folder = Numbered("B:\\plain%lld\\", state.range(0));
  std::vector<char> buffer(b.fileBytes.size() + 1);
  for (auto _ : state) {
    for (int64_t i = 0; i < state.range(0); ++i) {
      DWORD read = ReadPlain(folder + ObjectOf(i) + u".srw", buffer);
      if (read != b.fileBytes.size()) state.SkipWithError("a read failed");
    }
  }
}

// The same plain reads, each file's bytes then stored as one entry of a library: what the library's commit of
// every imported file costs by itself.
void PlainReadStore(benchmark::State& state) {
  Bench& b = Setup();
  std::u16string folder = Numbered("B:\\plain%lld\\", state.range(0));
  std::u16string into = Numbered("B:\\store%lld.qxl", state.range(0));
  std::vector<char> buffer(b.fileBytes.size() + 1);
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    HLIBRARY library = OpenFreshLibrary(timing, into);
    for (int64_t i = 0; i < state.range(0); ++i) {
      DWORD read = ReadPlain(folder + ObjectOf(i) + u".srw", buffer);
      ShrEntryOpen(library, (ObjectOf(i) + u".srw").c_str(), SHR_ENTRY_WRITE, nullptr);
      ShrEntryWrite(library, buffer.data(), read);
      if (ShrEntryClose(library) != 0) state.SkipWithError("a store failed");
    }
    ShrLibraryClose(library);
  }
}

// An export file (UTF-8) of a window whose comments line holds that many characters, written once.
std::u16string LongCommentFile(int64_t chars) {
  std::u16string path = Numbered("B:\\comment%lld.srw", chars);
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
  std::string text = "$QXExportHeader$w_note.srw\r\n$QXExportComments$";
  text.append(static_cast<size_t>(chars), 'c');
  text += "\r\nglobal type w_note from window\r\nend type\r\n";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  if (written != text.size()) std::exit(1);
  return path;
}

void LongComment(benchmark::State& state) {
  Setup();
  std::u16string path = LongCommentFile(state.range(0));  // before the loop: not timed
  std::u16string into = Numbered("B:\\note%lld.qxl", state.range(0));
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    HLIBRARY library = OpenFreshLibrary(timing, into);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    WCHAR name[MAX_PATH] = {};
    bool read = qxlib::ReadExportHeader(nullptr, file, TRUE, name) &&
                qxlib::ReadExportFileIntoLibrary(library, file, name, u"w_note.bin");
    CloseHandle(file);
    ShrEntryInfo info{};
    if (!read || ShrEntryGetInfo(library, u"w_note.srw", &info) != 0 || std::u16string(info.comment).size() != 255)
      state.SkipWithError("the file was not read");
    ShrLibraryClose(library);
  }
}

std::string RunName(const char* name, int64_t count) {
  return std::string(name) + "/" + std::to_string(count) + "/iterations:3";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Export first: the plain runs write and read the bytes of its first file, the import reads its files.
  for (int64_t count : {kSmall, kLarge}) {
    benchmark::RegisterBenchmark("Export", Export)->Arg(count)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainWrite", PlainWrite)->Arg(count)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Import", Import)->Arg(count)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainRead", PlainRead)->Arg(count)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainReadStore", PlainReadStore)
        ->Arg(count)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  }
  for (int64_t chars : {kCommentShort, kCommentLong, kCommentHuge})
    benchmark::RegisterBenchmark("LongComment", LongComment)->Arg(chars)->Iterations(3)->Unit(benchmark::kMillisecond);
  std::vector<bench::Ratio> ratios;
  for (int64_t count : {kSmall, kLarge}) {
    ratios.push_back({RunName("Export", count), RunName("PlainWrite", count), 3});
    ratios.push_back({RunName("Import", count), RunName("PlainRead", count), 4});
    ratios.push_back({RunName("Import", count), RunName("PlainReadStore", count), 0});
  }
  // Linear: four times the entries within four times the instructions, with a tenth to spare.
  ratios.push_back({RunName("Export", kLarge), RunName("Export", kSmall), 4.4});
  ratios.push_back({RunName("Import", kLarge), RunName("Import", kSmall), 4.4});
  ratios.push_back({RunName("LongComment", kCommentLong), RunName("LongComment", kCommentShort), 12});
  bench::RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 2;
}
