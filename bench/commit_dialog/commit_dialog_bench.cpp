// The Git Commit dialog over 1,250 and 5,000 changed files: the tick that takes the list until the tree is
// filled, Select all, Deselect all and a click on the top folder's check box, each against
// CGitClient::GetStatusList of the same work tree in the same run (target: within 2x), and each step's growth
// from 1,250 to 5,000 files against the n log n bound. The list is the one the engine builds from the
// status (CollectFilesWithStatus); the dialog is the painter's, driven as a person drives it.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <automation.h>
#include <qxhost/host.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clients/git_client.h"
#include "paths/file_status_tree.h"
#include "drive_b_paths.h"
#include "ratio_reporter.h"
#include "sourcecontrolui/commit_confirm_dialog.h"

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
  for (auto _ : state) {
    state.PauseTiming();
    auto dialog = std::make_unique<OpenDialog>(tree.list);
    HWND treeWindow = dialog->Control(kCommitTree);
    if (step != Step::kFill) dialog->Tick();
    HWND selectAll = dialog->Control(kCommitSelectAll);
    if (step == Step::kSelectAll) automation::Click(selectAll);  // from all ticked to none first
    state.ResumeTiming();
    switch (step) {
      case Step::kFill:
        dialog->Tick();
        break;
      case Step::kSelectAll:
      case Step::kDeselectAll:
        automation::Click(selectAll);
        break;
      case Step::kTopFolder:
        automation::ClickTreeItemStateIcon(treeWindow, TreeView_GetRoot(treeWindow));
        break;
    }
    state.PauseTiming();
    const bool okEnabled = IsWindowEnabled(dialog->Control(IDOK)) != 0;
    const bool expectEnabled = step == Step::kFill || step == Step::kSelectAll;
    dialog.reset();
    state.ResumeTiming();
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

constexpr int kSmall = 1250, kLarge = 5000;

BENCHMARK(GetStatusList)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Fill)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(SelectAll)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(DeselectAll)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(TopFolder)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
