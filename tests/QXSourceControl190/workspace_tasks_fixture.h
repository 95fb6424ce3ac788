// workspace_tasks_fixture.h - the engine's workspace, pull, push, commit and update commands on real
// repositories: the painter's texts, its dialogs answered as a user would, and a command run to its end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>

#include "ISourceControl/Workflow/task_dispatch.h"
#include "real_clients_fixture.h"
#include "settings/reg_info.h"
#include "testkit/automation_guard.h"

namespace enginetest {

struct TaskLine {
  std::u16string text;
  LONG kind;
  bool operator==(const TaskLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TaskLine& line) {
  return out << line.kind << " " << text::ToUtf8(line.text);
}

using TaskLines = std::vector<TaskLine>;

class WorkspaceTaskTest : public RealClientTest {
 protected:
  using Clock = std::chrono::steady_clock;

  void SetUp() override {
    RealClientTest::SetUp();
    // The clients the tasks make are the engine's own, on the real client libraries.
    SetClientMakersForTesting({});
    InitializeEngine();
    const std::pair<LONG, std::u16string> painterStrings[] = {
        {144, u"Finding file: %s."},
        {145, u"Login is cancelled."},
        {146, u"Login is successful."},
        {147, u"User has cancelled the operation."},
        {148, u"User information confirmed."},
        {149, u"Starting to find files..."},
        {150, u"Completed in finding files."},
        {157, u"Add to source control success."},
        {158, u"Failed to add files to repository."},
        {159, u"Starting to download workspace..."},
        {162, u"Download workspace success."},
        {164, u"Cannot find the workspace file."},
        {165, u"Open workspace success."},
        {170, u"Failed to open the workspace."},
        {171, u"Starting to push workspace..."},
        {172, u"Push workspace success."},
        {173, u"Failed to push workspace."},
        {210, u"Connect to Workspace"},
        {211, u"Add to Source Control"},
        {212, u"Add to Source Control"},
        {220, u"SVN Login"},
        {223, u"SVN Commit"},
        {230, u"Git Login"},
        {244, u"Upload QXL"},
    };
    for (const auto& [id, text] : painterStrings) SetPainterString(id, text);
    Helper().RegisterTreeviewObserver(&m_items[0]);
    m_host->SetContext(&m_items[1]);
    // The commit dialog waits for the file list as the painter's does, unticks what the test says and
    // confirms.
    m_fake->commitDialog = [this](ITaskData* data) -> LONG {
      const auto start = Clock::now();
      while (!data->IsReady() && Clock::now() - start < kWorkerWait) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(2);
      }
      m_offered.clear();
      Walk(static_cast<FileStatusNode*>(data->GetList()), [this](FileStatusNode& node) {
        m_offered.push_back(node.path);
        if (m_untick.count(node.path) || m_untickAll) node.checked = 0;
      });
      m_answeredAt = Clock::now();
      return m_commitAnswer;
    };
  }

  static void Walk(FileStatusNode* node, const std::function<void(FileStatusNode&)>& visit) {
    for (; node; node = node->next) {
      visit(*node);
      Walk(node->firstChild, visit);
    }
  }

  // Answers window messages, as the IDE's thread would, until the condition holds or the worker's wait passed.
  static void PumpUntil(const std::function<bool()>& done) {
    const auto start = Clock::now();
    while (!done() && Clock::now() - start < kWorkerWait) {
      MSG message{};
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      Sleep(1);
    }
  }

  // Runs the command with the selection (its reference handed over) and waits for its end.
  TaskLines Run(LONG command, IQX_EnumObjects* selection = nullptr) {
    if (selection) selection->AddRef();
    EXPECT_EQ(0, CSourceControl::GetInstance()->ExecuteCommand(selection, m_host.get(), command));
    PumpUntil([this] { return Helper().IsBusy() == 0; });
    EXPECT_EQ(0, Helper().IsBusy());
    ShutdownAllTasks();  // waits for the last step's worker
    TaskLines lines;
    for (auto& line : m_fake->TakeLines()) lines.push_back({line.text, line.mode});
    return lines;
  }

  static std::vector<std::u16string> Texts(const TaskLines& lines) {
    std::vector<std::u16string> texts;
    for (const auto& line : lines) texts.push_back(line.text);
    return texts;
  }
  // The lines without the progress lines that begin with the prefix.
  static TaskLines Without(const TaskLines& lines, const std::u16string& prefix) {
    TaskLines kept;
    for (const auto& line : lines)
      if (line.text.rfind(prefix, 0) != 0) kept.push_back(line);
    return kept;
  }
  static size_t CountPrefix(const TaskLines& lines, const std::u16string& prefix) {
    size_t count = 0;
    for (const auto& line : lines) count += line.text.rfind(prefix, 0) == 0;
    return count;
  }

  // The registry key of the workspace's settings.
  static std::u16string SettingsKey(const std::u16string& workspace) {
    return SourceControlNS::RegInfoKeyPath(std::u16string(kRegistryKey) + u"\\Workspace", workspace,
                                           u"SourceControlVersion2");
  }

  // The sample workspace of the IDE's program, written into the folder below the drive.
  void WriteSample(const std::string& folder) {
    ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / folder).string()},
                                                Home() / "sample.out", Home() / "sample.err"));
  }

  std::set<std::u16string> m_untick;
  bool m_untickAll = false;
  LONG m_commitAnswer = 1;
  Clock::time_point m_answeredAt;  // when the commit dialog gave its answer
  std::vector<std::u16string> m_offered;
};

}  // namespace enginetest
