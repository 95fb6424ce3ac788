// The engine's commands that lean on the painter's dialogs and its compiler service, run from the painter's
// own menus: what a pull or update brought imported for each kind of item and the workspace reopened when it
// should be, open painters stopping the run, conflicts, each dialog of an upload cancelled, a push the remote
// refuses, a workspace file found or not after a download, a lock retried after an update, and a source gone
// from the disk written again before a commit. Results read back with git, svn, svnlook and the libraries.
#include <gtest/gtest.h>

#include <automation.h>
#include <qxsys190.h>
#include <qxsys190/ide_messages.h>
#include <win/shell.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "source_control_e2e.h"
#include "sourcecontrolui/commit_confirm_dialog.h"
#include "sourcecontrolui/workspace_connect_dialog.h"
#include "testkit/automation_guard.h"
#include "testkit/sample_repositories.h"

namespace sctest {
namespace {

using namespace SourceControlNS;
using Clock = std::chrono::steady_clock;

constexpr UINT kGitPull = 1648;
constexpr UINT kSvnUpdate = 1649;
constexpr UINT kRefreshCommand = 1655;
constexpr char16_t kTarget[] = u"app";
constexpr char16_t kAppLibrary[] = u"app/app.qxl (T:\\ws)";
constexpr char16_t kPleaseClose[] = u"Please close all the open painters.";
const std::string kAppSources = "ws_objects/app.qxl.src/";

enum class Repository { None, Git, Svn };

// An object open in a painter of the IDE while it lives.
class OpenPainterOf {
 public:
  explicit OpenPainterOf(std::u16string object) : m_object(std::move(object)) { qxsys::AddOpenPainter(m_object); }
  ~OpenPainterOf() { qxsys::RemoveOpenPainter(m_object); }

 private:
  std::u16string m_object;
};

class RepositoryTasksTest : public PainterCommandTest {
 public:
  using PainterCommandTest::WaitForList;
  std::u16string EmptySvnUrl() const { return text::FromUtf8(testkit::SvnFileUrl(HostPath())); }

 protected:
  void Use(Repository repository) {
    m_svn = repository == Repository::Svn;
    if (repository == Repository::Git)
      UseGit();
    else if (repository == Repository::Svn)
      UseSvn(false);
    else
      UseNoSystem();
  }
  void StartOther() { m_other = std::make_unique<OtherCopy>(HostPath(), Home(), m_svn); }

  std::u16string App() const { return Path(u"ws\\app.qxl"); }
  std::u16string FetchTitle() const { return m_svn ? u"SVN update" : u"Git pull"; }
  // A Git Pull or SVN Update of the item from its menu; the lines it wrote.
  Lines Fetch(const std::u16string& item) const {
    return Run(item, m_svn ? kSvnUpdate : kGitPull, u"", {}, FetchTitle() + u" completed.");
  }
  // How often the workspace was opened again since the last call.
  static size_t Reopens() {
    size_t count = 0;
    for (const auto& event : qxsys::TakeIdeEvents()) count += event.call == "QX_OpenWorkspace_SrcCtrl";
    return count;
  }
  std::string Youngest() const { return testkit::RunTool(HostPath(), "svnlook youngest repo"); }
  static Lines Without(const Lines& lines, const std::u16string& prefix) {
    Lines kept;
    for (const auto& line : lines)
      if (line.rfind(prefix, 0) != 0) kept.push_back(line);
    return kept;
  }
  static void Type(HWND dialog, int id, const std::u16string& text) {
    EXPECT_TRUE(automation::ReplaceText(GetDlgItem(dialog, id), text)) << id;
  }
  static void Press(HWND dialog, int id) { EXPECT_TRUE(automation::Click(GetDlgItem(dialog, id))) << id; }

  bool m_svn = false;
  std::unique_ptr<OtherCopy> m_other;
};

// ---- Git Pull and SVN Update ----

struct FetchRound {
  const char* name;
  std::u16string item;
  size_t reopens;
};

struct FetchCase {
  const char* name;
  Repository repository;
  std::vector<FetchRound> rounds;  // the items whose menu offers the command
  Lines nothingNew;                // a workspace's lines when nothing came
};

class FetchTest : public RepositoryTasksTest, public testing::WithParamInterface<FetchCase> {};

// What came is imported into its library for each item whose menu offers the command; the workspace is opened
// again after a workspace's or a target's run; a run that brings nothing imports nothing and opens nothing.
TEST_P(FetchTest, WhatCameIsImportedForEachItemAndNothingNewChangesNothing) {
  const FetchCase& c = GetParam();
  Use(c.repository);
  StartOther();
  for (const FetchRound& round : c.rounds) {
    SCOPED_TRACE(round.name);
    m_other->Append(kAppSources + "w_orders.srw", "\r\n// checked by the " + std::string(round.name) + "\r\n");
    m_other->Send(round.name);
    Reopens();
    const Lines lines = Fetch(round.item);
    EXPECT_EQ(1u, Count(lines, ImportedLine(App(), u"w_orders.srw"))) << testing::PrintToString(lines);
    EXPECT_EQ(1u, Count(lines, FetchTitle() + u" success.")) << testing::PrintToString(lines);
    EXPECT_EQ(m_other->Read(kAppSources + "w_orders.srw"), ReadSource("w_orders.srw"));
    EXPECT_EQ(1, QX_IsObjectSrcSame(nullptr, App().c_str(), 0, u"w_orders.srw"));
    EXPECT_EQ(round.reopens, Reopens());
  }
  EXPECT_EQ(c.nothingNew, Without(Fetch(u""), u"Updating the completed directory: "));
  EXPECT_EQ(0u, Reopens()) << "nothing came: not opened again";
}

INSTANTIATE_TEST_SUITE_P(
    Painter, FetchTest,
    testing::Values(FetchCase{"GitPull", Repository::Git, {{"workspace", u"", 1}},
                              {u"Git pull", u"Git client is pulling workspace. Please wait...", u"Git pull success.",
                               u"Git pull completed."}},
                    FetchCase{"SvnUpdate", Repository::Svn,
                              {{"workspace", u"", 1},
                               {"target", kTarget, 1},
                               {"library", kAppLibrary, 0},
                               {"object", std::u16string(kAppLibrary) + u"/w_orders", 0}},
                              {u"SVN update", u"SVN client is updating workspace. Please wait...",
                               u"SVN update success.", u"SVN update completed."}}),
    [](const testing::TestParamInfo<FetchCase>& info) { return std::string(info.param.name); });

// A namespaced object's source travels as a file whose name holds "~" for each ":" of the object's name, and
// what a pull brings in it goes into the object of that name.
TEST_F(RepositoryTasksTest, APulledNamespacedSourceGoesIntoItsObject) {
  Use(Repository::Git);
  StartOther();
  const std::string file = "ws_objects/shared.qxl.src/sales~~reports~~w_daily.srw";
  ASSERT_NE("", m_other->Read(file)) << "the sample's sources hold the object under that name";
  m_other->Append(file, "\r\n// checked by the other\r\n");
  m_other->Send("daily sales");
  const Lines lines = Fetch(u"");
  const std::u16string shared = Path(u"ws\\shared.qxl");
  EXPECT_EQ(1u, Count(lines, ImportedLine(shared, u"sales::reports::w_daily.srw"))) << testing::PrintToString(lines);
  EXPECT_NE(std::u16string::npos,
            LibraryEntryText(shared, u"sales::reports::w_daily.srw").find(u"// checked by the other"));
  EXPECT_EQ(1, QX_IsObjectSrcSame(nullptr, shared.c_str(), 0, u"sales::reports::w_daily.srw"));
  EXPECT_EQ(u"<none>", LibraryEntryText(shared, u"sales~~reports~~w_daily.srw"));
}

// ---- Open painters ----

struct StoppedCase {
  const char* name;
  Repository repository;
  UINT command;
  std::u16string title;
};

class OpenPainterStopsTest : public RepositoryTasksTest, public testing::WithParamInterface<StoppedCase> {};

// A painter open on an object stops a pull, an update or a refresh of the workspace after one box: nothing
// is fetched and nothing imported.
TEST_P(OpenPainterStopsTest, OneBoxAndNothingFetchedOrImported) {
  const StoppedCase& c = GetParam();
  Use(c.repository);
  StartOther();
  m_other->Append(kAppSources + "w_orders.srw", "\r\n// theirs\r\n");
  m_other->Send("theirs");
  Edit(kAppSources + "w_main.srw", "// edited here");
  const std::string orders = ReadSource("w_orders.srw");
  Lines lines;
  testkit::AutomationGuard guard;
  guard.OnMessageBox(kPleaseClose, IDOK);
  {
    OpenPainterOf open(App() + u"\\w_orders.win");
    lines = Run(u"", c.command, u"", {}, c.title + u" completed.");
  }
  EXPECT_EQ((Lines{c.title, kPleaseClose, c.title + u" completed."}), lines);
  EXPECT_EQ(1u, guard.Seen().size());
  EXPECT_EQ(orders, ReadSource("w_orders.srw")) << "nothing fetched";
  EXPECT_EQ(0, QX_IsObjectSrcSame(nullptr, App().c_str(), 0, u"w_main.srw")) << "nothing imported";
}

INSTANTIATE_TEST_SUITE_P(
    Painter, OpenPainterStopsTest,
    testing::Values(StoppedCase{"GitPull", Repository::Git, kGitPull, u"Git pull"},
                    StoppedCase{"SvnUpdate", Repository::Svn, kSvnUpdate, u"SVN update"},
                    StoppedCase{"Refresh", Repository::Git, kRefreshCommand, u"Refresh"}),
    [](const testing::TestParamInfo<StoppedCase>& info) { return std::string(info.param.name); });

// ---- Conflicts ----

// Both sides changed a source and the library: the library is resolved, the source stays conflicted, the pull
// fails and nothing is opened again.
TEST_F(RepositoryTasksTest, AConflictingGitPullResolvesTheLibraryAndFails) {
  Use(Repository::Git);
  StartOther();
  m_other->Append(kAppSources + "w_main.srw", "\r\n// theirs\r\n");
  m_other->Append("app.qxl", "theirs");
  m_other->Send("theirs");
  Edit(kAppSources + "w_main.srw", "// mine");
  testkit::RunTool(HostPath() / "ws", "printf mine >> app.qxl && git commit -q -am mine");
  Reopens();
  const Lines lines = Fetch(u"");
  ASSERT_GE(lines.size(), 5u) << testing::PrintToString(lines);
  EXPECT_EQ(1u, Count(lines, u"Warning! One or more files are in a conflicted state.")) << testing::PrintToString(lines);
  EXPECT_EQ(0u, lines[lines.size() - 4].rfind(u"Git client error code: ", 0)) << testing::PrintToString(lines);
  EXPECT_EQ((Lines{u"Failed to update: " + Path(u"ws"), u"Failed to do Git pull.", u"Git pull completed."}),
            Lines(lines.end() - 3, lines.end()));
  const std::string status = Git("status --porcelain");
  EXPECT_EQ(std::string::npos, status.find("UU app.qxl")) << status;
  EXPECT_NE(std::string::npos, status.find("UU " + kAppSources + "w_main.srw")) << status;
  EXPECT_EQ(0u, Reopens());
}

// The update itself succeeds and leaves the source conflicted; its text, markers and all, does not compile, and
// Cancel in the question that follows keeps the library's object as it was.
TEST_F(RepositoryTasksTest, AConflictingSvnUpdateLeavesTheSourceConflicted) {
  Use(Repository::Svn);
  StartOther();
  const std::u16string before = LibraryEntryText(App(), u"w_main.srw");
  m_other->Append(kAppSources + "w_main.srw", "\r\n// theirs\r\n");
  m_other->Send("theirs");
  Edit(kAppSources + "w_main.srw", "// mine");
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"Compile failure", IDCANCEL);
  const Lines lines = Fetch(u"");
  EXPECT_EQ(1u, Count(lines, u"SVN update success.")) << testing::PrintToString(lines);
  EXPECT_EQ(1u, Count(lines, u"Rollback succeeded.")) << testing::PrintToString(lines);
  EXPECT_EQ(u"SVN update completed.", lines.back());
  EXPECT_NE(std::string::npos, ("\n" + Svn("status")).find("\nC       " + kAppSources + "w_main.srw"))
      << Svn("status");
  EXPECT_EQ(before, LibraryEntryText(App(), u"w_main.srw"));
}

// Both sides changed the window's title line; the person writes the line they agree on and resolves: the
// library takes the resolved source, so that what is committed next holds it.
class ResolvedConflictTest : public RepositoryTasksTest, public testing::WithParamInterface<Repository> {
 protected:
  static std::string WithTitle(std::string text, const std::string& title) {
    const std::regex line("<<<<<<< [^\n]*\n[\\s\\S]*?>>>>>>> [^\n]*\n|string title = \"[^\"]*\"\r\n");
    return std::regex_replace(text, line, "string title = \"" + title + "\"\r\n",
                              std::regex_constants::format_first_only);
  }
  void SetTitle(const std::string& title) const {
    const std::filesystem::path path = HostPath() / "ws" / (kAppSources + "w_main.srw");
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << WithTitle(text, title);
  }
};

TEST_P(ResolvedConflictTest, TheLibraryTakesTheResolvedSource) {
  const bool svn = GetParam() == Repository::Svn;
  Use(GetParam());
  StartOther();
  const std::string source = kAppSources + "w_main.srw";
  m_other->Write(source, WithTitle(m_other->Read(source), "Their title"));
  m_other->Send("theirs");
  SetTitle("My title");
  if (!svn) Git("commit -q -am mine");
  if (svn) {
    // The update brings the conflicted text, which does not compile: Cancel keeps the library's window.
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"Compile failure", IDCANCEL);
    Fetch(u"");
  } else {
    Fetch(u"");  // fails on the conflict, before anything is imported
  }
  ASSERT_EQ(std::u16string::npos, LibraryEntryText(App(), u"w_main.srw").find(u"Their title"));
  SetTitle("Our title");
  const Lines lines = Run(u"", svn ? 1651 : 1652, svn ? u"SVN Resolve" : u"Git Resolve", [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  }, svn ? u"SVN resolve completed." : u"Git resolve completed.");
  EXPECT_EQ(0u, Count(lines, u"Failed to resolve.")) << testing::PrintToString(lines);
  const std::u16string entry = LibraryEntryText(App(), u"w_main.srw");
  EXPECT_NE(std::u16string::npos, entry.find(u"string title = \"Our title\"")) << text::ToUtf8(entry);
  if (svn) {
    EXPECT_EQ("M       app.qxl\nM       " + source + "\n", Svn("status -q"));
  } else {
    // The library goes with the merge: committed, it holds the resolved window.
    Git("commit -q -am merged");
    EXPECT_EQ("", Git("status --porcelain -- app.qxl"));
    EXPECT_NE("", Git("diff HEAD~1 --stat -- app.qxl"));
  }
}

INSTANTIATE_TEST_SUITE_P(Painter, ResolvedConflictTest, testing::Values(Repository::Git, Repository::Svn),
                         [](const testing::TestParamInfo<Repository>& info) {
                           return std::string(info.param == Repository::Git ? "Git" : "Subversion");
                         });

// A local change that the incoming one would overwrite ends the workspace's pull before anything is imported;
// the change stays.
TEST_F(RepositoryTasksTest, APullThatWouldOverwriteALocalChangeEndsBeforeTheImport) {
  Use(Repository::Git);
  StartOther();
  m_other->Append("app.qxt", "\r\n");
  m_other->Append(kAppSources + "w_orders.srw", "\r\n// theirs\r\n");
  m_other->Send("theirs");
  testkit::RunTool(HostPath() / "ws", "printf 'local\\r\\n' >> app.qxt");
  Reopens();
  const Lines lines = Fetch(u"");
  ASSERT_LE(2u, lines.size()) << testing::PrintToString(lines);
  EXPECT_EQ((Lines{u"Failed to do Git pull.", u"Git pull completed."}), Lines(lines.end() - 2, lines.end()))
      << testing::PrintToString(lines);
  EXPECT_EQ(0u, Count(lines, ImportedLine(App(), u"w_orders.srw"))) << testing::PrintToString(lines);
  EXPECT_EQ(0u, Reopens());
  EXPECT_EQ(" M app.qxt\n", Git("status --porcelain")) << "the local change stays";
  EXPECT_NE(m_other->Read(kAppSources + "w_orders.srw"), ReadSource("w_orders.srw")) << "nothing pulled";
}

// ---- Each dialog of an upload cancelled ----

struct CancelCase {
  const char* name;
  Repository repository;
  UINT command;
  std::u16string item;
  // The dialogs in their order, each with its answer.
  std::vector<std::pair<std::u16string, std::function<void(RepositoryTasksTest&, HWND)>>> dialogs;
  Lines lines;
};

class CancelledDialogTest : public RepositoryTasksTest, public testing::WithParamInterface<CancelCase> {};

// The run ends soon after the cancel with its lines and the repository as it was.
TEST_P(CancelledDialogTest, EndsTheRunAndLeavesTheRepository) {
  const CancelCase& c = GetParam();
  Use(c.repository);
  const std::string head = c.repository == Repository::Git ? Git("rev-parse HEAD") : Youngest();
  Clock::time_point answered = Clock::now();
  testkit::AutomationGuard guard;
  for (const auto& [caption, answer] : c.dialogs)
    guard.OnDialog(caption, [&, answer = answer](const automation::Modal& shown) {
      answer(*this, shown.window);
      answered = Clock::now();
    });
  const Lines lines = Run(c.item, c.command, u"", {}, c.lines.back());
  EXPECT_EQ(c.lines, Without(lines, u"Finding file: "));
  // The sanitizers slow every step; the bound is on waiting, not on speed.
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(Clock::now() - answered, std::chrono::milliseconds(10000));
#else
  EXPECT_LT(Clock::now() - answered, std::chrono::milliseconds(2500));
#endif
  EXPECT_EQ(head, c.repository == Repository::Git ? Git("rev-parse HEAD") : Youngest());
}

void ChooseSubversion(RepositoryTasksTest&, HWND dialog) {
  EXPECT_TRUE(automation::SelectRowByText(GetDlgItem(dialog, 1036), u"Subversion (SVN)"));
  EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDOK)));
}
void CancelDialog(RepositoryTasksTest&, HWND dialog) { EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDCANCEL))); }
void CancelOnceListed(RepositoryTasksTest&, HWND dialog) {
  ASSERT_TRUE(RepositoryTasksTest::WaitForList(dialog));
  EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
}

void LogOnToTheEmptyRepository(RepositoryTasksTest& test, HWND dialog) {
  EXPECT_TRUE(automation::ReplaceText(GetDlgItem(dialog, kWsUrl), test.EmptySvnUrl()));
  EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDOK)));
}

INSTANTIATE_TEST_SUITE_P(
    Painter, CancelledDialogTest,
    testing::Values(
        CancelCase{"SystemType", Repository::None, 1644, u"", {{u"Add to Source Control", CancelDialog}},
                   {u"Adding to source control", u"User has cancelled the operation.",
                    u"Adding to source control completed."}},
        CancelCase{"LogOn", Repository::None, 1644, u"",
                   {{u"Add to Source Control", ChooseSubversion}, {u"SVN Login", CancelDialog}},
                   {u"Adding to source control", u"Login is cancelled.", u"Adding to source control completed."}},
        CancelCase{"AddCommit", Repository::None, 1644, u"",
                   {{u"Add to Source Control", ChooseSubversion},
                    {u"SVN Login", LogOnToTheEmptyRepository},
                    {u"Add to Source Control", CancelOnceListed}},
                   {u"Adding to source control", u"Starting to find files...", u"Completed in finding files.",
                    u"Preparing to add to source control...", u"User has cancelled the operation.",
                    u"Adding to source control completed."}},
        CancelCase{"SvnUploadQxl", Repository::Svn, 1656, kAppLibrary, {{u"Upload QXL", CancelOnceListed}},
                   {u"Upload QXL", u"SVN client is finding files. Please wait...",
                    u"SVN client has finished finding files. 0 file(s) found.", u"User has cancelled the operation.",
                    u"Upload QXL completed."}},
        CancelCase{"GitUploadQxl", Repository::Git, 1657, kAppLibrary, {{u"Upload QXL", CancelOnceListed}},
                   {u"Upload QXL", u"Git client is finding files. Please wait...",
                    u"Git client has finished finding files. 0 file(s) found.", u"User has cancelled the operation.",
                    u"Upload QXL completed."}}),
    [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// ---- Revert ----

// A workspace's revert puts the committed text back, brings it into the library and opens the workspace
// again, once.
TEST_F(RepositoryTasksTest, AWorkspaceRevertImportsTheCommittedTextAndReopensOnce) {
  Use(Repository::Git);
  const std::u16string committed = LibraryEntryText(App(), u"w_orders.srw");
  Edit(kAppSources + "w_orders.srw", "// not to keep");
  Run(u"", kRefreshCommand, u"", {}, u"Refresh completed.");
  ASSERT_NE(committed, LibraryEntryText(App(), u"w_orders.srw"));
  Reopens();
  const Lines lines = Run(u"", 1654, u"Git Revert", [](HWND dialog) {
    ASSERT_TRUE(RepositoryTasksTest::WaitForList(dialog));
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  }, u"Git revert completed.");
  EXPECT_EQ(1u, Count(lines, ImportedLine(App(), u"w_orders.srw"))) << testing::PrintToString(lines);
  EXPECT_EQ((Lines{u"Git revert success.", u"Git revert completed."}), Lines(lines.end() - 2, lines.end()));
  EXPECT_EQ(committed, LibraryEntryText(App(), u"w_orders.srw"));
  EXPECT_EQ(1u, Reopens());
  // The library file itself changes with every import; its sources are as committed.
  EXPECT_EQ("", Git("status --porcelain -- ws_objects"));
}

// A source added and then lost from the disk is offered alone; the revert takes it out of the working copy,
// leaves nothing to commit and no object in the library.
TEST_F(RepositoryTasksTest, ASvnRevertOfAnAddedSourceGoneFromTheDiskLeavesNothingToCommit) {
  Use(Repository::Svn);
  std::ofstream(HostPath() / "ws" / kAppSources / "w_new.srw", std::ios::binary)
      << "global type w_new from window\r\nend type\r\n";
  Svn("add -q " + kAppSources + "w_new.srw");
  std::filesystem::remove(HostPath() / "ws" / kAppSources / "w_new.srw");
  Lines rows;
  const Lines lines = Run(kAppLibrary, 1653, u"SVN Revert", [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    rows = FileRows(dialog);
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  }, u"SVN revert completed.");
  EXPECT_EQ((Lines{Path(u"ws") + u" [3]", u"  " + Path(u"ws\\ws_objects") + u" [3]",
                   u"    " + Path(u"ws\\ws_objects\\app.qxl.src") + u" [3]",
                   u"      " + SourcePath(u"w_new.srw") + u" (added) [3]"}),
            rows);
  EXPECT_EQ((Lines{u"SVN revert success.", u"SVN revert completed."}), Lines(lines.end() - 2, lines.end()))
      << testing::PrintToString(lines);
  EXPECT_EQ("", Svn("status -q"));
  EXPECT_EQ(u"<none>", LibraryEntryText(App(), u"w_new.srw"));
}

// Cancel while the files are still being collected ends either run with nothing reverted or resolved.
TEST_F(RepositoryTasksTest, SvnCancelWhileCollectingEndsTheRun) {
  Use(Repository::Svn);
  Edit(kAppSources + "w_main.srw", "// mine");
  for (const auto& [command, caption, title] :
       {std::tuple{1651u, std::u16string(u"SVN Resolve"), std::u16string(u"SVN resolve")},
        std::tuple{1653u, std::u16string(u"SVN Revert"), std::u16string(u"SVN revert")}}) {
    SCOPED_TRACE(text::ToUtf8(caption));
    bool collecting = false;
    const Lines lines = Run(kAppLibrary, command, caption, [&](HWND dialog) {
      collecting = !IsWindowEnabled(GetDlgItem(dialog, kCommitTree));
      ASSERT_TRUE(automation::ClickButton(dialog, u"Cancel"));
    }, title + u" completed.");
    EXPECT_TRUE(collecting);
    ASSERT_LE(2u, lines.size()) << testing::PrintToString(lines);
    EXPECT_EQ(title, lines.front());
    EXPECT_EQ(1u, Count(lines, u"User has cancelled the operation.")) << testing::PrintToString(lines);
    EXPECT_EQ(title + u" completed.", lines.back());
  }
  EXPECT_EQ("M       " + kAppSources + "w_main.srw\n", Svn("status -q")) << "nothing reverted";
}

// ---- Upload QXL of a conflicted library ----

struct UploadQxlCase {
  const char* name;
  Repository repository;
  UINT command;
  std::u16string client;     // the client's name in the lines
  std::u16string committed;  // the line of the commit's success
};

class UploadQxlTest : public RepositoryTasksTest, public testing::WithParamInterface<UploadQxlCase> {};

// Both sides changed the library file: Upload QXL offers it, resolves it with the local file and commits it.
TEST_P(UploadQxlTest, ResolvesAConflictedLibraryAndCommitsIt) {
  const UploadQxlCase& c = GetParam();
  Use(c.repository);
  StartOther();
  m_other->Append("app.qxl", "theirs");
  m_other->Send("their library");
  testkit::RunTool(HostPath() / "ws", "printf mine >> app.qxl");
  const std::string mine = testkit::RunTool(HostPath() / "ws", "sha1sum app.qxl");
  // The other person's library comes in and conflicts.
  if (c.repository == Repository::Git)
    Git("commit -q -am mine && (git pull -q --no-rebase --no-edit >/dev/null 2>&1; true)");
  else
    Svn("update -q --accept postpone");
  Lines rows;
  const Lines lines = Run(kAppLibrary, c.command, u"Upload QXL", [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    rows = FileRows(dialog);
    Type(dialog, kCommitComment, u"libraries");
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  }, u"Upload QXL completed.");
  ASSERT_LE(5u, lines.size()) << testing::PrintToString(lines);
  EXPECT_EQ((Lines{u"Upload QXL", c.client + u" client is finding files. Please wait...",
                   c.client + u" client has finished finding files. 1 file(s) found."}),
            Lines(lines.begin(), lines.begin() + 3));
  EXPECT_EQ((Lines{c.committed, u"Upload QXL completed."}), Lines(lines.end() - 2, lines.end()));
  EXPECT_EQ((Lines{Path(u"ws") + u" [3]", u"  " + App() + u" (conflicted) [3]"}), rows);
  EXPECT_EQ(mine, testkit::RunTool(HostPath() / "ws", "sha1sum app.qxl")) << "the local library is kept";
  if (c.repository == Repository::Git) {
    EXPECT_EQ("libraries\n", Git("log -1 --format=%s"));
    EXPECT_EQ("", Git("status --porcelain -- app.qxl"));
  } else {
    EXPECT_EQ("libraries\n", testkit::RunTool(HostPath(), "svnlook log repo"));
    EXPECT_EQ("U   app.qxl\n", testkit::RunTool(HostPath(), "svnlook changed repo"));
    EXPECT_EQ("", Svn("status -q"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Painter, UploadQxlTest,
    testing::Values(UploadQxlCase{"Git", Repository::Git, 1657, u"Git",
                                  u"Git commit success."},
                    UploadQxlCase{"Subversion", Repository::Svn, 1656, u"SVN",
                                  u"SVN commit success."}),
    [](const testing::TestParamInfo<UploadQxlCase>& info) { return std::string(info.param.name); });

// ---- Push, download ----

// Another person pushed first: the remote refuses, says so with the client's code, and keeps its history.
TEST_F(RepositoryTasksTest, APushTheRemoteRefusesLeavesItUnchanged) {
  Use(Repository::Git);
  StartOther();
  m_other->Write("note.txt", "other\n");
  m_other->Send("other");
  Edit(kAppSources + "w_main.srw", "// mine");
  Git("commit -q -am mine");
  const std::string before = testkit::RunTool(HostPath(), "git --git-dir=remote.git rev-parse HEAD");
  const Lines lines = Without(Run(u"", 1645, u"", {}, u"Git push completed."), u"Pushing current objects: ");
  ASSERT_EQ(6u, lines.size()) << testing::PrintToString(lines);
  EXPECT_EQ((Lines{u"Git push", u"Starting to push workspace...", u"Git client is pushing workspace. Please wait..."}),
            Lines(lines.begin(), lines.begin() + 3));
  EXPECT_EQ(0u, lines[3].rfind(u"Git client error code: ", 0)) << text::ToUtf8(lines[3]);
  EXPECT_LT(std::u16string(u"Git client error code: ").size(), lines[3].size());
  EXPECT_EQ((Lines{u"Failed to push workspace.", u"Git push completed."}), Lines(lines.begin() + 4, lines.end()));
  EXPECT_EQ(before, testkit::RunTool(HostPath(), "git --git-dir=remote.git rev-parse HEAD"));
}

struct FindCase {
  const char* name;
  std::string arrange;       // shell words that shape the seed's files before they are pushed
  std::u16string opened;     // below the checkout folder; empty: none
};

class DownloadFindTest : public RepositoryTasksTest, public testing::WithParamInterface<FindCase> {};

// The workspace file is found by the repository's name, else by its extension in any case; without one the
// download ends with nothing opened.
TEST_P(DownloadFindTest, FindsTheWorkspaceFileOrOpensNothing) {
  const FindCase& c = GetParam();
  Use(Repository::None);
  testkit::RunTool(HostPath(), "git clone -q remote.git seed 2>&1 && cp -r sample/. seed/ && cd seed && " + c.arrange +
                                   " && git add -A && git -c user.name=A -c user.email=a@example.org commit -q -m seed "
                                   "&& git push -q origin HEAD:refs/heads/master");
  ClosePainter();
  ASSERT_TRUE(m_host->CloseWorkspace());
  ASSERT_TRUE(OpenPainter(1025));
  qxsys::TakeIdeEvents();
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Connect to Workspace", [&](const automation::Modal& shown) {
    HWND dialog = shown.window;
    EXPECT_TRUE(automation::SelectRowByText(GetDlgItem(dialog, kWsSystemList), u"Git"));
    Type(dialog, kWsUrl, Path(u"remote.git"));
    Type(dialog, kWsRepositoryName, u"other");
    Type(dialog, kWsCheckoutFolder, Path(u"copy"));
    Type(dialog, kWsAuthorName, u"Ann");
    Type(dialog, kWsAuthorEmail, u"ann@example.org");
    Press(dialog, IDOK);
  });
  const Lines lines = Run(u"", 1643, u"", {}, u"Connecting to workspace completed.");
  std::u16string opened;
  for (const auto& event : qxsys::TakeIdeEvents())
    if (event.call == "QX_OpenWorkspace_SrcCtrl") opened = event.text;
  EXPECT_EQ(c.opened.empty() ? u"" : Path(u"copy\\" + c.opened), opened);
  EXPECT_EQ(c.opened.empty() ? 1u : 0u, Count(lines, u"Cannot find the workspace file.")) << testing::PrintToString(lines);
  EXPECT_EQ(c.opened.empty() ? 0u : 1u, Count(lines, u"Open workspace success.")) << testing::PrintToString(lines);
  EXPECT_EQ(!c.opened.empty(), m_host->HasWorkspace());
  EXPECT_TRUE(std::filesystem::exists(HostPath() / "copy" / "app.qxl")) << "downloaded either way";
}

INSTANTIATE_TEST_SUITE_P(
    Painter, DownloadFindTest,
    testing::Values(FindCase{"CapitalisedExtension", "mv sample.qxw Sales.QXW", u"Sales.QXW"},
                    FindCase{"None", "rm sample.qxw", u""}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

// ---- Open Containing Folder ----

// The explorer opens at a library's source folder, with a target's file selected; a start the shell refuses
// is named with its code.
TEST_F(RepositoryTasksTest, OpenContainingFolderOpensTheExplorerAtTheItem) {
  Use(Repository::Git);
  bool opens = true;
  platform::SetShellOpener([&](const platform::ShellRequest&) { return opens; });
  struct DefaultOpenerAfter {
    ~DefaultOpenerAfter() { platform::SetShellOpener(nullptr); }
  } restore;
  struct Case {
    const char* name;
    std::u16string item;
    std::u16string parameters;
  };
  const Case cases[] = {{"library", kAppLibrary, Path(u"ws\\ws_objects\\app.qxl.src")},
                        {"target", kTarget, u"/select," + Path(u"ws\\app.qxt")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ClearShellRequests();
    EXPECT_EQ((Lines{u"Open Containing Folder", u"Open containing folder succeeded.", u"Open Containing Folder completed."}),
              Run(c.item, 1665, u"", {}, u"Open Containing Folder completed."));
    const auto requests = platform::ShellRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(u"open", requests[0].verb);
    EXPECT_EQ(u"explorer.exe", requests[0].file);
    EXPECT_EQ(c.parameters, requests[0].parameters);
    EXPECT_EQ(SW_SHOWNORMAL, requests[0].show);
  }
  opens = false;
  const Lines refused = Run(kTarget, 1665, u"", {}, u"Open Containing Folder completed.");
  ASSERT_EQ(3u, refused.size()) << testing::PrintToString(refused);
  EXPECT_EQ(u"Failed to open the containing folder: " + Path(u"ws\\app.qxt") + u". Error code: 1155.", refused[1]);
}

// ---- Locks and commits that need the library ----

// The question about a newer version answered with a retry: the file is updated, its source imported into the
// library, and then every offered file is locked.
TEST_F(RepositoryTasksTest, ALockRetriedAfterTheUpdateImportsTheNewerSource) {
  Use(Repository::Svn);
  StartOther();
  m_other->Append(kAppSources + "w_main.srw", "\r\n// theirs\r\n");
  m_other->Send("theirs");
  std::u16string question;
  testkit::AutomationGuard outer;
  // The engine's question comes after the painter's dialog, under the same caption.
  outer.OnDialog(u"SVN Get Lock", [&](const automation::Modal& dialog) {
    question = dialog.text;
    EXPECT_TRUE(automation::Click(automation::FindControl(dialog.window, IDOK)));
  });
  Lines offered;
  const Lines lines = Run(kAppLibrary, 1659, u"SVN Get Lock", [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    offered = FileRows(dialog);
    Type(dialog, kCommitComment, u"mine now");
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  }, u"SVN Get Lock completed.");
  EXPECT_NE(std::u16string::npos, question.find(u"Locking failed because a newer version exists!")) << text::ToUtf8(question);
  EXPECT_EQ(1u, Count(lines, u"Notice: Updating and retrying the lock...")) << testing::PrintToString(lines);
  EXPECT_EQ(m_other->Read(kAppSources + "w_main.srw"), ReadSource("w_main.srw")) << "updated before the lock";
  EXPECT_EQ(1, QX_IsObjectSrcSame(nullptr, App().c_str(), 0, u"w_main.srw")) << "and imported";
  const auto owner = [&](const std::string& name) {
    return testkit::RunTool(HostPath(), "svnlook lock repo " + kAppSources + name + " | sed -n 's/^Owner: //p'");
  };
  EXPECT_NE("", owner("w_main.srw"));
  EXPECT_EQ(owner("w_main.srw"), owner("w_orders.srw"));
  EXPECT_LE(4u, offered.size()) << testing::PrintToString(offered);
}

struct MissingCase {
  const char* name;
  Repository repository;
  UINT command;
  std::u16string title;
  std::u16string completed;
};

class MissingSourceTest : public RepositoryTasksTest, public testing::WithParamInterface<MissingCase> {};

// A source deleted from the disk but not from the repository is written again from its library when the
// commit takes it, so the commit keeps the object instead of deleting it.
TEST_P(MissingSourceTest, IsWrittenAgainFromTheLibraryAndKept) {
  const MissingCase& c = GetParam();
  Use(c.repository);
  const std::string orders = ReadSource("w_orders.srw");
  ASSERT_TRUE(DeleteFileW(SourcePath(u"w_orders.srw").c_str()));
  Edit(kAppSources + "w_main.srw", "// mine");
  Lines rows;
  const Lines lines = Run(kAppLibrary, c.command, c.title, [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    rows = FileRows(dialog);
    Type(dialog, kCommitComment, u"mine");
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  }, c.completed);
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                          [](const std::u16string& row) { return row.find(u"w_orders.srw") != std::u16string::npos; }))
      << testing::PrintToString(rows);
  // Written as the library exports it, which marks the text as UTF-8.
  std::string written = ReadSource("w_orders.srw");
  if (written.rfind("\xEF\xBB\xBF", 0) == 0) written.erase(0, 3);
  EXPECT_EQ(orders, written) << "written again";
  EXPECT_EQ(1, QX_IsObjectSrcSame(nullptr, App().c_str(), 0, u"w_orders.srw"));
  const bool git = c.repository == Repository::Git;
  const std::string changed = git ? Git("log -1 --name-status --format=") : testkit::RunTool(HostPath(), "svnlook changed repo");
  const std::string kept = git ? "\t" : "   ";
  EXPECT_NE(std::string::npos, changed.find((git ? "M" : "U") + kept + kAppSources + "w_main.srw\n")) << changed;
  EXPECT_EQ(std::string::npos, changed.find("D" + kept + kAppSources + "w_orders.srw")) << changed;
  EXPECT_EQ("", git ? Git("status --porcelain") : Svn("status -q")) << testing::PrintToString(lines);
}

INSTANTIATE_TEST_SUITE_P(Painter, MissingSourceTest,
                         testing::Values(MissingCase{"Git", Repository::Git, 1646, u"Git Commit", u"Git commit completed."},
                                         MissingCase{"Subversion", Repository::Svn, 1647, u"SVN Commit", u"SVN commit completed."}),
                         [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sctest
