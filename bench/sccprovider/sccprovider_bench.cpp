// sccprovider_bench - SccQueryInfo in batches of 25 over projects of 1,000 and 5,000 files, beside
// GetFileAttributesExW on the same local files: the provider's status must stay within 4 times the plain
// attribute read, and grow with the files asked, not with the project (at most 6.5 times from 1,000 to 5,000:
// the system's own stat, open, read and close of each file and its record grow about 7 times here, as 5,000
// files' names, inodes and pages outgrow the core's cache).
#include <benchmark/benchmark.h>
#include <scc_api.h>
#include <stdlib.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "scc_bench_projects.h"

namespace {

constexpr int kBatch = 25;
const int kSizes[] = {1000, 5000};

using Project = bench::SccBenchProject;

std::filesystem::path g_folder;
Project g_projects[2];

bool Prepare() {
  return bench::PrepareSccBenchServer("sccprovider-bench-", &g_folder) &&
         bench::MakeSccBenchProject(g_folder, kSizes[0], &g_projects[0]) &&
         bench::MakeSccBenchProject(g_folder, kSizes[1], &g_projects[1]);
}

void QueryInfo(benchmark::State& state) {
  Project& project = g_projects[state.range(0)];
  std::vector<LPCSTR> pointers;
  for (const auto& path : project.names) pointers.push_back(path.c_str());
  std::vector<LONG> statuses(pointers.size());
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    for (size_t done = 0; done < pointers.size(); done += kBatch) {
      LONG count = static_cast<LONG>(std::min<size_t>(kBatch, pointers.size() - done));
      if (SccQueryInfo(project.context, count, pointers.data() + done, statuses.data() + done) != SCC_OK)
        state.SkipWithError("SccQueryInfo failed");
    }
  }
  if (statuses.back() != SCC_STATUS_CONTROLLED) state.SkipWithError("unexpected status");
}

void Attributes(benchmark::State& state) {
  Project& project = g_projects[state.range(0)];
  WIN32_FILE_ATTRIBUTE_DATA data{};
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    for (const auto& path : project.wide)
      if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) state.SkipWithError("no attributes");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::InitializeInterleaved(argc, argv)) return 1;
  bool prepared = Prepare();
  if (prepared)
    bench::RegisterSccBenchRuns({{"QueryInfo/", QueryInfo}, {"GetFileAttributesExW/", Attributes}}, kSizes);
  bench::RatioReporter reporter({
      {"QueryInfo/1000/0/repeats:5", "GetFileAttributesExW/1000/0/repeats:5", 4.0},
      {"QueryInfo/5000/1/repeats:5", "GetFileAttributesExW/5000/1/repeats:5", 4.0},
      {"QueryInfo/5000/1/repeats:5", "QueryInfo/1000/0/repeats:5", 6.5},
      // For comparison: how the plain attribute read itself grows with the folder.
      {"GetFileAttributesExW/5000/1/repeats:5", "GetFileAttributesExW/1000/0/repeats:5", 0},
  });
  if (prepared) benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = prepared && reporter.PrintRatios();
  bench::EndSccBench(g_projects, g_folder);
  benchmark::Shutdown();
  if (!prepared) std::fprintf(stderr, "cannot prepare the projects\n");
  return met ? 0 : 2;
}
