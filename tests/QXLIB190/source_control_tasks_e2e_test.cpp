// The engine's tasks run from the painter's own menus and dialogs, where the engine's tests use a stand-in
// painter: a dialog cancelled or left with nothing ticked, a list that comes empty, a lock refused because a
// newer version exists, the diff viewer started from an object's menu.
#include <gtest/gtest.h>

#include <automation.h>
#include <qxsys190.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "source_control_e2e.h"
#include "sourcecontrolui/commit_confirm_dialog.h"
#include "testkit/automation_guard.h"
#include "testkit/sample_repositories.h"

namespace sctest {
namespace {

constexpr char16_t kLibrary[] = u"app/app.qxl (T:\\ws)";
constexpr char16_t kMainObject[] = u"app/app.qxl (T:\\ws)/w_main";
const std::string kSources = "ws_objects/app.qxl.src/";

class TasksEndToEndTest : public PainterCommandTest {
 protected:
  // The sample under Git, or under Subversion by file://.
  void Use(LONG system) {
    if (system == SourceControlNS::kSystemGit)
      UseGit();
    else
      UseSvn(false);
  }
  // Every file and folder of the dialog's list unticked by a click on each top item, and whether OK then
  // still answers.
  static bool OkWithNothingTicked(HWND dialog) {
    HWND tree = GetDlgItem(dialog, SourceControlNS::kCommitTree);
    for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item))
      EXPECT_TRUE(automation::CheckTreeItem(tree, item, false));
    return IsWindowEnabled(GetDlgItem(dialog, IDOK));
  }
};

// ---- Dialogs that end the run ----

struct EndedCase {
  const char* name;
  LONG system;
  UINT command;
  const char16_t* caption;
  bool listed;     // the dialog lists the change
  Lines lines;
};

class DialogEndsTheRunTest : public TasksEndToEndTest, public testing::WithParamInterface<EndedCase> {};

TEST_P(DialogEndsTheRunTest, CancelWithNothingTickedChangesNothing) {
  const EndedCase& c = GetParam();
  Use(c.system);
  Edit(kSources + "w_main.srw");
  const auto head = [&] {
    return c.system == SourceControlNS::kSystemGit ? Git("log --format=%s") : testkit::RunTool(HostPath(), "svnlook youngest repo");
  };
  const std::string before = head();
  bool listed = !c.listed, ok = true;
  const Lines lines = Run(kLibrary, c.command, c.caption, [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    listed = TreeView_GetRoot(GetDlgItem(dialog, SourceControlNS::kCommitTree)) != nullptr;
    ok = OkWithNothingTicked(dialog);
    ASSERT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  }, c.lines.back());
  EXPECT_EQ(c.listed, listed);
  EXPECT_FALSE(ok) << "OK with nothing ticked";
  EXPECT_EQ(c.lines, lines);
  EXPECT_EQ(before, head());
  EXPECT_NE(std::string::npos, ReadSource("w_main.srw").find("// changed")) << "the change stays";
}

INSTANTIATE_TEST_SUITE_P(
    Painter, DialogEndsTheRunTest,
    testing::Values(
        EndedCase{"GitCommit", SourceControlNS::kSystemGit, 1646, u"Git Commit", true,
                  {u"Git commit", u"Git client is finding files. Please wait...",
                   u"Git client has finished finding files. 1 file(s) found.", u"User has cancelled the operation.",
                   u"Git commit completed."}},
        EndedCase{"GitResolveWithoutAConflict", SourceControlNS::kSystemGit, 1652, u"Git Resolve", false,
                  {u"Git resolve", u"Git client is finding files. Please wait...",
                   u"Git client has finished finding files. 0 file(s) found.", u"User has cancelled the operation.",
                   u"Git resolve completed."}},
        EndedCase{"SvnCommit", SourceControlNS::kSystemSubversion, 1647, u"SVN Commit", true,
                  {u"SVN commit", u"SVN client is finding files. Please wait...",
                   u"SVN client has finished finding files. 1 file(s) found.", u"User has cancelled the operation.",
                   u"SVN commit completed."}}),
    [](const testing::TestParamInfo<EndedCase>& info) { return std::string(info.param.name); });

// ---- A lock refused because a newer version exists ----

TEST_F(TasksEndToEndTest, CancelInTheNewerVersionQuestionLeavesTheOthersLocked) {
  UseSvn(false);
  testkit::RunTool(HostPath(), testkit::SvnCommand(Home(), "checkout -q " + testkit::SvnFileUrl(HostPath()) + " other"));
  std::ofstream(HostPath() / "other" / kSources / "w_main.srw", std::ios::app | std::ios::binary) << "\r\n// theirs\r\n";
  testkit::RunTool(HostPath(), testkit::SvnCommand(Home(), "commit -q -m theirs other"));
  std::u16string question;
  testkit::AutomationGuard outer;
  // The engine's own question comes after the painter's dialog, under the same caption.
  outer.OnDialog(u"SVN Get Lock", [&](const automation::Modal& dialog) {
    question = dialog.text;
    EXPECT_TRUE(automation::Click(automation::FindControl(dialog.window, IDCANCEL)));
  });
  size_t offered = 0;
  const Lines lines = Run(kLibrary, 1659, u"SVN Get Lock", [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    offered = FileRows(dialog).size();
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(dialog, SourceControlNS::kCommitComment), u"all of them"));
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  }, u"SVN Get Lock completed.");
  EXPECT_NE(std::u16string::npos, question.find(u"Locking failed because a newer version exists!")) << text::ToUtf8(question);
  EXPECT_EQ(0u, Count(lines, u"Notice: Updating and retrying the lock...")) << testing::PrintToString(lines);
  EXPECT_EQ(u"SVN Get Lock completed.", lines.back());
  const auto owner = [&](const std::string& name) {
    return testkit::RunTool(HostPath(), "svnlook lock repo " + kSources + name + " | sed -n 's/^Owner: //p'");
  };
  EXPECT_EQ("", owner("w_main.srw")) << "the newer version stays unlocked";
  EXPECT_NE("", owner("w_orders.srw"));
  EXPECT_EQ(owner("w_orders.srw"), owner("f_total.srf"));
  EXPECT_LE(4u, offered) << "the library's sources below its folders";
}

// ---- The viewers from the menus ----

struct ViewerCase {
  const char* name;
  LONG system;
  const char16_t* item;
  UINT command;
  const char16_t* title;
  const char16_t* viewer;    // the recording program beside the tests
  const char16_t* setting;   // the program's key; its arguments' key adds "Arguments"
  const char16_t* arguments; // none for the log viewers
  const char16_t* started;
  const char* seen;          // what the viewer's record holds besides the path
  const char16_t* path;      // the object's source or the library's source folder, below the working copy
};

class ViewerFromTheMenuTest : public TasksEndToEndTest, public testing::WithParamInterface<ViewerCase> {};

TEST_P(ViewerFromTheMenuTest, StartsTheViewerOnTheItemsSources) {
  const ViewerCase& c = GetParam();
  Use(c.system);
  Edit(kSources + "w_main.srw", "// mine");
  WCHAR self[MAX_PATH] = {};
  std::u16string program(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
  program = program.substr(0, program.rfind(u'\\') + 1) + c.viewer;
  // What the workspace's advanced settings store.
  const std::u16string setting = c.setting;
  ASSERT_TRUE(SysWriteProfileString(m_context, u"SourceControl", setting.c_str(), program.c_str()));
  if (c.arguments) {
    ASSERT_TRUE(SysWriteProfileString(m_context, u"SourceControl", (setting + u"Arguments").c_str(), c.arguments));
  }
  const std::u16string title = c.title;
  const Lines lines = Run(c.item, c.command, u"", nullptr, title + u" completed.");
  EXPECT_EQ((Lines{title, c.started, title + u" completed."}), lines);
  // The viewer outlives the task: its record comes after the command ended.
  const std::string record = TakeViewerRecord();
  EXPECT_NE(std::string::npos, record.find(c.seen)) << record;
  EXPECT_NE(std::string::npos, record.find(text::ToUtf8(Path(c.path)))) << record;
}

INSTANTIATE_TEST_SUITE_P(
    Painter, ViewerFromTheMenuTest,
    testing::Values(
        ViewerCase{"GitDiff", SourceControlNS::kSystemGit, kMainObject, 1662, u"Git Diff", u"qxdiffview",
                   u"GitDiffProgram", u"%base %mine", u"Started the diff viewer successfully.", "\n+// mine",
                   u"ws\\ws_objects\\app.qxl.src\\w_main.srw"},
        ViewerCase{"SvnDiff", SourceControlNS::kSystemSubversion, kMainObject, 1661, u"SVN Diff", u"qxdiffview",
                   u"SvnDiffProgram", u"%base %mine", u"Started the diff viewer successfully.", "\n+// mine",
                   u"ws\\ws_objects\\app.qxl.src\\w_main.srw"},
        ViewerCase{"GitShowLog", SourceControlNS::kSystemGit, kLibrary, 1664, u"Git Show Log", u"qxlogview",
                   u"GitShowLogProgram", nullptr, u"Started the log viewer successfully.", "seed",
                   u"ws\\ws_objects\\app.qxl.src"},
        // The viewer asks the server itself: only its request is ours to check.
        ViewerCase{"SvnShowLog", SourceControlNS::kSystemSubversion, kLibrary, 1663, u"SVN Show Log", u"qxlogview",
                   u"SvnShowLogProgram", nullptr, u"Started the log viewer successfully.", "argument: /path:",
                   u"ws\\ws_objects\\app.qxl.src"}),
    [](const testing::TestParamInfo<ViewerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sctest
