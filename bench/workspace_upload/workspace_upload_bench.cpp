// Add to Source Control of a workspace whose libraries hold 500 and 2,000 objects, to Git and to Subversion:
// the whole command (system, author or login and commit dialogs answered at once, the walk that writes every
// library's sources, the upload and the settings) against the same work done directly in this run: the
// painter's decomposition of each library, then the client's own repository creation and commit, or import.
#include <benchmark/benchmark.h>
#include <qxhost/host.h>
#include <qxshr190.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ISourceControl/Workflow/task_dispatch.h"
#include "bridges/library_binding.h"
#include "bridges/painter_bridge.h"
#include "clients/client_factory.h"
#include "clients/client_interfaces.h"
#include "fakeide/fake_ide.h"
#include "helper.h"
#include "ide_fakes.h"
#include "engine_bench_support.h"
#include "ratio_reporter.h"
#include "source_control.h"
#include "state.h"

namespace {

namespace fs = std::filesystem;
using namespace SourceControlNS;

// Objects are dealt out in turn over this many libraries, so 500 objects make 125 per library and
// 2,000 make 500.
constexpr int kLibraries = 4;
bench::EngineBench g_engine;
// A reference to the member itself, so it must be declared after g_engine, and it shows whatever
// value the root has at the time of use.
fs::path& g_root = g_engine.root;
enginetest::FakeSelection g_selection;
// Counter shared by FreshCopy and SvnRepository; since it only goes up, a folder name is not used
// twice in one process. A Subversion run takes two numbers, such as run7 and repo8.
int g_run = 0;

// Turns a path relative to g_root into the form the engine takes: "template500/lib0.qxl" becomes
// "B:\template500\lib0.qxl". The bench relies on drive B: standing for g_root, because it reaches
// the same files both through std::filesystem and through these paths.
std::u16string Windows(const std::string& relative) {
  std::u16string path = u"B:\\" + text::FromUtf8(relative);
  for (auto& c : path)
    if (c == u'/') c = u'\\';
  return path;
}

// A workspace of objects spread over the libraries, kept as a template that each run copies.
std::string Template(int objects) {
  const std::string name = "template" + std::to_string(objects);
  // A template is built once per size; later calls find its directory and reuse it.
  if (fs::exists(g_root / name)) return name;
  fs::create_directories(g_root / name);
  for (int l = 0; l < kLibraries; ++l) {
    const std::u16string library = Windows(name + "/lib" + std::to_string(l) + ".qxl");
    ShrLibraryCreate(nullptr, library.c_str(), u"bench");
    HLIBRARY opened = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
    // Library l takes the objects l, l + 4, l + 8 and so on, so the numbers never overlap between
    // libraries and the object names stay unique in the workspace.
    for (int i = l; i < objects; i += kLibraries) {
      const std::u16string entry = u"f_" + text::FromUtf8(std::to_string(i)) + u".srf";
      const std::u16string source = u"global function long f_" + text::FromUtf8(std::to_string(i)) +
                                    u" (long al_value)\r\nreturn al_value\r\nend function\r\n";
      ShrEntryOpen(opened, entry.c_str(), SHR_ENTRY_WRITE, u"");
      // The length is given in bytes, not characters, hence the factor of two for char16_t.
      ShrEntryWrite(opened, source.data(), static_cast<DWORD>(source.size() * sizeof(char16_t)));
      ShrEntryClose(opened);
    }
    ShrLibraryClose(opened);
  }
  FILE* file = std::fopen((g_root / name / "ws.qxw").c_str(), "w");
  std::fputs("workspace\n", file);
  std::fclose(file);
  return name;
}

// A fresh copy of the template for one run; its Windows path.
std::string FreshCopy(int objects) {
  // Runs work on a copy because they write sources and repository data next to the libraries,
  // which would otherwise be left in the template for the next run.
  const std::string from = Template(objects), to = "run" + std::to_string(++g_run);
  fs::copy(g_root / from, g_root / to, fs::copy_options::recursive);
  return to;
}

std::string SvnRepository() {
  const std::string name = "repo" + std::to_string(++g_run);
  std::system(("svnadmin create '" + (g_root / name).string() + "'").c_str());
  return "file://" + (g_root / name).string();
}

// Times the command as the user would start it. Each iteration prepares its copy, state and dialog
// answers while the timer is paused, runs the command to its end, then pauses again for the check
// and the cleanup.
void Command(benchmark::State& state, LONG system) {
  const int objects = static_cast<int>(state.range(0));
  // The command's work runs on its task threads.
  bench::CountedTiming timing(state, bench::Threads::kAll);
  for (auto _ : state) {
    timing.PauseTiming();
    const std::string folder = FreshCopy(objects);
    const std::string url = system == kSystemSubversion ? SvnRepository() : std::string();
    g_engine.workspace->SetPath(Windows(folder + "/ws.qxw"));
    // CState is a single instance that outlives the iteration. Without clearing it, the LocalPath
    // of the run before would make the success check below pass for a failed upload.
    CState::GetInstance()->ClearSettings();
    g_engine.fake->systemDialog = [system](LONG* chosen, LONG* upload) -> LONG {
      *chosen = system;
      *upload = 1;
      return 1;
    };
    // Set again in every iteration because the URL changes; it is captured by value. SetServerInfo
    // reports success as 0 while the dialog answers 1 for OK, hence the comparison.
    g_engine.fake->loginDialog = [url](LONG, USER_INFO_LIST*) -> LONG {
      return CHelper::GetInstance()->SetServerInfo(kSystemSubversion, u"b", u"", text::FromUtf8(url).c_str()) == 0;
    };
    timing.ResumeTiming();
    g_selection.AddRef();
    CSourceControl::GetInstance()->ExecuteCommand(&g_selection, g_engine.host.get(), 1644);
    // Pumping belongs to the measured time: the work goes on in the task threads, so the return of
    // ExecuteCommand alone does not mark its end.
    bench::EngineBench::PumpUntilIdle();
    timing.PauseTiming();
    g_engine.fake->TakeLines();
    // The settings were emptied before the run, so a LocalPath found here was written by this
    // command.
    if (CState::GetInstance()->GetText(u"LocalPath").empty()) state.SkipWithError("the upload failed");
    ReleaseWorkspaceClients(CHelper::GetInstance());
    timing.ResumeTiming();
  }
}

// The baseline for Command: the same export and upload, called one after the other on this thread
// without dialogs, state or task dispatch. Creating the compiler and the client is part of the
// measured time; copying the template is not.
void Direct(benchmark::State& state, LONG system) {
  const int objects = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = FreshCopy(objects);
    const std::string url = system == kSystemSubversion ? SvnRepository() : std::string();
    state.ResumeTiming();
    auto compiler = CreatePainterCompiler();
    std::vector<std::u16string> paths;
    for (int l = 0; l < kLibraries; ++l) {
      const std::string library = folder + "/lib" + std::to_string(l) + ".qxl";
      const std::string sources = folder + "/ws_objects/lib" + std::to_string(l) + ".qxl.src";
      LONG error = 0;
      compiler->ExportLibrarySources(Windows(library).c_str(), Windows(sources).c_str(), &error, 4);
      paths.push_back(Windows(library));
      // The iterator throws when the directory does not exist, so an export that produced no
      // folder stops the bench instead of timing a smaller upload.
      for (const auto& entry : fs::directory_iterator(g_root / sources))
        paths.push_back(Windows(sources + "/" + entry.path().filename().string()));
    }
    // The workspace file goes last, after each library and its sources. With one source file per
    // object, 500 objects give 500 + 4 + 1 = 505 paths.
    paths.push_back(Windows(folder + "/ws.qxw"));
    LONG result = -1;
    if (system == kSystemGit) {
      auto client = CreateGitClient();
      result = client->CreateLocalRepository(Windows(folder).c_str(), u"", u"ws", paths, u"bench", u"B", u"b@example.org",
                                             nullptr, nullptr);
    } else {
      auto client = CreateSvnClient();
      result = client->Import(text::FromUtf8(url).c_str(), Windows(folder).c_str(), u"ws", paths, u"bench", nullptr,
                              nullptr);
    }
    if (result != 0) state.SkipWithError("the direct upload failed");
  }
}

// The registration macro takes functions with only a state parameter, so the system is fixed here.
// The function names become the first part of the names that main looks up.
void GitCommand(benchmark::State& state) { Command(state, kSystemGit); }
void GitDirect(benchmark::State& state) { Direct(state, kSystemGit); }
void SvnCommand(benchmark::State& state) { Command(state, kSystemSubversion); }
void SvnDirect(benchmark::State& state) { Direct(state, kSystemSubversion); }

// Arg, Iterations and UseRealTime all enter the reported name, as in
// "GitCommand/500/iterations:3/real_time". Changing one of them means changing the pairs in main
// too.
BENCHMARK(GitCommand)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(GitDirect)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SvnCommand)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SvnDirect)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

bool SetUp() {
  if (!g_engine.SetUp("workspace-upload-bench", u"Software\\Orvanta\\UploadBench")) return false;
  // Installed once, unlike the other dialogs, because the answer is the same for every run; it
  // matches the author that Direct passes to the Git client.
  g_engine.fake->authorDialog = [](LPWSTR author, LONG, LPWSTR email, LONG) -> LONG {
    // copy writes just the characters and adds no terminator, so the buffers are expected to be
    // zeroed by the caller. The count 13 is the full length of the address.
    std::u16string(u"B").copy(author, 1);
    std::u16string(u"b@example.org").copy(email, 13);
    return 1;
  };
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!SetUp()) {
    std::fprintf(stderr, "workspace_upload_bench: the engine could not be set up\n");
    return 1;
  }
  // The first four rows set a command against its direct counterpart. The last two set 2,000
  // objects against 500 for the same command, where the work grows fourfold and the figure is 5.
  bench::RatioReporter reporter({
      {"GitCommand/500/iterations:3/real_time", "GitDirect/500/iterations:3/real_time", 3},
      {"GitCommand/2000/iterations:3/real_time", "GitDirect/2000/iterations:3/real_time", 3},
      {"SvnCommand/500/iterations:3/real_time", "SvnDirect/500/iterations:3/real_time", 3},
      {"SvnCommand/2000/iterations:3/real_time", "SvnDirect/2000/iterations:3/real_time", 3},
      {"GitCommand/2000/iterations:3/real_time", "GitCommand/500/iterations:3/real_time", 5},
      {"SvnCommand/2000/iterations:3/real_time", "SvnCommand/500/iterations:3/real_time", 5},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The outcome is kept before the teardown and becomes the exit code, so a script can tell from
  // it whether the ratios were met.
  const bool met = reporter.PrintRatios();
  g_engine.TearDown();
  benchmark::Shutdown();
  return met ? 0 : 1;
}
