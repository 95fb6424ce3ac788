// import_after_checkout_bench.cpp - libraries of 500 and 2,000 objects after a checkout left 5% of their
// sources changed, 1% new and 1% gone on disk: ImportAndCompile for the one library (mode 3) against the same
// work done directly in the same run (QX_IsObjectSrcSame per object, ShrEntryDelete of the gone objects,
// PL_UtilImportAndRebuild of the changed and new sources).
//
// The workspace is written once per run in ORVANTA_BENCH_DIR (default: the temporary folder); each timed run
// starts from a copy of the library as it was before the checkout, made outside the timing.
#include <benchmark/benchmark.h>
#include <qxhost/host.h>
#include <qxhost/workspace_files.h>
#include <qxshr190.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/messages/entry_messages.h"
#include "library_bench_support.h"
#include "ratio_reporter.h"
#include "sourcecontrolui/source_control_compiler.h"

namespace {

namespace fs = std::filesystem;
using bench::Numbered;

// Both sizes are multiples of 100, so the shares come out whole: 500 objects give 25 changed, 5
// gone and 5 new sources, 2,000 give 100, 20 and 20.
constexpr int64_t kSmall = 500;
constexpr int64_t kLarge = 2000;
constexpr char16_t kTarget[] = u"B:\\ws\\bench.qxt";

// Numbers below the object count are in the library from the start; those from the count upwards
// name the objects that exist as new source files.
std::u16string ObjectOf(int64_t i) { return Numbered("f_%06lld", i); }
std::u16string LibraryOf(int64_t count) { return Numbered("B:\\ws\\lib%lld.qxl", count); }
std::u16string PristineOf(int64_t count) { return Numbered("B:\\pristine%lld.qxl", count); }
// Index 6 is just past "B:\ws\", so lib500.qxl gives B:\ws\ws_objects\lib500.qxl.src\.
// PrepareLibrary makes the same folder through its host path, so the two spellings must change
// together.
std::u16string FolderOf(int64_t count) { return LibraryOf(count).replace(6, 0, u"ws_objects\\") + u".src\\"; }

// The step is the one part that differs between two versions of an object. Steps 1 and 2 give
// texts of equal length, so a changed source differs in a single digit.
std::u16string FunctionSource(const std::u16string& name, int step) {
  return u"global type " + name + u" from globalfunction\r\nend type\r\n\r\nforward prototypes\r\nglobal function long " +
         name + u" (long al_x)\r\nend prototypes\r\n\r\nglobal function long " + name +
         u" (long al_x)\r\nreturn al_x + " + Numbered("%lld", step) + u"\r\nend function\r\n";
}

// Replaces a file that already exists, which is how PrepareLibrary turns an exported source into a
// changed one. A failure ends the program, as timings over an incomplete folder would mean
// nothing.
void WriteText(const std::u16string& path, const std::u16string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE || !ShrFileWriteText(nullptr, file, text.data(), static_cast<int>(text.size()),
                                                        nullptr, 0, SHR_ENCODING_UTF8))
    std::exit(1);
  CloseHandle(file);
}

struct Bench {
  fs::path folder;
  std::unique_ptr<qxhost::IdeHost> host;
  IdeContext* compileContext = nullptr;
};

// Imports every object once into the pristine library, writes its sources as the working copy holds them,
// then changes 5%, adds 1% and removes 1% of the files.
void PrepareLibrary(Bench& b, int64_t count) {
  const std::u16string folder = FolderOf(count), library = LibraryOf(count);
  std::filesystem::create_directories(b.folder / "ws" / "ws_objects" / text::ToUtf8(Numbered("lib%lld.qxl.src", count)));
  // The list is given the addresses of these elements, so the vector gets its full size here and
  // must not grow while the list is in use.
  std::vector<ImportItem> items(static_cast<size_t>(count));
  std::vector<std::u16string> texts;
  // Two strings per object, the entry name and the file path. The items keep raw pointers into
  // them, which a reallocation could invalidate, so the reserve must cover every emplace_back
  // below.
  texts.reserve(static_cast<size_t>(count) * 2);
  ShrList* list = ShrListCreate(nullptr, 0);
  for (int64_t i = 0; i < count; ++i) {
    const std::u16string name = ObjectOf(i) + u".srf";
    WriteText(folder + name, FunctionSource(ObjectOf(i), 1));
    ImportItem& item = items[static_cast<size_t>(i)];
    item.entryName = texts.emplace_back(name).data();
    item.filePath = texts.emplace_back(folder + name).data();
    item.libraryPath = const_cast<LPWSTR>(library.c_str());
    item.flags = kImportItemSelected;
    ShrListAppend(list, &item);
  }
  if (PL_UtilImportAndRebuild(b.compileContext, nullptr, nullptr, static_cast<LONG>(count), list, kRebuildNone) != 1)
    std::exit(2);
  ShrListDestroy(list);
  // The files as an export writes them, so that the unchanged ones are the library's own.
  SourceControlNS::CSourceControlCompiler compiler;
  LONG error = 0;
  if (!compiler.ExportLibrarySources(library.c_str(), folder.c_str(), &error, SHR_ENCODING_UTF8)) std::exit(3);
  // The edits follow the export because it writes to the same folder. Multiples of 20 get step 2;
  // 1, 101, 201 and so on are deleted. A number that leaves 1 after division by 100 is no multiple
  // of 20, so no object is both changed and gone. Object 1 is gone at either size, which the
  // checks after each run rely on.
  for (int64_t i = 0; i < count; ++i) {
    if (i % 20 == 0) WriteText(folder + ObjectOf(i) + u".srf", FunctionSource(ObjectOf(i), 2));
    if (i % 100 == 1) DeleteFileW((folder + ObjectOf(i) + u".srf").c_str());
  }
  // For 500 objects these are f_000500 to f_000504, which have a source file but no entry in the
  // library.
  for (int64_t i = 0; i < count / 100; ++i)
    WriteText(folder + ObjectOf(count + i) + u".srf", FunctionSource(ObjectOf(count + i), 1));
  // Taken while the library still holds every object at step 1, although the sources have already
  // moved on. The runs restore the library from this copy and leave the source files alone.
  if (!CopyFileW(library.c_str(), PristineOf(count).c_str(), FALSE)) std::exit(4);
}

// The first call does all the preparation and later ones return the same object, so both
// benchmarks and both sizes share one host and workspace. Each benchmark calls it before its loop,
// which keeps the preparation out of the timing.
Bench& Setup() {
  static Bench* bench = [] {
    auto* b = new Bench;
    b->folder = bench::MapBenchFolder("orvanta-import-after-checkout-");
    fs::create_directories(b->folder / "ws");
    qxhost::HostOptions options;
    options.frameWindow = false;
    b->host = qxhost::IdeHost::Create(options);
    if (!b->host) std::exit(1);
    if (!qxhost::WriteTargetFile({kTarget, u"bench", LibraryOf(kSmall), {LibraryOf(kSmall), LibraryOf(kLarge)}}) ||
        !qxhost::WriteWorkspaceFile({u"B:\\ws\\bench.qxw", {kTarget}, kTarget}))
      std::exit(1);
    // The libraries must exist before the workspace that names them is opened, and the compile
    // context is fetched after that, since PrepareLibrary imports through it.
    for (int64_t count : {kSmall, kLarge})
      if (ShrLibraryCreate(nullptr, LibraryOf(count).c_str(), u"bench") != 0) std::exit(1);
    if (!b->host->OpenWorkspace(u"B:\\ws\\bench.qxw").empty()) std::exit(1);
    b->compileContext = PL_UtilGetRuntimePath(b->host->Context(), u"Get", 0);
    if (!b->compileContext || !b->compileContext->vm) std::exit(1);
    for (int64_t count : {kSmall, kLarge}) PrepareLibrary(*b, count);
    // Registered last because the handler calls Setup itself, which must not happen while the
    // static is still being initialised. The Bench object is not deleted, so it is still there
    // when the handler runs.
    std::atexit([] { fs::remove_all(Setup().folder); });
    return b;
  }();
  return *bench;
}

// Without this, the second iteration would find the changes already imported and have almost
// nothing to do. The copy is made with the timing paused.
void ResetLibrary(benchmark::State& state, bench::CountedTiming& timing) {
  timing.PauseTiming();
  if (!CopyFileW(PristineOf(state.range(0)).c_str(), LibraryOf(state.range(0)).c_str(), FALSE))
    state.SkipWithError("the library cannot be reset");
  timing.ResumeTiming();
}

// A library that cannot be opened counts as not holding the entry, so the callers' check for the
// new object then fails the run.
bool HoldsEntry(const std::u16string& library, const std::u16string& entry) {
  HLIBRARY opened = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
  ShrEntryInfo info{};
  const bool found = opened && ShrEntryGetInfo(opened, entry.c_str(), &info) == 0;
  if (opened) ShrLibraryClose(opened);
  return found;
}

void ImportAndCompileMode3(benchmark::State& state) {
  Bench& b = Setup();
  const std::u16string library = LibraryOf(state.range(0));
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    ResetLibrary(state, timing);
    SourceControlNS::CSourceControlCompiler compiler;
    compiler.ImportAndCompile(b.host->Services(), 3, library.c_str(), kTarget);
    timing.PauseTiming();
    // For 500 objects, f_000500.fun must have arrived and f_000001.fun must have left. This looks
    // in the library itself and does not depend on what ImportAndCompile returns.
    if (!HoldsEntry(library, ObjectOf(state.range(0)) + u".fun") || HoldsEntry(library, ObjectOf(1) + u".fun"))
      state.SkipWithError("the new object is missing or the gone one stayed");
    timing.ResumeTiming();
  }
}

// Picking the .fun entries alone lists an object once even if it has entries with other suffixes;
// dropping the last four characters turns f_000001.fun into f_000001.
int CollectObject(const ShrEntryListRecordEx* record, void* context) {
  const std::u16string_view name(record->name);
  if (name.ends_with(u".fun")) static_cast<std::vector<std::u16string>*>(context)->emplace_back(name.substr(0, name.size() - 4));
  return 1;
}

// The same decisions and work without the service: the objects listed, each one's source compared, the gone
// ones deleted, the rest imported.
void DirectWork(benchmark::State& state) {
  Bench& b = Setup();
  const std::u16string library = LibraryOf(state.range(0)), folder = FolderOf(state.range(0));
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    ResetLibrary(state, timing);
    std::vector<std::u16string> objects;
    HLIBRARY opened = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
    ShrLibraryListEntriesEx(opened, u"^.*$", &CollectObject, &objects);
    ShrLibraryClose(opened);
    std::vector<std::u16string> imports, gone;
    for (const std::u16string& object : objects) {
      const std::u16string file = object + u".srf";
      // The file's existence is tested first, so a gone object is not compared. Of 500 objects, 5
      // end up in gone and the 25 changed ones in imports.
      if (GetFileAttributesW((folder + file).c_str()) == INVALID_FILE_ATTRIBUTES)
        gone.push_back(object);
      else if (!QX_IsObjectSrcSame(nullptr, library.c_str(), 0, file.c_str()))
        imports.push_back(file);
    }
    // The library's listing cannot reveal new objects, so their names come from the numbering
    // PrepareLibrary used. With 500 objects this brings the imports to 30.
    for (int64_t i = 0; i < state.range(0) / 100; ++i) imports.push_back(ObjectOf(state.range(0) + i) + u".srf");
    opened = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_WRITE, 0);
    for (const std::u16string& object : gone)
      for (const char16_t* suffix : {u".fun", u".srf", u".bin"}) ShrEntryDelete(opened, (object + suffix).c_str());
    ShrLibraryClose(opened);
    std::vector<ImportItem> items(imports.size());
    std::vector<std::u16string> paths;
    // The same pointer rule as in PrepareLibrary: paths must not reallocate, and imports is
    // complete by now, so pointers into its strings stay valid until the import returns.
    paths.reserve(imports.size());
    ShrList* list = ShrListCreate(nullptr, 0);
    for (size_t i = 0; i < imports.size(); ++i) {
      items[i].entryName = imports[i].data();
      items[i].filePath = paths.emplace_back(folder + imports[i]).data();
      items[i].libraryPath = const_cast<LPWSTR>(library.c_str());
      items[i].flags = kImportItemSelected;
      ShrListAppend(list, &items[i]);
    }
    if (PL_UtilImportAndRebuild(b.compileContext, nullptr, nullptr, static_cast<LONG>(items.size()), list,
                                kRebuildNone) != 1)
      state.SkipWithError("an import failed");
    ShrListDestroy(list);
    timing.PauseTiming();
    if (!HoldsEntry(library, ObjectOf(state.range(0)) + u".fun") || HoldsEntry(library, ObjectOf(1) + u".fun"))
      state.SkipWithError("the new object is missing or the gone one stayed");
    timing.ResumeTiming();
  }
}

// Rebuilds the name Google Benchmark reports, such as DirectWork/500/iterations:3. The 3 must
// match the Iterations(3) in main, or the ratios will name runs that do not exist.
std::string RunName(const char* name, int64_t count) {
  return std::string(name) + "/" + std::to_string(count) + "/iterations:3";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int64_t count : {kSmall, kLarge}) {
    benchmark::RegisterBenchmark("ImportAndCompileMode3", ImportAndCompileMode3)
        ->Arg(count)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DirectWork", DirectWork)->Arg(count)->Iterations(3)->Unit(benchmark::kMillisecond);
  }
  // Each size is paired with DirectWork at the same size under a limit of 1.5; the growth pairs
  // carry 0 in that place.
  std::vector<bench::Ratio> ratios;
  for (int64_t count : {kSmall, kLarge})
    ratios.push_back({RunName("ImportAndCompileMode3", count), RunName("DirectWork", count), 1.5});
  // Growth from 500 to 2,000 objects: linear work gives about 4.
  ratios.push_back({RunName("ImportAndCompileMode3", kLarge), RunName("ImportAndCompileMode3", kSmall), 0});
  ratios.push_back({RunName("DirectWork", kLarge), RunName("DirectWork", kSmall), 0});
  bench::RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 2;
}
