// scc_bench_projects.h - the folder-server provider's projects that the SCC benchmarks time: a server in a
// fresh folder mapped to B:, and projects of export files, each file added to the server.
#pragma once

#include <benchmark/benchmark.h>
#include <scc_api.h>
#include <stdlib.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "server_setup.h"

namespace bench {

struct SccBenchProject {
  LPVOID context = nullptr;
  std::vector<std::string> names;  // multibyte Windows paths
  std::vector<std::u16string> wide;
};

// A folder of its own (under /dev/shm when there is one) with the home, drive B: and a server of the user
// "bench" with the provider "Bench" registered; false (with the reason on stderr) when it cannot be made.
inline bool PrepareSccBenchServer(const std::string& prefix, std::filesystem::path* folder) {
  std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  *folder = base / (prefix + std::to_string(::getpid()));
  std::filesystem::create_directories(*folder / "home");
  ::setenv("ORVANTA_HOME", (*folder / "home").c_str(), 1);
  platform::MapDrive(u'B', folder->string());
  std::string problem;
  if (!sccprovider::MakeServer((*folder / "server").string(), {{"bench", std::nullopt}}, "p1000", {}, problem) ||
      !sccprovider::RegisterProvider(u"Bench", u"B:\\none.so", {}, problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return false;
  }
  return true;
}

// Registers the provider module beside this program under the name, so that a client loads it as the IDE
// does; false (with the reason on stderr) when it cannot be registered.
inline bool RegisterProviderBesideProgram(const std::u16string& name) {
  std::filesystem::path module = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sccprovider.so";
  std::string problem;
  if (sccprovider::RegisterProvider(name, platform::FromHostPath(module.string()), {}, problem)) return true;
  std::fprintf(stderr, "%s\n", problem.c_str());
  return false;
}

// The project "p<files>" at B:\p<files>, opened (made when new), with files "entry<i>.srw" added.
inline bool MakeSccBenchProject(const std::filesystem::path& folder, int files, SccBenchProject* project) {
  std::string name = "p" + std::to_string(files);
  std::filesystem::path local = folder / name;
  std::filesystem::create_directories(local);
  char provider[32], label[32];
  LONG caps = 0, a = 0, b = 0;
  if (SccInitialize(&project->context, nullptr, "bench", provider, &caps, label, &a, &b) != SCC_OK) return false;
  std::string user = "bench", projectName = name, aux = "B:\\server", localPath = "B:\\" + name;
  user.resize(66);
  projectName.resize(261);
  aux.resize(261);
  if (SccOpenProject(project->context, nullptr, user.data(), projectName.data(), localPath.c_str(), aux.data(),
                     nullptr, nullptr, SCC_OP_CREATEIFNEW) != SCC_OK)
    return false;
  for (int i = 0; i < files; ++i) {
    std::string file = "entry" + std::to_string(i) + ".srw";
    std::ofstream(local / file) << "source of " << file << "\n";
    project->names.push_back(localPath + "\\" + file);
    project->wide.push_back(text::FromAnsi(project->names.back()));
  }
  std::vector<LPCSTR> pointers;
  for (const auto& path : project->names) pointers.push_back(path.c_str());
  std::vector<LONG> flags(pointers.size(), 0);
  for (size_t done = 0; done < pointers.size(); done += 100) {
    LONG count = static_cast<LONG>(std::min<size_t>(100, pointers.size() - done));
    if (SccAdd(project->context, nullptr, count, pointers.data() + done, "bench", flags.data(), nullptr) != SCC_OK)
      return false;
  }
  return true;
}

struct SccBenchRun {
  const char* name;  // "QueryInfo/": the size's file count follows
  void (*function)(benchmark::State&);
};

// Registers each run for each size, the size's index as its argument, repeated so that the ratios compare
// medians and not one noisy run.
template <size_t N>
void RegisterSccBenchRuns(std::initializer_list<SccBenchRun> runs, const int (&sizes)[N]) {
  for (size_t index = 0; index < N; ++index)
    for (const SccBenchRun& run : runs)
      benchmark::RegisterBenchmark((run.name + std::to_string(sizes[index])).c_str(), run.function)
          ->Arg(static_cast<int64_t>(index))
          ->Repetitions(5)
          ->ReportAggregatesOnly(true)
          ->Unit(benchmark::kMillisecond);
}

// Ends each project's provider session and removes the benchmark's folder.
template <typename Project, size_t N>
void EndSccBench(Project (&projects)[N], const std::filesystem::path& folder) {
  for (SccBenchProject& project : projects)
    if (project.context) SccUninitialize(project.context);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace bench
