// Reverting local changes and removing files.
#include <filesystem>

#include "git_fixture.h"

namespace gittest {
namespace {

class RevertRemoveTest : public GitFixture {
 protected:
  void SetUp() override {
    GitFixture::SetUp();
    m_repo = NewRepo("ws");
    CommitFiles(m_repo, "ws", {"a.srw", "b.srw", "c.srw", "lib/x.srw", "lib/y.srw"}, "v1\n");
  }
  int Revert(std::initializer_list<std::string> files, Progress* progress = nullptr) {
    PathArray list(files);
    return revert(m_repo, list.Data(), list.Count(), progress ? Progress::OnFileProgress : nullptr, progress);
  }
  int Remove(std::initializer_list<std::string> files, int keep, Progress* progress = nullptr) {
    PathArray list(files);
    return git_remove(m_repo, list.Data(), list.Count(), keep, progress ? Progress::OnFile : nullptr, progress);
  }
  std::string Porcelain() { return Git("ws", "status --porcelain"); }

  GitRepoHandle m_repo = nullptr;
};

TEST_F(RevertRemoveTest, RevertBringsBackTheCommittedStateAndReportsEachFile) {
  Write("ws/a.srw", "edited\n");                   // modified in the work tree
  std::filesystem::remove(Host("ws/b.srw"));       // deleted from the work tree
  Write("ws/c.srw", "staged\n");                   // modified and staged
  Git("ws", "add c.srw");
  Git("ws", "rm -q lib/x.srw");                    // deletion staged
  Write("ws/added.srw", "added\n");                // new and staged: only unstaged
  Git("ws", "add added.srw");
  Progress progress;
  ASSERT_EQ(0, Revert({Win("ws/a.srw"), Win("ws/b.srw"), Win("ws/c.srw"), Win("ws/lib/x.srw"),
                       Win("ws/added.srw")},
                      &progress))
      << LastError();
  for (const char* file : {"ws/a.srw", "ws/b.srw", "ws/c.srw", "ws/lib/x.srw"}) EXPECT_EQ("v1\n", Read(file));
  EXPECT_EQ("added\n", Read("ws/added.srw"));
  EXPECT_EQ("?? added.srw\n", Porcelain());
  EXPECT_EQ((std::vector<std::string>{Win("ws/a.srw"), Win("ws/b.srw"), Win("ws/c.srw"), Win("ws/lib/x.srw"),
                                      Win("ws/added.srw")}),
            progress.paths);
  EXPECT_EQ((std::vector<unsigned int>{GIT_STATUS_WT_MODIFIED, GIT_STATUS_WT_DELETED, GIT_STATUS_INDEX_MODIFIED,
                                       GIT_STATUS_INDEX_DELETED, GIT_STATUS_INDEX_NEW}),
            progress.statuses);
  EXPECT_EQ((std::pair<int, int>{5, 5}), progress.counts.back());
}

TEST_F(RevertRemoveTest, RevertLeavesUnlistedUnchangedAndUntrackedFilesAndFoldersAlone) {
  Write("ws/a.srw", "edited\n");
  Write("ws/lib/x.srw", "edited\n");
  Write("ws/lib/y.srw", "edited\n");
  Write("ws/new.srw", "mine\n");
  Progress progress;
  ASSERT_EQ(0, Revert({Win("ws/lib"), Win("ws/lib/x.srw"), Win("ws/b.srw"), Win("ws/new.srw")}, &progress))
      << LastError();
  EXPECT_EQ("v1\n", Read("ws/lib/x.srw"));
  EXPECT_EQ("edited\n", Read("ws/lib/y.srw"));  // only its folder was listed
  EXPECT_EQ("edited\n", Read("ws/a.srw"));
  EXPECT_EQ("mine\n", Read("ws/new.srw"));
  EXPECT_EQ(std::vector<std::string>{Win("ws/lib/x.srw")}, progress.paths);
}

TEST_F(RevertRemoveTest, RevertRefusesUnknownPathsAndALockedIndexWithoutTouchingFiles) {
  Write("ws/a.srw", "edited\n");
  EXPECT_EQ(GIT_ENOTFOUND, Revert({Win("ws/a.srw"), Win("ws/nowhere.srw")}));
  Write("ws/.git/index.lock", "");
  EXPECT_EQ(GIT_ELOCKED, Revert({Win("ws/a.srw")}));
  EXPECT_EQ("edited\n", Read("ws/a.srw"));
}

TEST_F(RevertRemoveTest, IsNeedRevertAnswersForStatusesWithChangesToGiveUp) {
  struct Case {
    unsigned int status;
    int expected;
  };
  const Case cases[] = {
      {0, 0},
      {GIT_STATUS_WT_NEW, 0},
      {GIT_STATUS_IGNORED, 0},
      {GIT_STATUS_WT_UNREADABLE, 0},
      {GIT_STATUS_WT_MODIFIED, 1},
      {GIT_STATUS_WT_DELETED, 1},
      {GIT_STATUS_INDEX_NEW, 1},
      {GIT_STATUS_INDEX_MODIFIED, 1},
      {GIT_STATUS_INDEX_DELETED, 1},
      {GIT_STATUS_CONFLICTED, 1},
      {GIT_STATUS_WT_NEW | GIT_STATUS_INDEX_DELETED, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(c.expected, IsNeedRevert(c.status));
  }
}

TEST_F(RevertRemoveTest, RemoveTakesFilesOutOfTheIndexAndTheWorkTree) {
  Progress progress;
  ASSERT_EQ(0, Remove({Win("ws/a.srw"), Win("ws/lib")}, 0, &progress)) << LastError();
  EXPECT_FALSE(Exists("ws/a.srw"));
  EXPECT_FALSE(Exists("ws/lib"));  // emptied folders go too
  EXPECT_EQ("D  a.srw\nD  lib/x.srw\nD  lib/y.srw\n", Porcelain());
  EXPECT_EQ((std::vector<std::string>{Win("ws/a.srw"), Win("ws/lib/x.srw"), Win("ws/lib/y.srw")}), progress.paths);
  EXPECT_EQ(GIT_STATUS_INDEX_DELETED, StatusOf(m_repo, Win("ws/a.srw")));
}

TEST_F(RevertRemoveTest, RemoveCanKeepTheWorkFile) {
  ASSERT_EQ(0, Remove({Win("ws/a.srw")}, 1)) << LastError();
  EXPECT_EQ("v1\n", Read("ws/a.srw"));
  EXPECT_EQ("D  a.srw\n?? a.srw\n", Porcelain());
}

TEST_F(RevertRemoveTest, RemoveOfAnUntrackedPathFailsAndRemovesNothing) {
  Write("ws/new.srw", "mine\n");
  EXPECT_EQ(GIT_ENOTFOUND, Remove({Win("ws/a.srw"), Win("ws/new.srw")}, 0));
  EXPECT_TRUE(Exists("ws/a.srw"));
  EXPECT_TRUE(Exists("ws/new.srw"));
  EXPECT_EQ("?? new.srw\n", Porcelain());
}

}  // namespace
}  // namespace gittest
