// The workspace commands through the painter as a person uses them: the sample under no source control is
// added to Git or Subversion from the workspace's menu, a Git workspace is pushed after a log-on; every dialog
// answered on screen, the results read back with git, svn and the registry.
#include <gtest/gtest.h>

#include <automation.h>

#include <string>
#include <vector>

#include "commit_dialog_reading.h"
#include "source_control_e2e.h"
#include "sourcecontrolui/commit_confirm_dialog.h"
#include "sourcecontrolui/workspace_connect_dialog.h"
#include "testkit/automation_guard.h"
#include "testkit/sample_repositories.h"

#include <qxsys190/ide_messages.h>

namespace sctest {
namespace {

using namespace SourceControlNS;
using committest::WaitUntil;

// Drives the add, push and connect commands through real windows and then checks each result
// outside the painter. A test registers its dialog handlers on a guard first, then RunOnWorkspace
// adds the handler for the popup menu, opens that menu and waits for the task's closing line in
// the output. Handlers sharing a caption are used up in order of registration, so that order is
// part of each test. The settings the engine stored are found by walking the registry, the
// repositories are read with command line tools. The connect tests first close the workspace that
// the fixture opened.
constexpr int kTaskWait = 60000;
// The first two ids belong to the dialog that picks the system, the last two to the author dialog;
// the kWs and kCommit ids used further down come from the dialogs' own headers.
constexpr int kSystemList = 1036;
constexpr int kUploadCheckBox = 241;
constexpr int kAuthorName = 1004;
constexpr int kAuthorEmail = 1006;

class WorkspaceCommandTest : public PainterCommandTest {
 protected:
  void SetUp() override {
    PainterCommandTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before the next step relies on what the base prepared.
    if (HasFatalFailure()) return;
    UseNoSystem();
  }

  // Right-clicks the workspace, picks the command and waits for the task's closing line while the guard
  // answers the dialogs in their order; the lines the task wrote.
  Lines RunOnWorkspace(UINT command, testkit::AutomationGuard& guard, const std::u16string& completed) {
    KeepOutputTab();
    // Only lines past this count belong to the run. The push test waits for "Git push completed."
    // twice, and without the count the second wait would end at once on the first push's line.
    const size_t before = OutputLines().size();
    auto written = [&] {
      Lines lines = OutputLines();
      return lines.size() > before ? Lines(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()) : Lines{};
    };
    bool picked = false;
    menustest::MenuLines shown;
    // The handler runs while the right-click below is being processed and reports back through
    // picked and shown. The command id is turned into the label the menu shows, so the choice goes
    // by text as a user's would. Without a matching entry the menu is cancelled, which lets the
    // run go on to the failure message that prints the menu.
    guard.On(automation::ModalKind::PopupMenu, u"", [&](const automation::Modal& menu) {
      shown = menustest::RenderMenu(menu.menu);
      const std::u16string label = LabelOf(shown, command);
      picked = !label.empty() && automation::ChooseMenuItemByText(label);
      if (!picked) menu.cancel();
    });
    HTREEITEM root = TreeItem(u"");
    EXPECT_TRUE(root && automation::RightClickTreeItem(TreeControl(), root));
    EXPECT_TRUE(picked) << "no entry " << command << " in the menu:\n" << testing::PrintToString(shown) << "\n"
                        << automation::RenderUtf8(TreeControl());
    // The output is read afresh on each try, and the closing line must match as a whole, not as
    // part of a longer line.
    EXPECT_TRUE(WaitUntil(
        [&] {
          const Lines lines = written();
          return std::find(lines.begin(), lines.end(), completed) != lines.end();
        },
        kTaskWait))
        << testing::PrintToString(written());
    // The closing line can show before the work queued behind it is done. One idle round and a
    // pump let that finish, and the output is then read again so that late lines are returned too.
    m_host->RunIdle();
    automation::PumpMessages();
    return written();
  }

  static std::u16string Text(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }
  static void Type(HWND dialog, int id, const std::u16string& text) {
    EXPECT_TRUE(automation::ReplaceText(GetDlgItem(dialog, id), text)) << id;
  }
  static bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }

  // The system dialog: Subversion is offered first and the libraries' check box never shows.
  static void ChooseSystem(HWND dialog, const std::u16string& system) {
    EXPECT_EQ(u"Subversion (SVN)", Text(dialog, kSystemList));
    EXPECT_FALSE(Visible(dialog, kUploadCheckBox));
    // Subversion is already selected, so for the Git test this is a real change, while the
    // Subversion test picks the row that is current.
    EXPECT_TRUE(automation::SelectRowByText(GetDlgItem(dialog, kSystemList), system));
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDOK)));
  }

  // The commit dialog once its list came: one file unticked, a comment, OK.
  static void ConfirmAllBut(HWND dialog, const std::u16string& unticked, const std::u16string& comment) {
    // The list is filled after the dialog opens, so a click before that would find no row. A
    // failed ASSERT leaves only this helper, with OK not pressed.
    ASSERT_TRUE(WaitForList(dialog));
    // The rows start ticked, so a single click takes the file out of the commit; the callers later
    // check that it is absent from the repository.
    EXPECT_TRUE(ClickRow(dialog, unticked)) << testing::PrintToString(FileRows(dialog));
    Type(dialog, kCommitComment, comment);
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDOK)));
  }

  // The values under the workspace's "SourceControlVersion2" key, wherever the engine keeps it.
  static std::u16string StoredSetting(const std::u16string& name) {
    // Stays empty when the key or the value is missing, which fails a comparison with an expected
    // text. If several keys of that name hold the value, the last one visited wins.
    std::u16string found;
    // A std::function, because the lambda calls itself and needs a name it can capture. The flag
    // says whether the key at hand is a settings key: such a key is read and not descended into,
    // other keys are only searched for children.
    std::function<void(HKEY, bool)> walk = [&](HKEY key, bool settings) {
      if (settings) {
        // Zeroed because the registry does not promise a terminator on a stored string. A value
        // too long for the buffer makes the query fail and is passed over.
        WCHAR value[1024] = {};
        DWORD bytes = sizeof(value);
        if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value), &bytes) ==
            ERROR_SUCCESS)
          found = value;
        return;
      }
      WCHAR child[512];
      for (DWORD i = 0;; ++i) {
        // In and out parameter: the call replaces the buffer size with the length of the name
        // found, so it must be set again on each turn or the next longer name would not fit.
        DWORD length = 512;
        if (RegEnumKeyExW(key, i, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY opened = nullptr;
        // A child that cannot be opened is skipped, and the walk goes on with its siblings.
        if (RegOpenKeyExW(key, child, 0, KEY_READ, &opened) != ERROR_SUCCESS) continue;
        walk(opened, std::u16string(child) == u"SourceControlVersion2");
        RegCloseKey(opened);
      }
    };
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &root) != ERROR_SUCCESS) return {};
    walk(root, false);
    RegCloseKey(root);
    return found;
  }

  // The painter opens again on the IDE without a workspace.
  void WithoutWorkspace() {
    // The painter goes before the workspace it shows, and a new one is opened only once the IDE
    // has none.
    ClosePainter();
    ASSERT_TRUE(m_host->CloseWorkspace());
    ASSERT_TRUE(OpenPainter(1025));
    // Taken and dropped, so that the events ConnectTest reads later start after this close.
    qxsys::TakeIdeEvents();
  }

  // The commands name remote.git, repo and copy/sample relative to the host's folder, and some
  // rely on shell syntax such as && and pipes.
  std::string Tool(const std::string& command) const { return testkit::RunTool(HostPath(), command); }
};

TEST_F(WorkspaceCommandTest, AddToGitThenPushAfterTheLogOn) {
  // One character more than the author dialog keeps: 121 are typed, and 120 are expected in the
  // registry below.
  const std::u16string name(121, u'a');
  testkit::AutomationGuard guard;
  // Two different dialogs carry this caption. This handler takes the first, which picks the
  // system; the one registered after the author dialog takes the commit list.
  guard.OnDialog(u"Add to Source Control", [&](const automation::Modal& shown) { ChooseSystem(shown.window, u"Git"); });
  guard.OnDialog(u"Author Information", [&](const automation::Modal& shown) {
    HWND dialog = shown.window;
    // The name is left empty on purpose, so the first OK must bring the message box, keep the
    // dialog open and put the focus on the field at fault. Only then is the name typed and OK
    // pressed again.
    Type(dialog, kAuthorEmail, u"ann@example.org");
    const Box empty = PressForBox(dialog, IDOK);
    EXPECT_EQ(u"Source Control", empty.caption);
    EXPECT_EQ(u"Author Name cannot be empty.", empty.text);
    EXPECT_EQ(GetDlgItem(dialog, kAuthorName), GetFocus());
    Type(dialog, kAuthorName, name);
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDOK)));
  });
  guard.OnDialog(u"Add to Source Control", [&](const automation::Modal& shown) {
    ConfirmAllBut(shown.window, u"orders.qxm", u"first upload");
  });
  const Lines added = RunOnWorkspace(1644, guard, u"Adding to source control completed.");
  EXPECT_EQ(1u, Count(added, u"Add to source control success.")) << testing::PrintToString(added);

  const std::string log = Git("log --name-status --format=%s");
  // Position 0 means the output opens with this subject, so the newest commit carries the comment
  // typed in the dialog. The name-status lines after it have the form "A", a tab and the path.
  EXPECT_EQ(0u, log.find("first upload\n")) << log;
  EXPECT_NE(std::string::npos, log.find("A\tapp.qxl\n")) << log;
  EXPECT_NE(std::string::npos, log.find("A\tws_objects/app.qxl.src/w_main.srw\n")) << log;
  EXPECT_EQ(std::string::npos, log.find("orders.qxm")) << "unticked";
  EXPECT_EQ(u"Git", StoredSetting(u"Type"));
  EXPECT_EQ(std::u16string(120, u'a'), StoredSetting(u"Author")) << "the author dialog keeps 120 characters";
  EXPECT_EQ(u"ann@example.org", StoredSetting(u"email"));

  // The push asks for the log-on first: the Git layout with the workspace given.
  const std::u16string remote = Path(u"remote.git");
  guard.OnDialog(u"Git Login", [&](const automation::Modal& shown) {
    HWND dialog = shown.window;
    EXPECT_TRUE(Visible(dialog, kWsAuthorName) && Visible(dialog, kWsAuthorEmail));
    EXPECT_EQ(u"You must create the remote repository before adding the workspace source files to it.",
              Text(dialog, kWsFooter));
    EXPECT_EQ(u"sample", Text(dialog, kWsRepositoryName));
    EXPECT_EQ(Path(u"ws"), Text(dialog, kWsCheckoutFolder));
    // The workspace already exists, so its name and folder are shown but cannot be changed.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kWsRepositoryName)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kWsCheckoutFolder)));
    // A bad address first, then the real one in the same dialog: the refusal must leave the dialog
    // usable and the focus on the address.
    Type(dialog, kWsUrl, u"nonsense://remote");
    EXPECT_EQ(u"Repository URL is invalid.", PressForBox(dialog, kWsTestConnection).text);
    EXPECT_EQ(GetDlgItem(dialog, kWsUrl), GetFocus());
    Type(dialog, kWsUrl, remote);
    const Box tested = PressForBox(dialog, kWsTestConnection);
    EXPECT_EQ(u"Test Connection", tested.caption);
    EXPECT_EQ(u"Test connection succeeded.", tested.text);
    Type(dialog, kWsAuthorName, u"Ann");
    Type(dialog, kWsAuthorEmail, u"ann@example.org");
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDOK)));
  });
  const Lines pushed = RunOnWorkspace(1645, guard, u"Git push completed.");
  EXPECT_EQ(1u, Count(pushed, u"Push workspace success.")) << testing::PrintToString(pushed);
  // Asking for all refs makes the check independent of the branch name, and the exact match shows
  // that the remote holds this one commit and nothing else.
  EXPECT_EQ("first upload\n", Tool("git --git-dir=remote.git log --format=%s --all"));

  // The remote is known now: the next push asks for no log-on (an unanswered dialog would fail the test).
  Edit("ws_objects/app.qxl.src/w_main.srw");
  // Committed with git itself, so this run covers the push alone. The -a option takes changed
  // tracked files only, which leaves the unticked orders.qxm out again.
  Git("commit -q -am second");
  const Lines again = RunOnWorkspace(1645, guard, u"Git push completed.");
  EXPECT_EQ(1u, Count(again, u"Push workspace success.")) << testing::PrintToString(again);
  EXPECT_EQ("second\nfirst upload\n", Tool("git --git-dir=remote.git log --format=%s --all"));
}

TEST_F(WorkspaceCommandTest, AddToSubversionAfterTheLogOn) {
  const std::u16string url = text::FromUtf8(testkit::SvnFileUrl(HostPath()));
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Add to Source Control",
                 [&](const automation::Modal& shown) { ChooseSystem(shown.window, u"Subversion (SVN)"); });
  guard.OnDialog(u"SVN Login", [&](const automation::Modal& shown) {
    HWND dialog = shown.window;
    EXPECT_FALSE(Visible(dialog, kWsAuthorName) || Visible(dialog, kWsAuthorEmail));
    EXPECT_EQ(u"A folder named \"sample\" will be created under the repository URL for storing the workspace "
              u"source files.",
              Text(dialog, kWsFooter));
    // Both fields start empty and are left so; the file URL is all this log-on needs.
    EXPECT_EQ(u"", Text(dialog, kWsUserId));
    EXPECT_EQ(u"", Text(dialog, kWsPassword));
    Type(dialog, kWsUrl, url);
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDOK)));
  });
  guard.OnDialog(u"Add to Source Control", [&](const automation::Modal& shown) {
    ConfirmAllBut(shown.window, u"orders.qxm", u"first upload");
  });
  const Lines added = RunOnWorkspace(1644, guard, u"Adding to source control completed.");
  EXPECT_EQ(1u, Count(added, u"Add to source control success.")) << testing::PrintToString(added);
  const std::string listed = Tool(testkit::SvnCommand(Home(), "ls -R " + testkit::SvnFileUrl(HostPath()) + "/sample"));
  EXPECT_NE(std::string::npos, listed.find("app.qxl\n")) << listed;
  EXPECT_NE(std::string::npos, listed.find("ws_objects/app.qxl.src/w_main.srw\n")) << listed;
  EXPECT_EQ(std::string::npos, listed.find("orders.qxm")) << "unticked";
  EXPECT_EQ(u"Subversion (SVN)", StoredSetting(u"Type"));
  // The dialog was given the repository's URL, but the stored one includes the folder made for the
  // workspace.
  EXPECT_EQ(url + u"/sample", StoredSetting(u"ServerURL"));
  // The folder first, then every ticked file in one commit with the comment.
  EXPECT_EQ("2\n", Tool("svnlook youngest repo"));
  // Without a revision svnlook reads the youngest, here revision 2, so this and the list of
  // changes below describe the commit of the files and not the creation of the folder.
  EXPECT_EQ("first upload\n", Tool("svnlook log repo"));
  const std::string committed = Tool("svnlook changed repo");
  EXPECT_NE(std::string::npos, committed.find("A   sample/ws_objects/app.qxl.src/w_main.srw\n")) << committed;
  EXPECT_EQ(std::string::npos, committed.find("orders.qxm")) << committed;

}

// ---- Connect to Workspace, from the painter of an IDE without a workspace ----

struct ConnectCase {
  const char* name;
  std::u16string system;  // as the dialog's list shows it
  // Used by the Git case only. The Subversion import needs a URL that is known only once the
  // fixture runs, so the test builds that command itself.
  std::string seed;       // puts the sample into the repository
  // For Git the commit subjects, for Subversion the number of revisions.
  std::string log;        // what the checkout's log shows
  bool git;
};

class ConnectTest : public WorkspaceCommandTest, public testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectTest, ChecksTheWorkspaceOutThereAndOpensIt) {
  const ConnectCase& c = GetParam();
  // The repository must hold the sample before the dialog is answered, since connecting checks out
  // what is there.
  Tool(c.git ? c.seed : testkit::SvnCommand(Home(), "import -q -m seed sample " + testkit::SvnFileUrl(HostPath())));
  WithoutWorkspace();
  const std::u16string url = c.git ? Path(u"remote.git") : text::FromUtf8(testkit::SvnFileUrl(HostPath()));
  const HWND frame = m_host->Frame();
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Connect to Workspace", [&](const automation::Modal& shown) {
    HWND dialog = shown.window;
    EXPECT_TRUE(automation::SelectRowByText(GetDlgItem(dialog, kWsSystemList), c.system));
    Type(dialog, kWsUrl, url);
    Type(dialog, kWsRepositoryName, u"sample");
    Type(dialog, kWsCheckoutFolder, Path(u"copy\\sample"));
    if (c.git) {
      Type(dialog, kWsAuthorName, u"Ann");
      Type(dialog, kWsAuthorEmail, u"ann@example.org");
    }
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDOK)));
  });
  // The IDE's frame, sampled from the download's start until the workspace is open.
  size_t downloading = 0, enabledWhileDownloading = 0;
  // Counts a tick only between two output lines: the download has been announced and the opening
  // not yet reported. Ticks outside that span say nothing about the frame.
  std::function<void()> sample = [&] {
    const Lines now = OutputLines();
    if (Count(now, u"Starting to download workspace...") > 0 && Count(now, u"Open workspace success.") == 0) {
      ++downloading;
      enabledWhileDownloading += IsWindowEnabled(frame) != 0;
    }
  };
  // SetTimer takes a plain function pointer, so its lambda can capture nothing and reaches the
  // local sampler through this static.
  static std::function<void()>* t_sample;
  t_sample = &sample;
  // With no window the timer gets an id of its own, which KillTimer needs later. The callback runs
  // whenever messages are dispatched, so it samples during the waits inside RunOnWorkspace.
  const UINT_PTR timer = SetTimer(nullptr, 0, 2, [](HWND, UINT, UINT_PTR, DWORD) { (*t_sample)(); });
  const Lines lines = RunOnWorkspace(1643, guard, u"Connecting to workspace completed.");
  // Stopped before the sampler goes out of scope, as the static still points to it.
  KillTimer(nullptr, timer);
  // At least one sample must fall into the download, otherwise the zero expected next would prove
  // nothing.
  EXPECT_LT(0u, downloading);
  EXPECT_EQ(0u, enabledWhileDownloading) << "disabled from the download's start until the workspace is open";
  EXPECT_TRUE(IsWindowEnabled(frame));
  // Progress lines vary with the transfer, so they are left out of what is counted and printed.
  Lines summary;
  for (const auto& line : lines)
    if (line.find(u"received objects") == std::u16string::npos && line.rfind(u"Checking out", 0) != 0)
      summary.push_back(line);
  EXPECT_EQ(1u, Count(summary, u"Open workspace success.")) << testing::PrintToString(summary);
  // svn log -q prints one line starting with "r" for each revision between dashed separators;
  // after the single import grep counts 1.
  EXPECT_EQ(c.log, Tool(c.git ? "cd copy/sample && git log --format=%s"
                              : testkit::SvnCommand(Home(), "log -q copy/sample | grep -c '^r'")));
  std::u16string opened;
  for (const auto& event : qxsys::TakeIdeEvents())
    if (event.call == "QX_OpenWorkspace_SrcCtrl") opened = event.text;
  EXPECT_EQ(Path(u"copy\\sample\\sample.qxw"), opened);
  EXPECT_TRUE(m_host->HasWorkspace());
  // Here the URL is stored as typed, whereas adding to Subversion stores it with the folder's name
  // appended.
  EXPECT_EQ(url, StoredSetting(u"ServerURL"));
}

// The Git seed clones the bare remote, copies the sample in, commits under an identity given on
// the command line, so none need be configured, and pushes to master by its full ref name,
// whatever the clone's own branch is called.
INSTANTIATE_TEST_SUITE_P(
    Systems, ConnectTest,
    testing::Values(ConnectCase{"Git", u"Git",
                                "git clone -q remote.git seed 2>&1 && cp -r sample/. seed/ && cd seed && git add -A && "
                                "git -c user.name=A -c user.email=a@example.org commit -q -m seed && "
                                "git push -q origin HEAD:refs/heads/master",
                                "seed\n", true},
                    ConnectCase{"Subversion", u"Subversion (SVN)", "", "1\n", false}),
    [](const testing::TestParamInfo<ConnectCase>& info) { return std::string(info.param.name); });

TEST_F(WorkspaceCommandTest, ACancelledConnectDialogWritesItsFourLines) {
  WithoutWorkspace();
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Connect to Workspace",
                 [&](const automation::Modal& shown) { EXPECT_TRUE(automation::Click(GetDlgItem(shown.window, IDCANCEL))); });
  // The whole output is compared, so an extra line fails the test as well. The closing line comes
  // after a cancel too, which is why the same wait works here.
  EXPECT_EQ((Lines{u"Connecting to workspace", u"Login is cancelled.", u"User has cancelled the operation.",
                   u"Connecting to workspace completed."}),
            RunOnWorkspace(1643, guard, u"Connecting to workspace completed."));
}

}  // namespace
}  // namespace sctest
