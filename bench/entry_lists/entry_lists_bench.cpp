// entry_lists_bench.cpp - the entry dialogs' listings against the container's own listing with an empty
// callback, for libraries of 2,500 and 10,000 entries; and 10,000 log lines against the same open, append
// and close done with the platform's file calls.
//
// The libraries are written once per run in ORVANTA_BENCH_DIR (default: the temporary folder), in one batch.
#include <benchmark/benchmark.h>
#include <qxshr190.h>
#include <qxsys190/context.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "entrydialogs/entrylists/entry_lists.h"
#include "entrydialogs/log/sms_log.h"
#include "entrydialogs/records/entry_records.h"
#include "framework/utilities/source_control_properties.h"
#include "tests/QXLIB190/fakes/scc_interface_defaults.h"
#include "ratio_reporter.h"

namespace {

// Bounds two dialog listing paths by their ratio to a bare listing of the same library and by
// their growth from the small library to the large one; log appends are bounded by plain file
// appends. The first run to call Setup builds what they share: a folder mapped as drive B, both
// libraries, a heap pool and windows that are never shown. The listing runs compare their entry
// count with the size asked for and report a mismatch as a benchmark error. main registers the
// runs, names the ratios by run name and turns the reporter's verdict into the exit code.
constexpr int64_t kSmall = 2500;
constexpr int64_t kLarge = 10000;
constexpr int kLogLines = 10000;
constexpr char16_t kLogLine[] = u"Checked in w_main.srw into T:\\libs\\app.qxl (revision 42).";

struct Bench {
  std::filesystem::path folder;
  std::u16string logPath = u"B:\\qxsms.log";
  std::u16string plainPath = u"B:\\plain.log";
  IdeContext context{};
  HWND dialog = nullptr;
  HWND entries = nullptr;
  HWND sorted = nullptr;
};

std::u16string LibraryOf(int64_t count) { return u"B:\\entries" + text::FromUtf8(std::to_string(count)) + u".qxl"; }

void WriteLibrary(int64_t count) {
  std::u16string path = LibraryOf(count);
  if (ShrLibraryCreate(nullptr, path.c_str(), u"bench") != 0) std::exit(1);
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ShrLibraryBeginBatch(library);
  static const char* const kSuffixes[] = {"win", "srw", "udo", "sru", "gto", "srd", "fun", "srf"};
  std::string data(512, 'x');
  for (int64_t i = 0; i < count; ++i) {
    char name[48];
    // Eight entries share each object number and differ by suffix: i = 17 gives 17 / 8 = 2 and 17
    // % 8 = 1, so o_000002.srw. Full names stay unique, which the count checks of the listing runs
    // depend on.
    std::snprintf(name, sizeof(name), "o_%06lld.%s", static_cast<long long>(i / 8), kSuffixes[i % 8]);
    std::u16string entry = text::FromUtf8(name);
    ShrEntryOpen(library, entry.c_str(), SHR_ENTRY_WRITE, u"an entry of the benchmark");
    ShrEntryWrite(library, data.data(), static_cast<DWORD>(data.size()));
    ShrEntryClose(library);
  }
  // The runs would measure a short library if the batch were not stored, so the process ends here
  // instead.
  if (ShrLibraryEndBatch(library, TRUE) != 0) std::exit(1);
  ShrLibraryClose(library);
}

// The workspace's source-control properties as the log reads them: the log file and level 1.
struct BenchProperties : fakes::SccPropertiesDefaults {
  // Hands out this object for whatever interface is asked, without counting a reference; that
  // works because the counts below are constant.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = this;
    return S_OK;
  }
  // The object is a function-local static, so Release must never free it and the counts stay at 1.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Must name the file that LogLines removes through b.folder: drive B is mapped to that folder,
  // so both paths reach one file.
  HRESULT GetLogFile(IStringObject** out) override { return ShrStringCreate(u"B:\\qxsms.log", out); }
  HRESULT GetUserId(IStringObject** out) override { return ShrStringCreate(u"bench", out); }
  HRESULT GetLogLevel(LONG* level) override {
    *level = 1;
    return S_OK;
  }
  HRESULT GetUnattended(LONG* unattended) override {
    *unattended = 0;
    return S_OK;
  }
};

// Builds the fixture on the first call and returns the same one afterwards. The Bench is never
// deleted, so the exit handler can still read its folder.
Bench& Setup() {
  static Bench* bench = [] {
    auto* b = new Bench;
    const char* base = std::getenv("ORVANTA_BENCH_DIR");
    // The random number gives each run a folder of its own, so runs at the same time do not share
    // libraries or logs.
    b->folder = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                ("orvanta-entry-lists-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(b->folder);
    // Has to come before WriteLibrary, whose paths all start with B:.
    platform::MapDrive(u'B', b->folder.string());
    WriteLibrary(kSmall);
    WriteLibrary(kLarge);
    b->context.pool = ShrHeapCreate(0);
    SysSetContext(&b->context);
    b->dialog = CreateWindowExW(0, u"static", u"", WS_OVERLAPPED, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    // The control id matters: PL_UtilFillEntryList is given only the dialog, and FillEntryList
    // then counts the lines in this child.
    b->entries = CreateWindowExW(0, u"listbox", u"", WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0, 200, 300, b->dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEntryList)), nullptr, nullptr);
    CreateWindowExW(0, u"edit", u"", WS_CHILD, 0, 0, 200, 20, b->dialog,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEntryNameEdit)), nullptr, nullptr);
    // Needs no id, as ListingLines passes its handle to the callback in the EntryListContext.
    b->sorted = CreateWindowExW(0, u"listbox", u"", WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0, 200, 300, b->dialog,
                                nullptr, nullptr, nullptr);
    // Setup is complete by the time the handler runs, so the call inside it only returns the
    // existing fixture.
    std::atexit([] { std::filesystem::remove_all(Setup().folder); });
    return b;
  }();
  return *bench;
}

void ListEmpty(benchmark::State& state) {
  Setup();
  std::u16string path = LibraryOf(state.range(0));
  for (auto _ : state) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    // The callback does nothing and returns 0, so the count checked below comes from the listing
    // call itself.
    int listed = ShrLibraryListEntriesEx(
        library, u"^.*$", [](const ShrEntryListRecordEx*, void*) { return 0; }, nullptr);
    ShrLibraryClose(library);
    if (listed != state.range(0)) state.SkipWithError("wrong count");
  }
}

void ListingLines(benchmark::State& state) {
  Bench& b = Setup();
  std::u16string path = LibraryOf(state.range(0));
  WCHAR date[] = u"yyyy-mm-dd";
  WCHAR time[] = u"hh:mm:ss";
  EntryListContext list{date, time, b.sorted};
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    // The list box outlives the iteration; without the reset a second pass over 2,500 entries
    // would count 5,000. The clearing happens inside the timed loop.
    SendMessageW(b.sorted, LB_RESETCONTENT, 0, 0);
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    ShrLibraryListEntriesEx(library, u"^.*$", PL_UtilLibEntryListExt, &list);
    ShrLibraryClose(library);
    if (SendMessageW(b.sorted, LB_GETCOUNT, 0, 0) != state.range(0)) state.SkipWithError("wrong count");
  }
}

void FillEntryList(benchmark::State& state) {
  Bench& b = Setup();
  std::u16string path = LibraryOf(state.range(0));
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    SendMessageW(b.entries, LB_RESETCONTENT, 0, 0);
    PL_UtilFillEntryList(&b.context, b.dialog, path.c_str(), nullptr, u"", 1, 16, nullptr, 0);
    // Names lose their suffixes; without the skip flag each entry is a line all the same.
    if (SendMessageW(b.entries, LB_GETCOUNT, 0, 0) != state.range(0)) state.SkipWithError("wrong count");
  }
}

void LogLines(benchmark::State& state) {
  Bench& b = Setup();
  for (auto _ : state) {
    // Both log runs append, so each iteration starts without a file; otherwise later iterations
    // would write to an ever longer one. A file that is not there yet is no error.
    std::filesystem::remove(b.folder / "qxsms.log");
    for (int i = 0; i < kLogLines; ++i)
      if (PL_UtilWriteSmsLog(kLogLine, 1, 3) != 1) state.SkipWithError("a line was not written");
  }
}

void PlainLines(benchmark::State& state) {
  Bench& b = Setup();
  static constexpr char16_t kLineEnd[] = u"\r\n";
  // WriteFile counts bytes, so the character count is multiplied by the size of one; the line end
  // below is likewise 2 characters, 4 bytes.
  DWORD bytes = static_cast<DWORD>(text::Length(kLogLine) * sizeof(char16_t));
  for (auto _ : state) {
    std::filesystem::remove(b.folder / "plain.log");
    for (int i = 0; i < kLogLines; ++i) {
      // OPEN_ALWAYS creates the file for the first line and opens the existing one for the other
      // 9,999.
      HANDLE file = CreateFileW(b.plainPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      // A newly opened file is positioned at 0; without the seek each line would overwrite the one
      // before.
      SetFilePointer(file, 0, nullptr, FILE_END);
      DWORD written = 0;
      WriteFile(file, kLogLine, bytes, &written, nullptr);
      WriteFile(file, kLineEnd, 2 * sizeof(char16_t), &written, nullptr);
      CloseHandle(file);
    }
  }
}

// Gives the name the benchmark library reports for a run with one argument, such as
// ListEmpty/2500. The ratios find their runs by this text, so it must match exactly.
std::string RunName(const char* name, int64_t count) { return std::string(name) + "/" + std::to_string(count); }

}  // namespace

// The bench stands for the SCC client, whose properties the log asks for.
extern "C" HRESULT QX_GetSourceControlProperties(IUnknown*, IQX_SourceControlProperties** out) {
  // Static because the caller keeps using the pointer after the return.
  static BenchProperties properties;
  *out = &properties;
  return S_OK;
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int64_t count : {kSmall, kLarge}) {
    benchmark::RegisterBenchmark("ListEmpty", ListEmpty)->Arg(count)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ListingLines", ListingLines)->Arg(count)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FillEntryList", FillEntryList)->Arg(count)->Unit(benchmark::kMillisecond);
  }
  // Three iterations are fixed, so each log run makes 30,000 appends. Fixing them also adds
  // /iterations:3 to the reported name, which the ratio below has to repeat.
  benchmark::RegisterBenchmark("LogLines", LogLines)->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PlainLines", PlainLines)->Iterations(3)->Unit(benchmark::kMillisecond);
  // n log n from 2,500 to 10,000 entries: 4 * log(10000) / log(2500).
  const double nLogN = 4.0 * std::log(double(kLarge)) / std::log(double(kSmall));
  // A ratio names a run, the run it is divided by and the bound. nLogN comes to about 4.71 for
  // these two sizes.
  std::vector<bench::Ratio> ratios;
  for (int64_t count : {kSmall, kLarge}) {
    ratios.push_back({RunName("ListingLines", count), RunName("ListEmpty", count), 3});
    ratios.push_back({RunName("FillEntryList", count), RunName("ListEmpty", count), 3});
  }
  ratios.push_back({RunName("ListingLines", kLarge), RunName("ListingLines", kSmall), nLogN});
  ratios.push_back({RunName("FillEntryList", kLarge), RunName("FillEntryList", kSmall), nLogN});
  ratios.push_back({"LogLines/iterations:3", "PlainLines/iterations:3", 1.5});
  bench::RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  // 0 means the ratios were met and 2 that they were not; 1 is left for bad arguments or a library
  // that could not be written.
  return met ? 0 : 2;
}
