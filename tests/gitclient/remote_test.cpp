// Clone, push and pull against a bare repository that plays the server.
#include <filesystem>

#include "git_fixture.h"

namespace gittest {
namespace {

class RemoteTest : public GitFixture {
 protected:
  void SetUp() override {
    GitFixture::SetUp();
    m_mine = CloneRemote("mine");
    CommitFiles(m_mine, "mine", {"a.srw", "b.srw"}, "base\n", "base");
    ASSERT_EQ(0, Push()) << LastError();
  }

  int Push(Progress* progress = nullptr) {
    return push(m_mine, Win("remote.git").c_str(), progress ? Progress::OnTransfer : nullptr, progress);
  }
  int Pull(Progress* progress = nullptr) {
    PathArray list{Win("mine")};
    return pull(m_mine, list.Data(), list.Count(), progress ? Progress::OnFileProgress : nullptr, progress);
  }
  std::string RemoteHead() { return Rev("remote.git", "master"); }

  GitRepoHandle m_mine = nullptr;
};

TEST_F(RemoteTest, CloneBringsTheFilesAndReportsReceivedObjects) {
  std::filesystem::create_directories(Host("copy"));  // an empty folder made beforehand is fine
  Progress progress;
  GitRepoHandle repo = nullptr;
  ASSERT_EQ(0, CloneRepository(&repo, Win("remote.git").c_str(), Win("copy").c_str(), Progress::OnTransfer,
                               &progress))
      << LastError();
  Track(repo);
  EXPECT_EQ("base\n", Read("copy/b.srw"));
  ASSERT_FALSE(progress.counts.empty());
  EXPECT_EQ(progress.counts.back().first, progress.counts.back().second);
  EXPECT_GT(progress.counts.back().second, 0);
  EXPECT_EQ(0, StatusOf(repo, Win("copy/a.srw")));
}

TEST_F(RemoteTest, CloneRefusesAFolderInUseAndBadSources) {
  Write("busy/keep.txt", "mine");
  struct Case {
    std::string url, folder;
    int expected;  // 0: any failure other than an invalid URL
  };
  const Case cases[] = {
      {Win("remote.git"), "busy", 0},
      {Win("nowhere.git"), "fresh1", 0},
      {"", "fresh2", GITCLIENT_EINVALIDURL},
      {"ftp://example.org/repo.git", "fresh3", GITCLIENT_EINVALIDURL},
      {"https://", "fresh4", GITCLIENT_EINVALIDURL},
      {"not a repository", "fresh5", GITCLIENT_EINVALIDURL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " -> " + c.folder);
    GitRepoHandle repo = reinterpret_cast<GitRepoHandle>(1);
    int result = CloneRepository(&repo, c.url.c_str(), Win(c.folder).c_str(), nullptr, nullptr);
    if (c.expected) {
      EXPECT_EQ(c.expected, result);
    } else {
      EXPECT_LT(result, 0);
      EXPECT_NE(GITCLIENT_EINVALIDURL, result);
    }
    EXPECT_EQ(nullptr, repo);
    EXPECT_GT(LastError().size(), 20u);
  }
  EXPECT_EQ("mine", Read("busy/keep.txt"));
  EXPECT_FALSE(Exists("fresh1/.git"));
}

TEST_F(RemoteTest, PushSendsTheCurrentBranchAndReportsObjects) {
  CommitFiles(m_mine, "mine", {"c.srw"}, "c\n");
  Progress progress;
  ASSERT_EQ(0, Push(&progress)) << LastError();
  EXPECT_EQ(Rev("mine"), RemoteHead());
  ASSERT_FALSE(progress.counts.empty());
  EXPECT_EQ(progress.counts.back().first, progress.counts.back().second);
}

TEST_F(RemoteTest, PushBehindTheServerIsRefusedAsNotFastForward) {
  PushFromElsewhere("a.srw", "theirs\n");
  std::string theirs = RemoteHead();
  CommitFiles(m_mine, "mine", {"c.srw"}, "c\n");
  EXPECT_EQ(GIT_ENONFASTFORWARD, Push());
  EXPECT_FALSE(LastError().empty());
  EXPECT_EQ(theirs, RemoteHead());
}

TEST_F(RemoteTest, PushToAPlaceWithoutARepositoryFails) {
  int result = push(m_mine, Win("nowhere.git").c_str(), nullptr, nullptr);
  EXPECT_LT(result, 0);
  EXPECT_NE(GITCLIENT_EINVALIDURL, result);
  EXPECT_EQ(GITCLIENT_EINVALIDURL, push(m_mine, "no url", nullptr, nullptr));
}

TEST_F(RemoteTest, PullWithNewsUpdatesTheFilesAndReportsEach) {
  PushFromElsewhere("a.srw", "theirs\n");
  Progress progress;
  ASSERT_EQ(0, Pull(&progress)) << LastError();
  EXPECT_EQ("theirs\n", Read("mine/a.srw"));
  EXPECT_EQ(RemoteHead(), Rev("mine"));
  EXPECT_EQ(std::vector<std::string>{Win("mine/a.srw")}, progress.paths);
  EXPECT_EQ(std::vector<unsigned int>{0}, progress.statuses);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 1}}), progress.counts);
}

TEST_F(RemoteTest, PullWithoutNewsSaysSoAndChangesNothing) {
  std::string head = Rev("mine");
  EXPECT_EQ(GITCLIENT_ENOTHINGNEW, Pull());
  EXPECT_EQ(head, Rev("mine"));
}

TEST_F(RemoteTest, PullMergesDivergedWorkWithAMergeCommit) {
  CommitFiles(m_mine, "mine", {"b.srw"}, "mine\n");
  PushFromElsewhere("a.srw", "theirs\n");
  ASSERT_EQ(0, Pull()) << LastError();
  EXPECT_EQ("theirs\n", Read("mine/a.srw"));
  EXPECT_EQ("mine\n", Read("mine/b.srw"));
  EXPECT_NE("", Git("mine", "rev-parse --verify -q HEAD^2"));
  EXPECT_EQ(0, IsNeedMergeCommit(m_mine, nullptr));
  EXPECT_EQ(0, Push()) << LastError();
}

TEST_F(RemoteTest, PullWithALocalChangeInTheWayChangesNothing) {
  PushFromElsewhere("a.srw", "theirs\n");
  Write("mine/a.srw", "unsaved work\n");
  std::string head = Rev("mine");
  EXPECT_EQ(GIT_ECONFLICT, Pull());
  EXPECT_FALSE(LastError().empty());
  EXPECT_EQ("unsaved work\n", Read("mine/a.srw"));
  EXPECT_EQ(head, Rev("mine"));
  EXPECT_EQ(0, IsNeedMergeCommit(m_mine, nullptr));
}

TEST_F(RemoteTest, ConflictingPullLeavesTheConflictThenResolveAndCommitFinishTheMerge) {
  CommitFiles(m_mine, "mine", {"a.srw"}, "mine\n");
  PushFromElsewhere("a.srw", "theirs\n");
  Progress progress;
  EXPECT_EQ(GITCLIENT_ECONFLICT, Pull(&progress));
  EXPECT_EQ(std::vector<std::string>{Win("mine/a.srw")}, progress.paths);
  EXPECT_EQ(std::vector<unsigned int>{GIT_STATUS_CONFLICTED}, progress.statuses);
  EXPECT_TRUE(StatusOf(m_mine, Win("mine/a.srw")) & GIT_STATUS_CONFLICTED);
  EXPECT_NE(std::string::npos, Read("mine/a.srw").find("<<<<<<<"));

  std::string message;
  EXPECT_EQ(1, IsNeedMergeCommit(m_mine, &message));
  EXPECT_NE(std::string::npos, message.find("Merge"));
  PathArray none{};
  EXPECT_EQ(GITCLIENT_ECONFLICT, commit(m_mine, none.Data(), none.Count(), "", nullptr, nullptr));
  EXPECT_EQ(GIT_EUNMERGED, Pull());

  Write("mine/a.srw", "both\n");
  PathArray conflicted{Win("mine/a.srw"), Win("mine/b.srw")};
  Progress resolved;
  ASSERT_EQ(0, resolve(m_mine, conflicted.Data(), conflicted.Count(), Progress::OnFile, &resolved)) << LastError();
  EXPECT_EQ(std::vector<std::string>{Win("mine/a.srw")}, resolved.paths);  // b had no conflict
  EXPECT_EQ(GIT_STATUS_INDEX_MODIFIED, StatusOf(m_mine, Win("mine/a.srw")));

  ASSERT_EQ(0, commit(m_mine, none.Data(), none.Count(), "", nullptr, nullptr)) << LastError();
  EXPECT_EQ(0, IsNeedMergeCommit(m_mine, nullptr));
  EXPECT_EQ(message, Git("mine", "log -1 --format=%B").substr(0, message.size()));
  EXPECT_EQ(RemoteHead(), Rev("mine", "HEAD^2"));
  EXPECT_EQ("both\n", Git("mine", "show HEAD:a.srw"));
  EXPECT_EQ(0, Push()) << LastError();
}

TEST_F(RemoteTest, RevertOfAConflictedFileTakesTheLastCommittedVersion) {
  CommitFiles(m_mine, "mine", {"a.srw", "b.srw"}, "mine\n");
  PushFromElsewhere("a.srw", "theirs\n");
  PushFromElsewhere("b.srw", "theirs\n");
  ASSERT_EQ(GITCLIENT_ECONFLICT, Pull());
  PathArray list{Win("mine/a.srw")};
  ASSERT_EQ(0, revert(m_mine, list.Data(), list.Count(), nullptr, nullptr)) << LastError();
  EXPECT_EQ("mine\n", Read("mine/a.srw"));
  EXPECT_EQ(0, StatusOf(m_mine, Win("mine/a.srw")));
  EXPECT_TRUE(StatusOf(m_mine, Win("mine/b.srw")) & GIT_STATUS_CONFLICTED);  // not listed
}

TEST_F(RemoteTest, PullIntoANewRepositoryTakesTheServersBranch) {
  GitRepoHandle fresh = NewRepo("fresh");
  ASSERT_EQ(0, setserverinfo(fresh, Win("remote.git").c_str(), "", "")) << LastError();
  PathArray list{Win("fresh")};
  ASSERT_EQ(0, pull(fresh, list.Data(), list.Count(), nullptr, nullptr)) << LastError();
  EXPECT_EQ("base\n", Read("fresh/a.srw"));
  EXPECT_EQ(RemoteHead(), Rev("fresh"));
}

TEST_F(RemoteTest, PullWithoutAServerFails) {
  GitRepoHandle alone = NewRepo("alone");
  PathArray list{Win("alone")};
  EXPECT_EQ(GIT_ENOTFOUND, pull(alone, list.Data(), list.Count(), nullptr, nullptr));
  EXPECT_NE(std::string::npos, LastError().find("server"));
}

TEST_F(RemoteTest, ConnectAnswersForReachableInvalidAndMissingRepositories) {
  struct Case {
    std::string url;
    int expected;
  };
  std::filesystem::create_directories(m_root + "/plain");
  const Case cases[] = {
      {Win("remote.git"), 0},
      {"file:///T:/remote.git", 0},
      {"file://" + m_root + "/remote.git", 0},
      {Win("nowhere.git"), GIT_ENOTFOUND},
      {"file://" + m_root + "/nowhere.git", GIT_ENOTFOUND},
      {Win("plain"), GIT_ENOTFOUND},
      // Nothing listens on the discard port: a server that cannot be reached.
      {"http://127.0.0.1:9/remote.git", GIT_ERROR},
      {"git://127.0.0.1:9/remote.git", GIT_ERROR},
      {"", GITCLIENT_EINVALIDURL},
      {"gopher://example.org/x", GITCLIENT_EINVALIDURL},
      {"http:///nohost", GITCLIENT_EINVALIDURL},
      {"relative\\path", GITCLIENT_EINVALIDURL},
      {"C:relative", GITCLIENT_EINVALIDURL},
      {"https://example.org/a\nb", GITCLIENT_EINVALIDURL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    GitRemoteHandle remote = reinterpret_cast<GitRemoteHandle>(1);
    int result = remote_connect(&remote, c.url.c_str(), "user", "secret");
    EXPECT_EQ(c.expected, result) << LastError();
    if (result == 0) {
      EXPECT_NE(nullptr, remote);
      EXPECT_EQ(0, remote_free(remote));
      EXPECT_LT(remote_free(remote), 0);  // gone: refused, not followed
    } else {
      EXPECT_EQ(nullptr, remote);
    }
  }
}

}  // namespace
}  // namespace gittest
