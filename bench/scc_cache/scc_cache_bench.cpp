// scc_cache_bench - the client's GetStatus over 1,000 and 5,000 files from a status cache restored from its
// backup file, beside SccQueryInfo of the same files on the folder-server provider in batches of 25: the
// cache must answer at least 20 times faster; saving and restoring the backup may grow at most 5.5 times
// from 1,000 to 5,000 files.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "scc/source_control.h"
#include "scc/status_cache.h"
#include "scc_bench_projects.h"

namespace {

constexpr int kBatch = 25;
const int kSizes[] = {1000, 5000};

struct Project : bench::SccBenchProject {
  std::u16string backup;  // the saved status cache of the project's files
};

std::filesystem::path g_folder;
Project g_projects[2];

// An offline client: its cache alone answers.
CQX_SourceControl* NewOfflineClient() {
  auto* client = new CQX_SourceControl(nullptr, u"Bench", u"bench", u"p", u"B:\\server", u"B:\\", nullptr);
  QX_SccConnection* pair = nullptr;
  client->GetConnection(&pair);
  if (pair) pair->connected = kSccStateOffline;
  return client;
}

// A cache of the project's files, as the client keeps it.
IKeyedCollectionObject* NewProjectCache(const Project& project) {
  auto cache = ShrKeyedCollectionCreate(101, kShrKeysIgnoreCase);
  for (const auto& path : project.wide) qxlib::StoreRefreshStatus(cache, path.c_str(), 1, u"1.1");
  return cache;
}

// Each project's backup is saved once here, so that a restore finds it whichever run comes first.
bool Prepare() {
  if (!bench::PrepareSccBenchServer("scc-cache-bench-", &g_folder)) return false;
  for (int index : {0, 1}) {
    Project& project = g_projects[index];
    if (!bench::MakeSccBenchProject(g_folder, kSizes[index], &project)) return false;
    project.backup = u"B:\\p" + text::FromUtf8(std::to_string(kSizes[index])) + u".qxc";
    auto cache = NewProjectCache(project);
    LONG lines = 0;
    DWORD error = qxlib::WriteStatusBackup(cache, project.backup.c_str(), &lines);
    cache->Release();
    if (error) return false;
  }
  return true;
}

// The project's cache saved to its backup file.
void SaveBackup(benchmark::State& state) {
  Project& project = g_projects[state.range(0)];
  auto cache = NewProjectCache(project);
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    LONG lines = 0;
    if (qxlib::WriteStatusBackup(cache, project.backup.c_str(), &lines) || lines != static_cast<LONG>(project.wide.size()))
      state.SkipWithError("not saved");
  }
  cache->Release();
}

void RestoreBackup(benchmark::State& state) {
  Project& project = g_projects[state.range(0)];
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    CQX_SourceControl* client = NewOfflineClient();
    if (client->RestoreStatusCache(project.backup.c_str(), 1) != S_OK) state.SkipWithError("not restored");
    client->Release();
  }
}

void GetStatus(benchmark::State& state) {
  Project& project = g_projects[state.range(0)];
  CQX_SourceControl* client = NewOfflineClient();
  if (client->RestoreStatusCache(project.backup.c_str(), 1) != S_OK) state.SkipWithError("not restored");
  LONG status = 0;
  WCHAR version[MAX_PATH];
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    for (const auto& path : project.wide)
      if (client->GetStatus(path.c_str(), &status, version) != S_OK) state.SkipWithError("not cached");
  }
  if (status != SCC_STATUS_CONTROLLED) state.SkipWithError("unexpected status");
  client->Release();
}

void QueryInfo(benchmark::State& state) {
  Project& project = g_projects[state.range(0)];
  std::vector<LPCSTR> pointers;
  for (const auto& path : project.names) pointers.push_back(path.c_str());
  std::vector<LONG> statuses(pointers.size());
  for (auto _ : state) {
    for (size_t done = 0; done < pointers.size(); done += kBatch) {
      LONG count = static_cast<LONG>(std::min<size_t>(kBatch, pointers.size() - done));
      if (SccQueryInfo(project.context, count, pointers.data() + done, statuses.data() + done) != SCC_OK)
        state.SkipWithError("SccQueryInfo failed");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::InitializeInterleaved(argc, argv)) return 1;
  bool prepared = Prepare();
  if (prepared)
    bench::RegisterSccBenchRuns({{"SaveBackup/", SaveBackup},
                                 {"RestoreBackup/", RestoreBackup},
                                 {"GetStatus/", GetStatus},
                                 {"QueryInfo/", QueryInfo}},
                                kSizes);
  bench::RatioReporter reporter({
      // The cache at least 20 times faster than the provider: at most 0.05 of its time.
      {"GetStatus/1000/0/repeats:5", "QueryInfo/1000/0/repeats:5", 0.05},
      {"GetStatus/5000/1/repeats:5", "QueryInfo/5000/1/repeats:5", 0.05},
      {"SaveBackup/5000/1/repeats:5", "SaveBackup/1000/0/repeats:5", 5.5},
      {"RestoreBackup/5000/1/repeats:5", "RestoreBackup/1000/0/repeats:5", 5.5},
      {"GetStatus/5000/1/repeats:5", "GetStatus/1000/0/repeats:5", 0},
  });
  if (prepared) benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = prepared && reporter.PrintRatios();
  bench::EndSccBench(g_projects, g_folder);
  benchmark::Shutdown();
  if (!prepared) std::fprintf(stderr, "cannot prepare the projects\n");
  return met ? 0 : 2;
}
