// exe_wizard_bench.cpp - the Select Items list filled from libraries of 1,000 and 4,000 entries through the
// library provider's items, and the objects generated for 500 and 2,000 checked items. Both should grow no
// worse than n log n.
#include <ide_config_registry.h>
#include <qxhost/host.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/items/item_interfaces.h"
#include "providers/library_item.h"
#include "providers/library_provider.h"
#include "ratio_reporter.h"

namespace {

// Measures how filling a list view from a library and generating text from checked list items grow
// when the input is four times as large. Both runs use one list view from a fixture that Setup
// builds once, together with the host, the registered provider and the libraries, so each run must
// leave the list empty for the next. There is no baseline run: main compares each run only with
// itself at the smaller size, and the exit code tells whether the growth stayed within n log n.
constexpr int64_t kFewEntries = 1000, kManyEntries = 4000;
constexpr int64_t kFewItems = 500, kManyItems = 2000;

struct Bench {
  std::filesystem::path folder;
  std::unique_ptr<qxhost::IdeHost> host;
  HWND window = nullptr;
  HWND list = nullptr;
};

std::u16string LibraryOf(int64_t count) { return u"B:\\app" + text::Format(u"%d", static_cast<int>(count)) + u".qxl"; }

// Forms, reports and pipelines in turn, each a compiled entry as the provider lists them.
void WriteLibrary(int64_t count) {
  std::u16string path = LibraryOf(count);
  ShrLibraryCreate(nullptr, path.c_str(), u"bench");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ShrLibraryBeginBatch(library);
  const char16_t* suffixes[] = {u"win", u"gto", u"srp"};
  for (int64_t i = 0; i < count; ++i) {
    // The number alone makes the name unique and the suffix follows i % 3: i = 4 gives
    // o_00004.gto.
    std::u16string name = text::Format(u"o_%05d.%s", static_cast<int>(i), suffixes[i % 3]);
    ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u"comment");
    ShrEntryWrite(library, "data", 4);
    ShrEntryClose(library);
  }
  ShrLibraryEndBatch(library, TRUE);
  ShrLibraryClose(library);
}

Bench& Setup() {
  static Bench* bench = [] {
    auto* b = new Bench;
    const char* base = std::getenv("ORVANTA_BENCH_DIR");
    b->folder = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                ("orvanta-exe-wizard-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(b->folder);
    // The library paths start with B:, so the mapping precedes the two WriteLibrary calls.
    platform::MapDrive(u'B', b->folder.string());
    WriteLibrary(kFewEntries);
    WriteLibrary(kManyEntries);
    qxhost::HostOptions options;
    options.entryListing = false;
    options.frameWindow = false;
    b->host = qxhost::IdeHost::Create(options);
    InterfacePtr<IQX_ConfigurationRegistry> registry;
    b->host->Services()->QueryService(IID_IQX_ConfigurationRegistry, reinterpret_cast<void**>(registry.Out()));
    // Registers the function that creates the library provider, before any run asks the host's
    // services for a library item. The cast goes through void (*)(), the usual neutral step
    // between unlike function pointer types.
    registry->SetFunctionValue(kLibraryProviderService, u"CreateFunc",
                               reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateLibraryProvider)));
    b->window = CreateWindowExW(0, u"static", u"", WS_OVERLAPPED, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    b->list = CreateWindowExW(0, u"SysListView32", u"", WS_CHILD | LVS_REPORT, 0, 0, 300, 300, b->window, nullptr,
                              nullptr, nullptr);
    LVCOLUMNW column = {};
    // Only the width is marked as valid, so the control ignores the other fields and one structure
    // serves both columns.
    column.mask = LVCF_WIDTH;
    column.cx = 100;
    ListView_InsertColumn(b->list, 0, &column);
    ListView_InsertColumn(b->list, 1, &column);
    std::atexit([] { std::filesystem::remove_all(Setup().folder); });
    return b;
  }();
  return *bench;
}

// Every field not set here stays zero. The pool is the host context's own, and ClearList frees the
// item records with that same pool.
ExeWizardState StateOf(Bench& b) {
  ExeWizardState state{};
  state.ide = b.host->Context();
  state.pool = state.ide->pool;
  state.list = b.list;
  return state;
}

void ClearList(Bench& b, ExeWizardState& state) {
  // The records are reached through the list's items, so they are freed first; once the items are
  // deleted nothing would lead to them.
  qxlib::exe::FreeItemRecords(state.pool, b.list);
  ListView_DeleteAllItems(b.list);
}

void FillSelectItems(benchmark::State& run) {
  Bench& b = Setup();
  ExeWizardState state = StateOf(b);
  std::u16string url = u"file://" + LibraryOf(run.range(0)) + u"?type=Library";
  bench::CountedTiming timing(run);
  for (auto _ : run) {
    // Declared inside the loop, so every iteration creates a new item and that cost is part of the
    // measurement.
    InterfacePtr<IUB_ProviderItem> item;
    UB_CreateLibraryItem(b.host->Services(), StringObjectPtr(url.c_str()).Get(), 0, IID_IUB_ProviderItem,
                         reinterpret_cast<void**>(item.Out()));
    // The null test comes first and guards the calls after it. The count only matches if the list
    // was empty before, which ClearList below ensures for the next iteration.
    if (!item || PL_CollectExeItems(&state, item.Get()) != 1 || qxlib::exe::ItemCount(b.list) != run.range(0))
      run.SkipWithError("the list was not filled");
    // Emptying the list is not part of the fill, so it is kept out of the timing.
    timing.PauseTiming();
    ClearList(b, state);
    timing.ResumeTiming();
  }
}

void GenerateObjects(benchmark::State& run) {
  Bench& b = Setup();
  // Sized once and never grown, because the list items hold pointers to its elements.
  std::vector<ExeItemRecord> records(static_cast<size_t>(run.range(0)));
  std::vector<std::u16string> names;
  // All names are made before the next loop takes pointers to them: a growing vector moves its
  // strings, and short ones keep their characters inside the string object, so earlier pointers
  // would go stale.
  for (size_t i = 0; i < records.size(); ++i) names.push_back(text::Format(u"o_%05d", static_cast<int>(i)));
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].name = names[i].data();
    // The kinds take turns: items 0, 1 and 2 are a form, a report and a pipeline, and item 3 is a
    // form again.
    records[i].kind = static_cast<WORD>(i % 3 == 0 ? kExeItemForm : i % 3 == 1 ? kExeItemReport : kExeItemPipeline);
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    item.iItem = static_cast<int>(i);
    item.pszText = names[i].data();
    item.lParam = reinterpret_cast<LPARAM>(&records[i]);
    // State image 2 is the ticked box of a list view with check boxes; image 1 would be the empty
    // one.
    item.state = INDEXTOSTATEIMAGEMASK(2);
    item.stateMask = LVIS_STATEIMAGEMASK;
    SendMessageW(b.list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  bench::CountedTiming timing(run);
  for (auto _ : run) {
    std::vector<qxlib::exe::GeneratedItem> items = qxlib::exe::EligibleItems(b.list);
    std::u16string menu = qxlib::exe::MenuText(items, false);
    std::u16string window = qxlib::exe::WindowText(items, u"Bench");
    // Uses both texts, so the compiler cannot drop the work that made them.
    benchmark::DoNotOptimize(menu.size() + window.size());
  }
  // The items point into records and names, which end with this function, and leftovers would
  // spoil the next run's count. ClearList does not fit here, since these records belong to the
  // vector and not to the pool.
  ListView_DeleteAllItems(b.list);
}

// Must equal the name the benchmark library reports, such as GenerateObjects/500, as the ratios
// look runs up by it.
std::string RunName(const char* name, int64_t count) { return std::string(name) + "/" + std::to_string(count); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int64_t count : {kFewEntries, kManyEntries})
    benchmark::RegisterBenchmark("FillSelectItems", FillSelectItems)->Arg(count)->Unit(benchmark::kMillisecond);
  for (int64_t count : {kFewItems, kManyItems})
    benchmark::RegisterBenchmark("GenerateObjects", GenerateObjects)->Arg(count)->Unit(benchmark::kMillisecond);
  // n log n, four times as many: 4 * log(4n) / log(n).
  auto nLogN = [](int64_t few, int64_t many) {
    // From 1,000 to 4,000 this gives about 4.80, and from 500 to 2,000 about 4.89: slightly more
    // than the factor of 4 that linear growth would give.
    return double(many) / double(few) * std::log(double(many)) / std::log(double(few));
  };
  std::vector<bench::Ratio> ratios = {
      {RunName("FillSelectItems", kManyEntries), RunName("FillSelectItems", kFewEntries), nLogN(kFewEntries, kManyEntries)},
      {RunName("GenerateObjects", kManyItems), RunName("GenerateObjects", kFewItems), nLogN(kFewItems, kManyItems)}};
  bench::RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  // Unmet ratios return 2, apart from the 1 for unrecognized arguments.
  return met ? 0 : 2;
}
