// Git through the painter as a person uses it: a right-click in the single-view tree of the workspace, the
// engine's entry, its dialog answered, and the result read back with git.
#include <painter_exports.h>
#include <gtest/gtest.h>
#include <module_export.h>

#include <automation.h>
#include <ide_services.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "commit_dialog_reading.h"
#include "framework/utilities/service_query.h"
#include "menus_fixture.h"
#include "source_control_painter_fixture.h"
#include "sourcecontrolui/commit_confirm_dialog.h"
#include "testkit/automation_guard.h"


namespace sctest {
namespace {

using committest::Rows;
using committest::StateImage;
using committest::WaitUntil;
using Clock = std::chrono::steady_clock;
using Texts = std::vector<std::u16string>;
using Answer = std::function<void(HWND)>;
using namespace SourceControlNS;

constexpr char16_t kRoot[] = u"sample (T:\\ws)";
// A source file of the sample's library in the clone, relative to it.
std::string Source(const char* name) {
  std::string path = "ws_objects/app.qxl.src/";
  path.append(name);
  return path;
}

std::string Joined(const Texts& lines) {
  std::string all;
  for (const auto& line : lines) all += text::ToUtf8(line) + "\n";
  return all;
}

class GitEndToEndTest : public SourceControlPainterTest {
 protected:
  void SetUp() override {
    SourceControlPainterTest::SetUp();
    if (HasFatalFailure()) return;
    UseGit();
    // The IDE's output window already shows the tab, as a person keeps it open: the tasks' log writes into it
    // and leaves it open, where it would otherwise close the tab it added once the task ends.
    InterfacePtr<IQX_OutputService> service =
        qxlib::QueryServiceAs<IQX_OutputService>(m_context->serviceProvider, IID_IQX_OutputService);
    ASSERT_TRUE(service);
    IQX_OutputWindow* window = nullptr;
    ASSERT_EQ(S_OK, service->GetWindow(u"Default", 0, &window));
    EXPECT_EQ(S_OK, window->AddTab(u"Source Control", nullptr));
    window->Release();
  }

  HWND Tree() const { return TreeControl(); }

  // The item below the workspace root ("" for the root itself), opened as a person opens the tree.
  HTREEITEM Show(const std::u16string& below) const {
    HTREEITEM node = ExpandPath(Tree(), below.empty() ? std::u16string(kRoot) : kRoot + (u"/" + below));
    EXPECT_NE(nullptr, node) << text::ToUtf8(below) << "\n" << automation::RenderUtf8(Tree());
    return node;
  }

  // Right-clicks the item, picks the entry and answers the dialog of that caption while it is open, then waits
  // for the task's closing line.
  void Run(const std::u16string& item, const std::u16string& entry, const std::u16string& caption,
                           const Answer& answer, const std::u16string& closingLine) {
    const size_t before = Count(closingLine);
    menustest::MenuLines shown;
    bool answered = false;
    testkit::AutomationGuard guard;
    guard.On(automation::ModalKind::PopupMenu, u"", [&](const automation::Modal& menu) {
      shown = menustest::RenderMenu(menu.menu);
      if (!automation::ChooseMenuItemByText(entry)) menu.cancel();
    });
    guard.OnDialog(caption, [&](const automation::Modal& modal) {
      answered = true;
      answer(modal.window);
    });
    HTREEITEM node = Show(item);
    if (!node) return;
    EXPECT_TRUE(automation::RightClickTreeItem(Tree(), node));
    EXPECT_TRUE(WaitUntil([&] { return Count(closingLine) > before && !Helper()->IsBusy(); }, 30000))
        << Joined(Lines());
    EXPECT_TRUE(answered) << "no dialog " << text::ToUtf8(caption) << "\nmenu:\n" << Joined(shown);
  }

  // Run, and the lines the task wrote.
  Texts RunAndCollect(const std::u16string& item, const std::u16string& entry, const std::u16string& caption,
                      const Answer& answer, const std::u16string& closingLine) {
    const size_t before = Lines().size();
    Run(item, entry, caption, answer, closingLine);
    const Texts all = Lines();
    return all.size() > before ? Texts(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()) : Texts{};
  }

  // The record the diff viewer left in the home folder; empty (and a failure) when none came.
  std::string ViewerRecord() const {
    const std::filesystem::path folder = Home() / "viewers";
    std::string content;
    WaitUntil([&] {
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::ifstream in(entry.path(), std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), {});
        if (content.find("\noutput:\n") != std::string::npos) return true;
      }
      return false;
    }, 10000);
    EXPECT_NE(std::string::npos, content.find("\noutput:\n")) << "the viewer wrote no record";
    return content;
  }

  Texts Lines() const { return m_host->OutputLines(u"Default", u"Source Control"); }
  size_t Count(const std::u16string& line) const {
    size_t count = 0;
    for (const auto& shown : Lines()) count += shown == line;
    return count;
  }
  // The last commit's subject and its files with their change letters.
  std::string LastCommit() const { return Git("log -1 --name-status --format=%s"); }

  // The engine stays loaded between tests: a rule set here is taken back in TearDown.
  void RequireComments() {
    SetCommentsRequired(1);
    m_commentsRequired = true;
  }
  void SetCommentsRequired(LONG on) const {
    auto create = QX_EXPORT(Engine(), CreateSourceControlInterface);
    auto* config = create ? static_cast<IConfig*>(create(2)) : nullptr;
    ASSERT_NE(nullptr, config);
    EXPECT_EQ(0, config->SetProperty(8, 1, &on, sizeof on));
    EXPECT_EQ(on, config->GetComments());
    config->Release();
  }
  void TearDown() override {
    if (m_commentsRequired) SetCommentsRequired(0);
    SourceControlPainterTest::TearDown();
  }
  bool m_commentsRequired = false;
};

int CountOf(const Texts& lines, const std::u16string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Waits in the dialog for the task's list; false when it did not come.
bool WaitForList(HWND dialog) {
  return WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, kCommitTree)) != 0; }, 10000);
}

HTREEITEM RowEndingWith(HWND dialog, const std::u16string& ending) {
  HWND tree = GetDlgItem(dialog, kCommitTree);
  return committest::FindEndingWith(tree, TreeView_GetRoot(tree), ending);
}

// Waits for the list, keeps its rows and presses OK with every file ticked.
Answer ConfirmAll(Texts& rows) {
  return [&rows](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    rows = Rows(GetDlgItem(dialog, kCommitTree));
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  };
}

// The rows of a list that holds the main window's source alone, in that state.
Texts MainWindowOnly(const std::u16string& state) {
  return {u"T:\\ws [3]", u"  T:\\ws\\ws_objects [3]", u"    T:\\ws\\ws_objects\\app.qxl.src [3]",
          u"      T:\\ws\\ws_objects\\app.qxl.src\\w_main.srw " + state + u" [3]"};
}

std::u16string TextOf(HWND window) {
  WCHAR text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

// What the dialog showed while it waited for the list and once the list was there.
struct Waiting {
  std::vector<int> enabled;  // of OK, the tree, the comment, the link switch and Select all
  bool cancelEnabled = false;
  bool animating = false;
  bool animationGone = false;
  std::vector<DWORD> frames;  // when the busy picture was painted
};

Waiting WaitThroughTheList(HWND dialog) {
  Waiting seen;
  for (int id : {IDOK, int(kCommitTree), int(kCommitComment), int(kCommitAutoSelect), int(kCommitSelectAll)})
    if (IsWindowEnabled(GetDlgItem(dialog, id))) seen.enabled.push_back(id);
  seen.cancelEnabled = IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)) != 0;
  HWND picture = GetWindow(GetDlgItem(dialog, kCommitTree), GW_CHILD);
  seen.animating = picture && IsWindowVisible(picture);
  EXPECT_TRUE(WaitForList(dialog));
  seen.animationGone = !picture || !IsWindowVisible(picture);
  automation::WindowCanvas canvas;
  if (picture && automation::ReadWindowCanvas(picture, &canvas)) seen.frames = canvas.paintTimes;
  return seen;
}

// Git Commit from each kind of item: the dialog waits with only Cancel while the engine collects, shows the
// changed files of the item with their states, a file unticked leaves its folders partly checked, and the
// commit holds exactly the ticked files with the comment.
TEST_F(GitEndToEndTest, CommitFromAWorkspaceATargetALibraryAndAnObject) {
  struct Case {
    const char* name;
    std::u16string item;
    std::vector<std::string> edits;  // changed sources
    std::string added;               // a new source of app.qxl; none when empty
    Texts rows;
    std::u16string untick;  // the row a person unticks; none when empty
    Texts partly;           // the rows then partly checked
    std::string committed;  // git log -1 --name-status after the subject
  };
  const std::vector<std::string> everywhere = {Source("w_main.srw"), Source("w_orders.srw"),
                                               "ws_objects/shared.qxl.src/f_round.srf"};
  const std::u16string sources = u"T:\\ws\\ws_objects\\app.qxl.src\\";
  auto wholeWorkspace = [&](const std::u16string& added) {
    return Texts{u"T:\\ws [3]", u"  T:\\ws\\ws_objects [3]", u"    " + sources.substr(0, sources.size() - 1) + u" [3]",
                 u"      " + sources + u"w_main.srw (modified) [3]", u"      " + sources + u"w_orders.srw (modified) [3]",
                 u"      " + sources + added + u" (added) [3]", u"    T:\\ws\\ws_objects\\shared.qxl.src [3]",
                 u"      T:\\ws\\ws_objects\\shared.qxl.src\\f_round.srf (modified) [3]"};
  };
  const Case cases[] = {
      {"workspace", u"", everywhere, "f_workspace.srf", wholeWorkspace(u"f_workspace.srf"), u"w_orders.srw (modified)",
       {u"T:\\ws [2]", u"  T:\\ws\\ws_objects [2]", u"    T:\\ws\\ws_objects\\app.qxl.src [2]"},
       "\nA\tws_objects/app.qxl.src/f_workspace.srf\nM\tws_objects/app.qxl.src/w_main.srw\n"
       "M\tws_objects/shared.qxl.src/f_round.srf\n"},
      {"target", u"app", everywhere, "f_target.srf", wholeWorkspace(u"f_target.srf"), u"f_round.srf (modified)",
       {u"T:\\ws [2]", u"  T:\\ws\\ws_objects [2]"},
       "\nA\tws_objects/app.qxl.src/f_target.srf\nM\tws_objects/app.qxl.src/w_main.srw\n"
       "M\tws_objects/app.qxl.src/w_orders.srw\n"},
      {"library", u"app/app.qxl (T:\\ws)", everywhere, "f_library.srf",
       {u"T:\\ws [3]", u"  T:\\ws\\ws_objects [3]", u"    T:\\ws\\ws_objects\\app.qxl.src [3]",
        u"      " + sources + u"w_main.srw (modified) [3]", u"      " + sources + u"w_orders.srw (modified) [3]",
        u"      " + sources + u"f_library.srf (added) [3]"},
       u"w_main.srw (modified)", {u"T:\\ws [2]", u"  T:\\ws\\ws_objects [2]", u"    T:\\ws\\ws_objects\\app.qxl.src [2]"},
       "\nA\tws_objects/app.qxl.src/f_library.srf\nM\tws_objects/app.qxl.src/w_orders.srw\n"},
      {"object", u"app/app.qxl (T:\\ws)/w_main", {Source("w_main.srw"), "ws_objects/shared.qxl.src/f_round.srf"}, "",
       MainWindowOnly(u"(modified)"), u"", {}, "\nM\tws_objects/app.qxl.src/w_main.srw\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Git("reset -q --hard");
    Git("clean -fdq");
    for (const auto& edit : c.edits) Edit(edit);
    if (!c.added.empty())
      std::ofstream(HostPath() / "ws" / Source(c.added.c_str()), std::ios::binary) << "global function long f ()\r\n";
    Waiting waiting;
    Texts rows, partlyChecked;
    const std::u16string comment = u"Commit from the " + text::FromUtf8(c.name);
    Run(c.item, u"Git Commit", u"Git Commit", [&](HWND dialog) {
      waiting = WaitThroughTheList(dialog);
      HWND tree = GetDlgItem(dialog, kCommitTree);
      rows = Rows(tree);
      if (!c.untick.empty()) {
        ASSERT_TRUE(automation::ClickTreeItemStateIcon(tree, RowEndingWith(dialog, c.untick)));
        automation::PumpMessages();
        for (const auto& row : Rows(tree))
          if (row.ends_with(u" [2]")) partlyChecked.push_back(row);
        EXPECT_EQ(1, StateImage(tree, RowEndingWith(dialog, c.untick)));
      }
      ASSERT_TRUE(automation::ReplaceText(GetDlgItem(dialog, kCommitComment), comment));
      ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
    }, u"Git commit completed.");
    EXPECT_TRUE(waiting.enabled.empty()) << waiting.enabled.size();
    EXPECT_TRUE(waiting.cancelEnabled);
    EXPECT_TRUE(waiting.animating);
    EXPECT_TRUE(waiting.animationGone);
    ASSERT_FALSE(waiting.frames.empty());
    // Frames follow every 100 ms, never faster.
    EXPECT_LE(waiting.frames.size(), (waiting.frames.back() - waiting.frames.front()) / 90 + 2);
    EXPECT_EQ(c.rows, rows) << Joined(rows);
    EXPECT_EQ(c.partly, partlyChecked);
    EXPECT_EQ(text::ToUtf8(comment) + "\n" + c.committed, LastCommit()) << Joined(rows);
  }
}

// With comments required a blank comment is refused and the dialog stays open; a visible one is committed.
TEST_F(GitEndToEndTest, ABlankCommentIsRefusedWhenCommentsAreRequired) {
  RequireComments();
  Edit(Source("w_main.srw"));
  int refusals = 0;
  Run(u"app/app.qxl (T:\\ws)/w_main", u"Git Commit", u"Git Commit", [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(dialog, kCommitComment), u" \r\n\t "));
    testkit::AutomationGuard refusal;
    refusal.OnMessageBox(u"Comment cannot be empty or blank. Please enter some visible characters in it.", IDOK);
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
    automation::PumpMessages();
    refusals = static_cast<int>(refusal.Seen().size());
    ASSERT_TRUE(IsWindow(dialog)) << "the dialog stays open";
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(dialog, kCommitComment), u"Visible at last"));
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  }, u"Git commit completed.");
  EXPECT_EQ(1, refusals);
  EXPECT_EQ("Visible at last\n\nM\tws_objects/app.qxl.src/w_main.srw\n", LastCommit());
}

// While a merge waits for its commit the merge message is offered once, OK stays enabled with nothing ticked,
// ticking again keeps what the user typed, and the commit ends the merge with both parents.
TEST_F(GitEndToEndTest, APendingMergeAllowsOkWithNothingTickedAndKeepsTheTypedComment) {
  Git("checkout -q -b topic");
  Edit("ws_objects/shared.qxl.src/f_round.srf");
  Git("commit -q -am topic");
  Git("checkout -q master");
  Edit(Source("w_orders.srw"));
  Git("commit -q -am ours");
  Git("merge -q --no-ff --no-commit topic");
  std::u16string offered, afterTicks;
  bool okWithNothingTicked = false;
  Run(u"", u"Git Commit", u"Git Commit", [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    HWND box = GetDlgItem(dialog, kCommitComment);
    offered = TextOf(box);
    ASSERT_TRUE(automation::ReplaceText(box, u"Merged the topic"));
    HWND selectAll = GetDlgItem(dialog, kCommitSelectAll);
    ASSERT_TRUE(automation::Click(selectAll));  // everything was ticked: now nothing is
    okWithNothingTicked = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0;
    ASSERT_TRUE(automation::Click(selectAll));
    afterTicks = TextOf(box);
    ASSERT_TRUE(automation::Click(selectAll));
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  }, u"Git commit completed.");
  EXPECT_EQ(u"Merge branch 'topic'", offered.substr(0, 20));
  EXPECT_TRUE(okWithNothingTicked);
  EXPECT_EQ(u"Merged the topic", afterTicks);
  EXPECT_EQ("Merged the topic\n", Git("log -1 --format=%s"));
  const std::string parents = Git("log -1 --format=%P");
  EXPECT_EQ(1, std::count(parents.begin(), parents.end(), ' ')) << "a merge commit of two parents: " << parents;
}

// A conflict of a merge is listed with its state; OK resolves it in the index.
TEST_F(GitEndToEndTest, ResolveMarksTheConflictedSourceResolved) {
  Git("checkout -q -b topic");
  Edit(Source("w_main.srw"), "// theirs");
  Git("commit -q -am theirs");
  Git("checkout -q master");
  Edit(Source("w_main.srw"), "// ours");
  Git("commit -q -am ours");
  testkit::RunTool(HostPath() / "ws", "git merge -q topic >/dev/null 2>&1 || true");
  ASSERT_EQ(Source("w_main.srw") + "\n", Git("diff --name-only --diff-filter=U"));
  Texts rows;
  // Resolved with the markers still in it, the source does not compile into its library: Cancel keeps the object.
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"Compile failure", IDCANCEL);
  const Texts lines = RunAndCollect(u"", u"Git Resolve", u"Git Resolve", ConfirmAll(rows), u"Git resolve completed.");
  EXPECT_EQ(MainWindowOnly(u"(conflicted)"), rows);
  EXPECT_EQ("", Git("diff --name-only --diff-filter=U")) << Joined(lines);
  EXPECT_EQ(0, CountOf(lines, u"Failed to resolve.")) << Joined(lines);
}

// Reverting restores the file's committed text; a workspace's revert then reopens the workspace through the
// painter's owner, which answers the IDE's context as a service container.
TEST_F(GitEndToEndTest, RevertRestoresTheTextAndReportsWhatFollowed) {
  struct Case {
    const char* name;
    std::u16string item;
    std::u16string result;
  };
  const Case cases[] = {{"library", u"app/app.qxl (T:\\ws)", u"Git revert success."},
                        {"workspace", u"", u"Git revert success."}};
  const std::filesystem::path file = HostPath() / "ws" / Source("w_main.srw");
  std::string committed;
  {
    std::ifstream in(file, std::ios::binary);
    committed.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit(Source("w_main.srw"));
    Texts rows;
    const Texts lines = RunAndCollect(c.item, u"Git Revert", u"Git Revert", ConfirmAll(rows), u"Git revert completed.");
    EXPECT_EQ(MainWindowOnly(u"(modified)"), rows);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(c.result, lines[lines.size() - 2]) << Joined(lines);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(committed, std::string(std::istreambuf_iterator<char>(in), {}));
  }
}

// Cancel while the engine still collects ends the command within about two seconds, with nothing committed.
TEST_F(GitEndToEndTest, CancelWhileCollectingEndsTheCommandSoon) {
  Edit(Source("w_main.srw"));
  Clock::time_point cancelled;
  bool waiting = false;
  const Texts lines = RunAndCollect(u"", u"Git Commit", u"Git Commit", [&](HWND dialog) {
    waiting = !IsWindowEnabled(GetDlgItem(dialog, kCommitTree));
    cancelled = Clock::now();
    ASSERT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  }, u"Git commit completed.");
  EXPECT_TRUE(waiting);
  EXPECT_LT(Clock::now() - cancelled, std::chrono::milliseconds(2500));
  EXPECT_EQ(1, CountOf(lines, u"User has cancelled the operation.")) << Joined(lines);
  EXPECT_EQ("seed\n", Git("log -1 --format=%s"));
  EXPECT_NE("", Git("status --porcelain")) << "the edit is still there";
}

// A double click on a file of the list starts the configured diff viewer on the file's base and the file.
TEST_F(GitEndToEndTest, DoubleClickOnAFileStartsTheDiffViewerOnItsBase) {
  WCHAR program[MAX_PATH] = {};
  const std::u16string self(program, GetModuleFileNameW(nullptr, program, MAX_PATH));
  auto* settings = static_cast<ISourceControlFile*>(CreateSourceControlInterface(1));
  ASSERT_NE(nullptr, settings);
  settings->SetSetting(u"GitDiffProgram", (self.substr(0, self.rfind(u'\\') + 1) + u"qxdiffview").c_str());
  settings->SetSetting(u"GitDiffProgramArguments", u"%base %mine");
  settings->Release();
  Edit(Source("w_main.srw"), "// mine");
  RunAndCollect(u"app/app.qxl (T:\\ws)/w_main", u"Git Commit", u"Git Commit", [&](HWND dialog) {
    ASSERT_TRUE(WaitForList(dialog));
    ASSERT_TRUE(automation::DoubleClickTreeItem(GetDlgItem(dialog, kCommitTree), RowEndingWith(dialog, u"w_main.srw (modified)")));
    automation::PumpMessages();
    ASSERT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  }, u"Git commit completed.");
  const std::string record = ViewerRecord();
  EXPECT_NE(std::string::npos, record.find("viewer: qxdiffview\n")) << record;
  // The base first, a copy of the committed text, then the file itself.
  const std::string file = text::ToUtf8(Path(u"ws\\ws_objects\\app.qxl.src\\w_main.srw"));
  EXPECT_NE(std::string::npos, record.find("\nfile: " + file + "\n")) << record;
  EXPECT_LT(record.find("\nfile: "), record.find("\nfile: " + file + "\n")) << record;
  EXPECT_NE(std::string::npos, record.find("\n+// mine")) << "the base is the committed text\n" << record;
}

}  // namespace
}  // namespace sctest
