// status_test.cpp - working-copy status of single paths, status walks and the questions built on them.
#include <windows.h>

#include <sqlite3.h>

#include <algorithm>

#include "svn_fixture.h"

namespace svntest {
namespace {

// Checks the status of single paths, the walks that collect paths needing attention, and the
// yes-or-no questions built on them. SetUp commits seven files, and MakeEveryState then moves some
// of them into the different states, so it must follow SetUp and run once per test. Walk returns a
// walk's paths sorted, to be compared with sorted expectations. The last tests alter the working
// copy's database directly through SQLite, to produce an old format and a leftover lock.
class StatusTest : public SvnTest {
 protected:
  void SetUp() override {
    SvnTest::SetUp();
    CheckOutTo("wc");
    for (const char* name : {"wc/normal.txt", "wc/modified.txt", "wc/missing.txt", "wc/deleted.txt",
                             "wc/replaced.txt", "wc/sub/deep.txt", "wc/sub/quiet.txt"})
      MakeFile(name, std::string(name) + "\n");
    AddAndCommit({"wc/normal.txt", "wc/modified.txt", "wc/missing.txt", "wc/deleted.txt", "wc/replaced.txt",
                  "wc/sub/deep.txt", "wc/sub/quiet.txt"});
  }

  // One of each state a file can be in.
  void MakeEveryState() {
    MakeFile("wc/modified.txt", "changed\n");
    MakeFile("wc/sub/deep.txt", "changed\n");
    // Removing the file without telling the library gives missing; Delete on the next line gives
    // deleted.
    std::filesystem::remove(Host("wc/missing.txt"));
    ASSERT_EQ(0, Delete(m_session, Win("wc/deleted.txt").c_str(), 0, 0));
    // Replaced takes three steps: schedule the deletion, write a new file at the same path, then
    // add it. Delete takes the old file off the disk, so the new one has to be written afterwards.
    ASSERT_EQ(0, Delete(m_session, Win("wc/replaced.txt").c_str(), 0, 0));
    MakeFile("wc/replaced.txt", "again\n");
    MakeFile("wc/added.txt", "added\n");
    std::vector<std::u16string> paths = {Win("wc/replaced.txt"), Win("wc/added.txt")};
    // The array only points into paths, so paths must outlive the Add call.
    auto array = PathArray(paths);
    ASSERT_EQ(0, Add(m_session, array.data(), 2, nullptr, nullptr));
    MakeFile("wc/unversioned.txt", "new\n");
    MakeFile("wc/build.o", "object\n");  // matched by the default global ignores
  }

  std::vector<std::u16string> Walk(const std::string& relative, int32_t depth) {
    ISvnStatusList* list = CreateStatusListObject();
    EXPECT_NE(nullptr, list);
    EXPECT_EQ(0, WalkStatus(m_session, Win(relative).c_str(), depth, list)) << LastError();
    std::vector<std::u16string> paths;
    // The entries are copied into strings because the list is destroyed before they are returned.
    for (int32_t i = 0; i < list->Count(); ++i) paths.push_back(list->Entry(i));
    DestoryStatusListObject(list);
    // Sorting keeps the tests independent of the order in which a walk reports its entries.
    std::sort(paths.begin(), paths.end());
    return paths;
  }
};

TEST_F(StatusTest, EachStateHasItsNumber) {
  MakeEveryState();
  struct Case {
    const char* path;
    int32_t status;
  };
  // A name that exists neither on disk nor in the working copy is a successful answer of none,
  // since WcStatus also expects a result of 0. The folders stay normal although files in them
  // changed: a folder's status is its own.
  const Case kCases[] = {
      {"wc/normal.txt", kSvnStatusNormal},     {"wc/modified.txt", kSvnStatusModified},
      {"wc/missing.txt", kSvnStatusMissing},   {"wc/deleted.txt", kSvnStatusDeleted},
      {"wc/replaced.txt", kSvnStatusReplaced}, {"wc/added.txt", kSvnStatusAdded},
      {"wc/unversioned.txt", kSvnStatusUnversioned}, {"wc/build.o", kSvnStatusIgnored},
      {"wc/no-such-file.txt", kSvnStatusNone}, {"wc", kSvnStatusNormal},
      {"wc/sub", kSvnStatusNormal},
  };
  for (auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.status, WcStatus(c.path));
  }
}

TEST_F(StatusTest, StatusOutsideAWorkingCopyFailsAndLeavesTheOutputAlone) {
  MakeFile("plain/file.txt", "x\n");
  // 42 is a marker: if it is still there afterwards, the failed call did not write to the output.
  int32_t status = 42;
  EXPECT_EQ(155007, GetWcStatus(m_session, Win("plain/file.txt").c_str(), &status));
  EXPECT_EQ(42, status);
  EXPECT_NE(std::string::npos, LastError().find("T:\\plain")) << LastError();
  EXPECT_EQ(125001, GetWcStatus(m_session, u"Q:\\nowhere\\file.txt", &status));
  EXPECT_EQ(kSvnErrIncorrectParams, GetWcStatus(m_session, nullptr, &status));
}

TEST_F(StatusTest, WalkFindsWhatNeedsAttentionAtEitherDepth) {
  MakeEveryState();
  // normal.txt is left out because it is unchanged, build.o because it is ignored, and
  // sub/deep.txt because it lies one level too deep for this walk.
  std::vector<std::u16string> top = {Win("wc/added.txt"),    Win("wc/deleted.txt"),     Win("wc/missing.txt"),
                                     Win("wc/modified.txt"), Win("wc/replaced.txt"),    Win("wc/unversioned.txt")};
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, Walk("wc", kSvnWalkImmediates));

  std::vector<std::u16string> all = top;
  all.push_back(Win("wc/sub/deep.txt"));
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, Walk("wc", kSvnWalkRecursive));
  // Depth counts from the folder that was asked for, so the file missing from the shallow walk of
  // wc is found here.
  EXPECT_EQ(std::vector<std::u16string>{Win("wc/sub/deep.txt")}, Walk("wc/sub", kSvnWalkImmediates));
}

TEST_F(StatusTest, WalkIncludesFilesLockedHereThoughUnchanged) {
  std::u16string path = Win("wc/normal.txt");
  const char16_t* list[] = {path.c_str()};
  ASSERT_EQ(0, Lock(m_session, list, 1, u"", 0, nullptr, nullptr)) << LastError();
  // The file's text is unchanged, so the lock alone must bring it into the result.
  EXPECT_EQ(std::vector<std::u16string>{Win("wc/normal.txt")}, Walk("wc", kSvnWalkRecursive));
}

TEST_F(StatusTest, WalkRefillsTheListAndRefusesBadArguments) {
  ISvnStatusList* list = CreateStatusListObject();
  MakeFile("wc/modified.txt", "changed\n");
  MakeFile("wc/sub/deep.txt", "changed\n");
  ASSERT_EQ(0, WalkStatus(m_session, Win("wc").c_str(), kSvnWalkRecursive, list));
  EXPECT_EQ(2, list->Count());
  // The second walk replaces the content: the list goes from 2 entries to 1, not to 3.
  ASSERT_EQ(0, WalkStatus(m_session, Win("wc/sub").c_str(), kSvnWalkRecursive, list));
  ASSERT_EQ(1, list->Count());
  EXPECT_EQ(Win("wc/sub/deep.txt"), list->Entry(0));
  // With one entry the only valid index is 0. Both the index just past the end and a negative one
  // answer null.
  EXPECT_EQ(nullptr, list->Entry(1));
  EXPECT_EQ(nullptr, list->Entry(-1));

  // An unknown depth is an argument error, while a proper depth on a plain folder gives the
  // working copy error below.
  EXPECT_EQ(kSvnErrIncorrectParams, WalkStatus(m_session, Win("wc").c_str(), 7, list));
  std::filesystem::create_directories(Host("plain"));
  EXPECT_EQ(155007, WalkStatus(m_session, Win("plain").c_str(), kSvnWalkRecursive, list));
  DestoryStatusListObject(list);
  // A freed or foreign list is refused, not written to.
  EXPECT_EQ(kSvnErrIncorrectParams, WalkStatus(m_session, Win("wc").c_str(), kSvnWalkRecursive, list));
  // Releasing the same list again, and releasing null, must both return without harm to the test
  // run.
  DestoryStatusListObject(list);
  DestoryStatusListObject(nullptr);
}

TEST_F(StatusTest, DiffAndLogAreOfferedWhereThereIsSomethingToShow) {
  MakeEveryState();
  struct Case {
    const char* path;
    int32_t diff;
    int32_t log;
  };
  // A diff is offered only for the modified file here. A log needs committed history: the deleted
  // file and the folder have it, the added and unversioned files do not. A path outside a working
  // copy answers 0 to both and is not an error.
  const Case kCases[] = {
      {"wc/modified.txt", 1, 1}, {"wc/normal.txt", 0, 1},      {"wc/added.txt", 0, 0},
      {"wc/unversioned.txt", 0, 0}, {"wc/deleted.txt", 0, 1}, {"wc/sub", 0, 1},
      {"plain/none.txt", 0, 0},
  };
  for (auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.diff, IsCanShowDiff(m_session, Win(c.path).c_str()));
    EXPECT_EQ(c.log, IsCanShowLog(m_session, Win(c.path).c_str()));
  }
}

TEST_F(StatusTest, RevertibleStatuses) {
  struct Case {
    int32_t status;
    int32_t revertible;
  };
  // Revertible means that there is a local change to give up. An ignored or unversioned file has
  // no such change, and numbers without a constant, 15 and -1, also answer 0.
  const Case kCases[] = {
      {kSvnStatusNone, 0},     {kSvnStatusUnversioned, 0}, {kSvnStatusNormal, 0},     {kSvnStatusAdded, 1},
      {kSvnStatusMissing, 1},  {kSvnStatusDeleted, 1},     {kSvnStatusReplaced, 1},   {kSvnStatusModified, 1},
      {kSvnStatusMerged, 1},   {kSvnStatusConflicted, 1},  {kSvnStatusIgnored, 0},    {kSvnStatusObstructed, 0},
      {kSvnStatusExternal, 0}, {kSvnStatusIncomplete, 0},  {15, 0},                   {-1, 0},
  };
  for (auto& c : kCases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(c.revertible, IsStatusCanRevert(m_session, c.status));
  }
}

TEST_F(StatusTest, WorkingCopyFolders) {
  std::filesystem::create_directories(Host("wc/loose"));
  std::filesystem::create_directories(Host("plain"));
  struct Case {
    std::u16string path;
    int32_t valid;
  };
  // Being inside wc is not enough: loose was never added. A versioned file is not a folder, and
  // absent, unmapped or empty paths answer 0 as well.
  const Case kCases[] = {
      {Win("wc"), 1},          {Win("wc/sub"), 1}, {Win("wc/loose"), 0},       {Win("wc/normal.txt"), 0},
      {Win("plain"), 0},       {Win("absent"), 0}, {u"Q:\\not\\mapped", 0},     {u"", 0},
  };
  for (auto& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    EXPECT_EQ(c.valid, IsValidWorkingcopy(m_session, c.path.c_str()));
    // On an intact working copy both questions agree; the tests on old formats and leftover locks
    // show where they part.
    EXPECT_EQ(c.valid, ValidateWorkingcopy(m_session, c.path.c_str(), 1));
  }
}

// Changes the working copy's database behind libsvn's back, as an older client or a crash would leave it.
void ChangeDatabase(const std::filesystem::path& wc, const char* sql) {
  sqlite3* db = nullptr;
  // A fatal check ends only this helper, and does so before an unusable handle could reach
  // sqlite3_exec.
  ASSERT_EQ(SQLITE_OK, sqlite3_open((wc / ".svn" / "wc.db").c_str(), &db));
  char* error = nullptr;
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, &error)) << (error ? error : "");
  // sqlite3_exec allocates the error text, so SQLite has to free it. After success it is null,
  // which sqlite3_free accepts.
  sqlite3_free(error);
  sqlite3_close(db);
}

TEST_F(StatusTest, OldFormatNeedsAnUpgrade) {
  // 7 is neither answer, so reading 0 afterwards proves that the call wrote it.
  uint8_t needs = 7;
  EXPECT_EQ(0, IsNeedUpgrade(m_session, Win("wc").c_str(), &needs));
  EXPECT_EQ(0, needs);

  // A session keeps the working copies it opened; the old format shows to a new one.
  ChangeDatabase(Host("wc"), "PRAGMA user_version = 29;");
  SvnSessionHandle fresh = Init();
  needs = 7;
  EXPECT_EQ(0, IsNeedUpgrade(fresh, Win("wc").c_str(), &needs));
  EXPECT_EQ(1, needs);
  EXPECT_EQ(1, IsValidWorkingcopy(fresh, Win("wc").c_str()));
  // An old format still counts as a working copy. Only the check with a last argument of 1 turns
  // it down; with 0 it passes.
  EXPECT_EQ(0, ValidateWorkingcopy(fresh, Win("wc").c_str(), 1));
  EXPECT_EQ(1, ValidateWorkingcopy(fresh, Win("wc").c_str(), 0));
  // TearDown closes only m_session, so a test has to close sessions of its own.
  UnInit(fresh);

  std::filesystem::create_directories(Host("plain"));
  EXPECT_EQ(155007, IsNeedUpgrade(m_session, Win("plain").c_str(), &needs));
}

TEST_F(StatusTest, ClearBreaksAStaleWorkingCopyLock) {
  // What an interrupted operation leaves behind.
  ChangeDatabase(Host("wc"), "INSERT INTO WC_LOCK (wc_id, local_dir_relpath, locked_levels) VALUES (1, '', -1);");
  // The commit needs a real change to send; otherwise the lock might not be what decides its
  // result.
  MakeFile("wc/normal.txt", "edited\n");
  std::u16string path = Win("wc/normal.txt");
  const char16_t* list[] = {path.c_str()};
  EXPECT_EQ(155004, Commit(m_session, list, 1, u"blocked", 0, nullptr, nullptr));
  EXPECT_EQ(1, IsValidWorkingcopy(m_session, Win("wc").c_str()));
  // A leftover lock behaves like the old format: still a working copy, but refused by the stricter
  // check.
  EXPECT_EQ(0, ValidateWorkingcopy(m_session, Win("wc").c_str(), 1));

  ASSERT_EQ(0, Clear(m_session, Win("wc").c_str(), 1, 0, 0, 0, 0)) << LastError();
  EXPECT_EQ(1, ValidateWorkingcopy(m_session, Win("wc").c_str(), 1));
  // The same commit that was blocked now goes through, which shows that the lock is gone and the
  // edit survived the cleanup.
  EXPECT_EQ(0, Commit(m_session, list, 1, u"after cleanup", 0, nullptr, nullptr)) << LastError();
  // The repository folder itself is not a working copy, so there is nothing to clean up.
  EXPECT_EQ(155007, Clear(m_session, Win("repo").c_str(), 1, 0, 0, 0, 0));
}

}  // namespace
}  // namespace svntest
