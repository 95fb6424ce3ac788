// The engine's Git status walk of a commit over 20,000 committed files, 40 of them changed, beside
// "git status --porcelain" of the same work tree in the same run (target: within 2x, by wall time): the walk
// as the commit task makes it (every file with its status, unchanged ones included) and, for comparison, the
// walk that asked for each listed file's status once more after the list. Beside them, the walk with the tree
// the commit task's dialog shows, built over every one of the 20,000 files with its status, as when all of
// them are new (target: within 3x of "git status").
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "clients/git_client.h"
#include "clients/status_converters.h"
#include "paths/file_status_tree.h"
#include "git_lines.h"
#include "ratio_reporter.h"


namespace {

using benchgit::GitLines;

namespace fs = std::filesystem;
using SourceControlNS::CGitClient;

constexpr int kFiles = 20000;
constexpr int kFolders = 200;
constexpr int kChanged = 40;

fs::path g_root;
std::unique_ptr<CGitClient> g_client;
const std::u16string kTree = u"B:\\tree";


bool Prepare() {
  const char* base = std::getenv("ORVANTA_BENCH_DIR");
  g_root = fs::path(base ? base : fs::temp_directory_path().string()) /
           ("git-status-walk-" + std::to_string(std::random_device()()));
  const fs::path home = g_root / "home", tree = g_root / "tree";
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  ::setenv("GIT_CONFIG_GLOBAL", (home / "gitconfig").c_str(), 1);
  ::setenv("ORVANTA_HOME", home.c_str(), 1);
  std::vector<fs::path> files;
  for (int i = 0; i < kFiles; ++i) {
    const fs::path folder = tree / "ws_objects" / ("lib" + std::to_string(i % kFolders) + ".qxl.src");
    fs::create_directories(folder);
    files.push_back(folder / ("w_" + std::to_string(i) + ".srw"));
    std::ofstream(files.back(), std::ios::binary)
        << "forward\r\nglobal type w_" << i << " from window\r\nend type\r\n";
  }
  // Old file times, so that no entry is racily clean and both sides do the work a real status does.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& file : files) fs::last_write_time(file, old);
  const std::string git = "git -C '" + tree.string() + "' ";
  // The commit's automatic repack of so many new objects is waited for: left to run in the background it
  // shares the bench's CPU with whichever side it happens to meet.
  if (std::system((git + "init -q && " + git + "add -A && " + git +
                   "-c gc.autoDetach=false -c user.name=Bench -c user.email=bench@example.org commit -q -m files")
                      .c_str()) != 0)
    return false;
  for (int i = 0; i < kChanged; ++i) std::ofstream(files[i * (kFiles / kChanged)], std::ios::app) << "// changed\r\n";
  platform::MapDrive(u'B', g_root.string());
  g_client = std::make_unique<CGitClient>();
  return g_client->ReopenRepository(kTree.c_str()) == 0;
}

struct Walk {
  int files = 0;
  int changed = 0;
};

// The walk the commit task makes: the list hands each file over with its status.
void BM_EngineWalk(benchmark::State& state) {
  for (auto _ : state) {
    Walk walk;
    g_client->GetStatusEntries(
        kTree.c_str(),
        [](LPCWSTR, const LONG* status, void* context) {
          auto* into = static_cast<Walk*>(context);
          ++into->files;
          if (status && *status != 0) ++into->changed;
        },
        &walk);
    if (walk.files != kFiles || walk.changed != kChanged) state.SkipWithError("the walk gave the wrong answer");
  }
}

// The walk before: the list of paths, then each file's status asked for once more.
void BM_EngineWalkFileByFile(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::u16string> paths;
    g_client->GetStatusList(
        kTree.c_str(), [](LPCWSTR path, void* list) { static_cast<std::vector<std::u16string>*>(list)->push_back(path); },
        &paths);
    int changed = 0;
    for (const auto& path : paths) {
      LONG status = 0;
      if (g_client->GetFileStatus(path.c_str(), &status) == 0 && status != 0) ++changed;
    }
    if (paths.size() != static_cast<size_t>(kFiles) || changed != kChanged)
      state.SkipWithError("the walk gave the wrong answer");
  }
}

// The walk and the dialog's tree of its files, as the commit task builds them.
void BM_CommitCandidateTree(benchmark::State& state) {
  SourceControlNS::CGitFileStatusConverter converter;
  struct Found {
    SourceControlNS::CGitFileStatusConverter* converter;
    std::vector<SourceControlNS::FileStatusEntry> entries;
  };
  for (auto _ : state) {
    Found found{&converter, {}};
    g_client->GetStatusEntries(
        kTree.c_str(),
        [](LPCWSTR path, const LONG* status, void* context) {
          auto* into = static_cast<Found*>(context);
          const LONG engine = status ? into->converter->FromClientStatus(*status) : SourceControlNS::kStatusUnknown;
          into->entries.push_back({path, engine, 0});
        },
        &found);
    SourceControlNS::FileStatusNode* root = nullptr;
    SourceControlNS::CollectFilesWithKnownStatus(&root, kTree, found.entries);
    int files = 0;
    for (const SourceControlNS::FileStatusNode* folder = root ? root->firstChild : nullptr; folder; folder = folder->next)
      for (const SourceControlNS::FileStatusNode* node = folder->firstChild; node; node = node->next)
        for (const SourceControlNS::FileStatusNode* file = node->firstChild; file; file = file->next) files += file->kind == 2;
    SourceControlNS::FreeFileStatusTree(root);
    if (files != kFiles) state.SkipWithError("the tree misses files");
  }
}

void BM_GitStatusPorcelain(benchmark::State& state) {
  const std::string tree = (g_root / "tree").string();
  for (auto _ : state)
    if (GitLines({"-C", tree, "status", "--porcelain"}) != kChanged) state.SkipWithError("git status gave the wrong answer");
}

BENCHMARK(BM_GitStatusPorcelain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_EngineWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_CommitCandidateTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_EngineWalkFileByFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const bool prepared = Prepare();
  bool met = false;
  if (!prepared) {
    std::fprintf(stderr, "cannot prepare the work tree\n");
  } else {
    bench::RatioReporter reporter({
        {"BM_EngineWalk/iterations:10/real_time", "BM_GitStatusPorcelain/iterations:10/real_time", 2.0},
        {"BM_CommitCandidateTree/iterations:10/real_time", "BM_GitStatusPorcelain/iterations:10/real_time", 3.0},
        {"BM_EngineWalkFileByFile/iterations:2/real_time", "BM_GitStatusPorcelain/iterations:10/real_time", 0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    met = reporter.PrintRatios();
  }
  g_client.reset();
  std::error_code ignored;
  if (!g_root.empty()) fs::remove_all(g_root, ignored);
  benchmark::Shutdown();
  return prepared && met ? 0 : 1;
}
