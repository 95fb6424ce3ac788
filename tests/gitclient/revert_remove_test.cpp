// Reverting local changes and removing files.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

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

TEST_F(RevertRemoveTest, RevertOfOneFileBringsBackItsCommittedTextModeAndLineEnds) {
  struct Case {
    const char* name;
    std::function<void()> change;
    std::string file;
    std::string text;
    bool executable;
    std::string differing;  // files the git program finds changed since the last commit, afterwards
  };
  const Case cases[] = {
      {"changed in the work tree", [&] { Write("ws/a.srw", "edited\n"); }, "ws/a.srw", "v1\n", false, ""},
      {"deleted with its folder",
       [&] { std::filesystem::remove_all(Host("ws/lib")); }, "ws/lib/x.srw", "v1\n", false, "lib/y.srw\n"},
      {"the work file holds the committed text, the index another",
       [&] {
         Write("ws/c.srw", "staged\n");
         Git("ws", "add c.srw");
         Write("ws/c.srw", "v1\n");
       },
       "ws/c.srw", "v1\n", false, ""},
      {"line ends of the work tree",
       [&] {
         Write("ws/.gitattributes", "*.srw text eol=crlf\n");
         Write("ws/b.srw", "edited\r\n");
       },
       "ws/b.srw", "v1\r\n", false, ""},
      // The committed file takes the link's place; the file it pointed at stays as it was.
      {"a file that became a link",
       [&] {
         std::filesystem::remove(Host("ws/a.srw"));
         Write("ws/b.srw", "edited\n");
         std::filesystem::create_symlink("b.srw", Host("ws/a.srw"));
       },
       "ws/a.srw", "v1\n", false, "b.srw\n"},
      {"an executable file (last: it commits)",
       [&] {
         Git("ws", "update-index --chmod=+x a.srw");
         Git("ws", "commit -q -m exec");
         std::filesystem::permissions(Host("ws/a.srw"), std::filesystem::perms::owner_exec,
                                      std::filesystem::perm_options::add);
         Write("ws/a.srw", "edited\n");
       },
       "ws/a.srw", "v1\n", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Host("ws/.gitattributes"));
    Git("ws", "reset -q --hard");
    c.change();
    ASSERT_EQ(0, Revert({Win(c.file)})) << LastError();
    EXPECT_EQ(c.text, Read(c.file));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Host(c.file))));
    const auto perms = std::filesystem::status(Host(c.file)).permissions();
    EXPECT_EQ(c.executable, (perms & std::filesystem::perms::owner_exec) != std::filesystem::perms::none);
    EXPECT_EQ(0, StatusOf(m_repo, Win(c.file)));
    EXPECT_EQ(c.differing, Git("ws", "diff --name-only HEAD"));
  }
}

// The changed file stays whole until the committed one replaces it: a reader that has it open keeps reading
// the changed text, and nothing is left beside it.
TEST_F(RevertRemoveTest, RevertReplacesAFileOnlyWhenTheCommittedOneIsComplete) {
  Write("ws/a.srw", "edited\n");
  std::ifstream reader(Host("ws/a.srw"), std::ios::binary);
  ASSERT_TRUE(reader.is_open());
  ASSERT_EQ(0, Revert({Win("ws/a.srw")})) << LastError();
  EXPECT_EQ("v1\n", Read("ws/a.srw"));
  EXPECT_EQ("edited\n", std::string(std::istreambuf_iterator<char>(reader), {}));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Host("ws")))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{".git", "a.srw", "b.srw", "c.srw", "lib"}), names);
  EXPECT_EQ("", Porcelain());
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
