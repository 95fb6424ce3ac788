// Adding and committing chosen files.
#include <filesystem>
#include <functional>

#include "git_fixture.h"

namespace gittest {
namespace {

// Commits and stages chosen paths in a repository whose first commit holds four files with the
// content v1, then asks the git command line what really happened. Commit and Add pass a list of
// Windows paths to the library, while Committed and Staged read HEAD and the index independently
// of it. The tests cover which files are taken, what stays staged, and that a refused or stopped
// call changes nothing.
class CommitTest : public GitFixture {
 protected:
  void SetUp() override {
    GitFixture::SetUp();
    m_repo = NewRepo("ws");
    CommitFiles(m_repo, "ws", {"a.srw", "b.srw", "lib/x.srw", "lib/y.srw"}, "v1\n", "first");
  }

  // The paths go through as given, so callers convert them with Win first. Without a progress
  // object no callback is passed at all.
  int Commit(std::initializer_list<std::string> files, const char* comment = "second", Progress* progress = nullptr) {
    PathArray list(files);
    return commit(m_repo, list.Data(), list.Count(), comment, progress ? Progress::OnFile : nullptr, progress);
  }
  int Add(std::initializer_list<std::string> files) {
    PathArray list(files);
    return add(m_repo, list.Data(), list.Count(), nullptr, nullptr);
  }
  std::string Committed(const std::string& file) { return Git("ws", "show HEAD:" + file, true); }
  // One line per path whose index entry differs from HEAD, with a status letter and a tab; an
  // empty string means nothing is staged.
  std::string Staged() { return Git("ws", "diff --cached --name-status"); }

  GitRepoHandle m_repo = nullptr;
};

// One progress object serves both calls, so its list holds four paths: the two from add, then the
// two from commit, each in list order.
TEST_F(CommitTest, RecordsTheFilesWithTheConfiguredSignatureAndReportsEachFile) {
  Write("ws/a.srw", "v2\n");
  Write("ws/c.srw", "new\n");
  Progress progress;
  PathArray list{Win("ws/a.srw"), Win("ws/c.srw")};
  ASSERT_EQ(0, add(m_repo, list.Data(), list.Count(), Progress::OnFile, &progress)) << LastError();
  ASSERT_EQ(0, commit(m_repo, list.Data(), list.Count(), "second", Progress::OnFile, &progress)) << LastError();
  EXPECT_EQ((std::vector<std::string>{Win("ws/a.srw"), Win("ws/c.srw"), Win("ws/a.srw"), Win("ws/c.srw")}),
            progress.paths);
  EXPECT_EQ("Ann Author <ann@example.org>|second\n", Git("ws", "log -1 '--format=%an <%ae>|%s'"));
  EXPECT_EQ("v2\n", Committed("a.srw"));
  EXPECT_EQ("new\n", Committed("c.srw"));
  EXPECT_EQ("", Git("ws", "status --porcelain"));
}

// b.srw is staged and a.srw is not, the reverse of what is asked for. The commit must therefore
// take a.srw from the work tree and cannot simply write out the whole index.
TEST_F(CommitTest, TakesOnlyTheListedFilesAndLeavesOtherStagedChangesStaged) {
  Write("ws/a.srw", "v2\n");
  Write("ws/b.srw", "v2\n");
  Git("ws", "add b.srw");
  ASSERT_EQ(0, Commit({Win("ws/a.srw")})) << LastError();
  EXPECT_EQ("v2\n", Committed("a.srw"));
  EXPECT_EQ("v1\n", Committed("b.srw"));
  EXPECT_EQ("M\tb.srw\n", Staged());
}

TEST_F(CommitTest, CommitsNewFilesAndDeletionsWithoutAnAdd) {
  Write("ws/c.srw", "new\n");
  std::filesystem::remove(Host("ws/a.srw"));
  ASSERT_EQ(0, Commit({Win("ws/c.srw"), Win("ws/a.srw")})) << LastError();
  EXPECT_EQ("b.srw\nc.srw\nlib/x.srw\nlib/y.srw\n", Git("ws", "ls-tree -r --name-only HEAD"));
  EXPECT_EQ("", Git("ws", "status --porcelain"));
}

TEST_F(CommitTest, AFolderInTheListCommitsNothingOfItsOwn) {
  Write("ws/lib/x.srw", "v2\n");
  // Another size than v1, so the status below does not hang on the file times' granularity.
  Write("ws/lib/y.srw", "version 2\n");
  ASSERT_EQ(0, Commit({Win("ws/lib"), Win("ws/lib/x.srw")})) << LastError();
  EXPECT_EQ("v2\n", Committed("lib/x.srw"));
  EXPECT_EQ("v1\n", Committed("lib/y.srw"));
  // The blank first column means y.srw is changed but not staged: naming its folder neither
  // committed nor staged it.
  EXPECT_EQ(" M lib/y.srw\n", Git("ws", "status --porcelain"));
}

// An unchanged file and an empty list give the same code, and HEAD staying put shows that no empty
// commit was made.
TEST_F(CommitTest, NothingToCommitIsReportedAndMakesNoCommit) {
  std::string head = Rev("ws");
  EXPECT_EQ(GITCLIENT_ENOTHINGNEW, Commit({Win("ws/a.srw")}));
  EXPECT_EQ(GITCLIENT_ENOTHINGNEW, Commit({}));
  EXPECT_EQ(head, Rev("ws"));
}

// There is no HEAD to serve as parent or to compare with yet, so the commit has to start from an
// empty tree.
TEST_F(CommitTest, MakesTheFirstCommitOfANewRepositoryWithoutAnAdd) {
  GitRepoHandle fresh = NewRepo("fresh");
  Write("fresh/w.qxw", "workspace\n");
  Write("fresh/ws_objects/l.qxl.src/o.srw", "object\n");
  PathArray list{Win("fresh/w.qxw"), Win("fresh/ws_objects/l.qxl.src/o.srw")};
  ASSERT_EQ(0, commit(fresh, list.Data(), list.Count(), "upload", nullptr, nullptr)) << LastError();
  EXPECT_EQ("upload\n", Git("fresh", "log --format=%s"));
  EXPECT_EQ("w.qxw\nws_objects/l.qxl.src/o.srw\n", Git("fresh", "ls-tree -r --name-only HEAD"));
}

// Every failure leaves HEAD, the index and the work tree as they were.
TEST_F(CommitTest, FailuresLeaveNoHalfCommit) {
  // Each case breaks one thing through arrange and then tries the commit. Where a bad path is
  // listed, the good a.srw stands before it, so a commit that handled files one by one would be
  // caught.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> files;
    int expected;  // 0: any failure
  };
  const Case cases[] = {
      {"locked index", [&] { Write("ws/.git/index.lock", ""); }, {Win("ws/a.srw")}, GIT_ELOCKED},
      {"path outside the work tree", [&] { Write("other/z.srw", "z"); }, {Win("ws/a.srw"), Win("other/z.srw")},
       GIT_EINVALID},
      {"path nobody knows", [] {}, {Win("ws/a.srw"), Win("ws/nowhere.srw")}, GIT_ENOTFOUND},
      {"no signature", [&] { Git("ws", "config --unset user.name"); }, {Win("ws/a.srw")}, GIT_ENOTFOUND},
      {"corrupt index", [&] { Write("ws/.git/index", "DIRC garbage"); }, {Win("ws/a.srw")}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("ws/a.srw", "v2\n");
    std::string head = Rev("ws");
    // Taken before arrange, because one case overwrites the index and this copy is what repairs it
    // afterwards.
    std::string index = Read("ws/.git/index");
    c.arrange();
    // Taken after arrange, since the failed commit has to leave the index as it found it, even a
    // corrupt one.
    std::string arrangedIndex = Read("ws/.git/index");
    PathArray list(c.files);
    int result = commit(m_repo, list.Data(), list.Count(), "must not happen", nullptr, nullptr);
    if (c.expected)
      EXPECT_EQ(c.expected, result) << LastError();
    else
      EXPECT_LT(result, 0);
    EXPECT_FALSE(LastError().empty());
    EXPECT_EQ(head, Rev("ws"));
    EXPECT_EQ(arrangedIndex, Read("ws/.git/index"));
    // Put the repository back for the next case.
    std::filesystem::remove(Host("ws/.git/index.lock"));
    Write("ws/.git/index", index);
    Git("ws", "config user.name 'Ann Author'");
  }
  // a.srw still holds v2 from the loop, so there is something to commit, and success shows that
  // the same handle still works after all the failures.
  EXPECT_EQ(0, Commit({Win("ws/a.srw")})) << LastError();
}

// The stop applies to the whole list: even a.srw, listed first, must reach neither HEAD nor the
// index.
TEST_F(CommitTest, ACallbackThatAsksToStopStopsBeforeAnythingIsWritten) {
  Write("ws/a.srw", "v2\n");
  Write("ws/b.srw", "v2\n");
  std::string head = Rev("ws");
  Progress progress;
  progress.stopAfter = 2;
  EXPECT_EQ(GITCLIENT_ECANCELLED, Commit({Win("ws/a.srw"), Win("ws/b.srw")}, "stop", &progress));
  EXPECT_EQ(head, Rev("ws"));
  EXPECT_EQ("", Staged());
  PathArray list{Win("ws/a.srw"), Win("ws/b.srw")};
  // Clears what the commit recorded, so the add is counted from the start; stopAfter is lost with
  // it and has to be set again.
  progress = Progress{};
  progress.stopAfter = 2;
  EXPECT_EQ(GITCLIENT_ECANCELLED, add(m_repo, list.Data(), list.Count(), Progress::OnFile, &progress));
  EXPECT_EQ("", Staged());
}

// A new, a changed and a deleted file below lib are staged together. The ignore rule stands in the
// parent folder and still keeps scratch.tmp out, while a.srw and .gitignore lie outside lib and
// stay unstaged.
TEST_F(CommitTest, AddOfAFolderStagesItsChangesButNotIgnoredFilesOrOthers) {
  Write("ws/.gitignore", "*.tmp\n");
  Write("ws/lib/x.srw", "v2\n");
  std::filesystem::remove(Host("ws/lib/y.srw"));
  Write("ws/lib/new/z.srw", "z\n");
  Write("ws/lib/scratch.tmp", "t\n");
  Write("ws/a.srw", "v2\n");
  ASSERT_EQ(0, Add({Win("ws/lib")})) << LastError();
  EXPECT_EQ("A\tlib/new/z.srw\nM\tlib/x.srw\nD\tlib/y.srw\n", Staged());
}

TEST_F(CommitTest, AddStagesADeletionAndRefusesAnUnknownPathWholly) {
  std::filesystem::remove(Host("ws/a.srw"));
  Write("ws/b.srw", "v2\n");
  EXPECT_EQ(GIT_ENOTFOUND, Add({Win("ws/b.srw"), Win("ws/nowhere.srw")}));
  EXPECT_EQ("", Staged());
  // Nothing of the refused add lingers to be written by the next one.
  ASSERT_EQ(0, Add({Win("ws/a.srw")})) << LastError();
  // b.srw came first in the refused list, so it would show up here if the handle had kept its
  // entry in memory.
  EXPECT_EQ("D\ta.srw\n", Staged());
}

}  // namespace
}  // namespace gittest
