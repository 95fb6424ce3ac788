// lock_test.cpp - repository locks, seen from the working copy that holds them and from another one.
#include <windows.h>

#include "svn_fixture.h"

namespace svntest {
namespace {

// One answer of GetLockInfo in a form that is easy to compare: the flags as bool and the texts as
// UTF-8. lockedHere speaks of the asking working copy, while owner names the holder wherever the
// lock was taken.
struct LockState {
  int32_t result;
  bool lockable;
  bool lockedHere;
  std::string owner;
  std::string comment;
};

// Sets up two users on one repository: alice with m_session and wc, bob with m_other and wc2. Each
// has a session and a working copy of their own, so a lock taken by one can be looked at from the
// other side.
class LockTest : public SvnTest {
 protected:
  void SetUp() override {
    SvnTest::SetUp();
    CheckOutTo("wc");
    MakeFile("wc/locked.txt", "v1\n");
    MakeFile("wc/free.txt", "free\n");
    // The files must be committed before wc2 is checked out below, since that checkout is how
    // bob's copy gets them.
    AddAndCommit({"wc/locked.txt", "wc/free.txt"});
    // This binding gives the session its user name, which later appears as the owner of the locks
    // it takes.
    ASSERT_EQ(0, SetServerInfo(m_session, Win("wc").c_str(), WinUrl().c_str(), u"alice", u"")) << LastError();

    m_other = Init();
    ASSERT_NE(nullptr, m_other);
    ASSERT_EQ(0, CheckOut(m_other, WinUrl().c_str(), Win("wc2").c_str(), nullptr, nullptr));
    ASSERT_EQ(0, SetServerInfo(m_other, Win("wc2").c_str(), WinUrl().c_str(), u"bob", u""));
  }
  void TearDown() override {
    // The base SetUp or an ASSERT may have ended the set-up before the second session existed, so
    // the handle can still be null here.
    if (m_other) UnInit(m_other);
    SvnTest::TearDown();
  }

  LockState Query(SvnSessionHandle session, const std::string& relative) {
    // The flags start at a value that is neither 0 nor 1 and the texts start as junk. A flag
    // counts as set only when the call writes exactly 1, and a text left unwritten shows up as
    // junk where a test expects an empty owner.
    uint8_t lockable = 7, lockedHere = 7;
    char16_t owner[260] = u"junk", comment[260] = u"junk";
    // The text sizes are given as 0 although each buffer has room for 260 units, and the tests
    // still get whole texts such as "editing" back. Zero therefore doesn't stand for an empty
    // buffer, and the buffers must keep their full length.
    int32_t result =
        GetLockInfo(session, Win(relative).c_str(), &lockable, &lockedHere, owner, 0, comment, 0);
    return {result, lockable == 1, lockedHere == 1, text::ToUtf8(owner), text::ToUtf8(comment)};
  }

  // Locks one file with the fixed comment "editing", which the tests read back through Query. The
  // named string keeps the pointer in the list valid during the call; the result is the library's
  // own, and the details go to the recorder.
  int32_t LockOne(SvnSessionHandle session, const std::string& relative, Recorder& recorder) {
    std::u16string path = Win(relative);
    const char16_t* list[] = {path.c_str()};
    return Lock(session, list, 1, u"editing", 0, Recorder::Callback, &recorder);
  }

  // The 0 before the callback asks for an ordinary unlock, which works for the holder's own lock.
  // To break someone else's lock a test calls UnLock itself with 1 there.
  int32_t UnlockOne(SvnSessionHandle session, const std::string& relative, Recorder& recorder) {
    std::u16string path = Win(relative);
    const char16_t* list[] = {path.c_str()};
    return UnLock(session, list, 1, 0, Recorder::Callback, &recorder);
  }

  SvnSessionHandle m_other = nullptr;
};

// Follows one lock from both sides: free at first, then taken by alice, then seen by bob. The
// owner and comment must be the same in both answers, while the two flags differ.
TEST_F(LockTest, LockIsHeldHereAndSeenFromTheOtherWorkingCopy) {
  LockState before = Query(m_session, "wc/locked.txt");
  EXPECT_EQ(0, before.result);
  EXPECT_TRUE(before.lockable);
  EXPECT_FALSE(before.lockedHere);
  EXPECT_EQ("", before.owner);

  Recorder recorder;
  ASSERT_EQ(0, LockOne(m_session, "wc/locked.txt", recorder)) << LastError();
  const Report* locked = recorder.Find(kLocked, Win("wc/locked.txt"));
  ASSERT_NE(nullptr, locked);
  EXPECT_EQ(u"alice", locked->owner);
  EXPECT_EQ(0, locked->error);

  LockState here = Query(m_session, "wc/locked.txt");
  EXPECT_EQ(0, here.result);
  // Once the lock is held here the file no longer counts as lockable, so the two flags are not set
  // together.
  EXPECT_FALSE(here.lockable);
  EXPECT_TRUE(here.lockedHere);
  EXPECT_EQ("alice", here.owner);
  EXPECT_EQ("editing", here.comment);
  // Taking a lock is not a change of the file: its status stays normal.
  EXPECT_EQ(kSvnStatusNormal, WcStatus("wc/locked.txt"));

  LockState there = Query(m_other, "wc2/locked.txt");
  EXPECT_EQ(0, there.result);
  // Bob's copy still answers lockable although alice holds the lock. The flag alone doesn't
  // promise that Lock will succeed; the owner has to be looked at too.
  EXPECT_TRUE(there.lockable);
  EXPECT_FALSE(there.lockedHere);
  EXPECT_EQ("alice", there.owner);
  EXPECT_EQ("editing", there.comment);
}

TEST_F(LockTest, AFileLockedElsewhereCannotBeLockedOrCommitted) {
  Recorder mine;
  ASSERT_EQ(0, LockOne(m_session, "wc/locked.txt", mine)) << LastError();

  Recorder theirs;
  // The refusal comes back twice with the same number: as the result of the call and in the report
  // for the file, whose message also names the holder.
  EXPECT_EQ(160035, LockOne(m_other, "wc2/locked.txt", theirs));
  const Report* failed = theirs.Find(kFailedLock, Win("wc2/locked.txt"));
  ASSERT_NE(nullptr, failed);
  EXPECT_EQ(160035, failed->error);
  EXPECT_NE(std::u16string::npos, failed->message.find(u"alice"));

  MakeFile("wc2/locked.txt", "v2 from bob\n");
  std::u16string path = Win("wc2/locked.txt");
  const char16_t* list[] = {path.c_str()};
  EXPECT_NE(0, Commit(m_other, list, 1, u"sneaky", 0, nullptr, nullptr));
  int32_t length = 0;
  // The error text is asked of m_other, the session whose commit failed, because each session has
  // its own last error. With a null buffer the call just gives the length, which is enough to show
  // that there is a reason.
  GetLastErrorStr(m_other, nullptr, &length);
  EXPECT_GT(length, 0);
  EXPECT_EQ("v1\n", Svn("cat " + Url("locked.txt")));
}

// The two commits differ in the number after the message: 1 keeps the lock and 0 releases it. The
// file gets a new text before each, so both have something to send.
TEST_F(LockTest, CommitReleasesTheLockUnlessAskedToKeepIt) {
  Recorder recorder;
  ASSERT_EQ(0, LockOne(m_session, "wc/locked.txt", recorder)) << LastError();
  std::u16string path = Win("wc/locked.txt");
  const char16_t* list[] = {path.c_str()};

  MakeFile("wc/locked.txt", "v2\n");
  ASSERT_EQ(0, Commit(m_session, list, 1, u"keep", 1, nullptr, nullptr)) << LastError();
  EXPECT_TRUE(Query(m_session, "wc/locked.txt").lockedHere);

  MakeFile("wc/locked.txt", "v3\n");
  ASSERT_EQ(0, Commit(m_session, list, 1, u"release", 0, nullptr, nullptr)) << LastError();
  EXPECT_FALSE(Query(m_session, "wc/locked.txt").lockedHere);
  // Asking from the other working copy shows that the lock is gone from the repository too, and
  // not merely forgotten in wc.
  EXPECT_EQ("", Query(m_other, "wc2/locked.txt").owner);
}

// After the unlock bob can take the lock, and a query from alice's copy then names bob. The owner
// thus reflects the present state of the repository rather than what wc last knew.
TEST_F(LockTest, UnlockFreesTheFileForOthers) {
  Recorder recorder;
  ASSERT_EQ(0, LockOne(m_session, "wc/locked.txt", recorder)) << LastError();
  Recorder unlocked;
  ASSERT_EQ(0, UnlockOne(m_session, "wc/locked.txt", unlocked)) << LastError();
  EXPECT_NE(nullptr, unlocked.Find(kUnlocked, Win("wc/locked.txt")));
  EXPECT_TRUE(Query(m_session, "wc/locked.txt").lockable);
  EXPECT_EQ("", Query(m_other, "wc2/locked.txt").owner);

  Recorder theirs;
  EXPECT_EQ(0, LockOne(m_other, "wc2/locked.txt", theirs));
  EXPECT_EQ("bob", Query(m_session, "wc/locked.txt").owner);
}

TEST_F(LockTest, UnlockOfALockHeldElsewhereFailsUnlessBroken) {
  Recorder recorder;
  ASSERT_EQ(0, LockOne(m_session, "wc/locked.txt", recorder)) << LastError();
  Recorder theirs;
  EXPECT_NE(0, UnlockOne(m_other, "wc2/locked.txt", theirs));
  // The refused unlock must have left alice's lock in place.
  EXPECT_EQ("alice", Query(m_other, "wc2/locked.txt").owner);

  std::u16string path = Win("wc2/locked.txt");
  const char16_t* list[] = {path.c_str()};
  // With 1 as the fourth argument the lock is broken although m_other never held it.
  ASSERT_EQ(0, UnLock(m_other, list, 1, 1, nullptr, nullptr));
  // The holder's token is now worthless: it no longer holds the lock, and may take a new one.
  LockState broken = Query(m_session, "wc/locked.txt");
  EXPECT_FALSE(broken.lockedHere);
  EXPECT_TRUE(broken.lockable);
}

// A lock is refused while the working copy is behind the repository, with a number of its own.
// Updating that file is all it takes for the same call to succeed.
TEST_F(LockTest, LockOfAnOutOfDateFileReportsTheNewerVersion) {
  CommitFromElsewhere("locked.txt", "newer\n", "scratch");
  Recorder recorder;
  EXPECT_EQ(160042, LockOne(m_session, "wc/locked.txt", recorder));
  const Report* failed = recorder.Find(kFailedLock, Win("wc/locked.txt"));
  ASSERT_NE(nullptr, failed);
  EXPECT_EQ(160042, failed->error);

  ASSERT_EQ(0, Update(m_session, Win("wc/locked.txt").c_str(), nullptr, nullptr));
  Recorder retry;
  EXPECT_EQ(0, LockOne(m_session, "wc/locked.txt", retry)) << LastError();
}

// The refused file doesn't undo the others: free.txt is locked and stays locked, although the
// whole call returns the error of locked.txt. A caller has to read the reports to learn which
// files were locked.
TEST_F(LockTest, LockOfSeveralFilesReportsEachAndFailsForTheRefusedOne) {
  Recorder theirs;
  ASSERT_EQ(0, LockOne(m_other, "wc2/locked.txt", theirs));
  std::vector<std::u16string> paths = {Win("wc/free.txt"), Win("wc/locked.txt")};
  auto array = PathArray(paths);
  Recorder recorder;
  EXPECT_EQ(160035, Lock(m_session, array.data(), 2, u"both", 0, Recorder::Callback, &recorder));
  EXPECT_NE(nullptr, recorder.Find(kLocked, Win("wc/free.txt")));
  EXPECT_NE(nullptr, recorder.Find(kFailedLock, Win("wc/locked.txt")));
  EXPECT_TRUE(Query(m_session, "wc/free.txt").lockedHere);
}

// Added and unversioned files and the working copy folder itself are no errors: the call returns 0
// and the flags are simply off. A file outside any working copy does give an error, and the flags
// must be off there as well.
TEST_F(LockTest, FlagsOfThingsThatCannotBeLocked) {
  MakeFile("wc/added.txt", "new\n");
  std::u16string added = Win("wc/added.txt");
  const char16_t* list[] = {added.c_str()};
  ASSERT_EQ(0, Add(m_session, list, 1, nullptr, nullptr));
  MakeFile("wc/stray.txt", "stray\n");
  std::filesystem::create_directories(Host("plain"));
  MakeFile("plain/outside.txt", "outside\n");

  struct Case {
    const char* path;
    int32_t result;
    bool lockable;
  };
  const Case kCases[] = {
      {"wc/added.txt", 0, false},
      {"wc/stray.txt", 0, false},
      {"wc", 0, false},
      {"plain/outside.txt", 155007, false},
  };
  for (auto& c : kCases) {
    SCOPED_TRACE(c.path);
    LockState state = Query(m_session, c.path);
    EXPECT_EQ(c.result, state.result);
    EXPECT_EQ(c.lockable, state.lockable);
    EXPECT_FALSE(state.lockedHere);
  }
}

TEST_F(LockTest, NeedsLockPropertyIsReported) {
  // The property is set with the command-line client, so the library has to find it in the working
  // copy. The quotes keep a shell from expanding the star into file names.
  Svn("propset -q svn:needs-lock '*' " + Host("wc/locked.txt").string());
  Svn("commit -q -m needs-lock " + Host("wc").string());
  MakeFile("wc/stray.qxl", "library\n");

  struct Case {
    const char* path;
    int32_t result;
    uint8_t needsLock;
  };
  const Case kCases[] = {
      {"wc/locked.txt", 0, 1},
      {"wc/free.txt", 0, 0},
      {"wc/stray.qxl", 0, 0},
      {"repo", 155007, 0},
  };
  for (auto& c : kCases) {
    SCOPED_TRACE(c.path);
    // The start value is neither 0 nor 1, so the check below fails if the call leaves it
    // unwritten. That matters for the last row, where the call returns an error and still has to
    // set the answer to 0.
    uint8_t needs = 9;
    EXPECT_EQ(c.result, HasPropOfNeedsLock(m_session, Win(c.path).c_str(), &needs));
    EXPECT_EQ(c.needsLock, needs);
  }
}

// The reason names the file by its Windows path, the form in which the caller passed it, and not
// by the host's own path.
TEST_F(LockTest, LockOfAnUnversionedFileFailsWithTheReason) {
  MakeFile("wc/stray.txt", "stray\n");
  Recorder recorder;
  EXPECT_NE(0, LockOne(m_session, "wc/stray.txt", recorder));
  EXPECT_NE(std::string::npos, LastError().find("T:\\wc\\stray.txt")) << LastError();
}

}  // namespace
}  // namespace svntest
