// open_dialog_bench.cpp - the open dialog's entry list filled from three selected libraries, then refilled
// by a change of kind; three libraries of 1,000 entries against three of 5,000.
//
// The libraries are written once per run in ORVANTA_BENCH_DIR (default: the temporary folder), in one batch; the
// profile the kind change writes lives there too.
#include <benchmark/benchmark.h>
#include <qxshr190.h>
#include <qxsys190/context.h>
#include <win/text.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "entrydialogs/objectdialogs/open_dialog.h"
#include "ratio_reporter.h"

namespace {

constexpr int64_t kSmall = 1000;
constexpr int64_t kLarge = 5000;
constexpr int kLibraries = 3;

struct Bench {
  std::filesystem::path folder;
  IdeContext context{};
};

std::u16string LibraryOf(int64_t count, int index) {
  return text::FromUtf8("B:\\lib" + std::to_string(count) + "_" + std::to_string(index) + ".qxl");
}

// Half windows, half user objects; every library has names of its own, which sort among the other libraries'
// names as real ones do.
void WriteLibrary(int64_t count, int index) {
  std::u16string path = LibraryOf(count, index);
  if (ShrLibraryCreate(nullptr, path.c_str(), u"bench") != 0) std::exit(1);
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ShrLibraryBeginBatch(library);
  std::string data(256, 'x');
  for (int64_t i = 0; i < count; ++i) {
    char name[48];
    std::snprintf(name, sizeof(name), "o%06lld_%d.%s", static_cast<long long>(i), index, i % 2 ? "sru" : "srw");
    std::u16string entry = text::FromUtf8(name);
    ShrEntryOpen(library, entry.c_str(), SHR_ENTRY_WRITE, u"an entry of the benchmark");
    ShrEntryWrite(library, data.data(), static_cast<DWORD>(data.size()));
    ShrEntryClose(library);
  }
  if (ShrLibraryEndBatch(library, TRUE) != 0) std::exit(1);
  ShrLibraryClose(library);
}

Bench& Setup() {
  static Bench* bench = [] {
    auto* b = new Bench;
    const char* base = std::getenv("ORVANTA_BENCH_DIR");
    b->folder = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                ("orvanta-open-dialog-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(b->folder / "home");
    // A kind change remembers its row in the profile: the run's own, never the user's.
    ::setenv("ORVANTA_HOME", (b->folder / "home").c_str(), 1);
    platform::MapDrive(u'B', b->folder.string());
    for (int64_t count : {kSmall, kLarge})
      for (int index = 0; index < kLibraries; ++index) WriteLibrary(count, index);
    b->context.pool = ShrHeapCreate(0);
    b->context.ContextFlags = kContextWorkspace;
    SysSetContext(&b->context);
    std::atexit([] { std::filesystem::remove_all(Setup().folder); });
    return b;
  }();
  return *bench;
}

// A window with the controls the lists use, the three libraries selected and the kinds Windows and User
// Objects offered.
HWND MakeDialog(int64_t count) {
  HWND dialog = CreateWindowExW(0, u"static", u"", WS_OVERLAPPED, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
  auto child = [&](LPCWSTR type, DWORD style, int id) {
    return CreateWindowExW(0, type, u"", WS_CHILD | style, 0, 0, 200, 300, dialog,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  };
  child(u"listbox", LBS_SORT | LBS_HASSTRINGS | LBS_NOTIFY, kEntryList);
  child(u"edit", 0, kEntryNameEdit);
  child(u"edit", ES_MULTILINE, kCommentEdit);
  HWND libraries = child(u"listbox", LBS_HASSTRINGS | LBS_EXTENDEDSEL, kLibraryList);
  HWND kinds = child(u"combobox", CBS_DROPDOWNLIST | CBS_HASSTRINGS, kKindList);
  for (int index = 0; index < kLibraries; ++index) {
    std::u16string library = LibraryOf(count, index);
    SendMessageW(libraries, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(library.c_str()));
    SendMessageW(libraries, LB_SETSEL, TRUE, index);
  }
  SendMessageW(kinds, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Windows"));
  SendMessageW(kinds, CB_SETITEMDATA, 0, 16);
  SendMessageW(kinds, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"User Objects"));
  SendMessageW(kinds, CB_SETITEMDATA, 1, 15);
  return dialog;
}

void FillAndChangeKind(benchmark::State& state) {
  Bench& b = Setup();
  HWND dialog = MakeDialog(state.range(0));
  HWND entries = GetDlgItem(dialog, kEntryList);
  OpenObjectDialogContext context{};
  context.record.context = &b.context;
  context.record.heap = b.context.pool;
  context.record.objectType = 16;
  const LRESULT expected = kLibraries * state.range(0) / 2;
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    SendDlgItemMessageW(dialog, kKindList, CB_SETCURSEL, 0, 0);
    qxlib::FillEntryList(&context, dialog, u"srw", 1);
    if (SendMessageW(entries, LB_GETCOUNT, 0, 0) != expected) state.SkipWithError("wrong count of windows");
    SendDlgItemMessageW(dialog, kKindList, CB_SETCURSEL, 1, 0);
    qxlib::KindChanged(&context, dialog);
    if (SendMessageW(entries, LB_GETCOUNT, 0, 0) != expected) state.SkipWithError("wrong count of user objects");
  }
  DestroyWindow(dialog);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int64_t count : {kSmall, kLarge})
    benchmark::RegisterBenchmark("FillAndChangeKind", FillAndChangeKind)->Arg(count)->Unit(benchmark::kMillisecond);
  // n log n from 3 x 1,000 to 3 x 5,000 entries.
  const double n = static_cast<double>(kLarge) / kSmall;
  const double nLogN = n * std::log(double(kLibraries * kLarge)) / std::log(double(kLibraries * kSmall));
  bench::RatioReporter reporter({{"FillAndChangeKind/" + std::to_string(kLarge),
                                  "FillAndChangeKind/" + std::to_string(kSmall), nLogN}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 2;
}
