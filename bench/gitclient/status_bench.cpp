// Status of a work tree of 5,000 files with 50 changed: the library's status list beside "git status".
#include <benchmark/benchmark.h>
#include <git2.h>
#include <gitclient.h>
#include <stdlib.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 5000;
constexpr int kChanged = 50;

struct Workspace {
  fs::path root;
  std::string repo;  // host path
  GitRepoHandle handle = nullptr;
};

Workspace g_workspace;

int Run(const std::string& command) { return std::system(command.c_str()); }

// Runs git in the repository and counts the lines it prints.
int GitStatusLines() {
  std::string command = "git -C '" + g_workspace.repo + "' status --porcelain";
  FILE* pipe = ::popen(command.c_str(), "r");
  int lines = 0;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) ++lines;
  if (pipe) ::pclose(pipe);
  return lines;
}

bool Prepare() {
  char pattern[] = "/tmp/gitclient-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return false;
  g_workspace.root = pattern;
  std::string home = (g_workspace.root / "home").string();
  fs::create_directories(home);
  // Neither the user's Git configuration nor ours reaches the other.
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  ::setenv("GIT_CONFIG_GLOBAL", (home + "/gitconfig").c_str(), 1);
  ::setenv("ORVANTA_HOME", home.c_str(), 1);

  g_workspace.repo = (g_workspace.root / "ws").string();
  // Old file times, so no entry is "racily clean" and both sides do the work a real status does.
  auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (int i = 0; i < kFiles; ++i) {
    fs::path file = fs::path(g_workspace.repo) / ("lib" + std::to_string(i % 50) + ".qxl.src") /
                    ("object" + std::to_string(i) + ".srw");
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "forward\nglobal type object" << i << " from nonvisualobject\nend type\n";
    fs::last_write_time(file, old);
  }
  std::string git = "git -C '" + g_workspace.repo + "' ";
  if (Run(git + "init -q") || Run(git + "add -A") ||
      Run(git + "-c user.name=Bench -c user.email=bench@example.org commit -q -m files"))
    return false;
  for (int i = 0; i < kFiles; i += kFiles / kChanged) {
    fs::path file = fs::path(g_workspace.repo) / ("lib" + std::to_string(i % 50) + ".qxl.src") /
                    ("object" + std::to_string(i) + ".srw");
    std::ofstream(file, std::ios::app) << "// changed\n";
  }

  if (libgit_int() < 0) return false;
  for (int level : {GIT_CONFIG_LEVEL_SYSTEM, GIT_CONFIG_LEVEL_XDG, GIT_CONFIG_LEVEL_GLOBAL})
    git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, level, home.c_str());
  platform::MapDrive(u'B', g_workspace.root.string());
  return repository_open(&g_workspace.handle, "B:\\ws") == 0;
}

void Cleanup() {
  repository_free(g_workspace.handle);
  libgit_shutdown();
  std::error_code ec;
  fs::remove_all(g_workspace.root, ec);
}

void StatusList(benchmark::State& state, unsigned int options, int expected) {
  const char* folder[] = {"B:\\ws"};
  for (auto _ : state) {
    GitStatusList* list = CreateStatusListObject();
    if (status_list(g_workspace.handle, folder, 1, options, list) != 0 || list->Count() != expected) {
      state.SkipWithError("status_list gave the wrong answer");
      DestoryStatusListObject(list);
      break;
    }
    DestoryStatusListObject(list);
  }
}

void BM_StatusListChanged(benchmark::State& state) { StatusList(state, 0, kChanged); }
void BM_StatusListWithUnchanged(benchmark::State& state) { StatusList(state, 4, kFiles); }

void BM_GitStatusPorcelain(benchmark::State& state) {
  for (auto _ : state) {
    if (GitStatusLines() != kChanged) {
      state.SkipWithError("git status gave the wrong answer");
      break;
    }
  }
}

// What starting git costs alone, to read git's own status time out of the run above.
void BM_GitStartOnly(benchmark::State& state) {
  for (auto _ : state) {
    FILE* pipe = ::popen("git --version", "r");
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) {
    }
    if (pipe) ::pclose(pipe);
  }
}

BENCHMARK(BM_StatusListChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusListWithUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GitStatusPorcelain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GitStartOnly)->Unit(benchmark::kMillisecond);

// Prints the runs as usual and keeps each one's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      // With repetitions, the mean speaks for the runs.
      bool aggregate = run.run_type == Run::RT_Aggregate;
      if (run.iterations > 0 && (!aggregate || run.aggregate_name == "mean"))
        m_times[run.run_name.str()] = run.GetAdjustedRealTime();
    }
  }
  void PrintRatios() const {
    auto git = m_times.find("BM_GitStatusPorcelain");
    if (git == m_times.end() || git->second <= 0) return;
    auto start = m_times.find("BM_GitStartOnly");
    double gitOwn = start == m_times.end() ? 0 : git->second - start->second;
    for (const char* name : {"BM_StatusListChanged", "BM_StatusListWithUnchanged"}) {
      auto it = m_times.find(name);
      if (it == m_times.end()) continue;
      std::printf("%s / git status --porcelain = %.2f", name, it->second / git->second);
      if (gitOwn > 0) std::printf(" (%.2f of git's time without its start)", it->second / gitOwn);
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!Prepare()) {
    std::fprintf(stderr, "cannot prepare the repository\n");
    Cleanup();
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  Cleanup();
  benchmark::Shutdown();
  return 0;
}
