// Git Commit end to end: command 1646 on a real repository, through the stand-in painter's dialog, to the
// output lines and the tree refresh.
#include <gtest/gtest.h>

#include <chrono>

#include "error_texts.h"
#include "real_clients_fixture.h"
#include "task_dispatch.h"

namespace {

using namespace enginetest;
using Clock = std::chrono::steady_clock;

struct Line {
  std::u16string text;
  LONG kind;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << line.kind << " " << text::ToUtf8(line.text);
}

class GitCommitTaskTest : public RealGitTest {
 protected:
  void SetUp() override {
    RealGitTest::SetUp();
    InitializeEngine();
    m_client = new CGitClient();
    ASSERT_EQ(0, m_client->Clone(Path(u"remote.git").c_str(), Path(u"ws").c_str(), nullptr, nullptr));
    Write(u"ws\\app.qxw", "workspace\n");
    Write(u"ws\\b.srw", "first\n");
    ASSERT_EQ(0, m_client->SaveSignatureConfig(u"Ann Author", u"ann@example.org"));
    ASSERT_EQ(0, m_client->Add({Path(u"ws\\app.qxw"), Path(u"ws\\b.srw")}, nullptr, nullptr));
    ASSERT_EQ(0, m_client->Commit({Path(u"ws\\app.qxw"), Path(u"ws\\b.srw")}, u"start", nullptr, nullptr));
    State().SetText(u"Type", u"Git");
    Helper().SetObject(kGitClientName, m_client);
    Helper().SetObject(kStatusConverterName, new CGitFileStatusConverter());
    Helper().RegisterTreeviewObserver(&m_items[0]);
    m_workspace->SetPath(Path(u"ws\\app.qxw"));
    m_fake->scannedPaths = {Path(u"ws\\app.qxw"), Path(u"ws\\b.srw")};
    m_fake->commitComment = u"my change";
    // The dialog waits for the file list as the painter's does, then leaves every file ticked.
    m_fake->commitDialog = [this](ITaskData* data) -> LONG {
      const auto start = Clock::now();
      while (!data->IsReady() && Clock::now() - start < std::chrono::seconds(10)) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(5);
      }
      m_listShown = data->IsReady() && data->GetList();
      return 1;
    };
  }

  // Runs command 1646 and waits, pumping, for the commit step to end.
  std::vector<Line> RunCommit() {
    m_selections[0].AddRef();
    EXPECT_EQ(0, CSourceControl::GetInstance()->ExecuteCommand(&m_selections[0], m_host.get(), 1646));
    const auto start = Clock::now();
    while (Helper().IsBusy() && Clock::now() - start < std::chrono::seconds(20)) {
      MSG message{};
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      Sleep(5);
    }
    EXPECT_EQ(0, Helper().IsBusy());
    ShutdownAllTasks();  // waits for the step's worker to finish its last call
    std::vector<Line> lines;
    for (auto& line : m_fake->TakeLines()) lines.push_back({line.text, line.mode});
    return lines;
  }

  std::string HeadMessage() { return Tool("cd ws && git log -1 --format=%s"); }

  CGitClient* m_client = nullptr;  // owned by the engine's context
  bool m_listShown = false;
};

TEST_F(GitCommitTaskTest, CommitsTheChangedAndNewFilesWithProgressAndRefreshesTheTree) {
  Write(u"ws\\a.srw", "new\n");
  m_fake->scannedPaths.insert(m_fake->scannedPaths.begin() + 1, Path(u"ws\\a.srw"));
  Write(u"ws\\b.srw", "changed\n");
  const std::vector<Line> expected = {
      {u"Git commit", 0},
      {u"Git client is finding files. Please wait...", 1},
      {u"Git client has finished finding files. 2 file(s) found.", 1},
      {u"Git client is adding files. Please wait...", 1},
      {u"Committing file: T:\\ws\\a.srw.", 1},
      {u"Git client is committing files. Please wait...", 1},
      {u"Committing file: T:\\ws\\a.srw.", 1},
      {u"Committing file: T:\\ws\\b.srw.", 1},
      {u"Git commit success.", 1},
      {u"Git commit completed.", 2},
  };
  EXPECT_EQ(expected, RunCommit());
  EXPECT_TRUE(m_listShown);
  ASSERT_EQ(1u, m_fake->commitDialogs.size());
  EXPECT_EQ(231, m_fake->commitDialogs[0].captionId);
  EXPECT_EQ("my change\n", HeadMessage());
  EXPECT_EQ("a.srw\nb.srw\n", Tool("cd ws && git show --name-only --format= HEAD"));
  EXPECT_EQ("", Tool("cd ws && git status --porcelain"));
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[0]}, m_fake->notifiedBrowsers);
  EXPECT_EQ(1u, m_selections[0].Refs()) << "the selection went back at the end of the run";
}

TEST_F(GitCommitTaskTest, TheTreeOpenedAfterAClosedOneIsRefreshed) {
  // m_items[0] stands for the tree that closed, m_items[1] for the one opened after it.
  EXPECT_EQ(0, Helper().UnregisterTreeviewObserver(&m_items[0]));
  EXPECT_EQ(1u, m_items[0].Refs()) << "the engine let the closed tree go";
  EXPECT_EQ(-1, Helper().UnregisterTreeviewObserver(&m_items[0]));
  Helper().RegisterTreeviewObserver(&m_items[1]);
  Write(u"ws\\b.srw", "changed\n");
  RunCommit();
  EXPECT_EQ("my change\n", HeadMessage());
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[1]}, m_fake->notifiedBrowsers);
}

TEST_F(GitCommitTaskTest, NothingToCommitReportsTheLibrarysAnswer) {
  const auto lines = RunCommit();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ((Line{u"Git client has finished finding files. 0 file(s) found.", 1}), lines[2]);
  EXPECT_EQ((Line{u"Git client is committing files. Please wait...", 1}), lines[3]);
  const std::vector<Line> tail(lines.begin() + 4, lines.end());
  EXPECT_EQ((std::vector<Line>{{u"Git client error code: " + GetErrorText(kGitError, m_client->GetLastResult()), 1},
                               {u"Failed to do Git commit.", 1},
                               {u"Git commit completed.", 2}}),
            tail);
  EXPECT_EQ("start\n", HeadMessage());
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[0]}, m_fake->notifiedBrowsers);
}

TEST_F(GitCommitTaskTest, ACommitTheLibraryRefusesLeavesTheHeadAsItWas) {
  Write(u"ws\\b.srw", "changed\n");
  // Without an author the library cannot sign the commit.
  Tool("cd ws && git config --unset user.name && git config --unset user.email");
  const auto lines = RunCommit();
  ASSERT_GE(lines.size(), 3u);
  const std::vector<Line> tail(lines.end() - 3, lines.end());
  EXPECT_EQ((std::vector<Line>{{u"Git client error code: " + GetErrorText(kGitError, m_client->GetLastResult()), 1},
                               {u"Failed to do Git commit.", 1},
                               {u"Git commit completed.", 2}}),
            tail);
  EXPECT_NE(0, m_client->GetLastResult());
  EXPECT_EQ("start\n", HeadMessage());
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[0]}, m_fake->notifiedBrowsers);
}

TEST_F(GitCommitTaskTest, ACancelledDialogCommitsNothing) {
  Write(u"ws\\b.srw", "changed\n");
  auto waitForList = m_fake->commitDialog;
  m_fake->commitDialog = [&](ITaskData* data) -> LONG {
    waitForList(data);
    return 0;
  };
  EXPECT_EQ((std::vector<Line>{{u"Git commit", 0},
                               {u"Git client is finding files. Please wait...", 1},
                               {u"Git client has finished finding files. 1 file(s) found.", 1},
                               {u"User has cancelled the operation.", 1},
                               {u"Git commit completed.", 2}}),
            RunCommit());
  EXPECT_EQ("start\n", HeadMessage());
}

}  // namespace
