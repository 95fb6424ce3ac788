// The adapters end to end, on the real Git and Subversion client libraries and real repositories in the
// test's own drive: a bare Git remote with clones, a Subversion repository reached by a file:// URL.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "real_clients_fixture.h"
#include "clients/git_client.h"
#include "output/output.h"
#include "settings/reg_info.h"
#include "clients/status_converters.h"
#include "clients/svn_client.h"

using namespace SourceControlNS;
using namespace enginetest;

namespace {

// Follows one file through its states: new before and after Add, unchanged once committed,
// modified after an edit. Each step builds on the one before, so the calls the later ones depend
// on use ASSERT and end the test at the first failure.
TEST_F(RealGitTest, CloneAddCommitPushAndPullWithTheEnginesStates) {
  CGitClient mine;
  ASSERT_GE(mine.GetLastResult(), 0) << "the library starts";
  ASSERT_EQ(0, mine.Clone(Path(u"remote.git").c_str(), Path(u"mine").c_str(), nullptr, nullptr))
      << mine.GetLastResult();
  // Git records an author with every commit, so the signature is saved before the first Commit.
  ASSERT_EQ(0, mine.SaveSignatureConfig(u"Ann Author", u"ann@example.org"));

  Write(u"mine\\a.srw", "first\n");
  EXPECT_EQ(kStatusNew, EngineStatus(mine, Path(u"mine\\a.srw")));
  ASSERT_EQ(0, mine.Add({Path(u"mine\\a.srw")}, nullptr, nullptr));
  EXPECT_EQ(kStatusNew, EngineStatus(mine, Path(u"mine\\a.srw")));
  ASSERT_EQ(0, mine.Commit({Path(u"mine\\a.srw")}, u"first", nullptr, nullptr)) << mine.GetLastResult();
  EXPECT_EQ(kStatusUnchanged, EngineStatus(mine, Path(u"mine\\a.srw")));
  // Results come in two layers: the return value is the short answer and GetLastResult holds the
  // reason. A commit without changes gives -1, while the idle Pull below gives 15, yet both leave
  // -307 as the reason.
  EXPECT_EQ(-1, mine.Commit({Path(u"mine\\a.srw")}, u"again", nullptr, nullptr)) << "nothing to commit";
  EXPECT_EQ(-307, mine.GetLastResult());

  ASSERT_EQ(0, mine.Push(Path(u"remote.git").c_str(), nullptr, nullptr)) << mine.GetLastResult();
  // The git tool reads the bare remote directly, so this shows that the push arrived without
  // relying on the adapter. The line break belongs to the output of git log, not to the commit
  // message.
  EXPECT_EQ("first\n", Tool("git --git-dir=remote.git log -1 --format=%s"));
  EXPECT_EQ(15, mine.Pull(Path(u"mine").c_str(), nullptr)) << "already up to date";
  EXPECT_EQ(-307, mine.GetLastResult());

  PushFromElsewhere("a.srw", "second\n");
  // The clone has no commits of its own since its push, so the remote is simply ahead and the pull
  // can return 0 and bring in the new content.
  ASSERT_EQ(0, mine.Pull(Path(u"mine").c_str(), nullptr)) << mine.GetLastResult();
  EXPECT_EQ("second\n", Read(u"mine\\a.srw"));
  EXPECT_EQ(kStatusUnchanged, EngineStatus(mine, Path(u"mine\\a.srw")));

  Write(u"mine\\a.srw", "mine\n");
  EXPECT_EQ(kStatusModified, EngineStatus(mine, Path(u"mine\\a.srw")));
  EXPECT_EQ(1, mine.IsNeedRevert(Path(u"mine\\a.srw").c_str()));
  std::vector<std::u16string> listed;
  // The lambda captures nothing, so it converts to a plain function pointer, and the vector
  // travels through the void pointer. push_back builds a string of its own from each path, so the
  // list does not depend on the pointer after the callback returns.
  ASSERT_EQ(0, mine.GetStatusList(Path(u"mine").c_str(),
                                  [](LPCWSTR path, void* list) {
                                    static_cast<std::vector<std::u16string>*>(list)->push_back(path);
                                  },
                                  &listed));
  EXPECT_EQ(Texts{Path(u"mine\\a.srw")}, listed);
}

TEST_F(RealGitTest, AConflictingPullLeavesTheFileConflicted) {
  CGitClient mine;
  ASSERT_EQ(0, mine.Clone(Path(u"remote.git").c_str(), Path(u"mine").c_str(), nullptr, nullptr));
  ASSERT_EQ(0, mine.SaveSignatureConfig(u"Ann Author", u"ann@example.org"));
  Write(u"mine\\a.srw", "base\n");
  ASSERT_EQ(0, mine.Add({Path(u"mine\\a.srw")}, nullptr, nullptr));
  ASSERT_EQ(0, mine.Commit({Path(u"mine\\a.srw")}, u"base", nullptr, nullptr));
  ASSERT_EQ(0, mine.Push(Path(u"remote.git").c_str(), nullptr, nullptr));

  // From here the two sides part: one commit on top of base is in the remote and another in the
  // clone, and both change the same single line. That forces a merge which Git cannot settle by
  // itself.
  PushFromElsewhere("a.srw", "theirs\n");
  Write(u"mine\\a.srw", "ours\n");
  // No Add comes before this commit, which shows that Commit itself takes the changed content of a
  // file that is already tracked.
  ASSERT_EQ(0, mine.Commit({Path(u"mine\\a.srw")}, u"ours", nullptr, nullptr));
  EXPECT_EQ(-1, mine.Pull(Path(u"mine").c_str(), nullptr));
  EXPECT_EQ(-306, mine.GetLastResult()) << "conflicts are left for resolve and commit";
  EXPECT_EQ(kStatusConflicted, EngineStatus(mine, Path(u"mine\\a.srw")));
  std::u16string message;
  // While the merge is open the client answers 1 and fills in a message. After the commit below it
  // answers 0, and that call also shows that the message pointer may be null.
  EXPECT_EQ(1, mine.IsNeedMergeCommit(&message));
  EXPECT_FALSE(message.empty());

  // The order matters: the settled content is written first, Resolve then marks the file as
  // settled, and only the commit ends the merge and brings the file back to unchanged.
  Write(u"mine\\a.srw", "both\n");
  ASSERT_EQ(0, mine.Resolve(Path(u"mine\\a.srw").c_str(), nullptr, nullptr));
  ASSERT_EQ(0, mine.Commit({Path(u"mine\\a.srw")}, u"", nullptr, nullptr)) << mine.GetLastResult();
  EXPECT_EQ(kStatusUnchanged, EngineStatus(mine, Path(u"mine\\a.srw")));
  EXPECT_EQ(0, mine.IsNeedMergeCommit(nullptr));
}

TEST_F(RealGitTest, ReopeningAFolderWithoutARepositoryGivesTheLibraryUp) {
  CGitClient client;
  ASSERT_EQ(0, client.Clone(Path(u"remote.git").c_str(), Path(u"mine").c_str(), nullptr, nullptr));
  EXPECT_EQ(0, client.ReopenRepository(Path(u"mine").c_str()));
  std::u16string url, user, password;
  // Here 0 means that there is no server information and 1 that the three strings were filled,
  // unlike most calls in these tests, where 0 is success.
  EXPECT_EQ(0, client.GetServerInfo(url, user, password)) << "no server was set";
  ASSERT_EQ(0, client.SetServerInfo(Path(u"mine").c_str(), Path(u"remote.git").c_str(), u"ann", u"pw"));
  ASSERT_EQ(1, client.GetServerInfo(url, user, password));
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  EXPECT_EQ((Texts{Path(u"remote.git"), u"ann", u"pw"}), (Texts{url, user, password}));

  MakeFolder(u"plain");
  EXPECT_EQ(19, client.ReopenRepository(Path(u"plain").c_str()));
  // The path lies in the good clone, but the failed reopening has dropped that repository, so
  // Commit answers 11 instead of working on the one opened before.
  EXPECT_EQ(11, client.Commit({Path(u"mine\\a.srw")}, u"c", nullptr, nullptr));
}

TEST_F(RealGitTest, WorkspaceSetUpBindsTheEnginesOwnGitClient) {
  {
    // The inner scope destroys this client before the engine opens the same folder with its own.
    CGitClient client;
    ASSERT_EQ(0, client.Clone(Path(u"remote.git").c_str(), Path(u"ws").c_str(), nullptr, nullptr));
    ASSERT_EQ(0, client.SaveSignatureConfig(u"Ann Author", u"ann@example.org"));
    Write(u"ws\\sales.qxw", "workspace");
    Write(u"ws\\a.srw", "a");
    ASSERT_EQ(0, client.Add({Path(u"ws\\sales.qxw"), Path(u"ws\\a.srw")}, nullptr, nullptr));
    ASSERT_EQ(0, client.Commit({Path(u"ws\\sales.qxw"), Path(u"ws\\a.srw")}, u"first", nullptr, nullptr));
  }
  // Sets up three states to tell apart after Open: sales.qxw stays as committed, a.srw differs
  // from its commit, and b.srw was never added.
  Write(u"ws\\b.srw", "b");
  Write(u"ws\\a.srw", "changed");
  // With no makers given, the engine creates its real Git client, which the GetObjectAs check
  // below confirms.
  SetClientMakersForTesting({});
  InitializeEngine();
  m_workspace->SetPath(Path(u"ws\\sales.qxw"));
  SaveWorkspaceSettings(Path(u"ws\\sales.qxw"), {{u"Type", u"Git"}});
  // GoogleTest evaluates the streamed text only when the assertion fails, so at(0) is not reached
  // on an empty output after a successful Open.
  ASSERT_EQ(0, CSourceControl::GetInstance()->Open(m_workspace.get())) << text::ToUtf8(OutputTexts().at(0));
  ASSERT_NE(nullptr, Helper().GetObjectAs<CGitClient>(kGitClientName));
  // The workspace settings saved above hold only the type, so the name and address come from the
  // signature that the first client stored.
  EXPECT_EQ(u"Ann Author", State().GetText(u"Author"));
  EXPECT_EQ(u"ann@example.org", State().GetText(u"email"));
  EXPECT_EQ(kStatusUnchanged, State().GetFileStatus(Path(u"ws\\sales.qxw").c_str()));
  EXPECT_EQ(kStatusModified, State().GetFileStatus(Path(u"ws\\a.srw").c_str()));
  EXPECT_EQ(kStatusNew, State().GetFileStatus(Path(u"ws\\b.srw").c_str()));
}

// ---- Subversion ----

// Writes each report the library makes as the engine would: through the line of its notification.
void ReportToOutput(const char16_t* path, uint32_t action, int32_t kind, const char16_t*, int32_t, const char16_t*,
                    void*) {
  ReportClientMessage(action, path, kind);
}
// The cast to void pointer removes all type checking, so the parameter list of ReportToOutput must
// be kept in step by hand with the way the client calls it.
void* const kReport = reinterpret_cast<void*>(&ReportToOutput);

// GoogleTest runs SetUp before each test, so every test starts with an empty repository. m_url
// keeps its address as UTF-16 for the client calls, while the command lines use the narrow
// SvnUrl().
class RealSvnTest : public RealClientTest {
 protected:
  void SetUp() override {
    RealClientTest::SetUp();
    Tool("svnadmin create repo");
    m_url = text::FromUtf8(SvnUrl());
  }

  // Takes two steps: the client gives Subversion's own status, and the converter turns it into the
  // engine's kStatus values. A failed read comes back as -1.
  static LONG EngineStatus(CSvnClient& client, const std::u16string& path) {
    LONG status = -1;
    if (client.GetWcStatus(path.c_str(), &status) != 0) return -1;
    return CSvnFileStatusConverter().FromClientStatus(status);
  }

  // Another developer's change, committed with the svn tool.
  void CommitFromElsewhere(const std::string& file, const std::string& content) {
    // Removing the old folder lets the helper run more than once in a test, and the new checkout
    // starts from the latest revision. There is no svn add, so the file must already be in the
    // repository, or the commit would leave it out.
    Tool("rm -rf elsewhere");
    Svn("checkout -q " + SvnUrl() + " elsewhere");
    Write(u"elsewhere\\" + text::FromUtf8(file), content);
    Svn("commit -q -m other elsewhere");
  }

  std::u16string m_url;
};

TEST_F(RealSvnTest, CheckOutAddCommitUpdateAndLockWithTheEnginesStates) {
  CSvnClient client;
  ASSERT_EQ(0, client.CheckOut(m_url.c_str(), Path(u"wc").c_str(), kReport, nullptr));
  Write(u"wc\\a.srw", "first\n");
  Write(u"wc\\lib\\b.srw", "b\n");
  EXPECT_EQ(kStatusNew, EngineStatus(client, Path(u"wc\\a.srw"))) << "unversioned";
  ASSERT_EQ(0, client.Add({Path(u"wc\\a.srw"), Path(u"wc\\lib")}, kReport, nullptr));
  EXPECT_EQ(kStatusNew, EngineStatus(client, Path(u"wc\\lib\\b.srw"))) << "added";
  // Subversion refuses to commit a file whose parent directory is neither in the repository nor
  // part of the same commit, so lib has to be named along with b.srw.
  ASSERT_EQ(0, client.Commit({Path(u"wc\\a.srw"), Path(u"wc\\lib"), Path(u"wc\\lib\\b.srw")}, u"first", 0, kReport,
                             nullptr));
  const auto lines = OutputTexts();
  // Each expected line is searched for on its own, so other reports may stand between them and
  // their order does not matter. The lines cover both the Add and the Commit above.
  for (const std::u16string& expected : Texts
       {u"Adding file: " + Path(u"wc\\a.srw") + u".", u"Adding directory: " + Path(u"wc\\lib") + u".",
        u"Committing the added file: " + Path(u"wc\\a.srw") + u".", std::u16string(u"Finalizing commit.")})
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), expected)) << text::ToUtf8(expected);
  EXPECT_EQ(kStatusUnchanged, EngineStatus(client, Path(u"wc\\a.srw")));

  EXPECT_EQ(15, client.Update(Path(u"wc").c_str(), kReport, nullptr)) << "nothing to update";
  CommitFromElsewhere("a.srw", "second\n");
  ASSERT_EQ(0, client.Update(Path(u"wc").c_str(), kReport, nullptr));
  EXPECT_EQ("second\n", Read(u"wc\\a.srw"));

  ASSERT_EQ(0, client.Lock({Path(u"wc\\a.srw")}, u"mine", 0, kReport, nullptr));
  EXPECT_EQ(kStatusLocked, EngineStatus(client, Path(u"wc\\a.srw")));
  // The flags start at 9, so the 1 expected in lockedHere can only have been written by the call.
  BYTE lockable = 9, lockedHere = 9;
  std::u16string owner, comment;
  ASSERT_EQ(0, client.GetLockInfo(Path(u"wc\\a.srw").c_str(), &lockable, &lockedHere, owner, comment));
  EXPECT_EQ(1, lockedHere);
  EXPECT_EQ(u"mine", comment);
  ASSERT_EQ(0, client.UnLock({Path(u"wc\\a.srw")}, 0, kReport, nullptr));
  EXPECT_EQ(kStatusUnchanged, EngineStatus(client, Path(u"wc\\a.srw")));
  const auto lockLines = OutputTexts();
  EXPECT_NE(lockLines.end(), std::find(lockLines.begin(), lockLines.end(),
                                       u"Releasing lock on the file: " + Path(u"wc\\a.srw") + u"."));

  Write(u"wc\\a.srw", "changed\n");
  EXPECT_EQ(kStatusModified, EngineStatus(client, Path(u"wc\\a.srw")));
  EXPECT_EQ(1, client.IsStatusCanRevert(Path(u"wc\\a.srw").c_str()));
  // Revert goes back to the content of the last update, "second", not to the "first" that this
  // client committed.
  ASSERT_EQ(0, client.Revert(Path(u"wc\\a.srw").c_str(), kReport, nullptr));
  EXPECT_EQ("second\n", Read(u"wc\\a.srw"));
  EXPECT_EQ(0, client.OpenWorkingCopy(Path(u"wc").c_str()));
}

// Both files are changed, one directly in wc and one in lib. The plain walk stops at the first
// level and finds one, and the recursive walk finds both.
TEST_F(RealSvnTest, StatusWalksReachTheirDepth) {
  CSvnClient client;
  ASSERT_EQ(0, client.CheckOut(m_url.c_str(), Path(u"wc").c_str(), nullptr, nullptr));
  Write(u"wc\\a.srw", "a\n");
  Write(u"wc\\lib\\b.srw", "b\n");
  ASSERT_EQ(0, client.Add({Path(u"wc\\a.srw"), Path(u"wc\\lib")}, nullptr, nullptr));
  ASSERT_EQ(0, client.Commit({Path(u"wc\\a.srw"), Path(u"wc\\lib"), Path(u"wc\\lib\\b.srw")}, u"c", 0, nullptr,
                             nullptr));
  Write(u"wc\\a.srw", "a changed\n");
  Write(u"wc\\lib\\b.srw", "b changed\n");
  auto collect = [](LPCWSTR path, void* list) { static_cast<Texts*>(list)->push_back(path); };
  Texts shallow, deep;
  ASSERT_EQ(0, client.GetStatusList(Path(u"wc").c_str(), collect, &shallow));
  ASSERT_EQ(0, client.GetStatusListRecursive(Path(u"wc").c_str(), collect, &deep));
  // The order in which the walk reports paths is not part of the check, so the list is sorted
  // before it is compared.
  std::sort(deep.begin(), deep.end());
  EXPECT_EQ(Texts{Path(u"wc\\a.srw")}, shallow);
  EXPECT_EQ((Texts{Path(u"wc\\a.srw"), Path(u"wc\\lib\\b.srw")}), deep);
}

TEST_F(RealSvnTest, AConflictingUpdateSucceedsAndReportsTheConflict) {
  CSvnClient client;
  ASSERT_EQ(0, client.CheckOut(m_url.c_str(), Path(u"wc").c_str(), nullptr, nullptr));
  Write(u"wc\\a.srw", "base\n");
  ASSERT_EQ(0, client.Add({Path(u"wc\\a.srw")}, nullptr, nullptr));
  ASSERT_EQ(0, client.Commit({Path(u"wc\\a.srw")}, u"base", 0, nullptr, nullptr));
  CommitFromElsewhere("a.srw", "theirs\n");
  Write(u"wc\\a.srw", "ours\n");
  OutputTexts();
  // Unlike the Git pull, which returns -1 on a conflict, the update returns 0. A caller learns of
  // the conflict only from the report or from the file's status.
  ASSERT_EQ(0, client.Update(Path(u"wc").c_str(), kReport, nullptr));
  const auto lines = OutputTexts();
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), u"File conflicted: " + Path(u"wc\\a.srw") + u"."));
  EXPECT_EQ(kStatusConflicted, EngineStatus(client, Path(u"wc\\a.srw")));
  Write(u"wc\\a.srw", "both\n");
  ASSERT_EQ(0, client.Resolve(Path(u"wc\\a.srw").c_str(), kReport, nullptr));
  // Resolving does not commit. The base is now the other developer's "theirs", and "both" differs
  // from it, so the file counts as modified.
  EXPECT_EQ(kStatusModified, EngineStatus(client, Path(u"wc\\a.srw")));
}

// An existing folder takes the import only while it is empty: files there are another user's work.
TEST_F(RealSvnTest, ImportGoesOnIntoAnEmptyFolderAndLeavesAFolderWithFiles) {
  CSvnClient client;
  // mkdir on a URL commits at once, so app exists and is empty before the first import.
  Svn("mkdir -q -m empty " + SvnUrl("app"));
  Write(u"first\\x.srw", "x\n");
  ASSERT_EQ(0, client.Import(m_url.c_str(), Path(u"first").c_str(), u"app", {Path(u"first\\x.srw")}, u"import",
                             nullptr, nullptr));
  EXPECT_EQ("x.srw\n", Svn("ls " + SvnUrl("app")));
  // Taken after the first import. The same number after the refused one shows that no revision was
  // made, and the cat below shows that the old content stayed.
  const std::string youngest = Tool("svnlook youngest repo");
  Write(u"second\\x.srw", "y\n");
  EXPECT_EQ(-1, client.Import(m_url.c_str(), Path(u"second").c_str(), u"app", {Path(u"second\\x.srw")}, u"more",
                              nullptr, nullptr));
  EXPECT_EQ(160042, client.GetLastResult());
  EXPECT_EQ(youngest, Tool("svnlook youngest repo"));
  EXPECT_EQ("x\n", Svn("cat " + SvnUrl("app/x.srw")));
  EXPECT_EQ(16, client.List(u"", u"", (m_url + u"/missing").c_str()));
  EXPECT_EQ(0, client.List(u"", u"", m_url.c_str()));
  // The only .srw file is app/x.srw, so a search from the root must go into subfolders to find it.
  // Here 0 means found and 20 means that no file has the suffix.
  EXPECT_EQ(0, client.IsFileSuffixExistByUrl(m_url.c_str(), u".srw", 1));
  EXPECT_EQ(20, client.IsFileSuffixExistByUrl(m_url.c_str(), u".qxw", 1));
}

TEST_F(RealSvnTest, WorkspaceSetUpBindsTheEnginesOwnSubversionClient) {
  {
    CSvnClient client;
    ASSERT_EQ(0, client.CheckOut(m_url.c_str(), Path(u"ws").c_str(), nullptr, nullptr));
    Write(u"ws\\sales.qxw", "workspace");
    ASSERT_EQ(0, client.Add({Path(u"ws\\sales.qxw")}, nullptr, nullptr));
    ASSERT_EQ(0, client.Commit({Path(u"ws\\sales.qxw")}, u"first", 0, nullptr, nullptr));
  }
  Write(u"ws\\b.srw", "b");
  SetClientMakersForTesting({});
  InitializeEngine();
  m_workspace->SetPath(Path(u"ws\\sales.qxw"));
  SaveWorkspaceSettings(Path(u"ws\\sales.qxw"), {{u"Type", u"Subversion (SVN)"}});
  ASSERT_EQ(0, CSourceControl::GetInstance()->Open(m_workspace.get()));
  ASSERT_NE(nullptr, Helper().GetObjectAs<CSvnClient>(kSvnClientName));
  // The settings name only the type, so the address can only come from the working copy itself.
  EXPECT_EQ(m_url, State().GetText(u"ServerURL")) << "the working copy tells its URL";
  EXPECT_EQ(kStatusUnchanged, State().GetFileStatus(Path(u"ws\\sales.qxw").c_str()));
  EXPECT_EQ(kStatusNew, State().GetFileStatus(Path(u"ws\\b.srw").c_str()));
}

}  // namespace
