// Status of two work trees, the library's status list beside the git program's "status":
// - "flat": 5,000 files in 50 folders, 50 of them changed, by wall time;
// - "project": about 15,000 files in a few hundred folders of varied depth, as a real project is, with 30
//   files modified, 5 deleted, 10 untracked in a new folder and one staged rename, by CPU time (the git
//   program's own and its threads', start included, against the library's in this process), and by wall time.
#include <benchmark/benchmark.h>
#include <git2.h>
#include <gitclient.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "git_lines.h"
#include "ratio_reporter.h"


namespace {

using benchgit::GitLines;

namespace fs = std::filesystem;

constexpr int kFlatFiles = 5000;
constexpr int kFlatChanged = 50;
constexpr int kProjectFiles = 15000;
constexpr int kProjectFolders = 300;
constexpr int kModified = 30, kDeleted = 5, kUntracked = 10;
// Each a line of "git status --porcelain -uall"; the library lists the staged rename as a deletion and an
// addition, as it asks for no rename detection.
constexpr int kProjectGitLines = kModified + kDeleted + kUntracked + 1;
constexpr int kProjectListed = kModified + kDeleted + kUntracked + 2;

struct WorkTree {
  std::string host;     // the work tree's host path
  std::string windows;  // as the adapter names it
  GitRepoHandle handle = nullptr;
};

fs::path g_root;
WorkTree g_flat, g_project;

int Run(const std::string& command) { return std::system(command.c_str()); }

std::string GitIn(const WorkTree& tree) { return "git -C '" + tree.host + "' "; }


double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double CpuSeconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

void WriteFile(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// The commit's automatic repack of many new objects is waited for: left to run in the background it shares
// the bench's CPU with whichever measurement it happens to meet.
bool CommitAll(const WorkTree& tree) {
  return Run(GitIn(tree) + "init -q") == 0 && Run(GitIn(tree) + "add -A") == 0 &&
         Run(GitIn(tree) + "-c gc.autoDetach=false -c user.name=Bench -c user.email=bench@example.org commit -q " +
             "-m files") == 0;
}

// Old file times, so no entry is "racily clean" and both sides do the work a real status does.
void AgeFiles(const fs::path& folder) {
  auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) fs::last_write_time(entry.path(), old);
}

bool PrepareFlat() {
  g_flat.host = (g_root / "flat").string();
  g_flat.windows = "B:\\flat";
  auto fileOf = [](int i) {
    return fs::path(g_flat.host) / ("lib" + std::to_string(i % 50) + ".qxl.src") /
           ("object" + std::to_string(i) + ".srw");
  };
  for (int i = 0; i < kFlatFiles; ++i)
    WriteFile(fileOf(i), "forward\nglobal type object" + std::to_string(i) + " from serviceobject\nend type\n");
  AgeFiles(g_flat.host);
  if (!CommitAll(g_flat)) return false;
  for (int i = 0; i < kFlatFiles; i += kFlatFiles / kFlatChanged)
    std::ofstream(fileOf(i), std::ios::app) << "// changed\n";
  return true;
}

// Folders of depth 1 to 7 under a handful of top folders; files spread unevenly, many in a few folders and
// a few in many, with sources of a few hundred bytes to a few kilobytes.
bool PrepareProject() {
  g_project.host = (g_root / "project").string();
  g_project.windows = "B:\\project";
  std::mt19937 random(2026);
  std::vector<fs::path> folders = {"src", "lib", "docs", "tests", "tools", "res"};
  while (folders.size() < static_cast<size_t>(kProjectFolders)) {
    const fs::path& parent = folders[random() % folders.size()];
    if (std::distance(parent.begin(), parent.end()) >= 7) continue;
    folders.push_back(parent / ("part" + std::to_string(folders.size())));
  }
  std::vector<fs::path> files;
  for (int i = 0; i < kProjectFiles; ++i) {
    // Squaring a uniform number favours the first folders.
    double u = std::uniform_real_distribution<double>(0, 1)(random);
    const fs::path& folder = folders[static_cast<size_t>(u * u * folders.size())];
    static const char* const kSuffixes[] = {".srw", ".sru", ".srf", ".srd", ".txt", ".json"};
    files.push_back(folder / ("file" + std::to_string(i) + kSuffixes[random() % 6]));
    std::string line = "line of object " + std::to_string(i) + " with some text to make it a real size\n";
    std::string content;
    for (size_t lines = 4 + random() % 60; lines > 0; --lines) content += line;
    WriteFile(fs::path(g_project.host) / files.back(), content);
  }
  AgeFiles(g_project.host);
  if (!CommitAll(g_project)) return false;

  std::shuffle(files.begin(), files.end(), random);
  size_t next = 0;
  // Modified: two thirds grow, a third keep their size, so the content itself must be compared.
  for (int i = 0; i < kModified; ++i) {
    fs::path file = fs::path(g_project.host) / files[next++];
    if (i % 3 == 2) {
      std::fstream edit(file, std::ios::in | std::ios::out | std::ios::binary);
      edit.seekp(0);
      edit << "LINE";
    } else {
      std::ofstream(file, std::ios::app) << "// changed\n";
    }
  }
  for (int i = 0; i < kDeleted; ++i) fs::remove(fs::path(g_project.host) / files[next++]);
  for (int i = 0; i < kUntracked; ++i)
    WriteFile(fs::path(g_project.host) / "newfeature" / ("added" + std::to_string(i) + ".srw"), "new\n");
  fs::path renamed = files[next++];
  return Run(GitIn(g_project) + "mv '" + renamed.string() + "' '" + renamed.parent_path().string() +
             "/renamed.srw'") == 0;
}

bool Prepare() {
  char pattern[] = "/tmp/gitclient-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return false;
  g_root = pattern;
  std::string home = (g_root / "home").string();
  fs::create_directories(home);
  // Neither the user's Git configuration nor ours reaches the other.
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  ::setenv("GIT_CONFIG_GLOBAL", (home + "/gitconfig").c_str(), 1);
  ::setenv("ORVANTA_HOME", home.c_str(), 1);
  if (!PrepareFlat() || !PrepareProject()) return false;

  if (libgit_int() < 0) return false;
  for (int level : {GIT_CONFIG_LEVEL_SYSTEM, GIT_CONFIG_LEVEL_XDG, GIT_CONFIG_LEVEL_GLOBAL})
    git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, level, home.c_str());
  platform::MapDrive(u'B', g_root.string());
  return repository_open(&g_flat.handle, g_flat.windows.c_str()) == 0 &&
         repository_open(&g_project.handle, g_project.windows.c_str()) == 0;
}

void Cleanup() {
  repository_free(g_flat.handle);
  repository_free(g_project.handle);
  libgit_shutdown();
  std::error_code ec;
  if (!g_root.empty()) fs::remove_all(g_root, ec);
}

bool ListStatus(const WorkTree& tree, unsigned int options, int expected) {
  const char* folder[] = {tree.windows.c_str()};
  GitStatusList* list = CreateStatusListObject();
  bool right = status_list(tree.handle, folder, 1, options, list) == 0 && list->Count() == expected;
  DestoryStatusListObject(list);
  return right;
}

void BM_StatusListChanged(benchmark::State& state) {
  for (auto _ : state)
    if (!ListStatus(g_flat, 0, kFlatChanged)) state.SkipWithError("status_list gave the wrong answer");
}

void BM_StatusListWithUnchanged(benchmark::State& state) {
  for (auto _ : state)
    if (!ListStatus(g_flat, 4, kFlatFiles)) state.SkipWithError("status_list gave the wrong answer");
}

void BM_GitStatusPorcelain(benchmark::State& state) {
  for (auto _ : state)
    if (GitLines({"-C", g_flat.host, "status", "--porcelain"}) != kFlatChanged)
      state.SkipWithError("git status gave the wrong answer");
}

// What starting git costs alone, to read git's own status time out of the run above.
void BM_GitStartOnly(benchmark::State& state) {
  for (auto _ : state) GitLines({"--version"});
}

// The library's CPU time in this process.
void BM_ProjectStatusList(benchmark::State& state) {
  for (auto _ : state) {
    double before = CpuSeconds(RUSAGE_SELF);
    bool right = ListStatus(g_project, 0, kProjectListed);
    state.SetIterationTime(CpuSeconds(RUSAGE_SELF) - before);
    if (!right) state.SkipWithError("status_list gave the wrong answer");
  }
}

// git's CPU time, its threads included, counted once it has been waited for.
void BM_ProjectGitStatus(benchmark::State& state) {
  for (auto _ : state) {
    double before = CpuSeconds(RUSAGE_CHILDREN);
    int lines = GitLines({"-C", g_project.host, "status", "--porcelain", "-uall"});
    state.SetIterationTime(CpuSeconds(RUSAGE_CHILDREN) - before);
    if (lines != kProjectGitLines) state.SkipWithError("git status gave the wrong answer");
  }
}

// The same two by wall time: git stats the files on several threads, the library on one.
void BM_ProjectStatusListWall(benchmark::State& state) {
  for (auto _ : state)
    if (!ListStatus(g_project, 0, kProjectListed)) state.SkipWithError("status_list gave the wrong answer");
}

void BM_ProjectGitStatusWall(benchmark::State& state) {
  for (auto _ : state)
    if (GitLines({"-C", g_project.host, "status", "--porcelain", "-uall"}) != kProjectGitLines)
      state.SkipWithError("git status gave the wrong answer");
}

BENCHMARK(BM_StatusListChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusListWithUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GitStatusPorcelain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GitStartOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectStatusList)->Name("ProjectStatusList/cpu")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectGitStatus)->Name("ProjectGitStatus/cpu")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectStatusListWall)->Name("ProjectStatusList/wall")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectGitStatusWall)->Name("ProjectGitStatus/wall")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!Prepare()) {
    std::fprintf(stderr, "cannot prepare the repositories\n");
    Cleanup();
    return 1;
  }
  bench::RatioReporter reporter({
      {"BM_StatusListChanged", "BM_GitStatusPorcelain", 0},
      {"BM_StatusListWithUnchanged", "BM_GitStatusPorcelain", 0},
      {"ProjectStatusList/cpu/manual_time", "ProjectGitStatus/cpu/manual_time", 1.0},
      {"ProjectStatusList/wall/real_time", "ProjectGitStatus/wall/real_time", 0},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = reporter.PrintRatios();
  double start = reporter.Time("BM_GitStartOnly"), git = reporter.Time("BM_GitStatusPorcelain");
  if (start > 0 && git > start)
    std::printf("BM_StatusListChanged / git status without its start = %.2f\n",
                reporter.Time("BM_StatusListChanged") / (git - start));
  Cleanup();
  benchmark::Shutdown();
  return met ? 0 : 2;
}
