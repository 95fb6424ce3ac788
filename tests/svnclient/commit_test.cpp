// commit_test.cpp - making folders, checking out, adding and committing.
#include <windows.h>

#include <thread>

#include "svn_fixture.h"

namespace svntest {
namespace {

using CommitTest = SvnTest;

// The command-line client checks the result from outside the library: the listing shows the
// folder, and the log of revision 1 shows that the call itself made one commit, the first in the
// repository.
TEST_F(CommitTest, MkDirMakesTheFolderAndRefusesAnExistingOne) {
  EXPECT_EQ(0, MkDir(m_session, WinUrl("project").c_str(), u"new project")) << LastError();
  EXPECT_NE(std::string::npos, Svn("list " + Url()).find("project/"));
  EXPECT_NE(std::string::npos, Svn("log -q -v " + Url() + " -r 1").find("A /project"));

  // A second MkDir on the same URL must fail with its own number and leave a readable reason for
  // the session, so a caller can tell an existing folder from other failures.
  EXPECT_EQ(160020, MkDir(m_session, WinUrl("project").c_str(), u"again"));
  EXPECT_NE(std::string::npos, LastError().find("already exists")) << LastError();
}

TEST_F(CommitTest, CheckOutReportsEachFileAsAddedWithItsWindowsPath) {
  // The repository gets its content from another working copy before the checkout, so that the
  // checkout has a folder and a file inside it to report.
  CommitFromElsewhere("docs/readme.txt", "hello\n", "scratch");
  Recorder recorder;
  ASSERT_EQ(0, CheckOut(m_session, WinUrl().c_str(), Win("wc").c_str(), Recorder::Callback, &recorder))
      << LastError();
  EXPECT_EQ("hello\n", HostContents("wc/docs/readme.txt"));
  const Report* file = recorder.Find(kUpdateAdd, Win("wc/docs/readme.txt"));
  ASSERT_NE(nullptr, file);
  // The report's kind is 1 for a file and 2 for a folder, as the check on docs below shows.
  EXPECT_EQ(1, file->kind);
  const Report* folder = recorder.Find(kUpdateAdd, Win("wc/docs"));
  ASSERT_NE(nullptr, folder);
  EXPECT_EQ(2, folder->kind);
  EXPECT_EQ(kSvnStatusNormal, WcStatus("wc/docs/readme.txt"));
}

// Add is given the two files alone and brings wc/src along as their unversioned parent; Commit is
// then given a list that names that folder too. The two Recorders are separate, so that what Add
// reported can't satisfy a check on the commit.
TEST_F(CommitTest, AddThenCommitPutsFilesAndTheirFoldersInTheRepository) {
  CheckOutTo("wc");
  MakeFile("wc/src/app.sru", "forward\n");
  MakeFile("wc/top.txt", "top\n");
  std::vector<std::u16string> paths = {Win("wc/src/app.sru"), Win("wc/top.txt")};
  auto array = PathArray(paths);

  Recorder added;
  ASSERT_EQ(0, Add(m_session, array.data(), 2, Recorder::Callback, &added)) << LastError();
  EXPECT_NE(nullptr, added.Find(kAdd, Win("wc/src")));  // the unversioned parent comes along
  EXPECT_NE(nullptr, added.Find(kAdd, Win("wc/src/app.sru")));
  EXPECT_EQ(kSvnStatusAdded, WcStatus("wc/src/app.sru"));

  Recorder committed;
  std::vector<std::u16string> withFolder = {Win("wc/src"), Win("wc/src/app.sru"), Win("wc/top.txt")};
  auto commitArray = PathArray(withFolder);
  ASSERT_EQ(0, Commit(m_session, commitArray.data(), 3, u"first files", 0, Recorder::Callback, &committed))
      << LastError();
  EXPECT_NE(nullptr, committed.Find(kCommitAdded, Win("wc/src/app.sru")));  // committing an added file
  EXPECT_EQ(kSvnStatusNormal, WcStatus("wc/src/app.sru"));
  // Reading through the URL asks the repository, not the working copy, so it proves that the text
  // really arrived there.
  EXPECT_EQ("forward\n", Svn("cat " + Url("src/app.sru")));
  EXPECT_NE(std::string::npos, Svn("log " + Url()).find("first files"));
}

// A stopped commit fails with its own number and leaves the files to commit as they were; another thread's
// cancel function never stops this thread's calls.
TEST_F(CommitTest, ACancelFunctionStopsOnlyItsOwnThreadsCallsAndLeavesTheWorkingCopyUsable) {
  // Both files are committed once and then changed, so the same two-path commit can be tried
  // twice: first stopped, then let through. The texts differ between the versions, which lets cat
  // tell whether a commit took effect.
  CheckOutTo("wc");
  MakeFile("wc/a.txt", "a\n");
  MakeFile("wc/b.txt", "b\n");
  AddAndCommit({"wc/a.txt", "wc/b.txt"});
  MakeFile("wc/a.txt", "a changed\n");
  MakeFile("wc/b.txt", "b changed\n");
  std::vector<std::u16string> paths = {Win("wc/a.txt"), Win("wc/b.txt")};
  auto array = PathArray(paths);
  // The lambda captures nothing, which is what lets it convert to a plain function pointer. Its
  // counter comes in through the untyped argument instead, and the answer 1 asks the library to
  // stop.
  const SvnCancelFunc stop = [](void* asked) -> int32_t {
    ++*static_cast<int*>(asked);
    return 1;
  };
  EXPECT_EQ(kSvnErrIncorrectParams, SetCancelFunc(nullptr, stop, nullptr));

  int askedHere = 0;
  // The library is handed the address of a local counter, so the function has to be taken off
  // again, as the null function does below, before askedHere goes out of scope.
  ASSERT_EQ(0, SetCancelFunc(m_session, stop, &askedHere));
  EXPECT_EQ(kSvnErrCancelled, Commit(m_session, array.data(), 2, u"stopped", 0, nullptr, nullptr));
  // A count above zero shows that the commit failed because the function was asked, not for some
  // other reason.
  EXPECT_LT(0, askedHere);
  ASSERT_EQ(0, SetCancelFunc(m_session, nullptr, nullptr));
  EXPECT_EQ(kSvnStatusModified, WcStatus("wc/a.txt"));
  EXPECT_EQ(kSvnStatusModified, WcStatus("wc/b.txt"));
  EXPECT_EQ("a\n", Svn("cat " + Url("a.txt")));

  int askedElsewhere = 0;
  // The function is set for the same session but from another thread. Joining before the commit
  // makes sure it is already in place when this thread calls, and that reading askedElsewhere
  // afterwards is no data race. The check inside is an EXPECT because a failed ASSERT would leave
  // just the lambda, not the test.
  std::thread other([&] { EXPECT_EQ(0, SetCancelFunc(m_session, stop, &askedElsewhere)); });
  other.join();
  ASSERT_EQ(0, Commit(m_session, array.data(), 2, u"goes through", 0, nullptr, nullptr)) << LastError();
  // Zero is the point of the test: the commit went through without asking the other thread's
  // function even once.
  EXPECT_EQ(0, askedElsewhere);
  EXPECT_EQ("a changed\n", Svn("cat " + Url("a.txt")));
  EXPECT_EQ(kSvnStatusNormal, WcStatus("wc/b.txt"));
}

// Add treats paths that are already versioned as nothing to do and still returns 0, so a caller
// may pass a mixed selection without sorting it first.
TEST_F(CommitTest, AddLeavesVersionedAndMissingFilesAlone) {
  CheckOutTo("wc");
  MakeFile("wc/kept.txt", "kept\n");
  MakeFile("wc/gone.txt", "gone\n");
  AddAndCommit({"wc/kept.txt", "wc/gone.txt"});
  // Deleting the file straight from the disk, without telling Subversion, leaves its entry in the
  // working copy; that is what makes its status missing. Add must not turn it into a newly added
  // file.
  std::filesystem::remove(Host("wc/gone.txt"));

  std::vector<std::u16string> paths = {Win("wc/kept.txt"), Win("wc/gone.txt")};
  auto array = PathArray(paths);
  EXPECT_EQ(0, Add(m_session, array.data(), 2, nullptr, nullptr)) << LastError();
  EXPECT_EQ(kSvnStatusNormal, WcStatus("wc/kept.txt"));
  EXPECT_EQ(kSvnStatusMissing, WcStatus("wc/gone.txt"));
}

// Both files are modified, but a.txt alone is named beside the folder. If the listed folder were
// taken with all its content, b.txt would reach the repository as b2 and its status would turn
// normal.
TEST_F(CommitTest, CommitTakesOnlyTheListedPaths) {
  CheckOutTo("wc");
  MakeFile("wc/a.txt", "a1\n");
  MakeFile("wc/b.txt", "b1\n");
  AddAndCommit({"wc/a.txt", "wc/b.txt"});
  MakeFile("wc/a.txt", "a2\n");
  MakeFile("wc/b.txt", "b2\n");

  // The folder is listed as well, as the commit dialog does; its other changes must stay behind.
  std::vector<std::u16string> paths = {Win("wc"), Win("wc/a.txt")};
  auto array = PathArray(paths);
  Recorder recorder;
  ASSERT_EQ(0, Commit(m_session, array.data(), 2, u"only a", 0, Recorder::Callback, &recorder)) << LastError();
  EXPECT_NE(nullptr, recorder.Find(kCommitModified, Win("wc/a.txt")));
  EXPECT_NE(nullptr, recorder.Find(kCommitSendingContent, Win("wc/a.txt")));
  EXPECT_EQ(nullptr, recorder.Find(kCommitModified, Win("wc/b.txt")));
  auto actions = recorder.Actions();
  // Finalizing has to be the last report, after the changed file was named and its content sent,
  // so a progress display can take it as the closing step.
  EXPECT_EQ(kCommitFinalizing, actions.back());
  EXPECT_EQ("a2\n", Svn("cat " + Url("a.txt")));
  EXPECT_EQ("b1\n", Svn("cat " + Url("b.txt")));
  EXPECT_EQ(kSvnStatusModified, WcStatus("wc/b.txt"));
}

// Neither lib.src nor deep is in the list, yet the repository can't hold one.sru without them. The
// commit therefore has to bring in the added parents, but not the other added file that lies
// beside it.
TEST_F(CommitTest, NewFilesBringTheirNewFoldersButNothingElse) {
  CheckOutTo("wc");
  MakeFile("wc/lib.src/deep/one.sru", "one\n");
  MakeFile("wc/lib.src/deep/two.sru", "two\n");
  std::vector<std::u16string> both = {Win("wc/lib.src/deep/one.sru"), Win("wc/lib.src/deep/two.sru")};
  auto array = PathArray(both);
  ASSERT_EQ(0, Add(m_session, array.data(), 2, nullptr, nullptr)) << LastError();

  // The array holds both files, but the count of 1 makes the library see just the first, one.sru;
  // two.sru must stay behind as added.
  ASSERT_EQ(0, Commit(m_session, array.data(), 1, u"one only", 0, nullptr, nullptr)) << LastError();
  EXPECT_EQ("one\n", Svn("cat " + Url("lib.src/deep/one.sru")));
  EXPECT_EQ(std::string::npos, Svn("list " + Url("lib.src/deep")).find("two.sru"));
  EXPECT_EQ(kSvnStatusAdded, WcStatus("wc/lib.src/deep/two.sru"));
}

// A null array is allowed when the count is 0, and each of these calls then succeeds without doing
// work.
TEST_F(CommitTest, EmptyListsDoNothing) {
  EXPECT_EQ(0, Commit(m_session, nullptr, 0, u"nothing", 0, nullptr, nullptr));
  EXPECT_EQ(0, Add(m_session, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(0, Revert(m_session, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(0, Lock(m_session, nullptr, 0, u"", 0, nullptr, nullptr));
  EXPECT_EQ(0, UnLock(m_session, nullptr, 0, 0, nullptr, nullptr));
  // The repository is still at revision 0, so the empty commit didn't create an empty revision.
  EXPECT_EQ("0\n", Svn("info --show-item revision " + Url()));
}

TEST_F(CommitTest, OutOfDateCommitFailsWithTheReason) {
  CheckOutTo("wc");
  MakeFile("wc/shared.txt", "one\n");
  AddAndCommit({"wc/shared.txt"});
  // The other working copy commits its own version of the file, so the base in wc is now one
  // revision behind while the edit below is made on top of that old base.
  CommitFromElsewhere("shared.txt", "two\n", "other");
  MakeFile("wc/shared.txt", "mine\n");

  // The list holds a bare pointer into this string, so the string needs a name and must live until
  // the call returns; a pointer taken from a temporary would dangle by then.
  std::u16string path = Win("wc/shared.txt");
  const char16_t* list[] = {path.c_str()};
  // Whatever the repository's layer calls it, the caller gets the one number whose text says to update first.
  EXPECT_EQ(155011, Commit(m_session, list, 1, u"late", 0, nullptr, nullptr));
  EXPECT_NE(std::string::npos, LastError().find("out of date")) << LastError();
  // The refused commit must not have overwritten what the other working copy put there.
  EXPECT_EQ("two\n", Svn("cat " + Url("shared.txt")));
}

TEST_F(CommitTest, CommitOfAConflictedFileFails) {
  CheckOutTo("wc");
  MakeFile("wc/c.txt", "base\n");
  AddAndCommit({"wc/c.txt"});
  CommitFromElsewhere("c.txt", "theirs\n", "other");
  MakeFile("wc/c.txt", "mine\n");
  // Both sides replaced the same single line of the base, so the merge can't settle it. Update
  // still returns 0 here: a conflict is left in the file's state and is not a failure of the
  // update, which is why it shows up at the commit.
  ASSERT_EQ(0, Update(m_session, Win("wc/c.txt").c_str(), nullptr, nullptr)) << LastError();

  std::u16string path = Win("wc/c.txt");
  const char16_t* list[] = {path.c_str()};
  EXPECT_EQ(155015, Commit(m_session, list, 1, u"conflicted", 0, nullptr, nullptr));
  EXPECT_NE(std::string::npos, LastError().find("conflict")) << LastError();
}

}  // namespace
}  // namespace svntest
