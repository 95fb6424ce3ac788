// scc_status_bench - a full status refresh of 1,000 and 5,000 files through the client (each file queued,
// then the queue drained: RefreshStatusList with the extended query, versions compared with the ones the
// libraries recorded, the cache updated) beside SccQueryInfoEx of the same files on the folder-server
// provider in batches of 25, in the same run: within 1.5 times of it; both grow at most 6.5 times from 1,000
// to 5,000 files. Not 5: the system's own work for each file (a stat, and an open, read and close of its record
// on the server) grows about 7 times here, as 5,000 files' names, inodes and pages outgrow the core's cache;
// work that grew with the project would grow 25 times.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "scc/request_queue.h"
#include "scc/source_control.h"
#include "scc/source_control_properties.h"
#include "scc_bench_projects.h"

namespace {

constexpr int kBatch = 25;
const int kSizes[] = {1000, 5000};

std::filesystem::path g_folder;
bench::SccBenchProject g_projects[2];
CQX_SourceControl* g_clients[2] = {};

LONG KeepRevision(LPVOID data, const SccRevisionInfo* info) {
  auto* revisions = static_cast<std::vector<std::string>*>(data);
  revisions->push_back(info && info->revision ? info->revision : "");
  return 1;
}

// The client of a project, connected unattended, its cache holding the versions the libraries recorded.
CQX_SourceControl* ConnectClient(int index) {
  const std::u16string project = u"p" + text::FromUtf8(std::to_string(kSizes[index]));
  auto* client = new CQX_SourceControl(nullptr, u"Bench", u"bench", project.c_str(), u"B:\\server",
                                       (u"B:\\" + project).c_str(), nullptr);
  client->PropertiesObject()->SetUnattended(1, 0);
  LONG extended = 0;
  if (client->Connect() != S_OK || !client->ConnectionRecord() || FAILED(client->IsQueryInfoExSupported(&extended)) ||
      !extended) {
    client->Release();
    return nullptr;
  }
  for (const std::u16string& path : g_projects[index].wide) client->SetRefreshStatus(path.c_str(), 1, u"1.1");
  return client;
}

bool Prepare() {
  if (!bench::PrepareSccBenchServer("scc-status-bench-", &g_folder)) return false;
  if (!bench::RegisterProviderBesideProgram(u"Bench")) return false;
  for (int index : {0, 1}) {
    if (!bench::MakeSccBenchProject(g_folder, kSizes[index], &g_projects[index])) return false;
    if (!(g_clients[index] = ConnectClient(index))) return false;
  }
  return true;
}

void ClientRefresh(benchmark::State& state) {
  const bench::SccBenchProject& project = g_projects[state.range(0)];
  CQX_SourceControl* client = g_clients[state.range(0)];
  RequestQueue* queue = client->EnsureRequestQueue();
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    for (const std::u16string& path : project.wide) queue->Add(path.c_str(), nullptr, nullptr);
    client->DrainQueue();
  }
  LONG status = 0;
  WCHAR version[MAX_PATH] = {};
  if (client->GetCachedStatus(project.wide.back().c_str(), &status, version) != S_OK || status != SCC_STATUS_CONTROLLED ||
      std::u16string(version) != u"1.1")
    state.SkipWithError("the cache was not refreshed");
}

void QueryInfoEx(benchmark::State& state) {
  const bench::SccBenchProject& project = g_projects[state.range(0)];
  std::vector<LPCSTR> pointers;
  for (const auto& path : project.names) pointers.push_back(path.c_str());
  std::vector<LONG> statuses(pointers.size());
  std::vector<std::string> revisions;
  bench::CountedTiming timing(state);
  for (auto _ : state) {
    revisions.clear();
    for (size_t done = 0; done < pointers.size(); done += kBatch) {
      LONG count = static_cast<LONG>(std::min<size_t>(kBatch, pointers.size() - done));
      if (SccQueryInfoEx(project.context, count, pointers.data() + done, statuses.data() + done, KeepRevision,
                         &revisions) != SCC_OK)
        state.SkipWithError("SccQueryInfoEx failed");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::InitializeInterleaved(argc, argv)) return 1;
  bool prepared = Prepare();
  if (prepared)
    bench::RegisterSccBenchRuns({{"ClientRefresh/", ClientRefresh}, {"QueryInfoEx/", QueryInfoEx}}, kSizes);
  bench::RatioReporter reporter({
      {"ClientRefresh/1000/0/repeats:5", "QueryInfoEx/1000/0/repeats:5", 1.5},
      {"ClientRefresh/5000/1/repeats:5", "QueryInfoEx/5000/1/repeats:5", 1.5},
      {"ClientRefresh/5000/1/repeats:5", "ClientRefresh/1000/0/repeats:5", 6.5},
      {"QueryInfoEx/5000/1/repeats:5", "QueryInfoEx/1000/0/repeats:5", 6.5},
  });
  if (prepared) benchmark::RunSpecifiedBenchmarks(&reporter);
  bool met = prepared && reporter.PrintRatios();
  for (CQX_SourceControl*& client : g_clients) {
    if (!client) continue;
    client->Disconnect();
    client->Release();
    client = nullptr;
  }
  bench::EndSccBench(g_projects, g_folder);
  benchmark::Shutdown();
  if (!prepared) std::fprintf(stderr, "cannot prepare the projects\n");
  return met ? 0 : 2;
}
