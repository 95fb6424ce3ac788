// Git Revert and SVN Revert of 500 and 2,000 changed object sources: the whole command (the collect worker
// that finds the changed files, the dialog confirmed at once, the revert of each file, the library import
// recorded by the stand-in painter) against one call of the client library's revert with the same list in
// this run.
#include <benchmark/benchmark.h>
#include <module_export.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "clients/client_library.h"
#include "clients/git_client.h"
#include "clients/status_converters.h"
#include "clients/svn_client.h"
#include "helper.h"
#include "engine_bench_support.h"
#include "drive_b_paths.h"
#include "ratio_reporter.h"
#include "source_control.h"
#include "source_control_context.h"
#include "state.h"

namespace {

namespace fs = std::filesystem;
using namespace SourceControlNS;

bench::EngineBench g_engine;
// A reference to the engine's own field, so the path is usable only after main has run SetUp. It
// must stay declared below g_engine, which it binds to.
fs::path& g_root = g_engine.root;
enginetest::FakeItem g_item;
enginetest::FakeSelection g_selection{{&g_item}};
// Counts over all benchmarks and sizes, not per benchmark, so no two runs in a process share a
// folder name.
int g_run = 0;

constexpr char kSources[] = "ws_objects/lib.qxl.src";

// The client libraries' own exports that the direct revert calls (their headers cannot share a file).
using GitStartFunc = int (*)();
using GitOpenFunc = int (*)(void** repository, const char* folder);
using GitRevertFunc = int (*)(void* repository, const char* const* files, int count, void* callback, void* context);
using GitCloseFunc = int (*)(void* repository);
using SvnInitFunc = void* (*)();
using SvnRevertFunc = int32_t (*)(void* session, const char16_t* const* files, int32_t count, void* notify,
                                  void* context);
using SvnUnInitFunc = int32_t (*)(void* session);

using bench::Shell;
using bench::Windows;

// Append mode makes this serve two purposes. On a new folder it creates the files; on a copied
// template it adds a second function to each source, so f_0.srf grows from three lines to six and
// differs from its committed state in size as well as content. The workspace file is only created
// when absent and never changes, so the sources alone need a revert.
void WriteSources(const fs::path& folder, int objects, const char* line) {
  fs::create_directories(folder / kSources);
  if (FILE* workspace = std::fopen((folder / "ws.qxw").c_str(), "a")) std::fclose(workspace);
  for (int i = 0; i < objects; ++i) {
    FILE* file = std::fopen((folder / kSources / ("f_" + std::to_string(i) + ".srf")).c_str(), "a");
    std::fprintf(file, "global function long f_%d (long al_value)\r\n%s\r\nend function\r\n", i, line);
    std::fclose(file);
  }
}

// A working copy of the objects' sources under version control, kept as a template that each run copies.
std::string Template(LONG system, int objects) {
  const std::string name = (system == kSystemGit ? "git" : "svn") + std::to_string(objects);
  // Templates are built on first use, for example "git500" or "svn2000". Later iterations, and the
  // command and direct benchmarks of the same system and size, share one.
  if (fs::exists(g_root / name)) return name;
  const fs::path folder = g_root / name;
  if (system == kSystemGit) {
    WriteSources(folder, objects, "return al_value");
    // The identity is passed on the command line so that the commit does not depend on the
    // machine's git configuration.
    Shell("cd '" + folder.string() + "' && git init -q && git add -A && git -c user.name=B -c user.email=b@example.org "
          "commit -q -m seed");
  } else {
    // Subversion needs a repository apart from the working copy, so "svn500" gets "svn500.repo"
    // beside it. Copies of the working copy keep pointing to that one repository.
    const fs::path repository = g_root / (name + ".repo");
    Shell("svnadmin create '" + repository.string() + "' && svn checkout -q file://" + repository.string() + " '" +
          folder.string() + "'");
    // Written after the checkout, because svn add needs a folder that is already a working copy.
    WriteSources(folder, objects, "return al_value");
    Shell("cd '" + folder.string() + "' && svn add -q ws_objects ws.qxw && svn commit -q -m seed");
  }
  return name;
}

// A fresh copy of the template with every source changed; its folder's name.
std::string ChangedCopy(LONG system, int objects) {
  const std::string to = "run" + std::to_string(++g_run);
  // The recursive copy takes the .git or .svn folder along, so each copy can be reverted on its
  // own and the template stays unchanged.
  fs::copy(g_root / Template(system, objects), g_root / to, fs::copy_options::recursive);
  WriteSources(g_root / to, objects, "// changed");
  return to;
}

// The names must match those WriteSources gives its files, f_0.srf up to objects - 1.
std::vector<std::u16string> SourceList(const std::string& folder, int objects) {
  std::vector<std::u16string> paths;
  for (int i = 0; i < objects; ++i)
    paths.push_back(Windows(folder + "/" + kSources + "/f_" + std::to_string(i) + ".srf"));
  return paths;
}

void Command(benchmark::State& state, LONG system) {
  const int objects = static_cast<int>(state.range(0));
  CHelper* helper = CHelper::GetInstance();
  // The command's work runs on its task threads.
  bench::CountedTiming timing(state, bench::Threads::kAll);
  for (auto _ : state) {
    // Copying the template and setting up the client stay outside the measured time.
    timing.PauseTiming();
    const std::string folder = ChangedCopy(system, objects);
    g_engine.fake->scannedPaths = {Windows(folder + "/" + kSources)};
    g_engine.workspace->SetPath(Windows(folder + "/ws.qxw"));
    if (system == kSystemGit) {
      // A new client for each iteration, since the repository it opens belongs to this run's
      // folder.
      auto* client = new CGitClient();
      client->OpenRepository(Windows(folder).c_str());
      helper->SetObject(kGitClientName, client);
      helper->SetObject(kStatusConverterName, new CGitFileStatusConverter());
    } else {
      helper->SetObject(kSvnClientName, new CSvnClient());
      helper->SetObject(kStatusConverterName, new CSvnFileStatusConverter());
    }
    timing.ResumeTiming();
    g_selection.AddRef();
    CSourceControl::GetInstance()->ExecuteCommand(&g_selection, g_engine.host.get(), system == kSystemGit ? 1654 : 1653);
    // The task threads may still be working when ExecuteCommand returns, so the wait for them is
    // part of the measured time.
    bench::EngineBench::PumpUntilIdle();
    timing.PauseTiming();
    const auto lines = g_engine.fake->TakeLines();
    const std::u16string success = system == kSystemGit ? u"Git revert success." : u"SVN revert success.";
    helper->SetObject(kGitClientName, nullptr);
    helper->SetObject(kSvnClientName, nullptr);
    // The success message is expected as the last line but one: with five lines, index 3. The size
    // test comes first because with fewer than two lines the unsigned subtraction would wrap
    // round.
    if (lines.size() < 2 || lines[lines.size() - 2].text != success) {
      for (const auto& line : lines) std::fprintf(stderr, "%s\n", text::ToUtf8(line.text).c_str());
      state.SkipWithError("the revert failed");
      break;
    }
    timing.ResumeTiming();
  }
}

void Direct(benchmark::State& state, LONG system) {
  const int objects = static_cast<int>(state.range(0));
  HMODULE library = LoadLibraryW(system == kSystemGit ? CGitClient::kLibraryName : CSvnClient::kLibraryName);
  // Called once, before the first repository_open and outside the measured loop. The Subversion
  // branch instead starts and ends a session in each iteration.
  if (system == kSystemGit) qx::ModuleExport<std::remove_pointer_t<GitStartFunc>>(library, "libgit_int")();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = ChangedCopy(system, objects);
    const PathList paths = SourceList(folder, objects);
    state.ResumeTiming();
    // Stays -1 when the repository cannot be opened, so that case also reaches the error below.
    int result = -1;
    if (system == kSystemGit) {
      auto open = qx::ModuleExport<std::remove_pointer_t<GitOpenFunc>>(library, "repository_open");
      auto revert = qx::ModuleExport<std::remove_pointer_t<GitRevertFunc>>(library, "revert");
      auto close = qx::ModuleExport<std::remove_pointer_t<GitCloseFunc>>(library, "repository_close");
      void* repository = nullptr;
      const std::string root = text::ToUtf8(Windows(folder));
      if (open(&repository, root.c_str()) == 0) {
        // Converting the list to the library's form counts towards the direct time; building the
        // list itself does not.
        Utf8PathArray list(paths);
        result = revert(repository, list.Data(), list.Count(), nullptr, nullptr);
        close(repository);
      }
    } else {
      auto init = qx::ModuleExport<std::remove_pointer_t<SvnInitFunc>>(library, "Init");
      auto revert = qx::ModuleExport<std::remove_pointer_t<SvnRevertFunc>>(library, "Revert");
      auto uninit = qx::ModuleExport<std::remove_pointer_t<SvnUnInitFunc>>(library, "UnInit");
      void* session = init();
      WidePathArray list(paths);
      result = revert(session, list.Data(), list.Count(), nullptr, nullptr);
      uninit(session);
    }
    if (result != 0) {
      state.SkipWithError("the direct revert failed");
      break;
    }
  }
  FreeLibrary(library);
}

void GitCommand(benchmark::State& state) { Command(state, kSystemGit); }
void GitDirect(benchmark::State& state) { Direct(state, kSystemGit); }
void SvnCommand(benchmark::State& state) { Command(state, kSystemSubversion); }
void SvnDirect(benchmark::State& state) { Direct(state, kSystemSubversion); }

// The argument, the fixed iterations and the real-time setting all become part of the reported
// name, such as "GitCommand/500/iterations:3/real_time". Changing one of them here means changing
// the names in main's ratio table too.
BENCHMARK(GitCommand)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(GitDirect)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SvnCommand)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SvnDirect)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!g_engine.SetUp("revert-tasks-bench", u"Software\\Orvanta\\RevertBench")) {
    std::fprintf(stderr, "revert_tasks_bench: the engine could not be set up\n");
    return 1;
  }
  // The last two rows compare 2,000 objects with 500. Four times the files should take about four
  // times as long, so a limit of 5 leaves some room above linear growth: 100 ms may become 500 ms.
  bench::RatioReporter reporter({
      {"GitCommand/500/iterations:3/real_time", "GitDirect/500/iterations:3/real_time", 0},
      {"GitCommand/2000/iterations:3/real_time", "GitDirect/2000/iterations:3/real_time", 0},
      {"SvnCommand/500/iterations:3/real_time", "SvnDirect/500/iterations:3/real_time", 0},
      {"SvnCommand/2000/iterations:3/real_time", "SvnDirect/2000/iterations:3/real_time", 0},
      {"GitCommand/2000/iterations:3/real_time", "GitCommand/500/iterations:3/real_time", 5},
      {"SvnCommand/2000/iterations:3/real_time", "SvnCommand/500/iterations:3/real_time", 5},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The ratios need the times the reporter gathered, so this follows the runs.
  const bool met = reporter.PrintRatios();
  g_engine.TearDown();
  benchmark::Shutdown();
  // A missed ratio gives the same exit code, 1, as a failed set-up; only the output tells them
  // apart.
  return met ? 0 : 1;
}
