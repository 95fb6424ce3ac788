// scc_dialog_bench - the Check Out dialog over a library of 1,000 and 4,000 window objects whose export files
// the folder-server provider holds, from the call until its check list is filled (the dialog is then
// cancelled), beside the same per-file RefreshStatusList calls made directly, in the same run: within 2 times
// of them, and at most 4.5 times from 1,000 to 4,000 objects.
#include <automation.h>
#include <benchmark/benchmark.h>
#include <ide_objects.h>
#include <ide_config_registry.h>
#include <qxhost/host.h>
#include <ide_services.h>
#include <qxhost/workspace_files.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/service_query.h"
#include "library_bench_support.h"
#include "librarypainter/painter.h"
#include "librarypainter/view.h"
#include "providers/file_items.h"
#include "providers/library_item.h"
#include "providers/library_provider.h"
#include "ratio_reporter.h"
#include "scc/source_control.h"
#include "scc/source_control_properties.h"
#include "scc_bench_projects.h"

namespace {

const int kSizes[] = {1000, 4000};
constexpr GUID kQxlProvider = {0x1A2A6035, 0xD948, 0x11D1, {0x98, 0x8E, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

// One project: its library, the export file of each object beside it, and alice's client on it.
struct Project {
  std::u16string library;
  std::vector<std::u16string> exports;  // full paths, lower case as the dialog asks for them
  std::vector<std::u16string> names;    // export file names
  CQX_SourceControl* client = nullptr;
};

std::filesystem::path g_folder;
std::unique_ptr<qxhost::IdeHost> g_host;
HWND g_painter = nullptr;
Project g_projects[2];

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

bool MakeProject(int index, IUnknown* workspace) {
  Project& project = g_projects[index];
  const std::string name = "p" + std::to_string(kSizes[index]);
  std::filesystem::create_directories(g_folder / name);
  std::string problem;
  if (!sccprovider::MakeServer((g_folder / "server").string(), {{"bench", std::nullopt}}, name, {}, problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return false;
  }
  const std::u16string local = u"B:\\" + text::FromUtf8(name);
  project.library = local + u"\\lib.qxl";
  bench::WriteObjectEntries(project.library, kSizes[index], 64, {u".win"});
  for (int i = 0; i < kSizes[index]; ++i) {
    project.names.push_back(Lower(bench::ObjectOf(i)) + u".srw");
    std::ofstream(g_folder / name / text::ToUtf8(project.names.back())) << "source\n";
    project.exports.push_back(Lower(local) + u"\\" + project.names.back());
  }
  project.client = new CQX_SourceControl(workspace, u"Bench", u"bench", text::FromUtf8(name).c_str(), u"B:\\server",
                                         local.c_str(), nullptr);
  project.client->PropertiesObject()->SetUnattended(1, 0);
  if (project.client->Connect() != S_OK || !project.client->ConnectionRecord()) {
    std::fprintf(stderr, "the client of %s does not connect\n", name.c_str());
    return false;
  }
  std::vector<LPCWSTR> pointers;
  for (const std::u16string& path : project.exports) pointers.push_back(path.c_str());
  return project.client->Add(static_cast<LONG>(pointers.size()), pointers.data(), u"bench", nullptr, nullptr) == S_OK;
}

bool Prepare() {
  if (!bench::PrepareSccBenchServer("scc-dialog-bench-", &g_folder)) return false;
  if (!bench::RegisterProviderBesideProgram(u"Bench")) return false;
  qxhost::TargetDefinition target{u"B:\\bench.qxt", u"bench", u"", {}};
  qxhost::WorkspaceDefinition workspaceFile{u"B:\\bench.qxw", {target.path}, target.path};
  if (!qxhost::WriteTargetFile(target) || !qxhost::WriteWorkspaceFile(workspaceFile)) {
    std::fprintf(stderr, "cannot write the workspace\n");
    return false;
  }
  g_host = qxhost::IdeHost::Create();
  InterfacePtr<IQX_ConfigurationRegistry> registry;
  g_host->Services()->QueryService(IID_IQX_ConfigurationRegistry, reinterpret_cast<void**>(registry.Out()));
  registry->SetFunctionValue(kQxlProvider, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateLibraryProvider)));
  registry->SetFunctionValue(kFileProviderService, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateFileProvider)));
  ShowWindow(g_host->Frame(), SW_SHOW);
  if (std::u16string problem = g_host->OpenWorkspace(workspaceFile.path); !problem.empty()) {
    std::fprintf(stderr, "%s\n", text::ToUtf8(problem).c_str());
    return false;
  }
  InterfacePtr<IUnknown> workspace = qxlib::QueryServiceAs<IUnknown>(g_host->Services(), IID_IQX_IdeWorkspace);
  for (int index : {0, 1})
    if (!MakeProject(index, workspace.Get())) return false;
  g_painter = PL_Create(0, 0, 0, 0, g_host->Context());
  return g_painter != nullptr;
}

// Every run starts with no fresh status in the client's cache, so each file's status comes from the provider.
void MarkStale(bench::CountedTiming& timing, Project& project) {
  timing.PauseTiming();
  for (const std::u16string& path : project.exports) project.client->MarkStatusStale(path.c_str());
  timing.ResumeTiming();
}

// Lines of the check list when the dialog first waits for the user; the dialog is then cancelled.
LRESULT g_lines = 0;

void CheckOutDialog(benchmark::State& state) {
  Project& project = g_projects[state.range(0)];
  qxhost::BindSccClient(static_cast<IQX_SourceControl*>(project.client));
  auto* painter = dynamic_cast<CPL_LibraryPainter*>(QXWnd::FromWindow(g_painter));
  CPL_View* view = painter ? painter->GetTreeView() : nullptr;
  InterfacePtr<IUnknown> host;
  InterfacePtr<IUB_ProviderItem> library;
  StringObjectPtr url((u"file://" + project.library + u"?type=Library").c_str());
  if (!view || FAILED(view->QueryHostObject(host.Out())) ||
      FAILED(UB_CreateLibraryItem(painter->Services(), url.Get(), 0, IID_IUB_ProviderItem,
                                  reinterpret_cast<void**>(library.Out())))) {
    state.SkipWithError("no painter view or library item");
    return;
  }
  int handler = automation::AddModalHandler([](const automation::Modal& modal) {
    if (modal.kind != automation::ModalKind::Dialog) return false;
    g_lines = SendDlgItemMessageW(modal.window, 10165, LB_GETCOUNT, 0, 0);
    modal.cancel();
    return true;
  });
  auto runDialog = [&] {
    InterfacePtr<ICollectionObject> selection;
    InterfacePtr<IEnumObjects> items;
    ShrCollectionCreate(selection.Out());
    selection->Append(library.Get());
    selection->Enumerate(items.Out());
    InterfacePtr<IEnumObjects> checked;
    IStringObject* comment = nullptr;
    void* options = nullptr;
    g_lines = 0;
    SCC_RunCommandDialog(host.Get(), view, items.Get(), 1, checked.Out(), &comment, &options);
    if (comment) comment->Release();
    return g_lines == static_cast<LRESULT>(project.exports.size());
  };
  // The first run after the files were added also has the client compare each entry with its file, which it
  // remembers; neither timing includes that.
  runDialog();
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    MarkStale(timing, project);
    if (!runDialog()) state.SkipWithError("the check list is not full");
  }
  automation::RemoveModalHandler(handler);
  qxhost::BindSccClient(nullptr);
}

// The baseline: the status of each export file asked of the client one at a time, as the dialog asks it.
void RefreshStatusListPerFile(benchmark::State& state) {
  Project& project = g_projects[state.range(0)];
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    MarkStale(timing, project);
    for (size_t i = 0; i < project.exports.size(); ++i) {
      LPCWSTR path = project.exports[i].c_str(), library = project.library.c_str(), name = project.names[i].c_str();
      LONG status = 0;
      if (project.client->RefreshStatusList(1, &path, &library, &name, 4, 1, &status, nullptr) != S_OK ||
          !(status & SCC_STATUS_CONTROLLED)) {
        state.SkipWithError("a file is not under control");
        break;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::InitializeInterleaved(argc, argv)) return 1;
  bool prepared = Prepare();
  if (prepared)
    bench::RegisterSccBenchRuns({{"CheckOutDialog/", CheckOutDialog}, {"RefreshStatusList/", RefreshStatusListPerFile}},
                                kSizes);
  bench::RatioReporter reporter({
      {"CheckOutDialog/1000/0/repeats:5", "RefreshStatusList/1000/0/repeats:5", 2.0},
      {"CheckOutDialog/4000/1/repeats:5", "RefreshStatusList/4000/1/repeats:5", 2.0},
      {"CheckOutDialog/4000/1/repeats:5", "CheckOutDialog/1000/0/repeats:5", 4.5},
      {"RefreshStatusList/4000/1/repeats:5", "RefreshStatusList/1000/0/repeats:5", 0},
  });
  if (prepared) benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = prepared && reporter.PrintRatios();
  if (g_painter) DestroyWindow(g_painter);
  for (Project& project : g_projects) {
    if (!project.client) continue;
    project.client->Disconnect();
    project.client->Release();
    project.client = nullptr;
  }
  g_host.reset();
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
  benchmark::Shutdown();
  if (!prepared) std::fprintf(stderr, "cannot prepare the projects\n");
  return met ? 0 : 2;
}
