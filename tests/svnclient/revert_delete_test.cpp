// revert_delete_test.cpp - giving up local changes and deleting files.
#include <windows.h>

#include "svn_fixture.h"

namespace svntest {
namespace {

// Exercises giving up local changes and deleting files through the library, against a working copy
// with two committed files. SetUp builds that starting state, a test then edits or removes files
// on the host side, and Revert or Delete is called on the session. Results are checked from the
// host's file contents, from the status the library reports and, once a delete is committed, from
// what the svn tool lists in the repository.
class RevertDeleteTest : public SvnTest {
 protected:
  void SetUp() override {
    // The base must run first: it creates the repository and the session that the checkout and the
    // commit below use.
    SvnTest::SetUp();
    CheckOutTo("wc");
    MakeFile("wc/kept.txt", "original\n");
    MakeFile("wc/dir/inner.txt", "inner\n");
    AddAndCommit({"wc/kept.txt", "wc/dir/inner.txt"});
  }

  int32_t RevertOne(const std::string& relative, Recorder* recorder = nullptr) {
    // The list holds a pointer into path, so path has to stay alive until Revert returns.
    std::u16string path = Win(relative);
    const char16_t* list[] = {path.c_str()};
    return Revert(m_session, list, 1, recorder ? Recorder::Callback : nullptr, recorder);
  }
};

TEST_F(RevertDeleteTest, RevertRestoresTheBaseText) {
  MakeFile("wc/kept.txt", "scribbled\n");
  Recorder recorder;
  ASSERT_EQ(0, RevertOne("wc/kept.txt", &recorder)) << LastError();
  EXPECT_EQ("original\n", HostContents("wc/kept.txt"));
  EXPECT_EQ(kSvnStatusNormal, WcStatus("wc/kept.txt"));
  EXPECT_NE(nullptr, recorder.Find(kRevert, Win("wc/kept.txt")));
}

TEST_F(RevertDeleteTest, RevertOfAnAdditionKeepsTheFileUnversioned) {
  MakeFile("wc/fresh.txt", "my work\n");
  std::u16string path = Win("wc/fresh.txt");
  const char16_t* list[] = {path.c_str()};
  ASSERT_EQ(0, Add(m_session, list, 1, nullptr, nullptr)) << LastError();
  // Only the scheduled add is undone. The text has no base to return to, so it must survive as an
  // unversioned file.
  ASSERT_EQ(0, RevertOne("wc/fresh.txt")) << LastError();
  EXPECT_EQ(kSvnStatusUnversioned, WcStatus("wc/fresh.txt"));
  EXPECT_EQ("my work\n", HostContents("wc/fresh.txt"));
}

TEST_F(RevertDeleteTest, RevertOfAFolderTakesEverythingBelowIt) {
  MakeFile("wc/dir/inner.txt", "changed\n");
  std::filesystem::remove(Host("wc/kept.txt"));
  // One file is modified and the other is missing from disk. Naming only the top folder must bring
  // both back.
  ASSERT_EQ(0, RevertOne("wc")) << LastError();
  EXPECT_EQ("inner\n", HostContents("wc/dir/inner.txt"));
  EXPECT_EQ("original\n", HostContents("wc/kept.txt"));
}

TEST_F(RevertDeleteTest, DeleteSchedulesAndCommitRemovesFromTheRepository) {
  ASSERT_EQ(0, Delete(m_session, Win("wc/kept.txt").c_str(), 0, 0)) << LastError();
  EXPECT_FALSE(std::filesystem::exists(Host("wc/kept.txt")));
  EXPECT_EQ(kSvnStatusDeleted, WcStatus("wc/kept.txt"));

  std::u16string path = Win("wc/kept.txt");
  const char16_t* list[] = {path.c_str()};
  Recorder recorder;
  // The path is gone from disk by now, yet it is still the name under which the deletion is
  // committed.
  ASSERT_EQ(0, Commit(m_session, list, 1, u"remove", 0, Recorder::Callback, &recorder)) << LastError();
  EXPECT_NE(nullptr, recorder.Find(kCommitDeleted, Win("wc/kept.txt")));
  EXPECT_EQ(std::string::npos, Svn("list " + Url()).find("kept.txt"));
}

TEST_F(RevertDeleteTest, DeletedFolderCommitsWithItsContent) {
  ASSERT_EQ(0, Delete(m_session, Win("wc/dir").c_str(), 0, 0)) << LastError();
  std::u16string path = Win("wc/dir");
  const char16_t* list[] = {path.c_str()};
  ASSERT_EQ(0, Commit(m_session, list, 1, u"remove folder", 0, nullptr, nullptr)) << LastError();
  // svn list writes folders with a trailing slash, hence "dir/" and not "dir".
  EXPECT_EQ(std::string::npos, Svn("list " + Url()).find("dir/"));
}

TEST_F(RevertDeleteTest, DeleteKeepsLocalCopyWhenAsked) {
  // The last argument keeps the file on disk while it is still scheduled for deletion; the one
  // before it is the force flag used in the next test.
  ASSERT_EQ(0, Delete(m_session, Win("wc/kept.txt").c_str(), 0, 1)) << LastError();
  EXPECT_EQ("original\n", HostContents("wc/kept.txt"));
  EXPECT_EQ(kSvnStatusDeleted, WcStatus("wc/kept.txt"));
}

TEST_F(RevertDeleteTest, DeleteOfAModifiedFileNeedsForce) {
  MakeFile("wc/kept.txt", "unsaved work\n");
  // A refusal must leave the unsaved text untouched, which is checked before the forced call
  // removes the file.
  EXPECT_NE(0, Delete(m_session, Win("wc/kept.txt").c_str(), 0, 0));
  EXPECT_FALSE(LastError().empty());
  EXPECT_EQ("unsaved work\n", HostContents("wc/kept.txt"));
  EXPECT_EQ(0, Delete(m_session, Win("wc/kept.txt").c_str(), 1, 0)) << LastError();
  EXPECT_FALSE(std::filesystem::exists(Host("wc/kept.txt")));
}

TEST_F(RevertDeleteTest, DeleteOfAnUnversionedFileFails) {
  MakeFile("wc/stray.txt", "stray\n");
  EXPECT_NE(0, Delete(m_session, Win("wc/stray.txt").c_str(), 0, 0));
  // The message has to name the file as the caller did, on drive T:, and not by its host path.
  EXPECT_NE(std::string::npos, LastError().find("T:\\wc\\stray.txt")) << LastError();
  EXPECT_TRUE(std::filesystem::exists(Host("wc/stray.txt")));
}

}  // namespace
}  // namespace svntest
