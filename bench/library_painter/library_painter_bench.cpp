// library_painter_bench.cpp - the library painter opening a library of n windows in its list view and running
// Select All (1268) with the menu update it asks for, next to a list browser alone opening the same library item
// and selecting all. The painter must take at most 1.5 times the browser's time, and grow no worse than 4.5 times
// from 2,500 to 10,000 entries.
//
// Each library is made once per run in ORVANTA_BENCH_DIR (default: the temporary folder), in one batch.
#include <benchmark/benchmark.h>
#include <ide_property_set.h>
#include <ide_config_registry.h>
#include <qxhost/host.h>

#include <map>
#include <memory>
#include <string>

#include "librarypainter/browser_views.h"
#include "librarypainter/painter.h"
#include "library_bench_support.h"
#include "list_bench_support.h"
#include "providers/file_items.h"
#include "providers/library_item.h"
#include "providers/library_provider.h"
#include "ratio_reporter.h"

namespace {

std::filesystem::path BenchFolder() { return bench::BenchFolder("library_painter_bench"); }

// {1A2A6035-D948-11D1-988E-0060B01AC697}: the library provider of "qxl" URLs.
constexpr GUID kQxlProvider = {0x1A2A6035, 0xD948, 0x11D1, {0x98, 0x8E, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

// The library of n windows, each with its compiled entry and its source.
std::u16string WindowLibrary(int windows) {
  static std::map<int, std::u16string> made;
  if (auto found = made.find(windows); found != made.end()) return found->second;
  BenchFolder();
  std::u16string path = text::Format(u"B:\\painter%d.qxl", windows);
  bench::WriteObjectEntries(path, windows, 256, {u".win", u".srw"});
  made[windows] = path;
  return path;
}

// A host whose providers are this program's, with its frame shown.
std::unique_ptr<qxhost::IdeHost> MakeHost() {
  auto host = qxhost::IdeHost::Create();
  InterfacePtr<IQX_ConfigurationRegistry> registry;
  host->Services()->QueryService(IID_IQX_ConfigurationRegistry, reinterpret_cast<void**>(registry.Out()));
  registry->SetFunctionValue(kQxlProvider, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateLibraryProvider)));
  registry->SetFunctionValue(kFileProviderService, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateFileProvider)));
  ShowWindow(host->Frame(), SW_SHOW);
  return host;
}

InterfacePtr<IUB_ProviderItem> LibraryItem(IQX_ServiceContainer* services, const std::u16string& path) {
  std::u16string url = u"file://" + path + u"?type=Library";
  InterfacePtr<IUB_ProviderItem> item;
  UB_CreateLibraryItem(services, StringObjectPtr(url.c_str()).Get(), 0, IID_IUB_ProviderItem,
                       reinterpret_cast<void**>(item.Out()));
  return item;
}

// The bench folder's item: where the list goes between two runs, so that each run opens the library afresh.
InterfacePtr<IUB_ProviderItem> FolderItem(IQX_ServiceContainer* services) {
  InterfacePtr<IUB_ProviderItem> item;
  FP_CreateFolderItem(services, u"file://B:\\?type=Folders", IID_IUB_ProviderItem,
                      reinterpret_cast<void**>(item.Out()));
  return item;
}

// What Select All posted: the frame's menu update, which runs the painter's menu rules over the selection.
void RunPostedMenuUpdate() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

int Selected(IUB_Browser* browser) {
  HWND control = nullptr;
  browser->GetControl(&control);
  return static_cast<int>(SendMessageW(control, LVM_GETSELECTEDCOUNT, 0, 0));
}

// The painter: its list view opens the library and the painter's Select All runs.
void PainterSelectAll(benchmark::State& state) {
  const int windows = static_cast<int>(state.range(0));
  std::u16string path = WindowLibrary(windows);
  auto host = MakeHost();
  HWND painter = PL_Create(0, 0, 0, 0, host->Context());
  auto* object = dynamic_cast<CPL_LibraryPainter*>(QXWnd::FromWindow(painter));
  IUB_Browser* list = object->GetListView()->Browser();
  InterfacePtr<IUB_ProviderItem> library = LibraryItem(object->Services(), path);
  InterfacePtr<IUB_ProviderItem> elsewhere = FolderItem(object->Services());
  // Untimed, once: the first opening grows the heap for the rows and reads the library cold. Without it the
  // larger size, timed in a single iteration, would be that first opening alone.
  list->OpenRoot(library.Get());
  SendMessageW(painter, WM_COMMAND, 1268, 0);
  RunPostedMenuUpdate();
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    list->OpenRoot(elsewhere.Get());
    RunPostedMenuUpdate();
    timing.ResumeTiming();
    list->OpenRoot(library.Get());
    SendMessageW(painter, WM_COMMAND, 1268, 0);
    RunPostedMenuUpdate();
    if (Selected(list) != windows) state.SkipWithError("not every window is selected");
  }
  state.SetComplexityN(windows);
  DestroyWindow(painter);
}

// The baseline: a list browser alone, with the painter's browse categories, opening the same item.
void BrowserSelectAll(benchmark::State& state) {
  const int windows = static_cast<int>(state.range(0));
  std::u16string path = WindowLibrary(windows);
  auto host = MakeHost();
  // What the painter's list shows: its browse categories and its columns.
  std::u16string categories, layout, widths;
  {
    HWND painter = PL_Create(0, 0, 0, 0, host->Context());
    auto* object = dynamic_cast<CPL_LibraryPainter*>(QXWnd::FromWindow(painter));
    StringObjectPtr text;
    object->GetObjectTypeConfiguration(text);
    categories = text::View(text.GetText());
    CPL_ListBrowserView::BuildColumns(*object->Record(), layout, widths);
    DestroyWindow(painter);
  }
  HWND parent = CreateWindowExW(0, u"Static", u"Painter", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
  InterfacePtr<IUB_Browser> list;
  PL_CreateListBrowser(host->Services(), IID_IUB_Browser, parent, 0, reinterpret_cast<void**>(list.Out()));
  list->SetObjectTypeConfiguration(categories.c_str());
  InterfacePtr<IQX_PropertySet> properties;
  list->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()));
  properties->SetProperty(StringObjectPtr(u"ColumnLayout").Get(), StringObjectPtr(layout.c_str()).Get());
  properties->SetProperty(StringObjectPtr(u"ColumnWidths").Get(), StringObjectPtr(widths.c_str()).Get());
  properties.Reset();
  InterfacePtr<IUB_ProviderItem> library = LibraryItem(host->Services(), path);
  InterfacePtr<IUB_ProviderItem> elsewhere = FolderItem(host->Services());
  // Untimed, once, as the painter's side.
  list->OpenRoot(library.Get());
  list->SelectAll();
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    list->OpenRoot(elsewhere.Get());
    timing.ResumeTiming();
    list->OpenRoot(library.Get());
    list->SelectAll();
    if (Selected(list.Get()) != windows) state.SkipWithError("not every window is selected");
  }
  HWND window = nullptr;
  list->GetWindow(&window);
  list->Close();
  list.Reset();
  DestroyWindow(window);
  DestroyWindow(parent);
}

}  // namespace

// Two seconds each: at the default half second the 10,000 case timed one or two iterations against several of
// 2,500, so one busy moment of a shared machine decided the growth. Repeated and interleaved, so that the
// ratios compare medians: a vCPU that slows down for a while slows every size and the baseline alike.
constexpr int kRepetitions = 5;
BENCHMARK(PainterSelectAll)->Name("PainterSelectAll")->Arg(2500)->Arg(10000)->MinTime(2.0)
    ->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BrowserSelectAll)->Name("BrowserSelectAll")->Arg(2500)->Arg(10000)->MinTime(2.0)
    ->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!bench::InitializeInterleaved(argc, argv)) return 1;
  // The runs' names, as repeated runs are named.
  const auto run = [](const char* name) {
    return std::string(name) + "/min_time:2.000/repeats:" + std::to_string(kRepetitions);
  };
  bench::RatioReporter reporter({
      {run("PainterSelectAll/10000"), run("BrowserSelectAll/10000"), 1.5},
      {run("PainterSelectAll/2500"), run("BrowserSelectAll/2500"), 1.5},
      {run("PainterSelectAll/10000"), run("PainterSelectAll/2500"), 4.5},
      {run("BrowserSelectAll/10000"), run("BrowserSelectAll/2500"), 0},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  std::filesystem::remove_all(BenchFolder());
  return met ? 0 : 2;
}
