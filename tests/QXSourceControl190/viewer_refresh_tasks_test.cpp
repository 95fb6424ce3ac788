// The commands that hand an item to an outside program (Git and SVN Diff and Show Log, Open Containing
// Folder), Refresh and the library download command, on a clone of the sample workspace.
#include <gtest/gtest.h>

#include <win/shell.h>

#include "ISourceControl/Workflow/log_viewer.h"
#include "git_workspace_fixture.h"

namespace {

using namespace enginetest;

// Adds to the Git workspace fixture a workspace item and a library item with known paths, and a
// shell opener that accepts each request, so a command that asks the shell to open something
// succeeds without opening a window.
class ViewerTaskTest : public GitWorkspaceTaskTest {
 protected:
  void SetUp() override {
    GitWorkspaceTaskTest::SetUp();
    // The fake looks an item's path up by the item's address, so both items need their entry
    // before a command runs on them.
    m_fake->itemPaths[&m_workspaceItem] = Path(u"ws\\sample.qxw");
    m_fake->itemPaths[&m_libraryItem] = Path(u"ws\\app.qxl");
    // The shell requests are recorded outside the fixture. Those of an earlier test would
    // otherwise be counted in this one.
    platform::ClearShellRequests();
    platform::SetShellOpener([](const platform::ShellRequest&) { return true; });
  }
  void TearDown() override {
    // The opener, too, is held outside the fixture and would stay in place for the tests that run
    // after this one in the same process.
    platform::SetShellOpener(nullptr);
    GitWorkspaceTaskTest::TearDown();
  }
  // The host folder of the test programs, where the viewers are built.
  static std::filesystem::path ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }
  // A later call replaces the earlier path of the same item. The loops over tables rely on this
  // when they run one command on m_fileSelection with item after item.
  void SelectFile(const std::u16string& path) { m_fake->itemPaths[&m_fileItem] = path; }

  FakeItem m_libraryItem;
  // Points to the item above. Members are destroyed in reverse order, so the selection goes before
  // the item it refers to.
  FakeSelection m_librarySelection{{&m_libraryItem}};
};

// ---- Diff ----

TEST_F(ViewerTaskTest, GitDiffStartsTheViewerOnTheCommittedAndTheWorkingText) {
  // The change is appended but not committed, so the committed and the working text differ. The
  // line break in front puts "// mine" on a line of its own whatever the file ends with, which the
  // search for it at a line's start needs.
  Tool("printf '\\r\\n// mine\\r\\n' >> ws/" + kSources + m_source);
  m_fake->settings[u"GitDiffProgram"] = BesideTests(u"qxdiffview");
  m_fake->settings[u"GitDiffProgramArguments"] = u"%base %mine";
  SelectFile(SourcePath());
  // The number beside each text tells its place in the task: 0 opens it, 1 is for the lines
  // between, 2 closes it.
  EXPECT_EQ((TaskLines{{u"Git Diff", 0}, {u"Started the diff viewer successfully.", 1}, {u"Git Diff completed.", 2}}),
            Run(1662, &m_fileSelection));
  const std::string record = TakeViewerRecord();
  // The plus sign shows the direction of the comparison: the appended line is new in the working
  // text, not removed from it.
  EXPECT_NE(std::string::npos, record.find("\n+// mine")) << record;
  EXPECT_NE(std::string::npos, record.find("\nfile: " + text::ToUtf8(SourcePath()) + "\n")) << record;

  // A library has nothing to compare: not a line.
  EXPECT_EQ(TaskLines{}, Run(1662, &m_librarySelection));
}

TEST_F(ViewerTaskTest, DiffStartFailuresAreNamedByTheirCause) {
  // The two files fail for different reasons: "plain" has no execute permission and is reported as
  // access denied, while "script" may be executed but has no form the system can run, which gives
  // the line about an invalid application.
  Write(u"tools\\plain", "not a program\n");
  Write(u"tools\\script", "words without an interpreter line\n");
  std::filesystem::permissions(HostPath(u"tools\\script"), std::filesystem::perms::owner_all);
  SelectFile(SourcePath());
  struct Case {
    std::u16string program;
    std::u16string line;
  };
  // The folder "tools" exists through the files written above and "missing" does not, so a missing
  // program and a missing folder get different lines. Angle brackets are not allowed in a Windows
  // file name; this cause has no text of its own and falls to the general line with the error
  // code.
  const Case cases[] = {
      {u"", u"Please first specify the diff viewer in the Source Control Advanced Settings of the workspace."},
      {Path(u"tools\\nothing"), u"Executable of the diff viewer is not found."},
      {Path(u"missing\\viewer"), u"The system cannot find the path specified."},
      {Path(u"tools\\plain"), u"Access to the diff viewer is denied."},
      {Path(u"tools\\script"), u"It is not a valid Win32 application."},
      {Path(u"tools\\view<er>"), u"Failed to start the diff viewer. Error code : 123."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.line));
    m_fake->settings[u"GitDiffProgram"] = c.program;
    m_fake->settings[u"GitDiffProgramArguments"] = u"%mine";
    // A failed start is an ordinary line of the task, and the closing line is the same as after a
    // success.
    EXPECT_EQ((TaskLines{{u"Git Diff", 0}, {c.line, 1}, {u"Git Diff completed.", 2}}), Run(1662, &m_fileSelection));
  }
}

// ---- Show log ----

TEST_F(ViewerTaskTest, GitShowLogStartsTheLogViewerOnTheLibrarysSourceFolder) {
  m_fake->settings[u"GitShowLogProgram"] = BesideTests(u"qxlogview");
  EXPECT_EQ((TaskLines{{u"Git Show Log", 0}, {u"Started the log viewer successfully.", 1}, {u"Git Show Log completed.", 2}}),
            Run(1664, &m_librarySelection));
  // The viewer outlives the task: its record comes after the command ended.
  const std::string record = TakeViewerRecord();
  EXPECT_NE(std::string::npos, record.find("seed")) << "the commit made\n" << record;
  // The selection names the library ws\app.qxl, yet the viewer must receive
  // ws\ws_objects\app.qxl.src, the folder with the library's sources. The command translates the
  // path before it starts the viewer.
  EXPECT_NE(std::string::npos, record.find(text::ToUtf8(Path(u"ws\\ws_objects\\app.qxl.src")))) << record;
}

TEST_F(ViewerTaskTest, ALogViewerWhosePathHoldsABlankStartsItself) {
  std::filesystem::create_directories(HostPath() / "my tools");
  // Both the folder and the link have a blank in their names, so an unquoted command line could be
  // split in two places. The link leads to the real viewer, which can then leave its record.
  std::filesystem::create_symlink(ProgramFolder() / "qxlogview", HostPath() / "my tools" / "log view");
  // A program the unquoted first word would name, which must not run.
  Write(u"my", "#!/bin/sh\ntouch \"$(dirname \"$0\")/wrong\"\n");
  // Without the execute permission this program could not run at all, and the check for "wrong" at
  // the end would prove nothing.
  std::filesystem::permissions(HostPath(u"my"), std::filesystem::perms::owner_all);
  m_fake->settings[u"SvnShowLogProgram"] = Path(u"my tools\\log view");
  SelectFile(SourcePath());
  EXPECT_EQ((TaskLines{{u"SVN Show Log", 0}, {u"Started the log viewer successfully.", 1}, {u"SVN Show Log completed.", 2}}),
            Run(1663, &m_fileSelection));
  EXPECT_NE(std::string::npos, TakeViewerRecord().find(text::ToUtf8(SourcePath())));
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "wrong"));
}

TEST_F(ViewerTaskTest, LogStartFailuresAreNamedByTheirCause) {
  Write(u"tools\\plain", "not a program\n");
  SelectFile(SourcePath());
  struct Case {
    LONG command;
    std::u16string program;
    std::u16string line;
  };
  // The wording differs between the commands: "show log program" for Git but "show log" for SVN,
  // and "Error code : 123" for Git but "Error code: 123" for SVN. The lines are compared whole, so
  // one text shared by both commands would fail a row.
  const Case cases[] = {
      {1664, u"", u"Please first specify the show log program in the Source Control Advanced Settings of the workspace."},
      {1663, u"", u"Please first specify the show log in the Source Control Advanced Settings of the workspace."},
      {1664, Path(u"tools\\nothing"), u"Executable of the log viewer is not found."},
      {1663, Path(u"missing\\viewer"), u"The system cannot find the path specified."},
      {1664, Path(u"tools\\plain"), u"Access to the log viewer is denied."},
      {1664, Path(u"tools\\view<er>"), u"Failed to start the log viewer. Error code : 123."},
      {1663, Path(u"tools\\view<er>"), u"Failed to start the log viewer. Error code: 123."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.line));
    // Each row fills the setting of its own command and expects that command's title in the first
    // and last line.
    const bool git = c.command == 1664;
    m_fake->settings[git ? u"GitShowLogProgram" : u"SvnShowLogProgram"] = c.program;
    const std::u16string title = git ? u"Git Show Log" : u"SVN Show Log";
    EXPECT_EQ((TaskLines{{title, 0}, {c.line, 1}, {title + u" completed.", 2}}), Run(c.command, &m_fileSelection));
  }
}

TEST_F(ViewerTaskTest, TheLogCommandLineIsBuiltWhole) {
  // The path has 3 + 300 = 303 characters, more than the 260 of MAX_PATH, so a command line built
  // in a buffer of that size would come out cut.
  const std::u16string path = u"C:\\" + std::u16string(300, u'a');
  EXPECT_EQ(u"viewer /command:log /path:\"" + path + u"\"", BuildLogViewerCommand(u"viewer", path));
  // The program gets quotes when it holds a blank, whereas the item's path is quoted even when it
  // is as short as "x".
  EXPECT_EQ(u"\"C:\\my tools\\v\" /command:log /path:\"x\"", BuildLogViewerCommand(u"C:\\my tools\\v", u"x"));
  // A program that already comes in quotes must not get a second pair; the result equals the one
  // for the bare path.
  EXPECT_EQ(u"\"C:\\my tools\\v\" /command:log /path:\"x\"", BuildLogViewerCommand(u"\"C:\\my tools\\v\"", u"x"));
}

// ---- Open containing folder ----

TEST_F(ViewerTaskTest, OpenContainingFolderOpensTheExplorerAtTheItem) {
  struct Case {
    std::u16string item;
    std::u16string parameters;
  };
  // A folder is opened itself, while a file is shown selected in its folder through "/select,".
  // For a library there are two outcomes: app.qxl leads to its source folder, shared.qxl is
  // selected like a plain file.
  const Case cases[] = {
      {Path(u"ws\\ws_objects"), Path(u"ws\\ws_objects")},
      {SourcePath(), u"/select," + SourcePath()},
      {Path(u"ws\\app.qxl"), Path(u"ws\\ws_objects\\app.qxl.src")},
      {Path(u"ws\\shared.qxl"), u"/select," + Path(u"ws\\shared.qxl")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.item));
    // Emptied in each pass, so that the count of one below is for this item alone.
    platform::ClearShellRequests();
    SelectFile(c.item);
    EXPECT_EQ((TaskLines{{u"Open Containing Folder", 0},
                         {u"Open containing folder succeeded.", 1},
                         {u"Open Containing Folder completed.", 2}}),
              Run(1665, &m_fileSelection));
    const auto requests = platform::ShellRequests();
    // An assertion that ends the test, since the lines after it read the first request and would
    // reach past the end of an empty list.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(u"open", requests[0].verb);
    EXPECT_EQ(u"explorer.exe", requests[0].file);
    EXPECT_EQ(c.parameters, requests[0].parameters);
    EXPECT_EQ(SW_SHOWNORMAL, requests[0].show);
  }
}

TEST_F(ViewerTaskTest, OpenContainingFolderNamesAMissingItemAndARefusedStart) {
  SelectFile(Path(u"ws\\gone.srw"));
  EXPECT_EQ((TaskLines{{u"Open Containing Folder", 0},
                       {u"Unable to open the containing folder: " + Path(u"ws\\gone.srw") +
                            u". It might have been deleted or existing permissions might be insufficient.",
                        1},
                       {u"Open Containing Folder completed.", 2}}),
            Run(1665, &m_fileSelection));
  // The opener set up by the fixture would have accepted a request, so the empty list shows that a
  // missing item is noticed before the shell is asked.
  EXPECT_TRUE(platform::ShellRequests().empty());

  // The item exists this time, so the command gets as far as the shell. The opener's false then
  // becomes the failure line with an error code.
  platform::SetShellOpener([](const platform::ShellRequest&) { return false; });
  SelectFile(SourcePath());
  EXPECT_EQ((TaskLines{{u"Open Containing Folder", 0},
                       {u"Failed to open the containing folder: " + SourcePath() + u". Error code: 1155.", 1},
                       {u"Open Containing Folder completed.", 2}}),
            Run(1665, &m_fileSelection));
}

// ---- Library download ----

TEST_F(ViewerTaskTest, TheLibraryDownloadKeepsItsSelectionUntilTheNextAndWritesNothing) {
  for (auto& selection : m_selections) selection.AddRef();  // the references the caller hands over
  EXPECT_EQ(0, CSourceControl::GetInstance()->ExecuteCommand(&m_selections[0], m_host.get(), 1658));
  // The count of 2 includes the reference handed over, which is still held after the call has
  // returned. It is given up when the next command brings its own selection, and the first one
  // drops to 1.
  EXPECT_EQ(2u, m_selections[0].Refs());
  EXPECT_EQ(0, CSourceControl::GetInstance()->ExecuteCommand(&m_selections[1], m_host.get(), 1658));
  EXPECT_EQ(1u, m_selections[0].Refs()) << "released by the second command";
  EXPECT_EQ(2u, m_selections[1].Refs());
  // No task is left running, and unlike the other commands this one writes neither an opening nor
  // a closing line.
  EXPECT_EQ(0, Helper().IsBusy());
  EXPECT_TRUE(m_fake->TakeLines().empty());
}

// ---- Refresh ----

TEST_F(ViewerTaskTest, RefreshFollowsTheFirstRuleThatApplies) {
  // The library stands first in the selection and a scanned library is on offer as well, yet the
  // workspace alone is imported. The kind of the item decides, not its position.
  FakeSelection both{{&m_libraryItem, &m_workspaceItem}};
  m_fake->scannedPaths = {Path(u"ws\\app.qxl")};
  const TaskLines expected{{u"Refresh", 0}, {u"Refreshing, please wait...", 1}, {u"Refresh completed.", 2}};
  EXPECT_EQ(expected, Run(1655, &both));
  // A recorded call starts with a number for the kind of import: 1 with the workspace file, 3 with
  // a library and its target. A workspace import has no second path, hence the blank at the end.
  EXPECT_EQ((std::vector<std::string>{"1 " + text::ToUtf8(Path(u"ws\\sample.qxw")) + " "}), Calls("import-and-compile"))
      << "only the workspace";
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[0]}, m_fake->notifiedBrowsers);

  // Cleared so that the checks after the next run see that run alone.
  m_fake->compilerCalls.clear();
  m_fake->notifiedBrowsers.clear();
  m_fake->scannedPaths.clear();
  FakeSelection none;
  EXPECT_EQ(expected, Run(1655, &none));
  EXPECT_TRUE(m_fake->compilerCalls.empty());
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[0]}, m_fake->notifiedBrowsers) << "nothing to do is a success";

  m_fake->compilerCalls.clear();
  m_fake->scannedPaths = {Path(u"ws\\app.qxl")};
  // With only the library selected, the scanned path is imported into the library, and the call
  // names the target app.qxt as well.
  EXPECT_EQ(expected, Run(1655, &m_librarySelection));
  EXPECT_EQ((std::vector<std::string>{"3 " + text::ToUtf8(Path(u"ws\\app.qxl")) + " " + text::ToUtf8(Path(u"ws\\app.qxt"))}),
            Calls("import-and-compile"));
}

TEST_F(ViewerTaskTest, RefreshWithOpenPaintersImportsNothing) {
  qxsys::AddOpenPainter(Path(u"ws\\app.qxl"));
  testkit::AutomationGuard guard;
  // The box comes up while the command runs, so its answer has to be set before Run. The same text
  // also appears as a line of the task.
  guard.OnMessageBox(u"Please close all the open painters.", IDOK);
  EXPECT_EQ((TaskLines{{u"Refresh", 0}, {u"Please close all the open painters.", 1}, {u"Refresh completed.", 2}}),
            Run(1655, &m_workspaceSelection));
  // The list of open painters lies outside the fixture, and an entry left in it would stop later
  // tests with the same box. The comparison above does not end the test when it fails, so this
  // line is still reached.
  qxsys::RemoveOpenPainter(Path(u"ws\\app.qxl"));
  EXPECT_EQ(1u, guard.Seen().size());
  EXPECT_TRUE(m_fake->compilerCalls.empty());
}

}  // namespace
