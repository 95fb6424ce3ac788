// engine_fixture.h - a fresh engine per test: its own home and registry, its own drive T:, the stand-in
// painter, the IDE's system library with a host attached, and no single instance left from another test.
#pragma once

#include <module_export.h>
#include <qxhost/host.h>
#include <qxsys190.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config.h"
#include "fake_clients.h"
#include "fakeide/fake_ide.h"
#include "helper.h"
#include "ide_fakes.h"
#include "bridges/library_binding.h"
#include "source_control.h"
#include "state.h"
#include "ISourceControl/Workflow/task_dispatch.h"
#include "testkit/testkit.h"

namespace enginetest {

// How long a test's dialog or the IDE's thread waits for the engine's worker before it gives up: long, because
// a workspace's collection under the thread sanitizer on a busy machine can take more than a minute; a test that
// works ends the wait as soon as the worker is done.
inline constexpr std::chrono::seconds kWorkerWait{180};

// The name of the stand-in, which the engine then finds beside the test program.
inline constexpr char16_t kFakeIde[] = u"qxtestide.dll";
inline constexpr char16_t kSystemLibrary[] = u"qxsys190.dll";
inline constexpr char16_t kRegistryKey[] = u"Software\\Orvanta\\EngineTest";

class EngineTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    SetLibraryNamesForTesting(kFakeIde, kSystemLibrary);
    m_ide = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_ide);
    qxsys::TakeIdeEvents();
    HMODULE fake = LoadLibraryW(kFakeIde);
    ASSERT_NE(nullptr, fake) << "the stand-in painter must lie beside the test program";
    m_fakeModule = fake;
    platform::UnregisterResources(fake);
    auto state = QX_EXPORT(fake, FakeIde_State);
    ASSERT_NE(nullptr, state);
    m_fake = state();
    m_fake->Reset();
    ResetClientScripts();
    SetClientMakersForTesting(FakeMakers());
    m_workspace = std::make_unique<FakeWorkspace>();
    m_host = std::make_unique<FakeHost>(m_workspace.get());
    m_record = {nullptr, m_host.get()};
  }

  void TearDown() override {
    // The task singletons outlive the test: they must let go of its items and wait for their workers.
    SourceControlNS::SetTaskDispatcher(nullptr);
    SourceControlNS::ShutdownAllTasks();
    // Each test starts with fresh single instances; releasing them is safe now that it resets them.
    SourceControlNS::CSourceControl::GetInstance()->Release();
    SourceControlNS::CHelper::GetInstance()->Release();
    SourceControlNS::CState::GetInstance()->Release();
    SetClientMakersForTesting({});
    SourceControlNS::SetTaskDispatcher(nullptr);
    m_ide.reset();
    qxsys::TakeIdeEvents();
    DriveSandbox::TearDown();
  }

  SourceControlNS::CHelper& Helper() { return *SourceControlNS::CHelper::GetInstance(); }
  SourceControlNS::CState& State() { return *SourceControlNS::CState::GetInstance(); }

  // A text of the painter's string table, read by the engine directly and through the painter's object.
  void SetPainterString(LONG id, const std::u16string& text) {
    m_fake->strings[id] = text;
    platform::RegisterStrings(m_fakeModule, {{static_cast<UINT>(id), text}});
  }

  // Initialises the helper with the host and the registry key the painter would give.
  void InitializeEngine() {
    ASSERT_EQ(0, Helper().Initialize(&m_record));
    ASSERT_EQ(0, Helper().CreateRegInfo(HKEY_CURRENT_USER, kRegistryKey));
  }

  void MakeFolder(std::u16string_view relative) {
    ASSERT_TRUE(std::filesystem::create_directories(HostPath(relative)) || std::filesystem::is_directory(HostPath(relative)));
  }

  void MakeFile(std::u16string_view relative, const std::string& content = "x") {
    auto host = HostPath(relative);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << content;
  }

  using DriveSandbox::HostPath;
  using DriveSandbox::MakeFile;
  std::filesystem::path HostPath(std::u16string_view relative) const {
    std::string utf8 = text::ToUtf8(relative);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return HostPath() / utf8;
  }

  // A library of source entries, each with its text and a comment.
  void MakeLibrary(std::u16string_view relative, const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
    const std::u16string path = Path(relative);
    std::filesystem::create_directories(HostPath(relative).parent_path());
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u"test library"));
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    for (const auto& [name, text] : entries) {
      ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, (u"the object " + name).c_str()));
      ASSERT_LE(0, ShrEntryWrite(library, text.data(), static_cast<DWORD>(text.size() * sizeof(char16_t))));
      ASSERT_EQ(0, ShrEntryClose(library));
    }
    ShrLibraryClose(library);
  }

  // Names of the IDE's events of one call, in order, taken.
  static std::vector<qxsys::IdeEvent> TakeIdeEvents(const std::string& call) {
    std::vector<qxsys::IdeEvent> found;
    for (auto& event : qxsys::TakeIdeEvents())
      if (event.call == call) found.push_back(std::move(event));
    return found;
  }

  std::vector<std::u16string> OutputTexts() {
    std::vector<std::u16string> texts;
    for (auto& line : m_fake->TakeLines()) texts.push_back(line.text);
    return texts;
  }

  // Browser items and tree browsers; members, so they outlive whatever the engine still holds of them.
  FakeItem m_items[4];
  // Selections handed to commands, which a task may hold until the fixture's tear-down.
  FakeSelection m_selections[2];

  std::unique_ptr<qxhost::IdeHost> m_ide;
  fakeide::State* m_fake = nullptr;
  HMODULE m_fakeModule = nullptr;
  std::unique_ptr<FakeWorkspace> m_workspace;
  std::unique_ptr<FakeHost> m_host;
  SourceControlNS::SourceControlHostRecord m_record{};
};

}  // namespace enginetest
