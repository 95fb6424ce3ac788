// SVN commands as a person gives them in the painter's single tree: right-click, pick, answer the engine's
// dialog; the working copy and the repository read back with svn. By file:// and through svnserve, where a
// second user holds a lock.
#include <gtest/gtest.h>

#include <automation.h>

#include <fstream>
#include <string>

#include "source_control_e2e.h"
#include "sourcecontrolui/commit_confirm_dialog.h"
#include "testkit/automation_guard.h"
#include "testkit/sample_repositories.h"

namespace sctest {
namespace {

using SourceControlNS::kCommitComment;
using SourceControlNS::kCommitKeepLocks;

enum : UINT { kSvnCommit = 1647, kSvnRevert = 1653, kSvnResolve = 1651, kGetLock = 1659, kReleaseLock = 1660 };

constexpr char16_t kLibrary[] = u"app/app.qxl (T:\\ws)";
constexpr char16_t kMainObject[] = u"app/app.qxl (T:\\ws)/w_main";
constexpr char16_t kOrdersObject[] = u"app/app.qxl (T:\\ws)/w_orders";
const std::string kSources = "ws_objects/app.qxl.src/";

class SvnEndToEndTest : public PainterCommandTest {
 protected:
  // bob's commands, run beside the working copy (his own checkout goes there).
  std::string Bob(const std::string& arguments) const {
    return testkit::RunTool(HostPath(), testkit::SvnCommand(Home(), "--username bob --password bob-secret " + arguments));
  }
  // What the repository itself says: the owner of a source's lock ("" when none), the last log message and
  // the paths the last revision changed.
  std::string ServerLockOwner(const std::string& name) const {
    return testkit::RunTool(HostPath(), "svnlook lock repo " + kSources + name + " | sed -n 's/^Owner: //p'");
  }
  std::string LastMessage() const { return testkit::RunTool(HostPath(), "svnlook log repo"); }
  std::string LastChanges() const { return testkit::RunTool(HostPath(), "svnlook changed repo"); }
  // The lock this working copy holds on the source, as svn info shows it; "" when none.
  std::string LocalLockOwner(const std::string& name) const {
    const std::string info = Svn("info " + kSources + name);
    const size_t at = info.find("Lock Owner: ");
    if (at == std::string::npos) return "";
    const size_t start = at + 12;
    return info.substr(start, info.find('\n', start) - start);
  }
  // The dialog's rows for files of the library's source folder, every one ticked, below the workspace.
  static Lines Tree(const std::u16string& first, const std::u16string& second = {}) {
    Lines rows{u"T:\\ws [3]", u"  T:\\ws\\ws_objects [3]", u"    T:\\ws\\ws_objects\\app.qxl.src [3]"};
    for (const std::u16string* file : {&first, &second})
      if (!file->empty()) rows.push_back(u"      T:\\ws\\ws_objects\\app.qxl.src\\" + *file + u" [3]");
    return rows;
  }
  // The task's dialog with its list in, the comment typed, OK pressed.
  static void Answer(HWND dialog, const std::u16string& comment) {
    ASSERT_TRUE(WaitForList(dialog));
    if (!comment.empty()) {
      ASSERT_TRUE(automation::ReplaceText(GetDlgItem(dialog, kCommitComment), comment));
    }
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  }
};

// ---- SVN Commit ----

struct KeepLocksCase {
  const char* name;
  bool locked;        // the changed w_main.srw is locked here before the commit
  bool keep;          // "Keep locks" ticked
  bool keepEnabled;   // what the dialog offers
  bool kept;          // the lock is still held afterwards
};

class SvnCommitKeepLocksTest : public SvnEndToEndTest, public testing::WithParamInterface<KeepLocksCase> {};

TEST_P(SvnCommitKeepLocksTest, CommitsTheTickedFilesWithTheCommentAndKeepsTheLockWhenAsked) {
  const KeepLocksCase& c = GetParam();
  UseSvn(false);
  Edit(kSources + "w_main.srw");
  Edit(kSources + "w_orders.srw");
  // By file:// the engine works as the system's user; so does the svn tool here.
  if (c.locked) Svn("lock -q " + kSources + "w_main.srw");
  const std::string owner = LocalLockOwner("w_main.srw");
  ASSERT_EQ(c.locked, !owner.empty());
  Lines rows;
  bool keepEnabled = !c.keepEnabled;
  const Lines lines = Run(kLibrary, kSvnCommit, u"SVN Commit", [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    rows = FileRows(dialog);
    keepEnabled = IsWindowEnabled(GetDlgItem(dialog, kCommitKeepLocks));
    if (c.keep) {
      ASSERT_TRUE(automation::SetCheck(GetDlgItem(dialog, kCommitKeepLocks), BST_CHECKED));
    }
    ASSERT_TRUE(ClickRow(dialog, u"w_orders.srw (modified)"));
    Answer(dialog, u"Main window, once more");
  }, u"SVN commit completed.");
  EXPECT_EQ(Tree(u"w_main.srw (modified)", u"w_orders.srw (modified)"), rows);
  EXPECT_EQ(c.keepEnabled, keepEnabled);
  EXPECT_EQ(1u, Count(lines, u"SVN commit success.")) << testing::PrintToString(lines);
  EXPECT_EQ("Main window, once more\n", LastMessage());
  EXPECT_EQ("U   " + kSources + "w_main.srw\n", LastChanges()) << "only the ticked file";
  EXPECT_EQ((c.kept ? "     K  " + kSources + "w_main.srw\n" : "") + "M       " + kSources + "w_orders.srw\n",
            Svn("status -q"))
      << "the unticked file stays changed";
  EXPECT_EQ(c.kept ? owner : "", LocalLockOwner("w_main.srw"));
  EXPECT_EQ(c.kept ? owner + "\n" : "", ServerLockOwner("w_main.srw"));
}

INSTANTIATE_TEST_SUITE_P(Locks, SvnCommitKeepLocksTest,
                         testing::Values(KeepLocksCase{"NoLock", false, false, false, false},
                                         KeepLocksCase{"LockKept", true, true, true, true},
                                         KeepLocksCase{"LockGivenUp", true, false, true, false}),
                         [](const testing::TestParamInfo<KeepLocksCase>& info) { return std::string(info.param.name); });

// ---- Get Lock and Release Lock ----

TEST_F(SvnEndToEndTest, GetLockAndReleaseLockFromTheObjectMenuWhileBobHoldsAnother) {
  UseSvn(true);
  std::string url = Svn("info --show-item url");
  url.resize(url.find('\n'));
  // ann logs on as the engine's login does; the client keeps the session's credentials.
  ASSERT_EQ(0, Helper()->SetServerInfo(SourceControlNS::kSystemSubversion, u"ann", u"ann-secret", text::FromUtf8(url).c_str()));
  Bob("checkout -q " + url + " bob");
  Bob("lock -q bob/" + kSources + "w_orders.srw");
  ASSERT_EQ("bob\n", ServerLockOwner("w_orders.srw"));

  menustest::MenuLines menu = MenuOf(kMainObject);
  EXPECT_TRUE(Shows(menu, kGetLock)) << testing::PrintToString(menu);
  EXPECT_FALSE(Shows(menu, kReleaseLock));
  Lines rows;
  Lines lines = Run(kMainObject, kGetLock, u"SVN Get Lock", [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    rows = FileRows(dialog);
    Answer(dialog, u"mine for a while");
  }, u"SVN Get Lock completed.");
  EXPECT_EQ(Tree(u"w_main.srw"), rows);
  EXPECT_EQ(1u, Count(lines, u"Locked by ann.")) << testing::PrintToString(lines);
  EXPECT_EQ("ann", LocalLockOwner("w_main.srw"));
  EXPECT_EQ("ann\n", ServerLockOwner("w_main.srw"));
  EXPECT_NE(std::string::npos, Svn("info " + kSources + "w_main.srw").find("mine for a while"));

  menu = MenuOf(kMainObject);
  EXPECT_FALSE(Shows(menu, kGetLock)) << testing::PrintToString(menu);
  EXPECT_TRUE(Shows(menu, kReleaseLock));
  lines = Run(kMainObject, kReleaseLock, u"SVN Release Lock", [&](HWND dialog) { Answer(dialog, u""); },
              u"SVN Release Lock completed.");
  EXPECT_EQ(1u, Count(lines, u"SVN Release Lock succeeded.")) << testing::PrintToString(lines);
  EXPECT_EQ("", LocalLockOwner("w_main.srw"));
  EXPECT_EQ("", ServerLockOwner("w_main.srw"));

  // bob's lock is not this working copy's: Get Lock is offered, and the server says who has it.
  menu = MenuOf(kOrdersObject);
  EXPECT_TRUE(Shows(menu, kGetLock)) << testing::PrintToString(menu);
  lines = Run(kOrdersObject, kGetLock, u"SVN Get Lock", [&](HWND dialog) { Answer(dialog, u"mine too"); },
              u"SVN Get Lock completed.");
  EXPECT_EQ(1u, Count(lines, u"SVN Get Lock failed.")) << testing::PrintToString(lines);
  EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](const std::u16string& line) {
              return line.find(u"bob") != std::u16string::npos;
            })) << testing::PrintToString(lines);
  EXPECT_EQ("bob\n", ServerLockOwner("w_orders.srw"));
  EXPECT_EQ("", LocalLockOwner("w_orders.srw"));
}

// ---- Resolve and revert ----

TEST_F(SvnEndToEndTest, ResolveOffersTheConflictAndMarksItResolved) {
  UseSvn(false);
  testkit::RunTool(HostPath(), testkit::SvnCommand(Home(), "checkout -q " + testkit::SvnFileUrl(HostPath()) + " other"));
  std::ofstream(HostPath() / "other" / kSources / "w_main.srw", std::ios::app | std::ios::binary) << "\r\n// theirs\r\n";
  testkit::RunTool(HostPath(), testkit::SvnCommand(Home(), "commit -q -m theirs other"));
  Edit(kSources + "w_main.srw", "// mine");
  Edit(kSources + "w_orders.srw");
  Svn("update -q --accept postpone");
  ASSERT_EQ('C', Svn("status " + kSources + "w_main.srw")[0]);
  Lines rows;
  // Resolved with the markers still in it, the source does not compile into its library: Cancel keeps the object.
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"Compile failure", IDCANCEL);
  const Lines lines = Run(kLibrary, kSvnResolve, u"SVN Resolve", [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    rows = FileRows(dialog);
    Answer(dialog, u"");
  }, u"SVN resolve completed.");
  EXPECT_EQ(Tree(u"w_main.srw (conflicted)"), rows)
      << "only the conflict is offered";
  EXPECT_EQ(1u, Count(lines, u"SVN resolve success")) << testing::PrintToString(lines);
  EXPECT_EQ("M       app.qxl\nM       " + kSources + "w_main.srw\nM       " + kSources + "w_orders.srw\n",
            Svn("status -q"));
  EXPECT_NE(std::string::npos, ReadSource("w_main.srw").find("// mine")) << "resolved with the working text";
}

TEST_F(SvnEndToEndTest, RevertNeedsATickAndPutsTheTextBack) {
  UseSvn(false);
  const std::string before = ReadSource("w_main.srw");
  Edit(kSources + "w_main.srw");
  ASSERT_NE(before, ReadSource("w_main.srw"));
  bool okUnticked = true, okTicked = false;
  Lines rows;
  const Lines lines = Run(kMainObject, kSvnRevert, u"SVN Revert", [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    rows = FileRows(dialog);
    ASSERT_TRUE(ClickRow(dialog, u"w_main.srw (modified)"));
    okUnticked = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    ASSERT_TRUE(ClickRow(dialog, u"w_main.srw (modified)"));
    okTicked = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    Answer(dialog, u"");
  }, u"SVN revert completed.");
  EXPECT_EQ(Tree(u"w_main.srw (modified)"), rows);
  EXPECT_FALSE(okUnticked);
  EXPECT_TRUE(okTicked);
  EXPECT_EQ(before, ReadSource("w_main.srw"));
  EXPECT_EQ("", Svn("status -q"));
  EXPECT_EQ(1u, Count(lines, u"SVN revert success.")) << testing::PrintToString(lines);
}

}  // namespace
}  // namespace sctest
