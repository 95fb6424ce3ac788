// update_test.cpp - updating a working copy: news, no news, conflicts and their resolution.
#include <windows.h>

#include <algorithm>

#include "svn_fixture.h"

namespace svntest {
namespace {

// Each test begins with a working copy at wc whose two files are already committed, so a later
// change in the repository must come from outside wc.
class UpdateTest : public SvnTest {
 protected:
  void SetUp() override {
    SvnTest::SetUp();
    CheckOutTo("wc");
    MakeFile("wc/a.txt", "line one\nline two\n");
    MakeFile("wc/b.txt", "bee\n");
    AddAndCommit({"wc/a.txt", "wc/b.txt"});
  }
};

// The answer for no news is a code of its own, distinct from 0, which the other tests get when an
// update brought something. The callback is optional: the second call passes none.
TEST_F(UpdateTest, NothingNewAnswersNothingToUpdate) {
  Recorder recorder;
  EXPECT_EQ(kSvnNothingToUpdate, Update(m_session, Win("wc").c_str(), Recorder::Callback, &recorder));
  // Folders whose content did not change are not reported one by one.
  EXPECT_EQ(nullptr, recorder.Find(kUpdateUpdate, Win("wc")));
  EXPECT_EQ(kSvnNothingToUpdate, Update(m_session, Win("wc/a.txt").c_str(), nullptr, nullptr));
}

TEST_F(UpdateTest, NewsElsewhereInTheRepositoryAreNoNewsForThisFile) {
  // This commit gives the whole repository a new revision although a.txt is the same in it, so an
  // answer drawn from the revision number alone would fail the next check.
  CommitFromElsewhere("b.txt", "changed\n", "other");
  EXPECT_EQ(kSvnNothingToUpdate, Update(m_session, Win("wc/a.txt").c_str(), nullptr, nullptr));
  EXPECT_EQ(0, Update(m_session, Win("wc/b.txt").c_str(), nullptr, nullptr));
  EXPECT_EQ("changed\n", HostContents("wc/b.txt"));
}

TEST_F(UpdateTest, ChangedAddedAndDeletedFilesAreEachReported) {
  CommitFromElsewhere("a.txt", "line one\nline two\nline three\n", "other");
  CommitFromElsewhere("sub/new.txt", "new\n", "other");
  // Removing by URL commits at once, hence the message, and leaves wc untouched until the update
  // below.
  Svn("rm -q -m gone " + Url("b.txt"));

  Recorder recorder;
  ASSERT_EQ(0, Update(m_session, Win("wc").c_str(), Recorder::Callback, &recorder)) << LastError();
  EXPECT_NE(nullptr, recorder.Find(kUpdateUpdate, Win("wc/a.txt")));
  EXPECT_NE(nullptr, recorder.Find(kUpdateAdd, Win("wc/sub/new.txt")));
  EXPECT_NE(nullptr, recorder.Find(kUpdateDelete, Win("wc/b.txt")));
  EXPECT_EQ("line one\nline two\nline three\n", HostContents("wc/a.txt"));
  EXPECT_EQ("new\n", HostContents("wc/sub/new.txt"));
  EXPECT_FALSE(std::filesystem::exists(Host("wc/b.txt")));
  // A second update with nothing to bring shows that the first one brought all three changes.
  EXPECT_EQ(kSvnNothingToUpdate, Update(m_session, Win("wc").c_str(), nullptr, nullptr));
}

TEST_F(UpdateTest, LocalChangesMergeWithNewsWithoutConflict) {
  CommitFromElsewhere("a.txt", "line one\nline two\nline three\n", "other");
  // The local line goes in above line one and the committed one comes after line two. The two
  // unchanged lines between them keep the edits apart, so they merge.
  MakeFile("wc/a.txt", "line zero\nline one\nline two\n");
  ASSERT_EQ(0, Update(m_session, Win("wc/a.txt").c_str(), nullptr, nullptr)) << LastError();
  EXPECT_EQ("line zero\nline one\nline two\nline three\n", HostContents("wc/a.txt"));
  // The merged text still differs from the new repository text by line zero, so the file counts as
  // modified.
  EXPECT_EQ(kSvnStatusModified, WcStatus("wc/a.txt"));
}

TEST_F(UpdateTest, ConflictIsReportedThenResolvedAndCommitted) {
  // Both sides change the second line, which no merge can settle.
  CommitFromElsewhere("a.txt", "line one\ntheir line\n", "other");
  MakeFile("wc/a.txt", "line one\nmy line\n");

  Recorder updated;
  // A conflict is not a failed update: the call still answers 0, and only the callback and the
  // status tell of it.
  ASSERT_EQ(0, Update(m_session, Win("wc/a.txt").c_str(), Recorder::Callback, &updated)) << LastError();
  const Report* conflict = updated.Find(kSvnNotifyConflict, Win("wc/a.txt"));
  ASSERT_NE(nullptr, conflict);
  EXPECT_EQ(1, conflict->kind);
  EXPECT_EQ(kSvnStatusConflicted, WcStatus("wc/a.txt"));
  EXPECT_TRUE(IsStatusCanRevert(m_session, kSvnStatusConflicted));

  // The agreed text is written before Resolve, which must keep the file as it stands; the last
  // check finds this text in the repository.
  MakeFile("wc/a.txt", "line one\nagreed line\n");
  Recorder resolved;
  ASSERT_EQ(0, Resolve(m_session, Win("wc/a.txt").c_str(), Recorder::Callback, &resolved)) << LastError();
  EXPECT_NE(nullptr, resolved.Find(kResolved, Win("wc/a.txt")));
  // Find only shows that there is a report; counting shows that it came exactly once.
  auto actions = resolved.Actions();
  EXPECT_EQ(1, std::count(actions.begin(), actions.end(), kResolved));
  // The agreed line differs from their line, now the base text, so there is something left to
  // commit.
  EXPECT_EQ(kSvnStatusModified, WcStatus("wc/a.txt"));
  // The conflict's helper files are gone with it.
  EXPECT_FALSE(std::filesystem::exists(Host("wc/a.txt.mine")));

  // The list holds a bare pointer into this string, so the string must outlive the Commit call.
  std::u16string path = Win("wc/a.txt");
  const char16_t* list[] = {path.c_str()};
  ASSERT_EQ(0, Commit(m_session, list, 1, u"merged", 0, nullptr, nullptr)) << LastError();
  EXPECT_EQ("line one\nagreed line\n", Svn("cat " + Url("a.txt")));
}

TEST_F(UpdateTest, PathOutsideAnyWorkingCopyFails) {
  std::filesystem::create_directories(Host("plain"));
  EXPECT_EQ(155007, Update(m_session, Win("plain").c_str(), nullptr, nullptr));
  // The message must name the path in the caller's T: form, not as a host path.
  EXPECT_NE(std::string::npos, LastError().find("T:\\plain")) << LastError();
}

// An update stopped part-way leaves no lock behind: the next update goes on without a cleanup and brings the rest.
TEST_F(UpdateTest, AStoppedUpdateLeavesNoLockAndTheNextOneBringsTheRest) {
  // A second working copy commits twenty files at once, so a single update of wc has enough to
  // report to be stopped midway.
  Svn("checkout -q " + Url() + " " + Host("other").string());
  for (int i = 1; i <= 20; ++i) MakeFile("other/many/n" + std::to_string(i) + ".txt", "n\n");
  Svn("add -q " + Host("other/many").string());
  Svn("commit -q -m many " + Host("other").string());

  struct Counts {
    int reports = 0;
    int asked = 0;
  } counts;
  // Lambdas without captures convert to plain function pointers, so the counters travel through
  // the context argument. Both callbacks get the same object, which lets the stop function see the
  // reports.
  const SvnNotifyFunc count = [](const char16_t*, uint32_t, int32_t, const char16_t*, int32_t, const char16_t*,
                                 void* context) { ++static_cast<Counts*>(context)->reports; };
  // Stops once the update has reported a few paths.
  const SvnCancelFunc stop = [](void* context) -> int32_t {
    auto* c = static_cast<Counts*>(context);
    ++c->asked;
    // With two reports the answer is 0 and the update goes on; from three on each question gets 1.
    return c->reports >= 3 ? 1 : 0;
  };
  ASSERT_EQ(0, SetCancelFunc(m_session, stop, &counts));
  EXPECT_EQ(kSvnErrCancelled, Update(m_session, Win("wc").c_str(), count, &counts));
  // The counter is still at three or more, so a stop function left in place would end the next
  // update as well.
  ASSERT_EQ(0, SetCancelFunc(m_session, nullptr, nullptr));
  EXPECT_LT(0, counts.asked);
  // More paths may be reported before the next question, so the count is held to a range of 3 to
  // 19, not to an exact number.
  EXPECT_GE(counts.reports, 3);
  EXPECT_LT(counts.reports, 20) << "stopped part-way";
  const std::string status = Svn("status " + Host("wc").string());
  // Goes through the output line by line. The third column of a status line, index 2, holds L for
  // a locked folder.
  for (size_t at = 0, end; (end = status.find('\n', at)) != std::string::npos; at = end + 1)
    EXPECT_NE('L', status.substr(at, end - at).at(2)) << status;

  ASSERT_EQ(0, Update(m_session, Win("wc").c_str(), nullptr, nullptr)) << LastError();
  EXPECT_EQ("", Svn("status -q " + Host("wc").string()));
  EXPECT_EQ("n\n", HostContents("wc/many/n20.txt"));
}

}  // namespace
}  // namespace svntest
