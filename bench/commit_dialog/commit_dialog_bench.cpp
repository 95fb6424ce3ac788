// The Git Commit dialog over 1,250 and 5,000 changed files: the tick that takes the list until the tree is
// filled, Select all, Deselect all and a click on the top folder's check box, each against
// CGitClient::GetStatusList of the same work tree in the same run (target: within 2x), and each step's growth
// from 1,250 to 5,000 files against the n log n bound. The list is the one the engine builds from the
// status (CollectFilesWithStatus); the dialog is the painter's, driven as a person drives it. The whole command
// is timed too: a right-click on the workspace in the painter's tree, Git Commit, the dialog filled by the real
// engine, OK, and the commit done.
#include <benchmark/benchmark.h>
#include <module_export.h>
#include <windows.h>

#include <automation.h>
#include <qxhost/host.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ide_config_registry.h>
#include <ide_services.h>
#include <qxshr190.h>
#include <qxsys190.h>

#include "clients/git_client.h"
#include "entrydialogs/exportfile/export_file.h"
#include "librarypainter/painter.h"
#include "providers/file_items.h"
#include "providers/library_provider.h"
#include "paths/file_status_tree.h"
#include "drive_b_paths.h"
#include "ratio_reporter.h"
#include "sourcecontrolui/commit_confirm_dialog.h"
#include "sourcecontrol_interfaces.h"

namespace {

namespace fs = std::filesystem;
using namespace SourceControlNS;

constexpr int kFilesPerFolder = 50;

fs::path g_root;
std::unique_ptr<qxhost::IdeHost> g_ide;

using bench::Shell;
using bench::Windows;

// A committed work tree of n object sources in folders of 50, every one of them changed since.
std::string ChangedTree(int files) {
  const std::string name = "tree" + std::to_string(files);
  const fs::path folder = g_root / name;
  if (fs::exists(folder)) return name;
  for (int i = 0; i < files; ++i) {
    const fs::path sub = folder / "ws_objects" / ("lib" + std::to_string(i / kFilesPerFolder) + ".qxl.src");
    fs::create_directories(sub);
    std::ofstream(sub / ("f_" + std::to_string(i) + ".srf"), std::ios::binary)
        << "global function long f_" << i << " (long al_value)\r\nreturn al_value\r\nend function\r\n";
  }
  Shell("cd '" + folder.string() + "' && git init -q && git add -A && git -c user.name=B -c user.email=b@example.org "
        "commit -q -m seed");
  for (const auto& entry : fs::recursive_directory_iterator(folder / "ws_objects"))
    if (entry.is_regular_file()) std::ofstream(entry.path(), std::ios::app | std::ios::binary) << "// changed\r\n";
  return name;
}

void CollectPath(LPCWSTR path, void* context) { static_cast<std::vector<std::u16string>*>(context)->push_back(path); }

std::vector<std::u16string> StatusList(CGitClient& client, const std::u16string& folder) {
  std::vector<std::u16string> paths;
  client.GetStatusList(folder.c_str(), &CollectPath, &paths);
  return paths;
}

// Every node ticked, as the engine hands a list over: the dialog writes the user's ticks back into the nodes,
// so each measurement starts from the list a task delivers.
void TickAll(FileStatusNode* node) {
  std::vector<FileStatusNode*> pending;
  if (node) pending.push_back(node);
  while (!pending.empty()) {
    FileStatusNode* at = pending.back();
    pending.pop_back();
    for (; at; at = at->next) {
      at->checked = 1;
      if (at->firstChild) pending.push_back(at->firstChild);
    }
  }
}

class ReadyList final : public ITaskData {
 public:
  explicit ReadyList(FileStatusNode* list) : m_list(list) {}
  BYTE IsReady() override { return 1; }
  void* GetList() override { return m_list; }
  void SetReady(BYTE) override {}

 private:
  FileStatusNode* m_list;
};

// The Git Commit dialog, modeless so the benchmark drives it between its own measurements.
class OpenDialog {
 public:
  explicit OpenDialog(FileStatusNode* list)
      : m_data(list), m_dialog(g_ide->Context(), &m_data, u"Git Commit", u"B:\\") {
    m_dialog.SetTitleId(231);
    m_dialog.SetExpandAll(CommitDialogExpandsAll(231));
    m_dialog.CreateModeless();
  }
  ~OpenDialog() { DestroyWindow(m_dialog.DialogWindow()); }
  HWND Window() const { return m_dialog.DialogWindow(); }
  HWND Control(int id) const { return GetDlgItem(Window(), id); }
  // The timer tick that finds the list ready and fills the tree.
  void Tick() const { SendMessageW(Window(), WM_TIMER, CCommitDialogBase::kListTimer, 0); }

 private:
  ReadyList m_data;
  CCommitConfirmDialog m_dialog;
};

struct Tree {
  std::u16string folder;
  FileStatusNode* list = nullptr;
  std::unique_ptr<CGitClient> client;
};

Tree& TreeOf(int files) {
  static std::map<int, Tree> trees;
  Tree& tree = trees[files];
  if (tree.client) return tree;
  tree.folder = Windows(ChangedTree(files));
  tree.client = std::make_unique<CGitClient>();
  tree.client->ReopenRepository(tree.folder.c_str());
  CollectFilesWithStatus(&tree.list, tree.folder, StatusList(*tree.client, tree.folder));
  return tree;
}

void GetStatusList(benchmark::State& state) {
  Tree& tree = TreeOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto paths = StatusList(*tree.client, tree.folder);
    if (paths.size() != static_cast<size_t>(state.range(0))) {
      state.SkipWithError("the status list misses files");
      break;
    }
  }
}

enum class Step { kFill, kSelectAll, kDeselectAll, kTopFolder };

void DialogStep(benchmark::State& state, Step step) {
  Tree& tree = TreeOf(static_cast<int>(state.range(0)));
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    timing.PauseTiming();
    TickAll(tree.list);
    auto dialog = std::make_unique<OpenDialog>(tree.list);
    HWND treeWindow = dialog->Control(kCommitTree);
    if (step != Step::kFill) dialog->Tick();
    HWND selectAll = dialog->Control(kCommitSelectAll);
    if (step == Step::kSelectAll) automation::Click(selectAll);  // from all ticked to none first
    timing.ResumeTiming();
    switch (step) {
      case Step::kFill:
        dialog->Tick();
        break;
      case Step::kSelectAll:
      case Step::kDeselectAll:
        automation::Click(selectAll);
        break;
      case Step::kTopFolder:
        // The click arrives as mouse input: the dialog acts on it when its messages are handled.
        if (automation::ClickTreeItemStateIcon(treeWindow, TreeView_GetRoot(treeWindow))) automation::PumpMessages();
        break;
    }
    timing.PauseTiming();
    const bool okEnabled = IsWindowEnabled(dialog->Control(IDOK)) != 0;
    const bool expectEnabled = step == Step::kFill || step == Step::kSelectAll;
    dialog.reset();
    timing.ResumeTiming();
    if (okEnabled != expectEnabled) {
      state.SkipWithError("the dialog did not do the step");
      break;
    }
  }
}

void Fill(benchmark::State& state) { DialogStep(state, Step::kFill); }
void SelectAll(benchmark::State& state) { DialogStep(state, Step::kSelectAll); }
void DeselectAll(benchmark::State& state) { DialogStep(state, Step::kDeselectAll); }
void TopFolder(benchmark::State& state) { DialogStep(state, Step::kTopFolder); }

// ---- The whole command: right-click on the workspace, Git Commit, the dialog filled, OK, the commit done ----

// {1A2A6035-D948-11D1-988E-0060B01AC697}: the library provider of "qxl" URLs.
constexpr GUID kQxlProvider = {0x1A2A6035, 0xD948, 0x11D1, {0x98, 0x8E, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

fs::path ProgramFolder() { return fs::canonical("/proc/self/exe").parent_path(); }

// The sample workspace with every library's sources beside it and n more sources of app.qxl, committed in a
// clone of a bare remote, then every one of the n changed.
std::string ChangedWorkspace(int files) {
  const std::string name = "workspace" + std::to_string(files);
  const fs::path folder = g_root / name;
  if (fs::exists(folder)) return name;
  if (!Shell("'" + (ProgramFolder() / "orvanta").string() + "' sample '" + folder.string() + "' >/dev/null")) return {};
  ShrPool* pool = ShrHeapCreate(0);
  for (const auto& file : fs::directory_iterator(folder)) {
    if (file.path().extension() != ".qxl") continue;
    const fs::path sources = folder / "ws_objects" / (file.path().filename().string() + ".src");
    fs::create_directories(sources);
    HLIBRARY library = ShrLibraryOpen(nullptr, Windows(name + "/" + file.path().filename().string()).c_str(),
                                      SHR_LIBRARY_READ, 0);
    if (!library) continue;
    std::vector<std::u16string> entryNames;
    ShrLibraryListEntries(
        library, u"^.*$",
        [](const ShrEntryListRecord* record, void* names) {
          static_cast<std::vector<std::u16string>*>(names)->emplace_back(record->name);
          return 1;
        },
        &entryNames);
    for (const auto& entry : entryNames) {
      // The source entries (".srw", ".srf", ...) go to the folder under their own names.
      const size_t dot = entry.rfind(u'.');
      if (dot == std::u16string::npos || entry.size() != dot + 4 || entry.compare(dot + 1, 2, u"sr") != 0) continue;
      LPWSTR text = nullptr;
      int bytes = 0;
      if (PL_UtilReadEntrySource(pool, library, entry.c_str(), &text, &bytes, nullptr) != 2 || !text) continue;
      std::ofstream(sources / text::ToUtf8(entry), std::ios::binary)
          << text::ToUtf8(std::u16string_view(text, static_cast<size_t>(bytes) / 2));
    }
    ShrLibraryClose(library);
  }
  ShrHeapDestroy(pool);
  const fs::path own = folder / "ws_objects" / "app.qxl.src";
  for (int i = 0; i < files; ++i)
    std::ofstream(own / ("f_bench" + std::to_string(i) + ".srf"), std::ios::binary)
        << "global function long f_bench" << i << " ()\r\nreturn " << i << "\r\nend function\r\n";
  const std::string author = "-c user.name=B -c user.email=b@example.org";
  Shell("cd '" + g_root.string() + "' && git init -q --bare " + name + ".git && cd '" + folder.string() +
        "' && git init -q && git add -A && git " + author + " commit -q -m seed && git push -q ../" + name +
        ".git HEAD:refs/heads/master && git remote add origin ../" + name + ".git");
  return name;
}

// Changes every one of the n added sources again, so that each run commits n files.
void ChangeBenchSources(const std::string& name, int files) {
  const fs::path own = g_root / name / "ws_objects" / "app.qxl.src";
  for (int i = 0; i < files; ++i)
    std::ofstream(own / ("f_bench" + std::to_string(i) + ".srf"), std::ios::app | std::ios::binary) << "// changed\r\n";
}

// The IDE with the workspace open, the engine attached with the settings an upload leaves, and the painter in
// its single-view mode on the workspace.
class IdeWithEngine {
 public:
  explicit IdeWithEngine(const std::string& name) {
    qxhost::HostOptions options;
    options.contextFlags = kContextWorkspace;
    m_host = qxhost::IdeHost::Create(options);
    if (!m_host) return;
    IdeContext* context = m_host->Context();
    ShowWindow(m_host->Frame(), SW_SHOW);
    InterfacePtr<IQX_ConfigurationRegistry> registry;
    m_host->Services()->QueryService(IID_IQX_ConfigurationRegistry, reinterpret_cast<void**>(registry.Out()));
    if (!registry) return;
    registry->SetFunctionValue(kQxlProvider, u"CreateFunc",
                               reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateLibraryProvider)));
    registry->SetFunctionValue(kFileProviderService, u"CreateFunc",
                               reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateFileProvider)));
    if (!m_host->OpenWorkspace(Windows(name + "/sample.qxw")).empty()) return;
    m_engine = LoadLibraryW(u"QXSourceControl190.dll");
    auto create = QX_EXPORT(m_engine, CreateSourceControlInterface);
    if (!create) return;
    m_helper = static_cast<IHelper*>(create(3));
    m_workspace = SysGetWorkspace(context);
    m_record.config = m_workspace;
    if (!m_helper || !m_workspace || m_helper->Initialize(&m_record) != 0 ||
        m_helper->CreateRegInfo(HKEY_CURRENT_USER, u"Software\\Orvanta\\190\\SourceControl") != 0)
      return;
    context->engineModule = m_engine;
    auto* config = static_cast<IConfig*>(create(2));
    if (!config) return;
    const std::u16string values[] = {u"Git", Windows(name + ".git"), Windows(name), u"B", u"b@example.org"};
    const LONG ids[] = {0, 3, 4, 10, 11};
    for (int i = 0; i < 5; ++i)
      config->SetProperty(ids[i], 0, values[i].c_str(), static_cast<LONG>(values[i].size() + 1));
    const bool applied = config->ApplyServerInfo() == 0;
    config->Release();
    if (!applied) return;
    m_painter = PL_Create(0, 1025, 0, 0, context);
    automation::PumpMessages();
    m_host->RunIdle();
  }
  ~IdeWithEngine() {
    if (m_painter && IsWindow(m_painter)) DestroyWindow(m_painter);
    automation::PumpMessages();
    if (m_helper) m_helper->Uninitialize();
    if (m_host) m_host->Context()->engineModule = nullptr;
    if (m_workspace) m_workspace->Release();
    m_host.reset();
  }
  bool Ready() const { return m_painter != nullptr; }
  HWND Tree() const { return automation::FindControlByClass(m_painter, u"QXTreeView32_100", 0); }
  IHelper* Helper() const { return m_helper; }

 private:
  std::unique_ptr<qxhost::IdeHost> m_host;
  HMODULE m_engine = nullptr;
  IHelper* m_helper = nullptr;
  IUnknown* m_workspace = nullptr;
  SourceControlHostRecord m_record{};
  HWND m_painter = nullptr;
};

void WholeCommand(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const std::string name = ChangedWorkspace(files);
  if (name.empty()) return state.SkipWithError("the sample workspace could not be written");
  // The IDE of the main benchmark stands aside: one IDE context at a time.
  g_ide.reset();
  {
    IdeWithEngine ide(name);
    if (!ide.Ready()) return state.SkipWithError("the painter did not open with the engine");
    bool answered = false;
    size_t listed = 0;
    const int handler = automation::AddModalHandler([&](const automation::Modal& modal) {
      if (modal.kind == automation::ModalKind::PopupMenu) return automation::ChooseMenuItemByText(u"Git Commit");
      if (modal.kind != automation::ModalKind::Dialog || modal.caption != u"Git Commit") return false;
      HWND tree = GetDlgItem(modal.window, kCommitTree);
      const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
      while (!IsWindowEnabled(tree) && std::chrono::steady_clock::now() < end) {
        automation::PumpMessages();
        Sleep(1);
      }
      listed = TreeView_GetCount(tree);
      automation::ReplaceText(GetDlgItem(modal.window, kCommitComment), u"bench");
      answered = automation::ClickButton(modal.window, u"OK");
      return true;
    });
    for (auto _ : state) {
      state.PauseTiming();
      ChangeBenchSources(name, files);
      answered = false;
      HWND tree = ide.Tree();
      HTREEITEM root = tree ? TreeView_GetRoot(tree) : nullptr;
      state.ResumeTiming();
      if (!root || !automation::RightClickTreeItem(tree, root)) {
        state.SkipWithError("no workspace in the tree");
        break;
      }
      do {
        automation::PumpMessages();
        Sleep(1);
      } while (!answered || ide.Helper()->IsBusy());
      state.PauseTiming();
      const bool committed = Shell("cd '" + (g_root / name).string() + "' && test -z \"$(git status --porcelain)\"");
      state.ResumeTiming();
      if (listed < static_cast<size_t>(files) || !committed) {
        state.SkipWithError("the command did not commit every changed file");
        break;
      }
    }
    automation::RemoveModalHandler(handler);
  }
  g_ide = qxhost::IdeHost::Create();
  if (g_ide) ShowWindow(g_ide->Frame(), SW_SHOW);
}

constexpr int kSmall = 1250, kLarge = 5000;

BENCHMARK(GetStatusList)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Fill)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(SelectAll)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(DeselectAll)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(TopFolder)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(WholeCommand)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

std::string RunName(const char* name, int files) {
  return std::string(name) + "/" + std::to_string(files) + "/iterations:5/real_time";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string pattern = "/tmp/commit-dialog-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return 1;
  g_root = pattern;
  fs::create_directories(g_root / "home");
  const std::string home = (g_root / "home").string();
  ::setenv("ORVANTA_HOME", home.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  ::setenv("GIT_CONFIG_GLOBAL", (home + "/gitconfig").c_str(), 1);
  platform::MapDrive(u'B', g_root.string());
  g_ide = qxhost::IdeHost::Create();
  if (!g_ide) return 1;
  // The dialog sits on the frame; a person clicks only what can be seen.
  ShowWindow(g_ide->Frame(), SW_SHOW);

  // n log n from 1,250 to 5,000 files.
  const double growth = kLarge * std::log(double(kLarge)) / (kSmall * std::log(double(kSmall)));
  std::vector<bench::Ratio> ratios;
  for (const char* step : {"Fill", "SelectAll", "DeselectAll", "TopFolder"}) {
    for (int files : {kSmall, kLarge}) ratios.push_back({RunName(step, files), RunName("GetStatusList", files), 2.0});
    ratios.push_back({RunName(step, kLarge), RunName(step, kSmall), growth});
  }
  bench::RatioReporter reporter(ratios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool met = reporter.PrintRatios();
  g_ide.reset();
  std::error_code ignored;
  fs::remove_all(g_root, ignored);
  benchmark::Shutdown();
  return met ? 0 : 1;
}
