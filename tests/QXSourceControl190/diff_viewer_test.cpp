// The configured diff viewers: their command lines, numbered copies, and starting them.
#include <gtest/gtest.h>

#include "bridges/diff_viewer.h"
#include "engine_fixture.h"
#include "paths/paths.h"

using namespace SourceControlNS;
using namespace enginetest;

// Compares built command lines as exact text; a viewer is started only in the test that goes
// through the helper. SetUp provides a working file and a base copy whose name carries the number
// 00f, because MakeNumberedCopy and mode 2 of the Git builder copy such a file under the next
// number. The Subversion builder fills in the title placeholders, while the Git builder leaves
// them empty.
class DiffViewerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InitializeEngine();
    MakeFile(u"ws\\w_main.srw");
    MakeFile(u"base\\w_main.00f.srw");
    m_file = Path(u"ws\\w_main.srw");
    m_base = Path(u"base\\w_main.00f.srw");
  }
  std::u16string Q(const std::u16string& text) { return u"\"" + text + u"\""; }
  std::u16string m_file, m_base;
};

TEST_F(DiffViewerTest, SubversionCommandLines) {
  struct Case {
    std::u16string arguments;
    bool withBase;
    LONG mode;
    std::u16string expected;
  };
  // With a base and revision 42, %bname becomes "w_main.srw : Working Base, Revision 42"; without
  // a base the revision is dropped. The title takes the working file's name, not the base copy's
  // w_main.00f.srw. The builder adds the quotes, so the arguments hold none.
  const Case cases[] = {
      // Only the working file is asked for; with no base in mode 1 it is named again as the second path.
      {u"/command:diff /path:%mine", false, 1,
       u"\"diff.exe\" /command:diff /path:" + Q(m_file) + u" /path2:" + Q(m_file)},
      {u"/command:diff /path:%mine", false, 0, u"\"diff.exe\" /command:diff /path:" + Q(m_file)},
      // No placeholder: base and working file follow, each quoted.
      {u"-x", true, 1, u"\"diff.exe\" -x " + Q(m_base) + u" " + Q(m_file)},
      {u"%base %mine /t1:%bname /t2:%yname", true, 0,
       u"\"diff.exe\" " + Q(m_base) + u" " + Q(m_file) + u" /t1:\"w_main.srw : Working Base, Revision 42\" "
           u"/t2:\"w_main.srw : Working Copy\""},
      {u"%mine %mine /t:%bname", false, 0,
       u"\"diff.exe\" " + Q(m_file) + u" " + Q(m_file) + u" /t:\"w_main.srw : Working Base\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.arguments));
    EXPECT_EQ(c.expected, BuildSvnDiffCommand({u"diff.exe", c.arguments}, m_file, c.withBase ? m_base : u"", 42, c.mode));
  }
}

TEST_F(DiffViewerTest, GitCommandLines) {
  EXPECT_EQ(u"\"diff.exe\" /base:" + Q(m_base) + u" /mine:" + Q(m_file) + u" /t:",
            BuildGitDiffCommand({u"diff.exe", u"/base:%base /mine:%mine /t:%bname%yname"}, m_file, m_base, 0));
  // Empty arguments still leave two blanks, and the missing base is written as an empty pair of
  // quotes, so the working file stays second. Mode 1 then adds it again as /path2.
  EXPECT_EQ(u"\"diff.exe\"  " + Q(u"") + u" " + Q(m_file) + u" /path2:" + Q(m_file),
            BuildGitDiffCommand({u"diff.exe", u""}, m_file, u"", 1));
  // Mode 2: the working side is a fresh numbered copy of the base.
  EXPECT_EQ(u"\"diff.exe\" /mine:" + Q(Path(u"base\\w_main.010.srw")) + u" /path2:" + Q(m_base),
            BuildGitDiffCommand({u"diff.exe", u"/mine:%mine"}, m_file, m_base, 2));
  // Building the line has a side effect here: the copy is already on disk when the command is
  // returned.
  EXPECT_TRUE(IsExistingFile(Path(u"base\\w_main.010.srw")));
}

TEST_F(DiffViewerTest, NumberedCopiesCountInHexadecimal) {
  struct Case {
    std::u16string name;
    int result;
    std::u16string copy;
  };
  MakeFile(u"base\\a.0ff.srw");
  MakeFile(u"base\\b.0FE.srw");
  // The number is read in upper or lower case and written as three lower-case digits: 0ff plus 1
  // is 100, and 0FE gives 0ff. The refused names give 0 and no copy name.
  const Case cases[] = {
      {Path(u"base\\w_main.00f.srw"), 1, Path(u"base\\w_main.010.srw")},
      {Path(u"base\\a.0ff.srw"), 1, Path(u"base\\a.100.srw")},
      {Path(u"base\\b.0FE.srw"), 1, Path(u"base\\b.0ff.srw")},
      {Path(u"base\\plain.srw"), 0, u""},
      {Path(u"base\\c.0zz.srw"), 0, u""},
      {Path(u"missing\\d.001.srw"), 0, u""},
      {u"", 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    std::u16string copy;
    EXPECT_EQ(c.result, MakeNumberedCopy(c.name, copy));
    EXPECT_EQ(c.copy, copy);
    if (c.result) {
      EXPECT_TRUE(IsExistingFile(copy));
    }
  }
}

TEST_F(DiffViewerTest, ShowingADiffReportsHowTheViewerStarted) {
  Helper().ShowSvnDiff(m_file.c_str(), 1);
  EXPECT_EQ((std::vector<std::u16string>{u"Please first specify the diff viewer in the Source Control Advanced "
                                         u"Settings of the workspace."}),
            OutputTexts());

  m_fake->settings[u"SvnDiffProgram"] = u"true.exe";
  m_fake->settings[u"SvnDiffProgramArguments"] = u"%base %mine";
  Helper().SetObject(kSvnClientName, new FakeSvnClient());
  g_svn.baseAnswer = 0;
  g_svn.basePath = m_base;
  Helper().ShowSvnDiff(m_file.c_str(), 1);
  EXPECT_EQ((std::vector<std::u16string>{u"Started the diff viewer successfully."}), OutputTexts());

  m_fake->settings[u"GitDiffProgram"] = u"nodiffviewerhere.exe";
  m_fake->settings[u"GitDiffProgramArguments"] = u"%mine";
  Helper().ShowGitDiff(m_file.c_str(), 0);
  EXPECT_EQ((std::vector<std::u16string>{u"Executable of the diff viewer is not found."}), OutputTexts());

  Helper().ShowGitDiff(nullptr, 0);
  EXPECT_TRUE(OutputTexts().empty());
  EXPECT_EQ(0, m_fake->liveObjects);
}

TEST_F(DiffViewerTest, LongPathsStayWholeAndLongTitlesKeepTheirClosingMark) {
  const std::u16string longName = std::u16string(240, u'n') + u".srw";
  MakeFile(u"ws\\" + longName);
  const std::u16string file = Path(u"ws\\" + longName);
  // This name alone has 254 characters. The assertion below makes sure that its folder brings the
  // path past 259, or the limit would not be tested.
  const std::u16string base = Path(u"base\\" + std::u16string(250, u'b') + u".srw");
  ASSERT_GT(base.size(), 259u);
  const std::u16string command = BuildSvnDiffCommand({u"diff.exe", u"%base %mine /t:%bname"}, file, base, 7, 0);
  EXPECT_EQ(0u, command.find(u"\"diff.exe\" " + Q(base) + u" " + Q(file) + u" /t:\"")) << "the base is never cut";
  // Uncut, the title would have 273 characters: 244 of the name, 27 of " : Working Base, Revision
  // 7" and two quotes. If the cut to 259 lost the closing quote, any argument after it would run
  // into the title.
  const std::u16string title = command.substr(command.find(u"/t:") + 3);
  EXPECT_EQ(259u, title.size()) << "held to its buffer";
  EXPECT_EQ(u'"', title.front());
  EXPECT_EQ(u'"', title.back()) << "with its closing mark";
  EXPECT_EQ(0u, title.find(u"\"" + longName.substr(0, 200)));
}
