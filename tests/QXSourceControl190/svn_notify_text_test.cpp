// The output lines for the reports of the Subversion client library.
#include <gtest/gtest.h>

#include <set>

#include "engine_fixture.h"
#include "output/output.h"
#include "clients/svn_notify_text.h"

using namespace SourceControlNS;
using namespace enginetest;

namespace {

// Checks the exact output line that BuildSvnNotifyText makes from a path, an action number and a
// node kind, and that ReportClientMessage passes such lines on. The first three tests call the
// builder directly and need no engine. The last one runs on the EngineTest fixture and reads the
// lines its fake recorded. An empty text from the builder means that the action has no line, which
// is why three reports there leave only two lines.
constexpr LONG kFile = 1;
constexpr LONG kFolder = 2;

TEST(SvnNotifyText, FileAndFolderWordingsByAction) {
  struct Case {
    DWORD action;
    LONG kind;
    std::u16string line;
  };
  // Only kind 1 takes the file wording: for action 0 the kinds 0 and 7 read "directory" just as
  // kind 2 does. Some lines ignore the kind, so action 21 says "file" even for a folder, and 19
  // and 79 read the same for both.
  const Case cases[] = {
      {0, kFile, u"Adding file: T:\\wc\\a.srw."},
      {46, kFile, u"Adding file: T:\\wc\\a.srw."},
      {0, kFolder, u"Adding directory: T:\\wc\\a.srw."},
      {0, 0, u"Adding directory: T:\\wc\\a.srw."},
      {0, 7, u"Adding directory: T:\\wc\\a.srw."},
      {2, kFile, u"Deleting file: T:\\wc\\a.srw."},
      {61, kFolder, u"Deleting directory: T:\\wc\\a.srw."},
      {8, kFile, u"Updating the deleted file: T:\\wc\\a.srw."},
      {9, kFile, u"Updating the added file: T:\\wc\\a.srw."},
      {10, kFile, u"Updating the updated file: T:\\wc\\a.srw."},
      {49, kFolder, u"Updating the updated directory: T:\\wc\\a.srw."},
      {15, kFile, u"Committing the modified file: T:\\wc\\a.srw."},
      {57, kFile, u"Committing the added file: T:\\wc\\a.srw."},
      {19, kFile, u"Sending content: T:\\wc\\a.srw."},
      {19, kFolder, u"Sending content: T:\\wc\\a.srw."},
      {21, kFolder, u"Locking file: T:\\wc\\a.srw."},
      {22, kFile, u"Releasing lock on the file: T:\\wc\\a.srw."},
      {23, kFile, u"Failed to lock the file: T:\\wc\\a.srw."},
      {24, kFile, u"Failed to release the lock on the file: T:\\wc\\a.srw."},
      {58, kFolder, u"Replacing directory: T:\\wc\\a.srw."},
      {43, kFolder, u"An explicit update tried to update the path [T:\\wc\\a.srw] that doesn't live in the "
                    u"repository and cannot be brought in."},
      {77, kFile, u"The operation failed because the operation is only valid if the operation includes this "
                  u"file: T:\\wc\\a.srw."},
      {79, kFile, u"Finalizing commit."},
      {79, kFolder, u"Finalizing commit."},
      {0xFFFF, kFile, u"File conflicted: T:\\wc\\a.srw."},
      {0xFFFF, kFolder, u"Path conflicted: T:\\wc\\a.srw."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "action " << c.action << " kind " << c.kind);
    EXPECT_EQ(c.line, BuildSvnNotifyText(u"T:\\wc\\a.srw", c.action, c.kind));
  }
}

TEST(SvnNotifyText, OnlyTheActionsOfTheTableGiveALine) {
  const std::set<DWORD> withLine = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 15, 16, 17, 18, 19, 21, 22,
                                    23, 24, 25, 31, 39, 42, 43, 44, 45, 46, 47, 48, 49, 57, 58, 60, 61, 62, 68,
                                    77, 79, 0xFFFF};
  for (DWORD action = 0; action <= 0x10000; ++action) {
    // The loop checks 0 to 199, then goes on from 0xFFF0 to 0x10000, so 0xFFFF is tested together
    // with its neighbours on both sides.
    if (action == 200) action = 0xFFF0;  // the numbers between say nothing new
    for (LONG kind : {kFile, kFolder}) {
      SCOPED_TRACE(testing::Message() << "action " << action << " kind " << kind);
      // Fails in both directions: when a listed action gives no line, and when an unlisted one
      // gives some text.
      EXPECT_EQ(withLine.count(action) != 0, !BuildSvnNotifyText(u"T:\\p", action, kind).empty());
    }
  }
  EXPECT_EQ(u"", BuildSvnNotifyText(u"T:\\p", 0xFFFFFFFF, kFile));
}

TEST(SvnNotifyText, ALongPathIsCutToTheFormattersLimitAndANullPathIsEmpty) {
  const std::u16string path(3000, u'x');
  const std::u16string line = BuildSvnNotifyText(path.c_str(), 0, kFile);
  // The prefix "Adding file: " takes 13 of the 1023 characters, so at most 1010 of the 3000 path
  // characters fit.
  ASSERT_EQ(1023u, line.size());
  EXPECT_EQ(u"Adding file: xxx", line.substr(0, 16));
  EXPECT_EQ(u"Adding file: .", BuildSvnNotifyText(nullptr, 0, kFile));
}

class ClientMessageTest : public EngineTest {};

TEST_F(ClientMessageTest, AReportWorthALineIsWrittenAsAProgressLine) {
  ReportClientMessage(15, u"T:\\wc\\a.srw", kFile);
  ReportClientMessage(20, u"T:\\wc\\a.srw", kFile);  // no line for this action
  ReportClientMessage(24, u"T:\\wc\\b.srw", kFile);
  auto lines = m_fake->TakeLines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(u"Committing the modified file: T:\\wc\\a.srw.", lines[0].text);
  EXPECT_EQ(1, lines[0].mode);
  EXPECT_EQ(u"Failed to release the lock on the file: T:\\wc\\b.srw.", lines[1].text)
      << "a failed release of a lock is shown like every other failure";
}

}  // namespace
