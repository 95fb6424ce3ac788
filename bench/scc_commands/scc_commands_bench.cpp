// scc_commands_bench.cpp - the painter's source-control commands over a client that answers at once.
//
// Check In of 1,000 selected windows (command 1622, from the list view's selection to the last log line)
// against the same per-entry work done directly: open the library, read the source entry, close it, write the
// export file; at most 2 times the direct work. And the status-refresh builder (CollectSccStatusFiles) over the
// entries of libraries of 2,500 and 10,000 windows: growth no worse than 4.5 times.
//
// Each library is made once per run in ORVANTA_BENCH_DIR (default: the temporary folder), in one batch.
#include <benchmark/benchmark.h>
#include <ide_objects.h>
#include <ide_config_registry.h>
#include <qxhost/host.h>
#include <qxhost/workspace_files.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "entrydialogs/painter/painter_record.h"
#include "entrydialogs/records/entry_records.h"
#include "fakes/scc_interface_defaults.h"
#include "framework/utilities/source_control_client.h"
#include "library_bench_support.h"
#include "librarypainter/painter.h"
#include "librarypainter/view.h"
#include "list_bench_support.h"
#include "providers/file_items.h"
#include "providers/library_item.h"
#include "providers/library_provider.h"
#include "ratio_reporter.h"

namespace {

constexpr int kCheckInEntries = 1000;
constexpr size_t kSourceBytes = 256;

std::filesystem::path SccBenchFolder() { return bench::BenchFolder("scc_commands_bench"); }

// {1A2A6035-D948-11D1-988E-0060B01AC697}: the library provider of "qxl" URLs.
constexpr GUID kSccBenchQxlProvider = {0x1A2A6035, 0xD948, 0x11D1, {0x98, 0x8E, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

// A client whose provider answers at once: local files are really written, every check in succeeds and every
// file is then controlled and checked in.
class InstantClient final : public fakes::SccClientDefaults {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IQX_SourceControlOperations)
      *out = static_cast<IQX_SourceControlOperations*>(this);
    else
      *out = static_cast<IQX_SourceControl*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetConnection(QX_SccConnection** out) override {
    m_pair.connected = 1;
    m_pair.provider = &m_connection;
    m_connection.binding = nullptr;
    *out = &m_pair;
    return S_OK;
  }
  HRESULT WriteLocalFile(LPCWSTR path, const void* text, LONG size, LONG) override {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return static_cast<HRESULT>(0x80000003);
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
    return ok ? 1 : 4;
  }
  HRESULT SetRefreshStatus(LPCWSTR, LONG, LPCWSTR) override { return S_OK; }
  HRESULT IsMultiThreaded(LONG* multithreaded) override {
    *multithreaded = 0;
    return S_OK;
  }
  // A Check In hands its files over in chunks.
  HRESULT Checkin(LONG count, LPCWSTR*, LPCWSTR, void*) override {
    m_checkedIn += count;
    return S_OK;
  }
  HRESULT QueryInfo(LONG count, LPCWSTR*, LONG* statuses) override {
    for (LONG i = 0; i < count; ++i) statuses[i] = kSccControlled;
    return S_OK;
  }
  HRESULT IsQueryInfoExSupported(LONG* available) override {
    *available = 0;
    return S_OK;
  }
  HRESULT IsCheckinExSupported(LONG* available) override {
    *available = 0;
    return S_OK;
  }
  LONG TakeCheckedIn() { return std::exchange(m_checkedIn, 0); }

 private:
  QX_SccConnection m_pair{};
  SMS_Connection m_connection{};
  LONG m_checkedIn = 0;
};

InstantClient& Client() {
  static InstantClient client;
  return client;
}

}  // namespace

// The client's entry points, as the SCC client module gives them.
extern "C" HRESULT QX_GetSourceControl(IUnknown* object, IQX_SourceControl** out) {
  *out = object ? &Client() : nullptr;
  return object ? S_OK : E_INVALIDARG;
}
extern "C" HRESULT QX_GetSourceControlOperations(IUnknown* object, IQX_SourceControlOperations** out) {
  *out = object ? static_cast<IQX_SourceControlOperations*>(&Client()) : nullptr;
  return object ? S_OK : E_INVALIDARG;
}
// The person confirms the command dialog with every item checked and no comment.
extern "C" LONG SCC_RunCommandDialog(IUnknown*, SCC_PainterView*, IEnumObjects* items, LONG, IEnumObjects** checked,
                                     IStringObject** comment, void** options) {
  items->AddRef();
  *checked = items;
  *comment = nullptr;
  *options = nullptr;
  return 1;
}
// The workspace lets the export files go.
extern "C" LONG SMS_DeleteFile(SMS_Connection*, LPCWSTR path) { return DeleteFileW(path); }

namespace {

std::u16string SccBenchLibrary(int windows) {
  static std::map<int, std::u16string> made;
  if (auto found = made.find(windows); found != made.end()) return found->second;
  SccBenchFolder();
  std::u16string path = text::Format(u"B:\\scc%d.qxl", windows);
  bench::WriteObjectEntries(path, windows, kSourceBytes, {u".win", u".srw"});
  made[windows] = path;
  return path;
}

// A workspace whose one target lists the library, opened in a host with the painter's providers.
std::unique_ptr<qxhost::IdeHost> SccBenchHost(const std::u16string& library) {
  qxhost::TargetDefinition target{u"B:\\scc.qxt", u"scc", library, {library}};
  qxhost::WorkspaceDefinition workspace{u"B:\\scc.qxw", {target.path}, target.path};
  if (!qxhost::WriteTargetFile(target) || !qxhost::WriteWorkspaceFile(workspace)) std::exit(1);
  auto host = qxhost::IdeHost::Create();
  InterfacePtr<IQX_ConfigurationRegistry> registry;
  host->Services()->QueryService(IID_IQX_ConfigurationRegistry, reinterpret_cast<void**>(registry.Out()));
  registry->SetFunctionValue(kSccBenchQxlProvider, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateLibraryProvider)));
  registry->SetFunctionValue(kFileProviderService, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateFileProvider)));
  ShowWindow(host->Frame(), SW_SHOW);
  if (!host->OpenWorkspace(workspace.path).empty()) std::exit(1);
  return host;
}

InterfacePtr<IUB_ProviderItem> SccBenchLibraryItem(IQX_ServiceContainer* services, const std::u16string& path) {
  std::u16string url = u"file://" + path + u"?type=Library";
  InterfacePtr<IUB_ProviderItem> item;
  UB_CreateLibraryItem(services, StringObjectPtr(url.c_str()).Get(), 0, IID_IUB_ProviderItem,
                       reinterpret_cast<void**>(item.Out()));
  return item;
}

// The painter with its list view on the library, every entry selected and the list view active.
struct SccBenchPainter {
  explicit SccBenchPainter(int windows) : host(SccBenchHost(SccBenchLibrary(windows))) {
    window = PL_Create(0, 0, 0, 0, host->Context());
    painter = dynamic_cast<CPL_LibraryPainter*>(QXWnd::FromWindow(window));
    list = painter->GetListView();
    library = SccBenchLibraryItem(painter->Services(), SccBenchLibrary(windows));
    list->Browser()->OpenRoot(library.Get());
    painter->SetActiveView(list);
    SendMessageW(window, WM_COMMAND, 1268, 0);
  }
  ~SccBenchPainter() { DestroyWindow(window); }
  std::unique_ptr<qxhost::IdeHost> host;
  HWND window = nullptr;
  CPL_LibraryPainter* painter = nullptr;
  CPL_View* list = nullptr;
  InterfacePtr<IUB_ProviderItem> library;
};

void CheckInSelected(benchmark::State& state) {
  SccBenchPainter bench(kCheckInEntries);
  for (auto _ : state) {
    SendMessageW(bench.window, WM_COMMAND, 1622, 0);
    if (Client().TakeCheckedIn() != kCheckInEntries) state.SkipWithError("not every entry was checked in");
  }
}

// The baseline: each entry's source read from its library and written as its export file, one at a time.
void ExportEntriesDirectly(benchmark::State& state) {
  const std::u16string path = SccBenchLibrary(kCheckInEntries);
  std::string buffer(kSourceBytes, 0);
  for (auto _ : state) {
    for (int i = 0; i < kCheckInEntries; ++i) {
      const std::u16string source = bench::ObjectOf(i) + u".srw";
      HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_WRITE, 0);
      int read = -1;
      if (library && ShrEntryOpen(library, source.c_str(), SHR_ENTRY_READ, nullptr) == 0) {
        read = ShrEntryRead(library, buffer.data(), static_cast<DWORD>(buffer.size()));
        ShrEntryClose(library);
      }
      if (library) ShrLibraryClose(library);
      if (read <= 0) {
        state.SkipWithError("an entry could not be read");
        break;
      }
      const std::u16string exportPath = u"B:\\" + source;
      HANDLE file =
          CreateFileW(exportPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD written = 0;
      WriteFile(file, buffer.data(), static_cast<DWORD>(read), &written, nullptr);
      CloseHandle(file);
      DeleteFileW(exportPath.c_str());
    }
  }
}

// The builder of the threaded status refresh, over every entry of the list.
void CollectStatusFiles(benchmark::State& state) {
  const int windows = static_cast<int>(state.range(0));
  SccBenchPainter bench(windows);
  PainterRecord* record = bench.painter->Record();
  ShrPool* pool = record->context->pool;
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    InterfacePtr<IEnumObjects> selection;
    bench.list->Browser()->GetSelection(selection.Out());
    SccStatusRequest block{ShrListCreate(pool, 0), ShrTableCreate(0x79, nullptr, 1, 0, pool, 0)};
    const LONG added = bench.list->CollectSccStatusFiles(pool, selection.Get(), &block);
    timing.PauseTiming();
    if (added != windows) state.SkipWithError("not every entry gave a record");
    PL_UtilFreeRecordList(record->pool, block.records);
    ShrTableDestroy(block.keys);
    timing.ResumeTiming();
  }
  state.SetComplexityN(windows);
}

}  // namespace

BENCHMARK(CheckInSelected)->Name("CheckInSelected/1000")->Unit(benchmark::kMillisecond);
BENCHMARK(ExportEntriesDirectly)->Name("ExportEntriesDirectly/1000")->Unit(benchmark::kMillisecond);
// Repeated and interleaved, so that the growth compares medians: a vCPU that slows down for a while slows
// both sizes alike.
BENCHMARK(CollectStatusFiles)
    ->Name("CollectStatusFiles")
    ->Arg(2500)
    ->Arg(10000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!bench::InitializeInterleaved(argc, argv)) return 1;
  bench::RatioReporter reporter({
      {"CheckInSelected/1000", "ExportEntriesDirectly/1000", 2.0},
      {"CollectStatusFiles/10000/repeats:5", "CollectStatusFiles/2500/repeats:5", 4.5},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  std::filesystem::remove_all(SccBenchFolder());
  return met ? 0 : 2;
}
