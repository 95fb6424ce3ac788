// command_dialog_test.cpp - the source-control command dialog itself: title and comment field per command,
// what OK and Cancel hand back, the remove warning, Select All and the overwrite question of Get Latest, the
// check-in comment rule, the provider's own options and the position kept between runs.
#include <scc_api.h>
#include <win/text.h>

#include "command_dialog_fixture.h"
#include "scc/source_control_exports.h"
#include "scc/source_options_dialog.h"

namespace scctest {
namespace {

// These tests work the command dialog as a user would, by clicking, typing and resizing, and check
// both what it shows and what it hands back. Each one connects alice, puts files into the state
// the command needs, and passes Run a callback that acts while the dialog is open and has to end
// it with OK or Cancel. Answers to message boxes are set up in the guard before the click that
// raises them, since the click does not return until the box is closed. The dialog's saved
// position outlives a run, so the fixture clears it around every test.
std::u16string WindowText(HWND window) {
  // The length excludes the terminating null, but the size passed on the next line has to include
  // it. "Check In" needs 8 characters and a size of 9; the null lands on the string's own
  // terminator. An empty title works the same way with 0 and 1.
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)), u'\0');
  GetWindowTextW(window, text.data(), static_cast<int>(text.size()) + 1);
  return text;
}

RECT RectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// IsWindowVisible also needs the dialog itself to be visible, so this is meaningful only while the
// dialog is open. A control that does not exist counts as hidden.
bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

// The form in which the dialog's result names a file, for comparison with DialogResult::checked.
std::u16string FileUrl(const std::u16string& path) { return u"file://" + path + u"?type=File"; }

class CommandDialogBehaviour : public CommandDialogTest {
 protected:
  // SavedPosition hands out a reference to a position shared by all dialogs of the process. It is
  // zeroed before the test, so no earlier run decides where the dialog opens, and again
  // afterwards, so nothing is left for later tests.
  void SetUp() override {
    CommandDialogTest::SetUp();
    CQX_SourceOptionsDlg::SavedPosition() = RECT{};
  }
  void TearDown() override {
    CQX_SourceOptionsDlg::SavedPosition() = RECT{};
    CommandDialogTest::TearDown();
  }

  std::vector<InterfacePtr<IUnknown>> Items(const std::vector<std::u16string>& paths) const {
    std::vector<InterfacePtr<IUnknown>> items;
    for (const std::u16string& path : paths) items.push_back(FileItem(path));
    return items;
  }
  // The workspace's "CheckinComments" setting, as the options dialog writes it.
  void RequireCheckinComments() {
    SCC_OptionSettings options{};
    const std::u16string workspace = Path(u"sample\\sample.qxw");
    // All settings are read first and written back together, so only the comment rule changes. The
    // log file name that comes with them is an object this method has to release.
    SCC_ReadOptionSettings(workspace.c_str(), &options);
    options.checkinComments = 1;
    ASSERT_EQ(S_OK, SCC_WriteOptionSettings(workspace.c_str(), &options));
    if (options.logFile) options.logFile->Release();
  }
  // Asserts that the click reached the control, so a missing button is reported here and not as a
  // puzzling result later.
  static void Press(HWND dialog, int id) { ASSERT_TRUE(automation::Click(GetDlgItem(dialog, id))); }
};

TEST_F(CommandDialogBehaviour, TitleAndCommentFieldFollowTheCommandAndTheProvidersCapabilities) {
  struct Case {
    LONG command;
    const char16_t* title;
    bool comment;
  };
  const Case cases[] = {
      {kSccCommandGet, u"Get Latest Version", false},     {kSccCommandCheckout, u"Check Out", true},
      {kSccCommandCheckin, u"Check In", true},            {kSccCommandUncheckout, u"Undo Checkout", false},
      {kSccCommandAdd, u"Add to Source Control", true},   {kSccCommandRemove, u"Remove from Source Control", true},
      {kSccCommandRefreshStatus, u"Refresh Status", false},
  };
  ConnectAlice();
  // Filled by the callbacks, one for commands with a comment field and one for those without, and
  // compared once all commands have run.
  LONG withField = 0, withoutField = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.title));
    DialogResult result = Run(c.command, {}, [&](HWND dialog) {
      EXPECT_EQ(c.title, WindowText(dialog));
      EXPECT_EQ(c.comment, Shown(dialog, kSourceOptionsComment));
      EXPECT_EQ(c.comment, Shown(dialog, kSourceOptionsCommentLabel));
      RECT rect = RectOf(dialog);
      (c.comment ? withField : withoutField) = rect.bottom - rect.top;
      // Without the field the dialog ends just above where its label was.
      if (!c.comment) {
        // Both values are screen coordinates: with the hidden label's top at 400, the dialog has
        // to end at 398.
        EXPECT_EQ(RectOf(GetDlgItem(dialog, kSourceOptionsCommentLabel)).top - 2, rect.bottom);
      }
      Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(0, result.confirmed);
  }
  EXPECT_GT(withField, withoutField);
}

TEST_F(CommandDialogBehaviour, AProviderWithoutCommentsGetsTheShorterDialog) {
  // The capabilities given here include none for comments. Check Out, which shows the field in the
  // test above, then has to look like Get Latest.
  ConnectAlice({{u"Capabilities", SCC_CAP_REMOVE | SCC_CAP_HISTORY | SCC_CAP_GETCOMMANDOPTIONS | SCC_CAP_QUERYINFO}});
  LONG heights[2] = {};
  for (LONG command : {kSccCommandGet, kSccCommandCheckout}) {
    Run(command, {}, [&](HWND dialog) {
      EXPECT_FALSE(Shown(dialog, kSourceOptionsComment));
      RECT rect = RectOf(dialog);
      heights[command == kSccCommandGet ? 0 : 1] = rect.bottom - rect.top;
      Press(dialog, IDCANCEL);
    });
  }
  EXPECT_EQ(heights[0], heights[1]);
  // Both heights start at 0, so equality alone would also hold if neither callback had run.
  EXPECT_GT(heights[0], 0);
}

TEST_F(CommandDialogBehaviour, OkHandsBackTheCheckedItemsAndTheCommentCancelHandsBackNothing) {
  ConnectAlice();
  auto paths = SampleFiles({"a.txt", "b.txt"}, true);

  DialogResult cancelled = Run(kSccCommandCheckout, Items(paths), [&](HWND dialog) {
    ASSERT_TRUE(automation::Type(GetDlgItem(dialog, kSourceOptionsComment), u"never sent"));
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(0, cancelled.confirmed);
  // Cancel still hands back an enumerator, only an empty one, and the typed text does not reach
  // the caller's comment.
  EXPECT_TRUE(cancelled.gotEnumerator);
  EXPECT_TRUE(cancelled.checked.empty());
  EXPECT_EQ(u"<untouched>", cancelled.comment);

  DialogResult confirmed = Run(kSccCommandCheckout, Items(paths), [&](HWND dialog) {
    std::vector<DialogLine> lines = Lines(dialog);
    ASSERT_EQ(2u, lines.size());
    EXPECT_TRUE(lines[0].checked && lines[1].checked);
    EXPECT_EQ(u"De&select All", WindowText(GetDlgItem(dialog, kSourceOptionsSelectAll)));
    // Selecting a row acts like a mouse click and toggles its check. Row 1 is b.txt, so only the
    // URL of a.txt is left in the result.
    ASSERT_TRUE(automation::SelectRow(List(dialog), 1));  // a click unchecks b
    EXPECT_FALSE(Lines(dialog)[1].checked);
    ASSERT_TRUE(automation::Type(GetDlgItem(dialog, kSourceOptionsComment), u"why"));
    Press(dialog, IDOK);
  });
  EXPECT_EQ(1, confirmed.confirmed);
  EXPECT_EQ(std::vector<std::u16string>{FileUrl(paths[0])}, confirmed.checked);
  EXPECT_EQ(u"why", confirmed.comment);

  // An empty field gives no comment: the caller's stays as it was.
  DialogResult silent = Run(kSccCommandCheckout, Items(paths), [&](HWND dialog) { Press(dialog, IDOK); });
  EXPECT_EQ(1, silent.confirmed);
  EXPECT_EQ(2u, silent.checked.size());
  EXPECT_EQ(u"<untouched>", silent.comment);
}

TEST_F(CommandDialogBehaviour, SelectAllTogglesEveryLineAndItsOwnText) {
  ConnectAlice();
  auto paths = SampleFiles({"a.txt", "b.txt"}, true);
  DialogResult result = Run(kSccCommandCheckout, Items(paths), [&](HWND dialog) {
    HWND button = GetDlgItem(dialog, kSourceOptionsSelectAll);
    // All lines start checked, so the first press unchecks them. The button's text names what the
    // next press will do, which is why it changes each time.
    Press(dialog, kSourceOptionsSelectAll);
    EXPECT_EQ(u"&Select All", WindowText(button));
    for (const DialogLine& line : Lines(dialog)) EXPECT_FALSE(line.checked) << text::ToUtf8(line.text);
    Press(dialog, kSourceOptionsSelectAll);
    EXPECT_EQ(u"De&select All", WindowText(button));
    for (const DialogLine& line : Lines(dialog)) EXPECT_TRUE(line.checked) << text::ToUtf8(line.text);
    Press(dialog, IDOK);
  });
  EXPECT_EQ(2u, result.checked.size());
}

TEST_F(CommandDialogBehaviour, RemoveWarnsAndNoKeepsTheDialogOpen) {
  ConnectAlice();
  auto paths = SampleFiles({"a.txt"}, true);
  bool stayedOpen = false;
  DialogResult result = Run(kSccCommandRemove, Items(paths), [&](HWND dialog) {
    // The answer is set up separately for each press, so the warning has to come again the second
    // time. When Press returns the box is closed, and the visibility read next shows what No did
    // to the dialog.
    m_guard.OnMessageBox(u"deletes all revision history", IDNO);
    Press(dialog, IDOK);
    stayedOpen = IsWindowVisible(dialog) != FALSE;
    m_guard.OnMessageBox(u"deletes all revision history", IDYES);
    Press(dialog, IDOK);
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(1, result.confirmed);
  EXPECT_EQ(std::vector<std::u16string>{FileUrl(paths[0])}, result.checked);
}

// Get Latest over files alice has checked out: one question for all of them at Select All; No leaves them
// unchecked and clicking them later neither asks nor checks them.
TEST_F(CommandDialogBehaviour, GetLatestSelectAllAsksOnceWhetherToOverwriteCheckedOutFiles) {
  ConnectAlice();
  auto paths = SampleFiles({"a.txt", "b.txt", "c.txt"}, true);
  // a.txt and b.txt are checked out to alice, c.txt is not; the expected vectors follow that
  // order.
  LPCWSTR out[] = {paths[0].c_str(), paths[1].c_str()};
  ASSERT_EQ(S_OK, m_scc->Checkout(2, out, nullptr, nullptr));

  struct Case {
    int answer;
    std::vector<bool> afterSelectAll;
  };
  for (const Case& c : {Case{IDNO, {false, false, true}}, Case{IDYES, {true, true, true}}}) {
    SCOPED_TRACE(c.answer == IDNO ? "No" : "Yes");
    DialogResult result = Run(kSccCommandGet, Items(paths), [&](HWND dialog) {
      std::vector<DialogLine> lines = Lines(dialog);
      ASSERT_EQ(3u, lines.size());
      // The files are up to date, so Get Latest starts with nothing checked, and Select All is
      // what brings up the question.
      for (const DialogLine& line : lines) EXPECT_FALSE(line.checked) << text::ToUtf8(line.text);
      EXPECT_TRUE(lines[0].status & kSccOutByUser);
      m_guard.OnMessageBox(u"overwrite objects that you have checked out", c.answer);
      Press(dialog, kSourceOptionsSelectAll);
      std::vector<bool> checked;
      for (const DialogLine& line : Lines(dialog)) checked.push_back(line.checked);
      EXPECT_EQ(c.afterSelectAll, checked);
      // No further question: after No a click leaves the line unchecked, after Yes it unchecks it.
      ASSERT_TRUE(automation::SelectRow(List(dialog), 0));
      EXPECT_FALSE(Lines(dialog)[0].checked);
      Press(dialog, IDOK);
    });
    // After No only c.txt is checked. After Yes all three are, and the click on a.txt takes one
    // away, which leaves two.
    EXPECT_EQ(c.answer == IDNO ? 1u : 2u, result.checked.size());
  }
}

// A click on a line checked out to alice asks each time until she says Yes; unchecking never asks.
TEST_F(CommandDialogBehaviour, GetLatestAsksBeforeACheckedOutLineIsChecked) {
  ConnectAlice();
  auto paths = SampleFiles({"a.txt"}, true);
  LPCWSTR out[] = {paths[0].c_str()};
  ASSERT_EQ(S_OK, m_scc->Checkout(1, out, nullptr, nullptr));
  DialogResult result = Run(kSccCommandGet, Items(paths), [&](HWND dialog) {
    HWND list = List(dialog);
    m_guard.OnMessageBox(u"overwrite objects that you have checked out", IDNO);
    ASSERT_TRUE(automation::SelectRow(list, 0));
    EXPECT_FALSE(Lines(dialog)[0].checked);
    m_guard.OnMessageBox(u"overwrite objects that you have checked out", IDYES);
    ASSERT_TRUE(automation::SelectRow(list, 0));
    EXPECT_TRUE(Lines(dialog)[0].checked);
    ASSERT_TRUE(automation::SelectRow(list, 0));  // unchecking asks nothing
    EXPECT_FALSE(Lines(dialog)[0].checked);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(0, result.confirmed);
  // A question on the last click, which only unchecks the line, would make it four.
  EXPECT_EQ(3u, m_guard.Seen().size()) << "the dialog and two questions";
}

TEST_F(CommandDialogBehaviour, CheckinCommentsKeepOkDisabledUntilACommentIsTyped) {
  ConnectAlice();
  RequireCheckinComments();
  auto paths = SampleFiles({"a.txt"}, true);
  LPCWSTR out[] = {paths[0].c_str()};
  ASSERT_EQ(S_OK, m_scc->Checkout(1, out, nullptr, nullptr));

  DialogResult result = Run(kSccCommandCheckin, Items(paths), [&](HWND dialog) {
    HWND ok = GetDlgItem(dialog, IDOK), field = GetDlgItem(dialog, kSourceOptionsComment);
    // The rule applies from the start, before anything is typed, and again whenever the field
    // becomes empty, as the steps below show.
    EXPECT_FALSE(IsWindowEnabled(ok));
    ASSERT_TRUE(automation::Type(field, u"x"));
    EXPECT_TRUE(IsWindowEnabled(ok));
    ASSERT_TRUE(automation::ReplaceText(field, u""));
    EXPECT_FALSE(IsWindowEnabled(ok));
    ASSERT_TRUE(automation::Type(field, u"done"));
    Press(dialog, IDOK);
  });
  EXPECT_EQ(1, result.confirmed);
  EXPECT_EQ(u"done", result.comment);

  // Other commands never wait for a comment, not even after one was typed and removed.
  Run(kSccCommandCheckout, Items(paths), [&](HWND dialog) {
    // The workspace setting is still on here; OK stays enabled because the command is Check Out
    // and not Check In.
    HWND ok = GetDlgItem(dialog, IDOK), field = GetDlgItem(dialog, kSourceOptionsComment);
    EXPECT_TRUE(IsWindowEnabled(ok));
    ASSERT_TRUE(automation::Type(field, u"x"));
    ASSERT_TRUE(automation::ReplaceText(field, u""));
    EXPECT_TRUE(IsWindowEnabled(ok));
    Press(dialog, IDCANCEL);
  });
}

TEST_F(CommandDialogBehaviour, AdvancedOpensTheProvidersOptionsWhichTheNextCallHonours) {
  ConnectAlice();
  auto paths = SampleFiles({"a.txt"}, true);
  DialogResult result = Run(kSccCommandCheckout, Items(paths), [&](HWND dialog) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSourceOptionsAdvanced)));
    // Advanced opens a modal dialog inside the press, so the handler that ticks the option and
    // closes it has to be in place beforehand.
    m_guard.OnDialog(u"Check Out Options", [](const automation::Modal& options) {
      ASSERT_TRUE(automation::Click(automation::FindControlByText(options.window, u"Check out exclusively")));
      ASSERT_TRUE(automation::ClickButton(options.window, u"OK"));
    });
    Press(dialog, kSourceOptionsAdvanced);
    Press(dialog, IDOK);
  });
  ASSERT_EQ(1, result.confirmed);
  ASSERT_NE(nullptr, result.options);
  LPCWSTR files[] = {paths[0].c_str()};
  // The options pointer from the dialog goes into the real check-out. The exclusive status read
  // back shows that the choice made under Advanced reached the provider.
  ASSERT_EQ(S_OK, m_scc->Checkout(1, files, nullptr, result.options));
  LONG status = 0;
  ASSERT_EQ(S_OK, m_scc->QueryInfo(1, files, &status));
  EXPECT_TRUE(status & kSccOutExclusive) << std::hex << status;

  // Refresh status has no provider options: Advanced is off.
  Run(kSccCommandRefreshStatus, {}, [&](HWND dialog) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSourceOptionsAdvanced)));
    Press(dialog, IDCANCEL);
  });
}

TEST_F(CommandDialogBehaviour, TheNextRunOpensWhereTheLastWasLeftAndTheListFillsTheSpace) {
  ConnectAlice();
  // Keeps the final rectangle of the first run for comparison with the second.
  RECT left{};
  Run(kSccCommandCheckout, {}, [&](HWND dialog) {
    ASSERT_TRUE(automation::ResizeWindow(dialog, 900, 640));
    left = RectOf(dialog);
    RECT list = RectOf(List(dialog)), ok = RectOf(GetDlgItem(dialog, IDOK));
    RECT comment = RectOf(GetDlgItem(dialog, kSourceOptionsComment));
    // With the dialog's right edge at 1000 and a button 75 wide, OK starts at 900 and the list has
    // to end at 880. The comment field ends 18 above the dialog's bottom edge.
    EXPECT_EQ(left.right - (ok.right - ok.left) - 25, ok.left);
    EXPECT_EQ(ok.left - 20, list.right);
    EXPECT_EQ(left.bottom - 18, comment.bottom);
    // The list's height has to be a whole number of rows plus 4, so no row is cut off: 20 rows of
    // 16 give 324, and 324 modulo 16 is 4.
    EXPECT_EQ(4, (list.bottom - list.top) % static_cast<LONG>(SendMessageW(List(dialog), LB_GETITEMHEIGHT, 0, 0)));
    Press(dialog, IDCANCEL);
  });
  ASSERT_EQ(900, left.right - left.left);
  // A different command on purpose of comparison: Get Latest has no comment field, yet the whole
  // rectangle, bottom edge included, has to be the one left by Check Out.
  Run(kSccCommandGet, {}, [&](HWND dialog) {
    RECT now = RectOf(dialog);
    EXPECT_EQ(left.left, now.left);
    EXPECT_EQ(left.top, now.top);
    EXPECT_EQ(left.right, now.right);
    EXPECT_EQ(left.bottom, now.bottom);
    Press(dialog, IDCANCEL);
  });
}

TEST_F(CommandDialogBehaviour, WithoutAConnectionTheDialogShowsNothingAndOkConfirmsNothing) {
  ConnectAlice();
  auto paths = SampleFiles({"a.txt"}, true);
  // The files are added while the connection still exists; only the dialog runs without it.
  ASSERT_EQ(S_OK, m_scc->Disconnect());
  DialogResult result = Run(kSccCommandCheckout, Items(paths), [&](HWND dialog) {
    EXPECT_EQ(u"", WindowText(dialog));
    EXPECT_TRUE(Lines(dialog).empty());
    Press(dialog, IDOK);
  });
  // OK still counts as confirmed, so a caller has to look at the checked items, which are empty,
  // to see that there is nothing to do.
  EXPECT_EQ(1, result.confirmed);
  EXPECT_TRUE(result.checked.empty());
}

}  // namespace
}  // namespace scctest
