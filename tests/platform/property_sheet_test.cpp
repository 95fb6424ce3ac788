// Tab controls, progress bars, property sheets and wizards: what pages are told and in which order, apply and
// cancel rules, wizard buttons and navigation.
#include <windows.h>
#include <automation.h>

#include <algorithm>

#include <testkit/automation_guard.h>

#include "notify_log.h"

namespace {

using Seq = std::vector<std::string>;

// An invented handle that is only compared, not used as an address here. Registration, Page and
// Header must all pass this same value for the templates and the caption string to be found.
HINSTANCE PropertySheetModule() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5700)); }
constexpr int kGeneral = 8126, kSource = 8127, kStart = 8110, kItems = 8113, kLaunch = 8112;
// The one edit in each registered template; finding it on a page shows that the template's
// controls were created.
constexpr int kComment = 10023;

// Initialising this constant runs the registration before the tests start. The value itself
// carries nothing; the lambda returns true only so that there is something to initialise.
const bool kPropertySheetRegistered = [] {
  DWORD page = WS_CHILD | DS_SETFONT | DS_CONTROL;
  for (auto [id, title, height] : std::vector<std::tuple<int, const char16_t*, short>>{
           {kGeneral, u"General", 120}, {kSource, u"Source Control", 150}, {kStart, u"Create Executable", 140},
           {kItems, u"Executable Items", 140}, {kLaunch, u"Launch Items", 140}})
    platform::RegisterDialog(PropertySheetModule(), id,
                             {page, 0, 0, 0, 220, height, title, u"MS Shell Dlg", 8, u"", {},
                              {{u"Edit", kComment, u"", WS_TABSTOP | WS_VISIBLE | WS_BORDER, 7, 7, 150, 12}}});
  platform::RegisterStrings(PropertySheetModule(), {{30148, u"Properties"}});
  return true;
}();

// What the pages of a test are told, and how they answer.
struct PageScript {
  // One entry for each notification in order of arrival, such as "PSN_APPLY 0 ok": the code, the
  // page's number and, for PSN_APPLY, which button caused it.
  Seq log;
  std::map<std::pair<int, UINT>, LRESULT> answers;  // (page, code) -> DWLP_MSGRESULT
  std::map<int, DWORD> wizardButtons;                // page -> PSWIZB_* on PSN_SETACTIVE
};
// PageProc is a plain callback without a context of its own, so it reaches the running test's
// script through this pointer. SheetTest sets it in SetUp and clears it in TearDown; while it is
// null, notifications go unhandled.
PageScript* g_script = nullptr;

std::string CodeText(UINT code) { return notifylog::CodeName(code); }

// Shared by all pages. It stores the page's number when the dialog is created, then logs each
// notification under that number and answers it from the script. The log is written before the
// answer is looked up, so refused steps show up in it too.
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* record = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
    // Later notifications do not carry the page record, so the number is kept in the window
    // itself.
    SetWindowLongPtrW(page, DWLP_USER, record->lParam);
    return TRUE;
  }
  if (message != WM_NOTIFY || !g_script) return FALSE;
  auto* notify = reinterpret_cast<PSHNOTIFY*>(lParam);
  int number = static_cast<int>(GetWindowLongPtrW(page, DWLP_USER));
  std::string entry = CodeText(notify->hdr.code) + " " + std::to_string(number);
  // lParam is nonzero when the sheet is closing through OK and zero for the Apply button.
  if (notify->hdr.code == PSN_APPLY) entry += notify->lParam ? " ok" : " apply";
  g_script->log.push_back(entry);
  EXPECT_EQ(GetParent(page), notify->hdr.hwndFrom) << "the sheet sends it";
  // The count check comes first because operator[] would insert a missing page with the value 0
  // and so ask for a sheet without wizard buttons.
  if (notify->hdr.code == PSN_SETACTIVE && g_script->wizardButtons.count(number))
    PropSheet_SetWizButtons(GetParent(page), g_script->wizardButtons[number]);
  auto answer = g_script->answers.find({number, notify->hdr.code});
  // A dialog procedure hands back a notification's result through DWLP_MSGRESULT and returns TRUE.
  // Zero is written when no answer is scripted, so that an earlier answer cannot linger.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, answer == g_script->answers.end() ? 0 : answer->second);
  return TRUE;
}

// The number, not the template id, names the page in the log and in the script: Page(kLaunch, 2)
// is logged as page 2. It travels in lParam, where PageProc picks it up.
PROPSHEETPAGEW Page(int templateId, LPARAM number, DWORD flags = 0) {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof(page);
  page.dwFlags = flags;
  page.hInstance = PropertySheetModule();
  page.pszTemplate = MAKEINTRESOURCEW(templateId);
  page.pfnDlgProc = PageProc;
  page.lParam = number;
  return page;
}

// The header points into the caller's vector without copying it, so the vector must outlive the
// PropertySheetW call and must not grow in between. PSH_PROPSHEETPAGE is always added because ppsp
// is filled here and not phpage.
PROPSHEETHEADERW Header(HWND owner, const std::vector<PROPSHEETPAGEW>& pages, DWORD flags) {
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_PROPSHEETPAGE | flags;
  header.hwndParent = owner;
  header.hInstance = PropertySheetModule();
  header.pszCaption = MAKEINTRESOURCEW(30148);
  header.nPages = static_cast<UINT>(pages.size());
  header.ppsp = pages.data();
  return header;
}

// Lends its own script to PageProc for the length of one test. Tests fill in m_script before
// opening a sheet and compare its log afterwards.
class SheetTest : public notifylog::NotifyTest {
 protected:
  void SetUp() override {
    NotifyTest::SetUp();
    g_script = &m_script;
  }
  void TearDown() override {
    // Detached before the base class cleans up, so notifications sent during that cleanup are not
    // recorded.
    g_script = nullptr;
    NotifyTest::TearDown();
  }
  // False means either that the sheet has no such control or that the click failed; the lookup
  // comes first so that Click is not handed a null window.
  static bool Press(HWND sheet, int id) {
    HWND button = GetDlgItem(sheet, id);
    return button && automation::Click(button);
  }
  static void ChooseTab(HWND sheet, int index) { automation::ShowPropertyPage(sheet, index); }
  PageScript m_script;
};

TEST_F(SheetTest, TabsChangeByPersonAndQuietlyByMessage) {
  HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, Parent(),
                             reinterpret_cast<HMENU>(5), nullptr, nullptr);
  // With no tabs there is no selection, which is reported as -1.
  EXPECT_EQ(-1, TabCtrl_GetCurSel(tab));
  for (auto [index, title] : std::vector<std::pair<int, const char16_t*>>{{0, u"General"}, {1, u"Source"}, {2, u"Files"}}) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // The structure serves reading as well as writing, hence its non-const pointer; inserting only
    // reads the text.
    item.pszText = const_cast<LPWSTR>(title);
    EXPECT_EQ(index, TabCtrl_InsertItem(tab, index, &item));
  }
  EXPECT_EQ(0, TabCtrl_GetCurSel(tab)) << "the first tab is current at once";
  Only({TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK});
  ClearSeen();
  RECT second{};
  SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  // The click goes to the middle of the second tab, and the hit test first confirms that this
  // point belongs to index 1.
  POINT at{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
  TCHITTESTINFO hit{at, 0};
  EXPECT_EQ(1, SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageW(tab, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  EXPECT_EQ((Seq{"TCN_SELCHANGING", "TCN_SELCHANGE", "NM_CLICK"}), Seen());
  EXPECT_EQ(1, TabCtrl_GetCurSel(tab));
  ClearSeen();
  // A nonzero answer vetoes the change, so the arrow key leaves tab 1 current. The veto does not
  // stop the TabCtrl_SetCurSel call further down, because that sends no TCN_SELCHANGING.
  Answer(TCN_SELCHANGING, [](NMHDR*) { return 1; });
  SendMessageW(tab, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(1, TabCtrl_GetCurSel(tab)) << "vetoed";
  EXPECT_EQ(1, TabCtrl_SetCurSel(tab, 2)) << "answers the previous tab";
  EXPECT_EQ((Seq{"TCN_SELCHANGING"}), Seen()) << "TCM_SETCURSEL tells nobody";
  // Three tabs have indexes 0 to 2, so 3 fails and tab 2 stays current. The deletion below relies
  // on that: removing tab 0 turns index 2 into 1.
  EXPECT_EQ(-1, TabCtrl_SetCurSel(tab, 3));
  RECT area{0, 0, 300, 200};
  TabCtrl_AdjustRect(tab, FALSE, &area);
  EXPECT_GT(area.top, second.bottom - 1) << "the display area lies below the tabs";
  // FALSE turned the window rectangle into the display area and TRUE goes the other way, so the
  // round trip must give back top 0 and right 300.
  TabCtrl_AdjustRect(tab, TRUE, &area);
  EXPECT_EQ((RECT{0, 0, 300, 200}).top, area.top);
  EXPECT_EQ(300, area.right);
  EXPECT_TRUE(SendMessageW(tab, TCM_DELETEITEM, 0, 0));
  EXPECT_EQ(1, TabCtrl_GetCurSel(tab)) << "the current tab moved down one";
  EXPECT_FALSE(SendMessageW(tab, TCM_DELETEITEM, 5, 0));
}

// The cases share one bar and each starts from the state the previous one left, so their order
// matters. For every case the message's answer is checked first and the position read afterwards.
TEST(Progress, PositionStaysInTheRangeAndStepsWrap) {
  HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, u"", WS_POPUP, 0, 0, 100, 10, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    int position;
  };
  // The messages that set something answer the old value. Within 10..50, asking for 70 stops at
  // 50, a delta of -15 gives 35 and a step of 10 gives 45. The next step would reach 55, which is
  // 5 past the end, so the bar starts over at 10 + 5 = 15.
  const Case cases[] = {
      {"default range", PBM_GETRANGE, FALSE, 0, 100, 0},
      {"new range answers the old", PBM_SETRANGE32, 10, 50, MAKELONG(0, 100), 10},
      {"position above the range", PBM_SETPOS, 70, 0, 10, 50},
      {"delta", PBM_DELTAPOS, static_cast<WPARAM>(-15), 0, 50, 35},
      {"step", PBM_SETSTEP, 10, 0, 10, 35},
      {"step it", PBM_STEPIT, 0, 0, 35, 45},
      {"past the end starts over", PBM_STEPIT, 0, 0, 45, 15},
      {"low end of the range", PBM_GETRANGE, TRUE, 0, 10, 15},
      {"state", PBM_SETSTATE, PBST_ERROR, 0, PBST_NORMAL, 15},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, SendMessageW(bar, c.message, c.wParam, c.lParam)) << c.name;
    EXPECT_EQ(c.position, SendMessageW(bar, PBM_GETPOS, 0, 0)) << c.name;
  }
  PBRANGE range{};
  // The return value carries only one limit, low or high depending on wParam; the structure
  // receives both.
  SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(10, range.iLow);
  EXPECT_EQ(50, range.iHigh);
  // The bar was created without WS_VISIBLE, which is why the rendering says hidden.
  EXPECT_EQ("msctls_progress32 \"\" [position 15 of 10..50 hidden]\n", automation::RenderUtf8(bar));
  DestroyWindow(bar);
}

// Every case opens the same two-page sheet, acts on it from inside the modal call and then
// compares the log with the result. Page 1 is told nothing until it is first shown, which is why
// plain OK logs only page 0.
TEST_F(SheetTest, PropertySheetApplyAndCancelRules) {
  struct Case {
    const char* name;
    std::map<std::pair<int, UINT>, LRESULT> answers;
    // Called while PropertySheetW is still running. Each case ends with a press that closes the
    // sheet, which lets that call return.
    std::function<void(HWND)> act;
    Seq expected;
    INT_PTR result;
  };
  const Case cases[] = {
      {"OK", {}, [](HWND sheet) { Press(sheet, IDOK); },
       {"PSN_SETACTIVE 0", "PSN_KILLACTIVE 0", "PSN_APPLY 0 ok"}, 1},
      {"OK after visiting the second page",
       {},
       [](HWND sheet) {
         ChooseTab(sheet, 1);
         Press(sheet, IDOK);
       },
       {"PSN_SETACTIVE 0", "PSN_KILLACTIVE 0", "PSN_SETACTIVE 1", "PSN_KILLACTIVE 1", "PSN_APPLY 0 ok",
        "PSN_APPLY 1 ok"},
       1},
      {"cancel", {}, [](HWND sheet) { Press(sheet, IDCANCEL); },
       {"PSN_SETACTIVE 0", "PSN_QUERYCANCEL 0", "PSN_RESET 0"}, 0},
      {"apply then cancel reports the change",
       {},
       [](HWND sheet) {
         HWND apply = GetDlgItem(sheet, IDC_APPLYNOW);
         EXPECT_FALSE(IsWindowEnabled(apply)) << "nothing changed yet";
         PropSheet_Changed(sheet, PropSheet_GetCurrentPageHwnd(sheet));
         EXPECT_TRUE(IsWindowEnabled(apply));
         // Apply sends PSN_KILLACTIVE as OK does, but the page stays current and no PSN_SETACTIVE
         // follows. Since something has been applied by then, the later Cancel still makes the
         // result 1 and not 0.
         Press(sheet, IDC_APPLYNOW);
         EXPECT_FALSE(IsWindowEnabled(apply));
         Press(sheet, IDCANCEL);
       },
       {"PSN_SETACTIVE 0", "PSN_KILLACTIVE 0", "PSN_APPLY 0 apply", "PSN_QUERYCANCEL 0", "PSN_RESET 0"},
       1},
      {"a page refusing to be left keeps the tab",
       {{{0, PSN_KILLACTIVE}, TRUE}},
       [](HWND sheet) {
         // Page 0 answers TRUE to PSN_KILLACTIVE, so page 1 is never activated. OK puts the same
         // question and stops there, before any PSN_APPLY. Cancel does not ask it and is therefore
         // the way out.
         ChooseTab(sheet, 1);
         EXPECT_EQ(0, SendMessageW(PropSheet_GetTabControl(sheet), TCM_GETCURSEL, 0, 0));
         Press(sheet, IDOK);  // refused as well
         Press(sheet, IDCANCEL);
       },
       {"PSN_SETACTIVE 0", "PSN_KILLACTIVE 0", "PSN_KILLACTIVE 0", "PSN_QUERYCANCEL 0", "PSN_RESET 0"},
       0},
      {"invalid data on another page shows that page",
       {{{1, PSN_APPLY}, PSNRET_INVALID}},
       [](HWND sheet) {
         // Page 1 must have been shown once, or it would get no PSN_APPLY to refuse. Returning to
         // page 0 makes the refusal come from a page that is not current, so the sheet has to
         // switch to it.
         ChooseTab(sheet, 1);
         ChooseTab(sheet, 0);
         Press(sheet, IDOK);
         EXPECT_EQ(1, SendMessageW(PropSheet_GetTabControl(sheet), TCM_GETCURSEL, 0, 0));
         // PageProc looks up the answers on each notification, so clearing them while the sheet is
         // open takes effect at once. The second OK then asks both pages again, page 0 included.
         g_script->answers.clear();
         Press(sheet, IDOK);
       },
       {"PSN_SETACTIVE 0", "PSN_KILLACTIVE 0", "PSN_SETACTIVE 1", "PSN_KILLACTIVE 1", "PSN_SETACTIVE 0",
        "PSN_KILLACTIVE 0", "PSN_APPLY 0 ok", "PSN_APPLY 1 ok", "PSN_SETACTIVE 1", "PSN_KILLACTIVE 1", "PSN_APPLY 0 ok",
        "PSN_APPLY 1 ok"},
       1},
      {"cancel refused",
       {{{0, PSN_QUERYCANCEL}, TRUE}},
       [](HWND sheet) {
         // TRUE for PSN_QUERYCANCEL keeps the sheet open and no PSN_RESET is sent. Help only
         // notifies the page, and OK does not put the cancel question, so it closes the sheet with
         // 1.
         Press(sheet, IDCANCEL);
         EXPECT_TRUE(IsWindowVisible(sheet));
         Press(sheet, IDHELP);
         Press(sheet, IDOK);
       },
       {"PSN_SETACTIVE 0", "PSN_QUERYCANCEL 0", "PSN_HELP 0", "PSN_KILLACTIVE 0", "PSN_APPLY 0 ok"},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in place, so g_script stays valid while the previous case's log and answers go.
    m_script = {};
    m_script.answers = c.answers;
    std::vector<PROPSHEETPAGEW> pages = {Page(kGeneral, 0, PSP_HASHELP), Page(kSource, 1)};
    PROPSHEETHEADERW header = Header(Parent(), pages, PSH_HASHELP);
    testkit::AutomationGuard guard;
    // The handler must be in place before PropertySheetW, which does not return until the sheet
    // has closed. Locals captured by reference are still alive when it runs.
    guard.OnDialog(u"Properties", [&](const automation::Modal& modal) {
      HWND tab = PropSheet_GetTabControl(modal.window);
      ASSERT_NE(nullptr, tab);
      EXPECT_EQ(2, TabCtrl_GetItemCount(tab));
      TCITEMW item{};
      WCHAR title[32];
      item.mask = TCIF_TEXT;
      item.pszText = title;
      item.cchTextMax = 32;
      TabCtrl_GetItem(tab, 1, &item);
      EXPECT_EQ(std::u16string(u"Source Control"), title) << "the page template's caption";
      c.act(modal.window);
    });
    EXPECT_EQ(c.result, PropertySheetW(&header));
    EXPECT_EQ(c.expected, m_script.log);
  }
}

// The page's flag is enough by itself; the header's flag need not be set. Each case checks both
// that the button exists and that pressing it reaches the page as PSN_HELP.
TEST_F(SheetTest, AnInitialPageWithHelpGivesTheSheetAHelpButton) {
  struct Case {
    const char* name;
    DWORD pageFlags, headerFlags;
    bool help;
  };
  const Case kCases[] = {
      {"page and header", PSP_HASHELP, PSH_HASHELP, true},
      {"the page alone", PSP_HASHELP, 0, true},
      {"neither", 0, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_script = {};
    std::vector<PROPSHEETPAGEW> pages = {Page(kGeneral, 0, c.pageFlags)};
    PROPSHEETHEADERW header = Header(Parent(), pages, c.headerFlags);
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Properties", [&](const automation::Modal& modal) {
      EXPECT_EQ(c.help, GetDlgItem(modal.window, IDHELP) != nullptr);
      if (c.help) {
        EXPECT_TRUE(Press(modal.window, IDHELP));
      }
      // Cancelling closes the sheet in every case, with or without a help button, so the log can
      // be searched afterwards.
      Press(modal.window, IDCANCEL);
    });
    PropertySheetW(&header);
    EXPECT_EQ(c.help, std::find(m_script.log.begin(), m_script.log.end(), "PSN_HELP 0") != m_script.log.end());
  }
}

TEST_F(SheetTest, WizardWalkedForwardAndBack) {
  // Each page asks for its buttons when it becomes active. Page 1 is entered twice and so restores
  // Next after page 2 has replaced it with Finish.
  m_script.wizardButtons = {{0, PSWIZB_NEXT}, {1, PSWIZB_BACK | PSWIZB_NEXT}, {2, PSWIZB_BACK | PSWIZB_FINISH}};
  std::vector<PROPSHEETPAGEW> pages = {Page(kStart, 0), Page(kItems, 1), Page(kLaunch, 2)};
  PROPSHEETHEADERW header = Header(Parent(), pages, PSH_WIZARD | PSH_HASHELP);
  header.pszCaption = nullptr;
  testkit::AutomationGuard guard;
  guard.OnDialog(u"", [&](const automation::Modal& modal) {
    HWND sheet = modal.window;
    automation::PumpMessages();  // the buttons are set by a posted message
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDC_BACK))) << "no way back from the first page";
    EXPECT_TRUE(Press(sheet, IDC_NEXT));
    automation::PumpMessages();
    EXPECT_TRUE(Press(sheet, IDC_NEXT));
    automation::PumpMessages();
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, IDC_NEXT))) << "Finish takes Next's place";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(sheet, IDC_FINISH)));
    // Leaving backwards asks with PSN_WIZBACK first and PSN_KILLACTIVE second, the same order as
    // going forwards with PSN_WIZNEXT.
    EXPECT_TRUE(Press(sheet, IDC_BACK));
    automation::PumpMessages();
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(sheet, IDC_NEXT)));
    EXPECT_TRUE(Press(sheet, IDC_NEXT));
    automation::PumpMessages();
    EXPECT_TRUE(Press(sheet, IDC_FINISH));
  });
  // Finish gives 1, and the log ends at PSN_WIZFINISH: the last page gets no PSN_KILLACTIVE before
  // it.
  EXPECT_EQ(1, PropertySheetW(&header));
  EXPECT_EQ((Seq{"PSN_SETACTIVE 0", "PSN_WIZNEXT 0", "PSN_KILLACTIVE 0", "PSN_SETACTIVE 1", "PSN_WIZNEXT 1",
                 "PSN_KILLACTIVE 1", "PSN_SETACTIVE 2", "PSN_WIZBACK 2", "PSN_KILLACTIVE 2", "PSN_SETACTIVE 1",
                 "PSN_WIZNEXT 1", "PSN_KILLACTIVE 1", "PSN_SETACTIVE 2", "PSN_WIZFINISH 2"}),
            m_script.log);
}

TEST_F(SheetTest, WizardPagesRefuseRedirectAndHoldTheFinish) {
  struct Case {
    const char* name;
    std::map<std::pair<int, UINT>, LRESULT> answers;
    int presses;  // of Next, then Finish
    Seq expected;
  };
  // For PSN_WIZNEXT, -1 stays on the page and a template id jumps to that page, so kLaunch leads
  // from page 0 straight to page 2. For PSN_SETACTIVE, -1 passes the page over: page 1 is asked
  // but gets no PSN_KILLACTIVE, as it never became current. TRUE for PSN_WIZFINISH keeps the
  // wizard open.
  const Case cases[] = {
      {"next refused", {{{0, PSN_WIZNEXT}, -1}}, 1, {"PSN_SETACTIVE 0", "PSN_WIZNEXT 0"}},
      {"next to a named page",
       {{{0, PSN_WIZNEXT}, kLaunch}},
       1,
       {"PSN_SETACTIVE 0", "PSN_WIZNEXT 0", "PSN_KILLACTIVE 0", "PSN_SETACTIVE 2"}},
      {"a page that will not show is passed over",
       {{{1, PSN_SETACTIVE}, -1}},
       1,
       {"PSN_SETACTIVE 0", "PSN_WIZNEXT 0", "PSN_KILLACTIVE 0", "PSN_SETACTIVE 1", "PSN_SETACTIVE 2"}},
      {"finish held", {{{0, PSN_WIZFINISH}, TRUE}}, 0, {"PSN_SETACTIVE 0", "PSN_WIZFINISH 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_script = {};
    m_script.answers = c.answers;
    std::vector<PROPSHEETPAGEW> pages = {Page(kStart, 0), Page(kItems, 1), Page(kLaunch, 2)};
    PROPSHEETHEADERW header = Header(Parent(), pages, PSH_WIZARD);
    testkit::AutomationGuard guard;
    guard.OnDialog(u"", [&](const automation::Modal& modal) {
      for (int i = 0; i < c.presses; ++i) PropSheet_PressButton(modal.window, PSBTN_NEXT);
      if (c.presses == 0) PropSheet_PressButton(modal.window, PSBTN_FINISH);
      // PropSheet_PressButton only posts a message, so nothing has happened, and nothing is
      // logged, until the queue is pumped.
      automation::PumpMessages();
      EXPECT_TRUE(IsWindowVisible(modal.window)) << "still open";
      size_t seen = m_script.log.size();
      PropSheet_PressButton(modal.window, PSBTN_CANCEL);
      automation::PumpMessages();
      m_script.log.resize(seen);  // the cancel that closes it is not what the case is about
    });
    // Every case is closed by the cancel, so the result is 0 even where Finish was pressed.
    EXPECT_EQ(0, PropertySheetW(&header));
    EXPECT_EQ(c.expected, m_script.log);
  }
}

TEST_F(SheetTest, PageHandlesCallbacksAndBadHeaders) {
  // The page callback must be a plain function pointer, so its lambda cannot capture and writes to
  // a static. That outlives the test, hence the clearing before use when tests are repeated.
  static std::vector<std::string> s_calls;
  s_calls.clear();
  UINT references = 0;
  PROPSHEETPAGEW first = Page(kGeneral, 0, PSP_USECALLBACK | PSP_USEREFPARENT | PSP_USETITLE);
  first.pszTitle = u"Custom";
  // With PSP_USEREFPARENT this counter goes up when the page is created and down when it is
  // destroyed. It must outlive the page.
  first.pcRefParent = &references;
  first.pfnCallback = [](HWND, UINT message, PROPSHEETPAGEW*) -> UINT {
    s_calls.push_back(message == PSPCB_ADDREF ? "addref" : message == PSPCB_CREATE ? "create" : "release");
    // Nonzero in answer to PSPCB_CREATE lets the page be created; zero would prevent it.
    return 1;
  };
  HPROPSHEETPAGE handles[2] = {CreatePropertySheetPageW(&first), nullptr};
  PROPSHEETPAGEW second = Page(kSource, 1);
  handles[1] = CreatePropertySheetPageW(&second);
  EXPECT_EQ(1u, references);
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(header);
  header.hwndParent = Parent();
  header.hInstance = PropertySheetModule();
  header.pszCaption = u"Library";
  // Without PSH_PROPSHEETPAGE the pages come from phpage, as handles made beforehand. PSH_MODELESS
  // makes PropertySheetW return the sheet's window at once, and PSH_PROPTITLE adds "Properties" to
  // the caption.
  header.dwFlags = PSH_PROPTITLE | PSH_MODELESS;
  header.nPages = 2;
  header.phpage = handles;
  auto sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
  ASSERT_TRUE(IsWindow(sheet));
  WCHAR caption[64];
  GetWindowTextW(sheet, caption, 64);
  EXPECT_EQ(std::u16string(u"Library Properties"), caption);
  TCITEMW item{};
  WCHAR title[32];
  item.mask = TCIF_TEXT;
  item.pszText = title;
  item.cchTextMax = 32;
  // PSP_USETITLE puts "Custom" on the tab in place of the template's "General".
  TabCtrl_GetItem(PropSheet_GetTabControl(sheet), 0, &item);
  EXPECT_EQ(std::u16string(u"Custom"), title);
  HWND page = PropSheet_GetCurrentPageHwnd(sheet);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(page, automation::CurrentPropertyPage(sheet));
  EXPECT_NE(std::string::npos, automation::RenderUtf8(PropSheet_GetTabControl(sheet))
                                   .find("  - \"Custom\" [selected]\n  - \"Source Control\"\n"))
      << automation::RenderUtf8(sheet);
  EXPECT_EQ(sheet, GetParent(page));
  EXPECT_NE(nullptr, GetDlgItem(page, kComment));
  // OK does not destroy a modeless sheet. The current page's handle turns null as a sign to the
  // owner, who then has to call DestroyWindow, as done below.
  PropSheet_PressButton(sheet, PSBTN_OK);
  automation::PumpMessages();
  EXPECT_EQ(nullptr, PropSheet_GetCurrentPageHwnd(sheet)) << "a finished modeless sheet says so";
  DestroyWindow(sheet);
  // Checked only after the window is gone, since by then the page must have been released and the
  // counter back at 0.
  EXPECT_EQ((std::vector<std::string>{"addref", "create", "release"}), s_calls);
  EXPECT_EQ(0u, references);
  EXPECT_FALSE(DestroyPropertySheetPage(handles[0])) << "the sheet destroyed the pages it was given";

  // No template 4242 is registered, so the sheet cannot build its only page and the call fails
  // with -1.
  PROPSHEETPAGEW missing = Page(4242, 0);
  std::vector<PROPSHEETPAGEW> pages = {missing};
  PROPSHEETHEADERW bad = Header(Parent(), pages, 0);
  EXPECT_EQ(-1, PropertySheetW(&bad)) << "no such template";
  bad.nPages = 0;
  EXPECT_EQ(-1, PropertySheetW(&bad));
  EXPECT_EQ(-1, PropertySheetW(nullptr));
}

}  // namespace
