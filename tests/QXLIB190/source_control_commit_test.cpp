// Git and Subversion commands as a person runs them in the painter: right-click an item of the workspace
// tree, pick the command, answer the engine's dialog; the result is read back with git and svn.
#include <gtest/gtest.h>

#include <automation.h>

#include <chrono>
#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "commit_dialog_reading.h"
#include "source_control_painter_fixture.h"
#include "testkit/automation_guard.h"

namespace sctest {
namespace {

using Clock = std::chrono::steady_clock;

using committest::FindEndingWith;
using committest::ItemText;
using committest::StateImage;
using committest::WaitUntil;

void CollectTexts(HWND tree, HTREEITEM item, std::vector<std::u16string>& texts) {
  for (; item; item = TreeView_GetNextSibling(tree, item)) {
    texts.push_back(ItemText(tree, item));
    CollectTexts(tree, TreeView_GetChild(tree, item), texts);
  }
}

class SourceControlCommandTest : public SourceControlPainterTest {
 protected:
  // The first object source of the sample's library, as the folder names it.
  std::string Source(const std::string& extension) const {
    for (const auto& entry : std::filesystem::directory_iterator(HostPath() / "ws" / kSources))
      if (entry.path().extension() == extension) return kSources + entry.path().filename().string();
    return {};
  }
  // The painter's tree item whose label path (labels from the top, "/" between) is given.
  HTREEITEM PainterItem(const std::u16string& labels) {
    HTREEITEM item = ExpandPath(TreeControl(), labels);
    EXPECT_NE(nullptr, item) << automation::RenderUtf8(TreeControl());
    return item;
  }
  // Right-clicks the item, picks the command and lets the dialogs be answered as the guard says; waits for the
  // engine to end the command.
  void Run(testkit::AutomationGuard& guard, HTREEITEM item, const std::u16string& command) {
    guard.OnPopupMenu(command);
    ASSERT_TRUE(automation::RightClickTreeItem(TreeControl(), item));
    automation::PumpMessages();
    ASSERT_TRUE(WaitUntil([&] { return Helper()->IsBusy() == 0; }, 30000)) << "the command did not end";
    automation::PumpMessages();
  }

  static inline const std::string kSources = "ws_objects/app.qxl.src/";
};

// What the commit dialog showed and did.
struct DialogVisit {
  std::vector<std::u16string> rows;
  std::vector<int> enabledWhileWaiting;
  LONG folderState = 0;
  bool okEnabled = false;
};

class GitCommitTest : public SourceControlCommandTest {
 protected:
  void SetUp() override {
    SourceControlCommandTest::SetUp();
    UseGit();
  }
  // Answers the Git Commit dialog: waits for the list, unticks the file whose text ends with untick (none
  // when empty), types the comment and confirms.
  void AnswerCommit(testkit::AutomationGuard& guard, const std::u16string& untick, const std::u16string& comment,
                    DialogVisit& visit) {
    guard.OnDialog(u"Git Commit", [&, untick, comment](const automation::Modal& modal) {
      HWND dialog = modal.window;
      HWND tree = GetDlgItem(dialog, 1013);
      for (int id : {IDOK, 1013, 1015, 1022, 1023})
        if (IsWindowEnabled(GetDlgItem(dialog, id))) visit.enabledWhileWaiting.push_back(id);
      ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(tree) != 0; }, 20000));
      CollectTexts(tree, TreeView_GetRoot(tree), visit.rows);
      if (!untick.empty()) {
        HTREEITEM file = FindEndingWith(tree, TreeView_GetRoot(tree), untick);
        ASSERT_NE(nullptr, file);
        ASSERT_TRUE(automation::ClickTreeItemStateIcon(tree, file));
        visit.folderState = StateImage(tree, TreeView_GetParent(tree, file));
      }
      visit.okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
      ASSERT_TRUE(automation::ReplaceText(GetDlgItem(dialog, 1015), comment));
      ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
    });
  }
  void MakeConflict(const std::string& file);
  // "M\tpath" lines of the last commit and its message.
  std::set<std::string> LastCommitFiles() {
    std::set<std::string> files;
    std::string out = Git("show --name-status --format= HEAD");
    std::regex line("([AMD])\\s+(\\S+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
      files.insert((*it)[1].str() + " " + (*it)[2].str());
    return files;
  }
};

TEST_F(GitCommitTest, FromTheWorkspaceCommitsExactlyTheTickedFilesWithTheComment) {
  const std::string window = Source(".srw"), function = Source(".srf");
  ASSERT_FALSE(window.empty());
  ASSERT_FALSE(function.empty());
  Edit(window);
  Edit(function);
  Edit("ws_objects/app.qxl.src/n_added.sru", "global type n_added from nonvisualobject");
  testkit::AutomationGuard guard;
  DialogVisit visit;
  AnswerCommit(guard, text::FromUtf8(function.substr(function.rfind('/') + 1)) + u" (modified)",
               u"Changed the window, added n_added", visit);
  Run(guard, PainterItem(u"sample"), u"Git Commit");
  EXPECT_TRUE(visit.enabledWhileWaiting.empty());
  EXPECT_EQ(2, visit.folderState) << "one file of the folder unticked";
  EXPECT_TRUE(visit.okEnabled);
  EXPECT_EQ((std::set<std::string>{"M " + window, "A ws_objects/app.qxl.src/n_added.sru"}), LastCommitFiles());
  EXPECT_EQ("Changed the window, added n_added\n", Git("log -1 --format=%B").substr(0, 34) + "\n");
  EXPECT_NE(std::string::npos, Git("status --porcelain").find(function)) << "the unticked file stays changed";
}

// Another developer's change of the file, pushed; then ours of the same lines, committed, and a pull that
// stops at the conflict.
void GitCommitTest::MakeConflict(const std::string& file) {
  testkit::RunTool(HostPath(), "git clone -q remote.git elsewhere && cd elsewhere && printf 'theirs\\r\\n' >> '" + file +
                                   "' && git -c user.name=Bob -c user.email=bob@example.org commit -qam theirs && "
                                   "git push -q origin HEAD");
  Edit(file, "ours");
  Git("commit -qam ours");
  testkit::RunTool(HostPath() / "ws", "git pull -q --no-rebase origin master || true");
}

TEST_F(GitCommitTest, APendingMergeKeepsWhatTheUserTypedAndCommitsWithNothingTicked) {
  const std::string window = Source(".srw");
  MakeConflict(window);
  Edit(window, "both");
  Git("add '" + window + "'");
  testkit::AutomationGuard guard;
  std::u16string offered, kept;
  bool okWithNothingTicked = false;
  guard.OnDialog(u"Git Commit", [&](const automation::Modal& modal) {
    HWND dialog = modal.window;
    HWND box = GetDlgItem(dialog, 1015);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, 1013)) != 0; }, 20000));
    WCHAR text[1024] = {};
    GetWindowTextW(box, text, 1024);
    offered = text;
    ASSERT_TRUE(automation::ReplaceText(box, u"Merged their window change"));
    ASSERT_TRUE(automation::Click(GetDlgItem(dialog, 1023)));
    okWithNothingTicked = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    GetWindowTextW(box, text, 1024);
    kept = text;
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  });
  Run(guard, PainterItem(u"sample"), u"Git Commit");
  EXPECT_NE(std::u16string::npos, offered.find(u"Merge")) << text::ToUtf8(offered);
  EXPECT_TRUE(okWithNothingTicked);
  EXPECT_EQ(u"Merged their window change", kept);
  EXPECT_EQ("Merged their window change", Git("log -1 --format=%s").substr(0, 26));
  const std::string parents = Git("log -1 --format=%P");
  EXPECT_EQ(1, std::count(parents.begin(), parents.end(), ' ')) << "a merge commit: " << parents;
}

TEST_F(GitCommitTest, CancelWhileCollectingEndsTheCommandSoonAndCommitsNothing) {
  Edit(Source(".srw"));
  const std::string head = Git("rev-parse HEAD");
  testkit::AutomationGuard guard;
  bool okEnabled = true;
  Clock::time_point cancelled;
  guard.OnDialog(u"Git Commit", [&](const automation::Modal& modal) {
    okEnabled = IsWindowEnabled(GetDlgItem(modal.window, IDOK));
    cancelled = Clock::now();
    ASSERT_TRUE(automation::ClickButton(modal.window, u"Cancel"));
  });
  Run(guard, PainterItem(u"sample"), u"Git Commit");
  EXPECT_FALSE(okEnabled) << "nothing to confirm before the list";
  EXPECT_LT(Clock::now() - cancelled, std::chrono::milliseconds(2500));
  EXPECT_EQ(head, Git("rev-parse HEAD"));
}

class SvnCommandTest : public SourceControlCommandTest {
 protected:
  void SetUp() override {
    SourceControlCommandTest::SetUp();
    UseSvn(true);
  }
  std::string SvnAs(const std::string& user, const std::string& arguments) const {
    return Svn("--username " + user + " --password " + user + "-secret " + arguments);
  }
  // Answers the next dialog with that caption: waits for the list, reads it, lets the step act, confirms.
  void Answer(testkit::AutomationGuard& guard, const std::u16string& caption, std::function<void(HWND)> step,
              std::vector<std::u16string>* rows = nullptr) {
    guard.OnDialog(caption, [step, rows](const automation::Modal& modal) {
      HWND dialog = modal.window;
      HWND tree = GetDlgItem(dialog, 1013);
      ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(tree) != 0; }, 20000));
      if (rows) CollectTexts(tree, TreeView_GetRoot(tree), *rows);
      if (step) step(dialog);
      ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
    });
  }
};

TEST_F(SvnCommandTest, CommitKeepsTheLockWhenAsked) {
  const std::string window = Source(".srw"), function = Source(".srf");
  SvnAs("ann", "lock -q " + window);
  Edit(window);
  Edit(function);
  testkit::AutomationGuard guard;
  bool keepLocksEnabled = false;
  std::vector<std::u16string> rows;
  Answer(guard, u"SVN Commit", [&](HWND dialog) {
    HWND keepLocks = GetDlgItem(dialog, 1024);
    keepLocksEnabled = IsWindowVisible(keepLocks) && IsWindowEnabled(keepLocks);
    ASSERT_TRUE(automation::Click(keepLocks));
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(dialog, 1015), u"Kept the window locked"));
  }, &rows);
  Run(guard, PainterItem(u"sample"), u"SVN Commit");
  EXPECT_TRUE(keepLocksEnabled);
  EXPECT_NE(std::string::npos, Svn("log -l 1").find("Kept the window locked"));
  EXPECT_NE(std::string::npos, Svn("info " + window).find("Lock Owner: ann"));
  EXPECT_EQ("", Svn("status -q")) << "both files committed";
}

TEST_F(SvnCommandTest, RevertOffersOkOnlyWithSomethingTicked) {
  const std::string window = Source(".srw");
  const std::string before = Svn("cat " + window);
  Edit(window);
  testkit::AutomationGuard guard;
  std::vector<bool> okStates;
  Answer(guard, u"SVN Revert", [&](HWND dialog) {
    HWND ok = GetDlgItem(dialog, IDOK);
    okStates.push_back(IsWindowEnabled(ok));
    ASSERT_TRUE(automation::Click(GetDlgItem(dialog, 1023)));
    okStates.push_back(IsWindowEnabled(ok));
    ASSERT_TRUE(automation::Click(GetDlgItem(dialog, 1023)));
    okStates.push_back(IsWindowEnabled(ok));
  });
  Run(guard, PainterItem(u"sample"), u"SVN Revert");
  EXPECT_EQ((std::vector<bool>{true, false, true}), okStates);
  EXPECT_EQ("", Svn("status -q"));
}

}  // namespace
}  // namespace sctest
