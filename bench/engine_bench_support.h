// engine_bench_support.h - the source-control engine set up for a benchmark as the engine's tests set it up:
// a temporary folder as drive B: and home, the IDE host, the stand-in painter whose commit dialogs wait for
// their list and confirm every file, and the engine initialised with a host of its own.
#pragma once

#include <module_export.h>
#include <qxhost/host.h>
#include <stdlib.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bridges/library_binding.h"
#include "fakeide/fake_ide.h"
#include "helper.h"
#include "ide_fakes.h"
#include "ISourceControl/Workflow/task_dispatch.h"

namespace bench {

struct EngineBench {
  std::filesystem::path root;  // drive B:
  fakeide::State* fake = nullptr;
  std::unique_ptr<qxhost::IdeHost> ide;
  std::unique_ptr<enginetest::FakeWorkspace> workspace;
  std::unique_ptr<enginetest::FakeHost> host;
  SourceControlNS::SourceControlHostRecord record{};

  // False when the engine could not be set up.
  bool SetUp(const char* name, const char16_t* registryKey) {
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    root = pattern;
    std::filesystem::create_directories(root / "home");
    const std::string home = (root / "home").string();
    ::setenv("ORVANTA_HOME", home.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    ::setenv("GIT_CONFIG_GLOBAL", (home + "/gitconfig").c_str(), 1);
    platform::MapDrive(u'B', root.string());
    SourceControlNS::SetLibraryNamesForTesting(u"qxtestide.dll", u"qxsys190.dll");
    ide = qxhost::IdeHost::Create();
    HMODULE module = LoadLibraryW(u"qxtestide.dll");
    auto state = module ? QX_EXPORT(module, FakeIde_State) : nullptr;
    if (!ide || !state) return false;
    fake = state();
    fake->Reset();
    fake->commitDialog = [](SourceControlNS::ITaskData* data) -> LONG {
      while (!data->IsReady()) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(1);
      }
      return 1;
    };
    workspace = std::make_unique<enginetest::FakeWorkspace>();
    host = std::make_unique<enginetest::FakeHost>(workspace.get());
    record = {nullptr, host.get()};
    auto* helper = SourceControlNS::CHelper::GetInstance();
    return helper->Initialize(&record) == 0 && helper->CreateRegInfo(HKEY_CURRENT_USER, registryKey) == 0;
  }

  // Answers window messages until the command's run has ended, its last worker included.
  static void PumpUntilIdle() {
    while (SourceControlNS::CHelper::GetInstance()->IsBusy()) {
      MSG message{};
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      Sleep(1);
    }
    SourceControlNS::ShutdownAllTasks();
  }

  void TearDown() {
    SourceControlNS::ShutdownAllTasks();
    SourceControlNS::CHelper::GetInstance()->Release();
    ide.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

}  // namespace bench
