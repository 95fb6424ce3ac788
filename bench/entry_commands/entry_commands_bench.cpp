// entry_commands_bench.cpp - the painter's Delete (1266, no confirmation) of n function and structure entries
// selected in its list view of a library of 10,000 entries, next to ShrEntryDelete of the same entries (source
// and compiled) in another copy of that library. The painter must take at most 3 times the library's time,
// and grow no worse than 4.5 times from 250 to 1,000 entries.
//
// The library is made once per run in ORVANTA_BENCH_DIR (default: the temporary folder); each iteration works
// on a fresh copy of it.
#include <benchmark/benchmark.h>
#include <ide_config_registry.h>
#include <qxhost/host.h>
#include <qxhost/workspace_files.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "librarypainter/painter.h"
#include "librarypainter/view.h"
#include "list_bench_support.h"
#include "providers/file_items.h"
#include "providers/library_item.h"
#include "providers/library_provider.h"
#include "ratio_reporter.h"
#include "source/compiled_entry.h"
#include <automation.h>

namespace {

constexpr int kLibraryObjects = 10000;

std::filesystem::path EntryBenchFolder() { return bench::BenchFolder("entry_commands_bench"); }

// {1A2A6035-D948-11D1-988E-0060B01AC697}: the library provider of "qxl" URLs.
constexpr GUID kEntryBenchQxlProvider = {0x1A2A6035, 0xD948, 0x11D1, {0x98, 0x8E, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

std::u16string ObjectName(int i) {
  char name[32];
  std::snprintf(name, sizeof(name), "%c_%06d", i % 2 ? 's' : 'f', i);
  return text::FromUtf8(name);
}

const char16_t* CompiledSuffix(int i) { return i % 2 ? u".str" : u".fun"; }
const char16_t* SourceSuffix(int i) { return i % 2 ? u".srs" : u".srf"; }

// Half functions, half structures, each with its source and its compiled entry.
const std::u16string& TemplateLibrary() {
  static const std::u16string path = [] {
    EntryBenchFolder();
    std::u16string made = u"B:\\entries.qxl";
    if (ShrLibraryCreate(nullptr, made.c_str(), u"bench") != 0) std::exit(1);
    HLIBRARY library = ShrLibraryOpen(nullptr, made.c_str(), SHR_LIBRARY_READWRITE, 0);
    if (!library || ShrLibraryBeginBatch(library) != 0) std::exit(1);
    std::string data(256, 'x');
    for (int i = 0; i < kLibraryObjects; ++i) {
      for (const char16_t* suffix : {CompiledSuffix(i), SourceSuffix(i)}) {
        std::u16string name = ObjectName(i) + suffix;
        ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u"an entry of the benchmark");
        ShrEntryWrite(library, data.data(), static_cast<DWORD>(data.size()));
        ShrEntryClose(library);
      }
    }
    if (ShrLibraryEndBatch(library, TRUE) != 0) std::exit(1);
    ShrLibraryClose(library);
    return made;
  }();
  return path;
}

// The n objects to delete, spread over the library.
std::vector<int> Chosen(int n) {
  std::vector<int> chosen;
  const int step = kLibraryObjects / n;
  for (int i = 0; i < n; ++i) chosen.push_back(i * step + (i % 2));
  return chosen;
}

std::u16string FreshCopy(const char16_t* name) {
  std::u16string copy = std::u16string(u"B:\\") + name;
  DeleteFileW(copy.c_str());
  if (!CopyFileW(TemplateLibrary().c_str(), copy.c_str(), FALSE)) std::exit(1);
  return copy;
}

// Selects the rows whose labels are chosen, as Ctrl and a click on each would.
int SelectRows(IUB_Browser* browser, const std::set<std::u16string>& labels) {
  HWND control = nullptr;
  browser->GetControl(&control);
  const int rows = static_cast<int>(SendMessageW(control, LVM_GETITEMCOUNT, 0, 0));
  int selected = 0;
  for (int row = 0; row < rows; ++row) {
    WCHAR label[64] = {};
    LVITEMW item = {};
    item.iSubItem = 0;
    item.pszText = label;
    item.cchTextMax = 64;
    SendMessageW(control, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    if (!labels.count(label)) continue;
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(control, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    ++selected;
  }
  return selected;
}

int EntryCount(const std::u16string& path) {
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  DWORD count = 0;
  if (library) ShrLibraryMatchEntries(library, u"^.*$", &count);
  if (library) ShrLibraryClose(library);
  return static_cast<int>(count);
}

// A host with the library providers and the workspace open, and the painter the IDE opens on it.
struct EntryBenchPainter {
  explicit EntryBenchPainter(const std::u16string& workspace) : host(qxhost::IdeHost::Create()) {
    InterfacePtr<IQX_ConfigurationRegistry> registry;
    host->Services()->QueryService(IID_IQX_ConfigurationRegistry, reinterpret_cast<void**>(registry.Out()));
    registry->SetFunctionValue(kEntryBenchQxlProvider, u"CreateFunc",
                               reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateLibraryProvider)));
    registry->SetFunctionValue(kFileProviderService, u"CreateFunc",
                               reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateFileProvider)));
    ShowWindow(host->Frame(), SW_SHOW);
    if (!host->OpenWorkspace(workspace).empty()) std::exit(1);
    window = PL_Create(0, 0, 0, 0, host->Context());
    painter = dynamic_cast<CPL_LibraryPainter*>(QXWnd::FromWindow(window));
  }
  std::unique_ptr<qxhost::IdeHost> host;
  HWND window = nullptr;
  CPL_LibraryPainter* painter = nullptr;
};

// The painter on a workspace whose target lists the library, its list view showing a fresh copy.
void PainterDelete(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::set<std::u16string> labels;
  for (int i : Chosen(n)) labels.insert(ObjectName(i));
  FreshCopy(u"painter.qxl");
  qxhost::TargetDefinition target{u"B:\\bench.qxt", u"bench", u"B:\\painter.qxl", {u"B:\\painter.qxl"}};
  qxhost::WorkspaceDefinition workspace{u"B:\\bench.qxw", {target.path}, target.path};
  if (!qxhost::WriteTargetFile(target) || !qxhost::WriteWorkspaceFile(workspace)) std::exit(1);
  EntryBenchPainter bench(workspace.path);
  HWND painter = bench.window;
  CPL_LibraryPainter* object = bench.painter;
  object->Record()->confirmOnDelete = 0;
  CPL_View* view = object->GetListView();
  IUB_Browser* list = view->Browser();
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    const std::u16string path = FreshCopy(u"painter.qxl");
    InterfacePtr<IUB_ProviderItem> library;
    std::u16string url = u"file://" + path + u"?type=Library";
    UB_CreateLibraryItem(object->Services(), StringObjectPtr(url.c_str()).Get(), 0, IID_IUB_ProviderItem,
                         reinterpret_cast<void**>(library.Out()));
    // Elsewhere first, so that the list reads the fresh copy.
    InterfacePtr<IUB_ProviderItem> elsewhere;
    FP_CreateFolderItem(object->Services(), u"file://B:\\?type=Folders", IID_IUB_ProviderItem,
                        reinterpret_cast<void**>(elsewhere.Out()));
    list->OpenRoot(elsewhere.Get());
    list->OpenRoot(library.Get());
    if (SelectRows(list, labels) != n) {
      state.SkipWithError("not every chosen entry is listed");
      break;
    }
    object->SetActiveView(view);
    timing.ResumeTiming();
    SendMessageW(painter, WM_COMMAND, 1266, 0);
    timing.PauseTiming();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (EntryCount(path) != 2 * (kLibraryObjects - n)) {
      state.SkipWithError("not every chosen entry was deleted");
      break;
    }
    timing.ResumeTiming();
  }
  DestroyWindow(painter);
}

// The baseline: the library itself deletes the same entries of another copy.
void LibraryDelete(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> chosen = Chosen(n);
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    const std::u16string path = FreshCopy(u"library.qxl");
    timing.ResumeTiming();
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_WRITE, 0);
    for (int i : chosen) {
      ShrEntryDelete(library, (ObjectName(i) + SourceSuffix(i)).c_str());
      ShrEntryDelete(library, (ObjectName(i) + CompiledSuffix(i)).c_str());
    }
    ShrLibraryClose(library);
    timing.PauseTiming();
    if (EntryCount(path) != 2 * (kLibraryObjects - n)) {
      state.SkipWithError("not every chosen entry was deleted");
      break;
    }
    timing.ResumeTiming();
  }
}


// Copy (1262): n function and structure entries of a library of 10,000 objects, selected in the painter's
// list view, copied into a second library of 10,000 other objects; next to ShrEntryCopy of the same entries
// (source and compiled) into another copy of that second library. The painter must take at most 3 times the
// library's time, and grow no worse than 4.5 times from 250 to 1,000 entries. The objects are real sources,
// compiled, since the painter compiles what it copies in the destination.
std::u16string CopyBenchSource(const std::u16string& object, bool structure) {
  if (structure) return u"global type " + object + u" from structure\r\nlong id\r\nlong amount\r\nend type\r\n";
  return u"global type " + object + u" from globalfunction\r\nend type\r\n\r\nforward prototypes\r\nglobal function "
         u"long " + object + u" (long al_value)\r\nend prototypes\r\n\r\nglobal function long " + object +
         u" (long al_value)\r\nreturn al_value + 1\r\nend function\r\n";
}

std::u16string CopyBenchObject(char16_t prefix, int i) {
  return std::u16string(1, static_cast<char16_t>(i % 2 ? prefix + 1 : prefix)) + ObjectName(i).substr(1);
}

// A library of 10,000 compiled objects whose names start with the prefix letter (functions) and the next one
// (structures).
std::u16string CopyBenchTemplate(const char16_t* name, char16_t prefix) {
  const std::u16string made = std::u16string(u"B:\\") + name;
  if (ShrLibraryCreate(nullptr, made.c_str(), u"bench") != 0) std::exit(1);
  HLIBRARY library = ShrLibraryOpen(nullptr, made.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!library || ShrLibraryBeginBatch(library) != 0) std::exit(1);
  std::vector<std::u16string> sources;
  for (int i = 0; i < kLibraryObjects; ++i) {
    const std::u16string object = CopyBenchObject(prefix, i);
    const std::u16string source = CopyBenchSource(object, i % 2);
    sources.push_back(object + SourceSuffix(i));
    ShrEntryOpen(library, sources.back().c_str(), SHR_ENTRY_WRITE, u"an entry of the benchmark");
    ShrEntryWrite(library, source.data(), static_cast<DWORD>(source.size() * sizeof(char16_t)));
    ShrEntryClose(library);
  }
  if (ShrLibraryEndBatch(library, TRUE) != 0) std::exit(1);
  std::vector<std::pair<std::u16string, qxvm::SourceError>> failures;
  if (qxvm::CompileSourceEntries(library, sources, {}, &failures) != kLibraryObjects) std::exit(1);
  ShrLibraryClose(library);
  return made;
}

const std::u16string& CopySourceLibrary() {
  static const std::u16string path = (EntryBenchFolder(), CopyBenchTemplate(u"copy_source.qxl", u'f'));
  return path;
}

const std::u16string& CopyDestinationTemplate() {
  static const std::u16string path = (EntryBenchFolder(), CopyBenchTemplate(u"copy_destination.qxl", u'm'));
  return path;
}

std::u16string FreshDestination(const char16_t* name) {
  const std::u16string copy = std::u16string(u"B:\\") + name;
  DeleteFileW(copy.c_str());
  if (!CopyFileW(CopyDestinationTemplate().c_str(), copy.c_str(), FALSE)) std::exit(1);
  return copy;
}

// The painter on a workspace whose target lists both libraries, its list view showing the source library; the
// destination is chosen in the command's file dialog.
void PainterCopy(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::set<std::u16string> labels;
  for (int i : Chosen(n)) labels.insert(CopyBenchObject(u'f', i));
  const std::u16string source = CopySourceLibrary();
  const std::u16string destination = FreshDestination(u"painter_copies.qxl");
  qxhost::TargetDefinition target{u"B:\\copy.qxt", u"copy", source, {source, destination}};
  qxhost::WorkspaceDefinition workspace{u"B:\\copy.qxw", {target.path}, target.path};
  if (!qxhost::WriteTargetFile(target) || !qxhost::WriteWorkspaceFile(workspace)) std::exit(1);
  EntryBenchPainter bench(workspace.path);
  HWND painter = bench.window;
  CPL_LibraryPainter* object = bench.painter;
  CPL_View* view = object->GetListView();
  IUB_Browser* list = view->Browser();
  InterfacePtr<IUB_ProviderItem> library;
  const std::u16string url = u"file://" + source + u"?type=Library";
  UB_CreateLibraryItem(object->Services(), StringObjectPtr(url.c_str()).Get(), 0, IID_IUB_ProviderItem,
                       reinterpret_cast<void**>(library.Out()));
  list->OpenRoot(library.Get());
  // The file dialog is answered as a person would: the destination's path.
  bool unanswered = false;
  const int handler = automation::AddModalHandler([&](const automation::Modal& modal) {
    if (modal.kind == automation::ModalKind::FileDialog) return automation::ChooseFiles(modal.window, {destination});
    unanswered = true;
    modal.cancel();
    return true;
  });
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    FreshDestination(u"painter_copies.qxl");
    list->ClearSelection();
    if (SelectRows(list, labels) != n) {
      state.SkipWithError("not every chosen entry is listed");
      break;
    }
    object->SetActiveView(view);
    // Each row selected posted a menu update that walks the whole list; they belong to the selecting, so they
    // run here, not in the command's file dialog, whose modal loop would otherwise dispatch them timed.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    timing.ResumeTiming();
    SendMessageW(painter, WM_COMMAND, 1262, 0);
    timing.PauseTiming();
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (unanswered || EntryCount(destination) != 2 * (kLibraryObjects + n)) {
      state.SkipWithError("not every chosen entry was copied");
      break;
    }
    timing.ResumeTiming();
  }
  automation::RemoveModalHandler(handler);
  DestroyWindow(painter);
}

// The baseline: the library copies the same entries, source and compiled, into another copy of the second
// library.
void LibraryCopy(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> chosen = Chosen(n);
  const std::u16string source = CopySourceLibrary();
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    const std::u16string destination = FreshDestination(u"library_copies.qxl");
    timing.ResumeTiming();
    for (int i : chosen) {
      const std::u16string object = CopyBenchObject(u'f', i);
      ShrEntryCopy(nullptr, (object + SourceSuffix(i)).c_str(), nullptr, source.c_str(), destination.c_str());
      ShrEntryCopy(nullptr, (object + CompiledSuffix(i)).c_str(), nullptr, source.c_str(), destination.c_str());
    }
    timing.PauseTiming();
    if (EntryCount(destination) != 2 * (kLibraryObjects + n)) {
      state.SkipWithError("not every chosen entry was copied");
      break;
    }
    timing.ResumeTiming();
  }
}

// Repeated and interleaved, so that every ratio compares medians: a vCPU that slows down for a while slows
// both sides alike.
void Sizes(benchmark::internal::Benchmark* timed) {
  timed->Arg(250)->Arg(1000)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(PainterDelete)->Name("PainterDelete")->Apply(Sizes);
BENCHMARK(LibraryDelete)->Name("LibraryDelete")->Apply(Sizes);
BENCHMARK(PainterCopy)->Name("PainterCopy")->Apply(Sizes);
BENCHMARK(LibraryCopy)->Name("LibraryCopy")->Apply(Sizes);

int main(int argc, char** argv) {
  if (!bench::InitializeInterleaved(argc, argv)) return 1;
  bench::RatioReporter reporter({
      {"PainterDelete/1000/iterations:3/repeats:3", "LibraryDelete/1000/iterations:3/repeats:3", 3.0},
      {"PainterDelete/250/iterations:3/repeats:3", "LibraryDelete/250/iterations:3/repeats:3", 3.0},
      {"PainterDelete/1000/iterations:3/repeats:3", "PainterDelete/250/iterations:3/repeats:3", 4.5},
      {"LibraryDelete/1000/iterations:3/repeats:3", "LibraryDelete/250/iterations:3/repeats:3", 0},
      // Copy.
      {"PainterCopy/1000/iterations:3/repeats:3", "LibraryCopy/1000/iterations:3/repeats:3", 3.0},
      {"PainterCopy/250/iterations:3/repeats:3", "LibraryCopy/250/iterations:3/repeats:3", 3.0},
      {"PainterCopy/1000/iterations:3/repeats:3", "PainterCopy/250/iterations:3/repeats:3", 4.5},
      {"LibraryCopy/1000/iterations:3/repeats:3", "LibraryCopy/250/iterations:3/repeats:3", 0},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  std::filesystem::remove_all(EntryBenchFolder());
  return met ? 0 : 2;
}
