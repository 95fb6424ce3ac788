// Dialogs from resource templates: modal runs answered by automation, the dialog manager's keys, message boxes.
#include <windows.h>
#include <automation.h>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "message_recorder.h"
#include "testkit/automation_guard.h"

namespace {

using Seq = std::vector<std::string>;

// An invented handle, used as the key under which the templates, strings and icon below are
// registered and looked up.
HINSTANCE DialogModule() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5100)); }

constexpr int kFindDialog = 200;
constexpr int kKeysDialog = 201;
constexpr int kRadioDialog = 202;
constexpr int kBrokenDialog = 203;
// The Keys dialog also uses kNotes + 1, which is 105, for its second multi-line edit, so that id
// is taken there.
constexpr int kName = 101, kMatchCase = 102, kKinds = 103, kNotes = 104, kApply = 3;
constexpr int kRadioA = 110, kRadioB = 111, kRadioC = 112, kOther = 113;

// What the module's resource script would say, registered when the module loads.
const bool kDialogRegistered = [] {
  // WS_VISIBLE is left out on purpose of the tests: dialogs made with CreateDialogParamW stay
  // hidden until ShowWindow, and one test checks this. DS_SETFONT makes the font part of the
  // template, and the font decides how large a dialog unit is.
  DWORD dialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  // The order of the controls is the tab order. The label cannot take the focus, so the name edit
  // is the first tab stop, and that is the control WM_INITDIALOG is expected to report.
  platform::RegisterDialog(
      DialogModule(), kFindDialog,
      {dialogStyle, 0, 10, 10, 200, 120, u"Find Object", u"MS Shell Dlg", 8, u"", {},
       {{u"Static", -1, u"&Name:", SS_LEFT | WS_VISIBLE, 7, 9, 30, 8},
        {u"Edit", kName, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 40, 7, 100, 12},
        {u"Button", kMatchCase, u"Match &case", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 7, 24, 80, 10},
        {u"ListBox", kKinds, u"", LBS_SORT | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 7, 38,
         130, 60},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 145, 7, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 145, 24, 50, 14}}});
  // The two multi-line edits differ only in ES_WANTRETURN, so the key tests can show what that
  // style changes. Apply is the last tab stop, which is where Shift+Tab from the first one must
  // arrive.
  platform::RegisterDialog(
      DialogModule(), kKeysDialog,
      {dialogStyle, 0, 0, 0, 200, 100, u"Keys", u"MS Shell Dlg", 8, u"", {},
       {{u"Edit", kName, u"", WS_TABSTOP | WS_VISIBLE, 7, 7, 100, 12},
        {u"Edit", kNotes, u"", ES_MULTILINE | WS_TABSTOP | WS_VISIBLE, 7, 22, 100, 30},
        {u"Edit", kNotes + 1, u"", ES_MULTILINE | ES_WANTRETURN | WS_TABSTOP | WS_VISIBLE, 7, 55, 100, 30},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 145, 7, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", WS_TABSTOP | WS_VISIBLE, 145, 24, 50, 14},
        {u"Button", kApply, u"&Apply", WS_TABSTOP | WS_VISIBLE, 145, 41, 50, 14}}});
  // WS_GROUP on First and on Other marks where groups begin, so the three radio buttons form one
  // group and the check box lies outside it. At the start only First of the three has WS_TABSTOP.
  platform::RegisterDialog(
      DialogModule(), kRadioDialog,
      {dialogStyle, 0, 0, 0, 150, 80, u"Radios", u"MS Shell Dlg", 8, u"", {},
       {{u"Button", kRadioA, u"&First", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 7, 7, 60, 10},
        {u"Button", kRadioB, u"&Second", BS_AUTORADIOBUTTON | WS_VISIBLE, 7, 20, 60, 10},
        {u"Button", kRadioC, u"T&hird", BS_AUTORADIOBUTTON | WS_VISIBLE, 7, 33, 60, 10},
        {u"Button", kOther, u"&Other", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 7, 50, 60, 10},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 90, 7, 50, 14}}});
  // The only control names a window class that does not exist, so creating this dialog fails
  // although its template is found.
  platform::RegisterDialog(DialogModule(), kBrokenDialog,
                           {dialogStyle, 0, 0, 0, 100, 50, u"Broken", u"MS Shell Dlg", 8, u"", {},
                            {{u"NoSuchControl", 5, u"", WS_VISIBLE, 0, 0, 10, 10}}});
  platform::RegisterStrings(DialogModule(), {{1, u"Delete the entry?"}, {2, u"Library"}});
  platform::RegisterIcon(DialogModule(), 300, {32, 32, {}});
  return true;
}();

// Records what a dialog procedure is told, leaving out painting.
struct DialogLog {
  std::vector<std::string> messages;
  // When set, it decides the answer for each logged message, and the default handling of OK and
  // Cancel in LoggingDialogProc no longer applies.
  std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handler;
  // The control WM_INITDIALOG names in wParam, which gets the focus if the procedure answers TRUE.
  HWND initialFocus = nullptr;
};

// A command is logged with its control id and notification code, so a click on OK reads
// "WM_COMMAND 1:0". Other messages are logged by name alone.
std::string Describe(UINT message, WPARAM wParam) {
  std::string name = recorder::NameOf(message);
  if (message == WM_COMMAND) name += " " + std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam));
  return name;
}

// The log of the dialog being made; a dialog procedure hears of its dialog before WM_INITDIALOG.
DialogLog* g_creating = nullptr;

// Serves the dialogs of most tests here. The log arrives as the creation parameter and is kept in
// the DWLP_USER slot, where later messages find it. Messages are recorded before the handler runs,
// so those that close the dialog are in the log too.
INT_PTR CALLBACK LoggingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  auto* log = reinterpret_cast<DialogLog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Before WM_INITDIALOG the slot is still empty. A test that wants the earlier messages, such as
  // WM_SETFONT, sets g_creating around the creation.
  if (!log && g_creating && message != WM_INITDIALOG) log = g_creating;
  // A dialog created with parameter 0 ends up here for each message: nothing is logged,
  // WM_INITDIALOG answers FALSE, and OK and Cancel do not end the dialog.
  if (!log) return FALSE;
  // Painting depends on when the window happens to be redrawn, so it would make exact message
  // sequences unstable. The range test covers the WM_CTLCOLOR messages, whose numbers are
  // consecutive.
  bool painting = message == WM_PAINT || message == WM_ERASEBKGND || message == WM_NCPAINT ||
                  (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
  // WM_NULL only wakes a loop: whether a pump hands it on before the dialog goes depends on who pumps.
  if (!painting && message != WM_NULL) log->messages.push_back(Describe(message, wParam));
  if (message == WM_INITDIALOG) log->initialFocus = reinterpret_cast<HWND>(wParam);
  if (log->handler) return log->handler(dialog, message, wParam, lParam);
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    // The result is the button's own id, so DialogBoxParamW returns IDOK or IDCANCEL.
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// Builds the same text as Describe does for a command; the two formats must change together or the
// expected sequences no longer match.
std::string Command(int id, int code) {
  return "WM_COMMAND " + std::to_string(id) + ":" + std::to_string(code);
}

class DialogTest : public recorder::Recorder {
 protected:
  // The owner is visible and enabled before a dialog opens, so tests can see it being disabled and
  // enabled again.
  void SetUp() override {
    Recorder::SetUp();
    m_owner = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, u"Library painter");
    Pump();
  }
  HWND m_owner = nullptr;
};

TEST_F(DialogTest, ModalDialogFromResourceRunsToCompletion) {
  struct Result {
    std::u16string name;
    UINT matchCase = 0;
    std::u16string kind;
    bool ownerDisabled = false;
  } result;
  DialogLog log;
  // Fills the list on WM_INITDIALOG and reads the controls on OK, while they still exist.
  // Answering FALSE to everything else leaves those messages to the dialog manager.
  log.handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      for (auto* kind : {u"Window", u"Function", u"_Structure", u"application"})
        SendDlgItemMessageW(dialog, kKinds, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
      return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
      WCHAR text[64];
      GetDlgItemTextW(dialog, kName, text, 64);
      result.name = text;
      result.matchCase = IsDlgButtonChecked(dialog, kMatchCase);
      // The list box sorts its rows, so a row number says nothing about the order of insertion.
      // The text is fetched by the current row and compared instead.
      auto row = static_cast<int>(SendDlgItemMessageW(dialog, kKinds, LB_GETCURSEL, 0, 0));
      SendDlgItemMessageW(dialog, kKinds, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
      result.kind = text;
      // Read before EndDialog, since ending the dialog enables the owner again.
      result.ownerDisabled = !IsWindowEnabled(m_owner);
      EndDialog(dialog, IDOK);
      return TRUE;
    }
    return FALSE;
  };
  // DialogBoxParamW returns only when the dialog has ended, so the answers have to be registered
  // beforehand. The guard runs them while the dialog's own loop is going.
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Find Object", [](const automation::Modal& dialog) {
    EXPECT_TRUE(automation::Type(automation::FindControl(dialog.window, kName), u"alpha"));
    EXPECT_TRUE(automation::SetCheck(automation::FindControl(dialog.window, kMatchCase), BST_CHECKED));
    EXPECT_TRUE(automation::SelectRowByText(automation::FindControl(dialog.window, kKinds), u"Function"));
    EXPECT_TRUE(automation::ClickButton(dialog.window, u"OK"));
  });
  // Set only for this one call, so that messages sent before WM_INITDIALOG are logged here and no
  // later dialog writes into a log that has gone out of scope.
  g_creating = &log;
  INT_PTR answer = DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(kFindDialog), m_owner, LoggingDialogProc,
                                   reinterpret_cast<LPARAM>(&log));
  g_creating = nullptr;
  EXPECT_EQ(IDOK, answer);
  EXPECT_EQ(u"alpha", result.name);
  EXPECT_EQ(static_cast<UINT>(BST_CHECKED), result.matchCase);
  EXPECT_EQ(u"Function", result.kind);
  EXPECT_TRUE(result.ownerDisabled) << "a modal dialog disables its owner";
  EXPECT_TRUE(IsWindowEnabled(m_owner)) << "and enables it again when it ends";
  EXPECT_EQ(m_owner, GetActiveWindow());

  // The sequence is compared as a whole, so an extra, missing or reordered message fails the test.
  // WM_SETFONT in front of WM_INITDIALOG is there thanks to g_creating.
  Seq expected = {"WM_SETFONT", "WM_INITDIALOG", "WM_NCACTIVATE", "WM_ACTIVATE", Command(kName, EN_SETFOCUS),
                  "WM_SHOWWINDOW", "WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGED"};
  // One pair for each of the five letters of "alpha".
  for (int i = 0; i < 5; ++i) {
    expected.push_back(Command(kName, EN_UPDATE));
    expected.push_back(Command(kName, EN_CHANGE));
  }
  // The check box and the OK button lack BS_NOTIFY and so report clicks but no focus changes,
  // while the edit and the list box report both gaining and losing the focus.
  Seq rest = {Command(kName, EN_KILLFOCUS),   Command(kMatchCase, BN_CLICKED), Command(kKinds, LBN_SETFOCUS),
              Command(kKinds, LBN_SELCHANGE), Command(kKinds, LBN_KILLFOCUS),  Command(IDOK, BN_CLICKED),
              "WM_SETFOCUS",                  "WM_WINDOWPOSCHANGING",          "WM_NCACTIVATE",
              "WM_ACTIVATE",                  "WM_KILLFOCUS",                  "WM_WINDOWPOSCHANGED",
              "WM_DESTROY",                   "WM_NCDESTROY"};
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(expected, log.messages);
}

// TRUE from WM_INITDIALOG lets the dialog manager focus the control passed in wParam; FALSE leaves
// the focus wherever the procedure has put it.
TEST_F(DialogTest, InitDialogGetsTheFirstTabStopAndFocusRules) {
  struct Case {
    const char* name;
    INT_PTR answer;  // what WM_INITDIALOG returns
    bool setsOwnFocus;
    // An expected id of 0 means that no control of the dialog has the focus.
    int expectedFocus;
  };
  const Case cases[] = {{"default focus", TRUE, false, kName},
                        {"procedure keeps its own focus", FALSE, true, IDCANCEL},
                        {"no focus asked", FALSE, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogLog log;
    log.handler = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
      if (message != WM_INITDIALOG) return FALSE;
      if (c.setsOwnFocus) SetFocus(GetDlgItem(dialog, IDCANCEL));
      return c.answer;
    };
    HWND dialog = CreateDialogParamW(DialogModule(), MAKEINTRESOURCEW(kFindDialog), m_owner, LoggingDialogProc,
                                     reinterpret_cast<LPARAM>(&log));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(GetDlgItem(dialog, kName), log.initialFocus);
    // The focus may belong to another window, such as the owner, so it counts only when it lies
    // inside the dialog.
    HWND focusInside = IsChild(dialog, GetFocus()) ? GetFocus() : nullptr;
    EXPECT_EQ(c.expectedFocus ? GetDlgItem(dialog, c.expectedFocus) : nullptr, focusInside);
    EXPECT_FALSE(IsWindowVisible(dialog)) << "the template has no WS_VISIBLE";
    DestroyWindow(dialog);
  }
}

// Each case opens a new dialog, puts the focus on one control, presses one key and checks both the
// commands sent and where the focus ends.
TEST_F(DialogTest, DialogManagerKeys) {
  struct Case {
    const char* name;
    int focus;
    UINT key;
    bool shift;
    int defaultId;  // DM_SETDEFID first when not 0
    Seq commands;
    int focusAfter;
  };
  // Enter on an ordinary edit presses the default button and leaves the focus alone, but from the
  // multi-line edit without ES_WANTRETURN the focus moves to OK as well. The letter A clicks Apply
  // without Alt because the focused push button has no use for characters.
  const Case cases[] = {
      {"Enter presses the default button", kName, VK_RETURN, false, 0, {Command(IDOK, BN_CLICKED)}, kName},
      {"Enter presses the id set by DM_SETDEFID", kName, VK_RETURN, false, kApply, {Command(kApply, BN_CLICKED)},
       kName},
      {"Enter on a focused push button presses it", IDCANCEL, VK_RETURN, false, 0, {Command(IDCANCEL, BN_CLICKED)},
       IDCANCEL},
      {"Escape is Cancel", kName, VK_ESCAPE, false, 0, {Command(IDCANCEL, 0)}, kName},
      {"Enter in a multi-line edit goes to the default button", kNotes, VK_RETURN, false, 0,
       {Command(IDOK, BN_CLICKED)}, IDOK},
      {"Enter in a multi-line edit that wants it stays there", kNotes + 1, VK_RETURN, false, 0, {}, kNotes + 1},
      {"Tab moves to the next tab stop", kName, VK_TAB, false, 0, {}, kNotes},
      {"Shift+Tab moves back and wraps", kName, VK_TAB, true, 0, {}, kApply},
      {"Alt-less mnemonic clicks the button", kApply, 'A', false, 0, {Command(kApply, BN_CLICKED)}, kApply},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogLog log;
    // Only WM_INITDIALOG is answered, so OK and Cancel are logged without ending the dialog, and
    // the focus can still be checked after the key.
    log.handler = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; };
    HWND dialog = CreateDialogParamW(DialogModule(), MAKEINTRESOURCEW(kKeysDialog), m_owner, LoggingDialogProc,
                                     reinterpret_cast<LPARAM>(&log));
    ShowWindow(dialog, SW_SHOW);
    if (c.defaultId) SendMessageW(dialog, DM_SETDEFID, c.defaultId, 0);
    // With TRUE as lParam, wParam is the handle of the control to focus. Unlike a bare SetFocus,
    // this also moves the default button's style. The log is cleared afterwards, so only the key's
    // own effects remain.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, c.focus)), TRUE);
    log.messages.clear();
    automation::PressKey(c.key, c.shift);
    Seq commands;
    // Moving the focus also produces commands, such as the edit's focus and change notifications.
    // Their codes are not 0, so the filter drops them and keeps the clicks and Cancel.
    for (auto& m : log.messages)
      if (m.rfind("WM_COMMAND", 0) == 0 && m.find(":" + std::to_string(BN_CLICKED)) != std::string::npos)
        commands.push_back(m);
      else if (m == Command(IDCANCEL, 0))
        commands.push_back(m);
    EXPECT_EQ(c.commands, commands);
    EXPECT_EQ(GetDlgItem(dialog, c.focusAfter), GetFocus());
    DestroyWindow(dialog);
  }
}

TEST_F(DialogTest, DefaultButtonFollowsTheFocusAmongPushButtons) {
  DialogLog log;
  HWND dialog = CreateDialogParamW(DialogModule(), MAKEINTRESOURCEW(kKeysDialog), m_owner, LoggingDialogProc,
                                   reinterpret_cast<LPARAM>(&log));
  // Reads the style the button has at this moment. DM_GETDEFID tells the dialog's default id
  // instead, and the two differ while another push button has the focus.
  auto isDefault = [&](int id) {
    return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  };
  // The answer holds the id in its low word and DC_HASDEFID in its high word.
  EXPECT_EQ(MAKELONG(IDOK, DC_HASDEFID), SendMessageW(dialog, DM_GETDEFID, 0, 0));
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDCANCEL)), TRUE);
  EXPECT_TRUE(isDefault(IDCANCEL));
  EXPECT_FALSE(isDefault(IDOK));
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kName)), TRUE);
  EXPECT_TRUE(isDefault(IDOK)) << "leaving the push buttons gives the default back to the dialog's default id";
  EXPECT_FALSE(isDefault(IDCANCEL));
  // Changing the default id restyles the buttons at once: Apply gains the default style and OK
  // loses it.
  SendMessageW(dialog, DM_SETDEFID, kApply, 0);
  EXPECT_TRUE(isDefault(kApply));
  EXPECT_FALSE(isDefault(IDOK));
  EXPECT_EQ(MAKELONG(kApply, DC_HASDEFID), SendMessageW(dialog, DM_GETDEFID, 0, 0));
  DestroyWindow(dialog);
}

TEST_F(DialogTest, AutomaticRadioButtonsFormGroups) {
  DialogLog log;
  HWND dialog = CreateDialogParamW(DialogModule(), MAKEINTRESOURCEW(kRadioDialog), m_owner, LoggingDialogProc,
                                   reinterpret_cast<LPARAM>(&log));
  ShowWindow(dialog, SW_SHOW);
  // CheckRadioButton goes by the id range from kRadioA to kRadioC, whereas the click below finds
  // the group through WS_GROUP. The radio ids must therefore stay consecutive.
  CheckRadioButton(dialog, kRadioA, kRadioC, kRadioA);
  CheckDlgButton(dialog, kOther, BST_CHECKED);
  // The click has to uncheck First by itself; the check box set above shows that the clearing
  // stops at the next WS_GROUP.
  automation::Click(GetDlgItem(dialog, kRadioC));
  EXPECT_EQ(0u, IsDlgButtonChecked(dialog, kRadioA));
  EXPECT_EQ(1u, IsDlgButtonChecked(dialog, kRadioC));
  EXPECT_EQ(1u, IsDlgButtonChecked(dialog, kOther)) << "outside the group";
  // The checked radio button is where Tab enters the group.
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, kRadioC), GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLongW(GetDlgItem(dialog, kRadioA), GWL_STYLE) & WS_TABSTOP);
  // Arrow keys move within the group, wrapping, and check what they reach.
  automation::PressKey(VK_DOWN);
  // Third is the last of its group, so Down wraps round to First.
  EXPECT_EQ(GetDlgItem(dialog, kRadioA), GetFocus());
  EXPECT_EQ(1u, IsDlgButtonChecked(dialog, kRadioA));
  EXPECT_EQ(0u, IsDlgButtonChecked(dialog, kRadioC));
  // TRUE asks for the previous item, which from First wraps to Third. The tab search below passes
  // FALSE for the next one and skips Second and Third, which are not tab stops, to reach Other.
  EXPECT_EQ(GetDlgItem(dialog, kRadioC), GetNextDlgGroupItem(dialog, GetDlgItem(dialog, kRadioA), TRUE));
  EXPECT_EQ(GetDlgItem(dialog, kOther), GetNextDlgTabItem(dialog, GetDlgItem(dialog, kRadioA), FALSE));
  // A mnemonic clicks its button.
  automation::PressKey('H');
  // The h comes from the label "T&hird"; as a radio button has the focus, the letter works without
  // Alt.
  EXPECT_EQ(1u, IsDlgButtonChecked(dialog, kRadioC));
  DestroyWindow(dialog);
}

TEST_F(DialogTest, DialogItemHelpers) {
  DialogLog log;
  HWND dialog = CreateDialogParamW(DialogModule(), MAKEINTRESOURCEW(kFindDialog), m_owner, LoggingDialogProc,
                                   reinterpret_cast<LPARAM>(&log));
  struct Case {
    const char16_t* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
  };
  // Reading stops at the first character that is not a digit, so "12abc" gives 12 and counts as
  // translated. A minus is refused for unsigned reads. Values out of range give 0 and FALSE:
  // 4294967296 is one above the unsigned maximum and 2147483648 one above the signed, while
  // -2147483648 just fits.
  const Case cases[] = {{u"42", FALSE, 42, TRUE},         {u"  -17", TRUE, static_cast<UINT>(-17), TRUE},
                        {u"-17", FALSE, 0, FALSE},         {u"12abc", FALSE, 12, TRUE},
                        {u"", FALSE, 0, FALSE},            {u"4294967295", FALSE, 4294967295u, TRUE},
                        {u"4294967296", FALSE, 0, FALSE},  {u"2147483648", TRUE, 0, FALSE},
                        {u"-2147483648", TRUE, 0x80000000u, TRUE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    SetDlgItemTextW(dialog, kName, c.text);
    // Starts at -1, which is neither TRUE nor FALSE, so a call that left it untouched would fail
    // the comparison.
    BOOL translated = -1;
    EXPECT_EQ(c.value, GetDlgItemInt(dialog, kName, &translated, c.isSigned));
    EXPECT_EQ(c.translated, translated);
  }
  // The value travels as a UINT; the signed flag makes it appear as "-5" and not as 4294967291.
  // The length of 2 returned below leaves out the terminator.
  SetDlgItemInt(dialog, kName, static_cast<UINT>(-5), TRUE);
  WCHAR text[16];
  EXPECT_EQ(2u, GetDlgItemTextW(dialog, kName, text, 16));
  EXPECT_EQ(std::u16string(u"-5"), text);
  SetLastError(0);
  EXPECT_EQ(0u, GetDlgItemTextW(dialog, 999, text, 16));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND), GetLastError());

  // Horizontal values are multiplied by 6/4 and vertical ones by 13/8: 40 becomes 60 and 16
  // becomes 26. By the same rule the name edit, 100 units wide in the template, measures 150
  // pixels.
  RECT r{4, 8, 40, 16};
  ASSERT_TRUE(MapDialogRect(dialog, &r));
  EXPECT_EQ(6, r.left);  // the dialog font: 6 by 13 pixels per 4 by 8 dialog units
  EXPECT_EQ(13, r.top);
  EXPECT_EQ(60, r.right);
  EXPECT_EQ(26, r.bottom);
  RECT edit;
  GetWindowRect(GetDlgItem(dialog, kName), &edit);
  EXPECT_EQ(150, edit.right - edit.left) << "controls are placed in dialog units";
  EXPECT_FALSE(MapDialogRect(m_owner, &r)) << "not a dialog";
  DestroyWindow(dialog);
}

// Covers four failures, each with its own error code: an unknown dialog id, a control of an
// unknown class, an owner that is no window, and a module without resources. The last error is set
// to 0 before each call, so a code left by the previous one cannot pass for the new one.
TEST_F(DialogTest, BadTemplatesFailCleanly) {
  SetLastError(0);
  EXPECT_EQ(-1, DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(999), m_owner, LoggingDialogProc, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
  SetLastError(0);
  EXPECT_EQ(-1, DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(kBrokenDialog), m_owner, LoggingDialogProc, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS), GetLastError());
  EXPECT_TRUE(IsWindowEnabled(m_owner)) << "the owner is enabled again after a failed creation";
  // The dialog must not be left behind half built when one of its controls cannot be created.
  EXPECT_EQ(nullptr, FindWindowW(nullptr, u"Broken"));
  SetLastError(0);
  EXPECT_EQ(-1, DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(kFindDialog), reinterpret_cast<HWND>(0x5432),
                                LoggingDialogProc, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
  SetLastError(0);
  EXPECT_EQ(-1, DialogBoxParamW(reinterpret_cast<HINSTANCE>(0x7777), MAKEINTRESOURCEW(kFindDialog), m_owner,
                                LoggingDialogProc, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND), GetLastError());
}

TEST_F(DialogTest, ModalDialogDestroyedWithoutEndDialogGivesTheOwnerBack) {
  // OK destroys the window and never calls EndDialog. The modal loop has to notice that its dialog
  // is gone, return 0 for want of a result, and enable the owner.
  auto proc = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) DestroyWindow(dialog);
    return message == WM_INITDIALOG;
  };
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Find Object", [](const automation::Modal& d) { automation::ClickButton(d.window, u"OK"); });
  EXPECT_EQ(0, DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(kFindDialog), m_owner, proc, 0));
  EXPECT_TRUE(IsWindowEnabled(m_owner));
  EXPECT_EQ(nullptr, FindWindowW(nullptr, u"Find Object"));
}

TEST_F(DialogTest, IndirectTemplatesMakeTheSameDialog) {
  HRSRC resource = FindResourceW(DialogModule(), MAKEINTRESOURCEW(kFindDialog), RT_DIALOG);
  ASSERT_TRUE(resource);
  // LoadResource and LockResource lead to the template's bytes, which the resource owns, so
  // nothing is freed here.
  auto* bytes = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(DialogModule(), resource)));
  ASSERT_TRUE(bytes);
  // The header alone is not enough: the title, the font and the controls follow it in the same
  // block.
  EXPECT_GT(SizeofResource(DialogModule(), resource), sizeof(DLGTEMPLATE));
  HWND fromName = CreateDialogParamW(DialogModule(), MAKEINTRESOURCEW(kFindDialog), m_owner, LoggingDialogProc, 0);
  HWND fromBytes = CreateDialogIndirectParamW(DialogModule(), bytes, m_owner, LoggingDialogProc, 0);
  ASSERT_TRUE(fromName && fromBytes);
  // Equal renderings show the same controls, texts and states; the rectangles compared below add
  // position and size.
  EXPECT_EQ(automation::RenderUtf8(fromName), automation::RenderUtf8(fromBytes));
  RECT a, b;
  GetWindowRect(fromName, &a);
  GetWindowRect(fromBytes, &b);
  EXPECT_TRUE(EqualRect(&a, &b));
}

TEST_F(DialogTest, RenderedDialogSnapshot) {
  HWND dialog = CreateDialogParamW(DialogModule(), MAKEINTRESOURCEW(kFindDialog), m_owner, LoggingDialogProc, 0);
  for (auto* kind : {u"Window", u"menu", u"_Base"})
    SendDlgItemMessageW(dialog, kKinds, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
  // Row 1 is counted after sorting, so it is "menu", between "_Base" and "Window".
  SendDlgItemMessageW(dialog, kKinds, LB_SETCURSEL, 1, 0);
  SetDlgItemTextW(dialog, kName, u"w_main");
  CheckDlgButton(dialog, kMatchCase, BST_CHECKED);
  EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
  // The controls appear in template order. The dialog was made with parameter 0 and never shown,
  // so it is marked hidden and no control is marked focused.
  EXPECT_EQ(
      "Dialog \"Find Object\" [hidden]\n"
      "  Static #-1 \"&Name:\"\n"
      "  Edit #101 \"w_main\"\n"
      "  Button #102 \"Match &case\" [checkbox checked]\n"
      "  ListBox #103 [sorted]\n"
      "    - \"_Base\"\n"
      "    - \"menu\" [selected]\n"
      "    - \"Window\"\n"
      "  Button #1 \"OK\" [default]\n"
      "  Button #2 \"Cancel\" [disabled]\n",
      automation::RenderUtf8(dialog));
  DestroyWindow(dialog);
}

// Ends with 100 or 101, depending on the nested answer. Both differ from IDOK and IDCANCEL, so the
// result shows that the message box was really asked.
INT_PTR CALLBACK AskingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    // The dialog asks before it closes: a nested modal run.
    int answer = MessageBoxW(dialog, u"Replace the existing entry?", u"Library", MB_YESNO | MB_ICONQUESTION);
    EndDialog(dialog, answer == IDYES ? 100 : 101);
    return TRUE;
  }
  return FALSE;
}

// Both answers are registered up front because the message box opens inside the click on OK,
// before the first dialog has ended. Seen then lists the windows in the order in which they
// opened.
TEST_F(DialogTest, NestedModalsAreAnsweredInOrder) {
  testkit::AutomationGuard guard;
  guard.OnDialog(u"find", [](const automation::Modal& d) { automation::ClickButton(d.window, u"OK"); })
      .OnMessageBox(u"Replace the existing", IDYES);
  EXPECT_EQ(100, DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(kFindDialog), m_owner, AskingDialogProc, 0));
  EXPECT_EQ((std::vector<std::string>{"dialog: \"Find Object\"", "message box: \"Library\""}), guard.Seen());
}

TEST_F(DialogTest, UnexpectedModalFailsTheTestAndIsCancelled) {
  int answer = 0;
  // The guard lives inside the braces, so the failures it reports while it is being destroyed are
  // also caught by the macro.
  EXPECT_NONFATAL_FAILURE(
      {
        testkit::AutomationGuard guard;
        answer = MessageBoxW(m_owner, u"Save changes?", u"Library", MB_YESNOCANCEL);
      },
      "Unexpected message box: \"Library\"");
  EXPECT_EQ(IDCANCEL, answer);
  INT_PTR result = 0;
  EXPECT_NONFATAL_FAILURE(
      {
        testkit::AutomationGuard guard(100);
        guard.OnDialog(u"Find Object", [](const automation::Modal&) {});  // answers, but never closes it
        result = DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(kFindDialog), m_owner, LoggingDialogProc, 0);
      },
      "stayed open after it was answered");
  EXPECT_EQ(IDCANCEL, result);
  // Nothing opens a message box here: the failure comes from the guard going away with an answer
  // that was never used.
  EXPECT_NONFATAL_FAILURE({ testkit::AutomationGuard guard; guard.OnMessageBox(u"never", IDOK); },
                          "never appeared");
}

// No guard of its own: the test program's default watch still fails the test at once, names the window and its
// contents, and cancels it, whatever kind of modal it is.
TEST_F(DialogTest, UnansweredModalsFailEveryTestByDefault) {
  int answer = 0;
  EXPECT_NONFATAL_FAILURE(answer = MessageBoxW(m_owner, u"Save changes to w_main?", u"Library", MB_YESNOCANCEL),
                          "Unexpected message box: \"Library\"");
  EXPECT_EQ(IDCANCEL, answer);
  // The macro checks for one text at a time, so the same box is opened again to show that the
  // report also contains its message.
  EXPECT_NONFATAL_FAILURE(MessageBoxW(m_owner, u"Save changes to w_main?", u"Library", MB_YESNOCANCEL),
                          "Save changes to w_main?");
  INT_PTR result = 0;
  EXPECT_NONFATAL_FAILURE(
      result = DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(kFindDialog), m_owner, LoggingDialogProc, 0),
      "Unexpected dialog: \"Find Object\"");
  EXPECT_EQ(IDCANCEL, result);
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 7, u"&Open");
  // Starts as TRUE, so the FALSE expected below can only come from the call. With TPM_RETURNCMD
  // the call returns the chosen command id, or 0 when the menu is cancelled.
  BOOL chosen = TRUE;
  EXPECT_NONFATAL_FAILURE(chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, m_owner, nullptr),
                          "Unexpected popup menu");
  EXPECT_FALSE(chosen);
  DestroyMenu(menu);
  // Zeroed because the file dialog reads this buffer for an initial name before it writes the
  // chosen one into it.
  WCHAR file[MAX_PATH] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_owner;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = u"Import Entries";
  EXPECT_NONFATAL_FAILURE(chosen = GetOpenFileNameW(&ofn), "Unexpected file dialog: \"Import Entries\"");
  EXPECT_FALSE(chosen);
}

struct MessageBoxCase {
  const char* name;
  UINT style;
  int press;  // a button id, or 0 for Escape
  int expected;
  // The order does not matter, as both lists are sorted before they are compared.
  std::vector<int> buttons;
  // The id expected to have the focus when the box opens; MB_DEFBUTTON2 moves it to the second
  // button.
  int defaultButton;
};

TEST_F(DialogTest, MessageBoxButtonsAndAnswers) {
  const MessageBoxCase cases[] = {
      {"OK", MB_OK, IDOK, IDOK, {IDOK}, IDOK},
      {"Escape on a lone OK answers OK", MB_OK, 0, IDOK, {IDOK}, IDOK},
      {"Escape is Cancel", MB_OKCANCEL, 0, IDCANCEL, {IDOK, IDCANCEL}, IDOK},
      {"Yes", MB_YESNO | MB_ICONQUESTION, IDYES, IDYES, {IDYES, IDNO}, IDYES},
      {"second default", MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO, IDNO, {IDYES, IDNO, IDCANCEL}, IDNO},
      {"abort", MB_ABORTRETRYIGNORE | MB_ICONERROR, IDIGNORE, IDIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
      {"retry", MB_RETRYCANCEL | MB_DEFBUTTON2, IDRETRY, IDRETRY, {IDRETRY, IDCANCEL}, IDCANCEL},
      {"continue", MB_CANCELTRYCONTINUE, IDCONTINUE, IDCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::AutomationGuard guard;
    guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
      // Checks inside the handler see the box while it is open. The owner has to be disabled now
      // and enabled again once MessageBoxW has returned.
      EXPECT_FALSE(IsWindowEnabled(m_owner));
      std::vector<int> buttons;
      // Asks for each of the nine button ids in turn; GetDlgItem returns null for those the box
      // lacks. A surplus button is therefore found as well as a missing one.
      for (HWND child : {GetDlgItem(box.window, IDOK), GetDlgItem(box.window, IDCANCEL), GetDlgItem(box.window, IDABORT),
                         GetDlgItem(box.window, IDRETRY), GetDlgItem(box.window, IDIGNORE), GetDlgItem(box.window, IDYES),
                         GetDlgItem(box.window, IDNO), GetDlgItem(box.window, IDTRYAGAIN),
                         GetDlgItem(box.window, IDCONTINUE)})
        if (child) buttons.push_back(GetDlgCtrlID(child));
      std::sort(buttons.begin(), buttons.end());
      auto expectedButtons = c.buttons;
      std::sort(expectedButtons.begin(), expectedButtons.end());
      EXPECT_EQ(expectedButtons, buttons);
      EXPECT_EQ(GetDlgItem(box.window, c.defaultButton), GetFocus());
      EXPECT_EQ(u"Delete the entry?", box.text);
      if (c.press)
        automation::Click(GetDlgItem(box.window, c.press));
      else
        automation::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(c.expected, MessageBoxW(m_owner, u"Delete the entry?", u"Library", c.style));
    EXPECT_TRUE(IsWindowEnabled(m_owner));
  }
}

TEST_F(DialogTest, MessageBoxWithoutCancelIgnoresEscape) {
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::MessageBox, u"", [](const automation::Modal& box) {
    automation::PressKey(VK_ESCAPE);
    automation::Close(box.window);
    // Lets anything posted by Escape or the close request take effect before the box is checked;
    // without it the box could look open only because the messages were still waiting.
    automation::PumpMessages();
    EXPECT_TRUE(IsWindowVisible(box.window)) << "Yes/No has no answer for Escape or the close box";
    // The box accepts no other way out, so the handler has to press a button for MessageBoxW to
    // return.
    automation::Click(GetDlgItem(box.window, IDNO));
  });
  EXPECT_EQ(IDNO, MessageBoxW(m_owner, u"Keep the lock?", u"Library", MB_YESNO));
}

TEST_F(DialogTest, MessageBoxIndirectLoadsTextsAndIcon) {
  testkit::AutomationGuard guard;
  std::string rendering;
  guard.On(automation::ModalKind::MessageBox, u"Delete the entry?", [&](const automation::Modal& box) {
    // The rendering is taken before Return is pressed, since the window is gone once the call has
    // returned.
    rendering = automation::RenderUtf8(box.window);
    automation::PressKey(VK_RETURN);
  });
  MSGBOXPARAMSW params{};
  params.cbSize = sizeof(params);
  params.hwndOwner = m_owner;
  params.hInstance = DialogModule();
  // Text and caption are string ids 1 and 2, loaded from the module in hInstance. The lpszIcon
  // field is used only because the style contains MB_USERICON.
  params.lpszText = MAKEINTRESOURCEW(1);
  params.lpszCaption = MAKEINTRESOURCEW(2);
  params.dwStyle = MB_OKCANCEL | MB_USERICON;
  params.lpszIcon = MAKEINTRESOURCEW(300);
  EXPECT_EQ(IDOK, MessageBoxIndirectW(&params));
  EXPECT_EQ(
      "Dialog \"Library\"\n"
      "  Static #20 [icon #300]\n"
      "  Static #65535 \"Delete the entry?\"\n"
      "  Button #1 \"OK\" [default focused]\n"
      "  Button #2 \"Cancel\"\n",
      rendering);
  SetLastError(0);
  // The value 9 names no known set of buttons, so no box opens and the call returns 0 with an
  // error code.
  EXPECT_EQ(0, MessageBoxW(m_owner, u"x", u"y", 9));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE), GetLastError());
}

TEST_F(DialogTest, DialogSlotsAndCustomDialogClasses) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefDlgProcW;
  // DefDlgProcW keeps its own data in the first DLGWINDOWEXTRA bytes, so a dialog class must
  // reserve at least those. The 8 bytes added are the class's own and hold the 77 stored further
  // down.
  wc.cbWndExtra = DLGWINDOWEXTRA + 8;
  wc.hInstance = DialogModule();
  wc.lpszClassName = u"QXCustomDialog";
  ASSERT_TRUE(RegisterClassW(&wc));
  // Given back however the test ends, so that it can run again in the same process.
  struct ClassRegistration {
    // Declared after the registration has been asserted, so it gives back only a class this test
    // registered. It also runs when a later ASSERT leaves the test early.
    ~ClassRegistration() { UnregisterClassW(u"QXCustomDialog", DialogModule()); }
  } registration;
  platform::RegisterDialog(DialogModule(), 210,
                           {WS_POPUP | WS_CAPTION, 0, 0, 0, 80, 40, u"Custom", u"", 8, u"QXCustomDialog", {},
                            {{u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 5, 5, 40, 14}}});
  // Only its address is used, as a pointer value that must come back whole from the user slot.
  static int object;
  auto proc = [](HWND dialog, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
    // The user slot is at 8, where 32-bit code reads it, and holds a whole pointer.
    if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    if (message == WM_USER) {
      // The dialog procedure's own return value only says whether the message was handled. The
      // sender's result goes through this slot, and returning TRUE makes it count.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1234);
      return TRUE;
    }
    return message == WM_INITDIALOG;
  };
  HWND dialog = CreateDialogParamW(DialogModule(), MAKEINTRESOURCEW(210), m_owner, proc, reinterpret_cast<LPARAM>(&object));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&object), GetWindowLongPtrW(dialog, DWL_USER));
  // The 32-bit read of the same slot gives the low half of the pointer, hence the narrowing cast
  // on the expected side.
  EXPECT_EQ(static_cast<LONG>(reinterpret_cast<LONG_PTR>(&object)), GetWindowLongW(dialog, 8));
  // The plus turns the lambda into the plain function pointer that was passed as the dialog
  // procedure.
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(+proc), GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  EXPECT_EQ(1234, SendMessageW(dialog, WM_USER, 0, 0)) << "a handled message answers DWLP_MSGRESULT";
  EXPECT_EQ(GetDlgItem(dialog, IDOK), GetFocus());
  WCHAR name[32];
  GetClassNameW(dialog, name, 32);
  EXPECT_EQ(std::u16string(u"QXCustomDialog"), name);
  SetWindowLongPtrW(dialog, DLGWINDOWEXTRA, 77);
  EXPECT_EQ(77, GetWindowLongPtrW(dialog, DLGWINDOWEXTRA)) << "the class's own bytes follow the dialog's";
  DestroyWindow(dialog);
}

TEST_F(DialogTest, ModelessDialogsRunInTheCallersLoop) {
  DialogLog log;
  HWND dialog = CreateDialogParamW(DialogModule(), MAKEINTRESOURCEW(kKeysDialog), m_owner, LoggingDialogProc,
                                   reinterpret_cast<LPARAM>(&log));
  ShowWindow(dialog, SW_SHOW);
  EXPECT_TRUE(IsWindowEnabled(m_owner)) << "a modeless dialog leaves its owner enabled";
  SendMessageW(dialog, WM_CLOSE, 0, 0);  // the close box posts Cancel
  // WM_CLOSE itself has been logged by now, while the Cancel it causes is still in the queue.
  // Clearing here makes that command the first entry after pumping.
  log.messages.clear();
  automation::PumpMessages();
  // Only the first entry is compared, as hiding the dialog logs more messages after it. The log
  // has no handler, so LoggingDialogProc calls EndDialog for Cancel.
  EXPECT_EQ(Seq{Command(IDCANCEL, BN_CLICKED)}, Seq(log.messages.begin(), log.messages.begin() + 1));
  EXPECT_FALSE(IsWindowVisible(dialog)) << "EndDialog hides a modeless dialog";
  EXPECT_TRUE(IsWindow(dialog)) << "but its owner destroys it";
  DestroyWindow(dialog);
}

}  // namespace
