// The dialog bases: QXDialog modal and modeless for an IDE context, PLDialog modal and as a property page,
// and the one binding rule of their dialog procedures.
#include <gtest/gtest.h>

#include <automation.h>
#include <qxsys190/context.h>

#include <string>
#include <vector>

#include "framework/module_instance.h"
#include "framework/windows/pl_dialog.h"
#include "framework/windows/qx_dialog.h"
#include "testkit/automation_guard.h"

namespace {

// Runs both dialog base classes on windows made from registered templates and records what reaches
// the object. TestQXDialog and TestPLDialog send their messages through Answer, which writes to a
// DialogLog that belongs to the test. For modal runs a handler is set on an AutomationGuard before
// the blocking call, and it works the controls while that call is running. The modeless test
// drives its window directly, and the last test calls the dialog procedures by hand. Throughout,
// an object is bound at WM_INITDIALOG and hears nothing earlier.
constexpr UINT kDialog = 9950;
constexpr UINT kPage = 9951;
// Not registered below, so creating a dialog from it has to fail.
constexpr UINT kMissing = 9952;
constexpr int kName = 10056;

// Initialized with the file's other statics, so that the templates are registered before the tests
// run.
const bool kWindowsDialogsRegistered = [] {
  HINSTANCE instance = qxlib::ModuleInstance();
  platform::RegisterDialog(
      instance, kDialog,
      {WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 160, 60, u"Base Dialog", u"MS Shell Dlg", 8,
       u"", {},
       {{u"Edit", kName, u"", WS_TABSTOP | WS_VISIBLE | WS_BORDER, 7, 7, 90, 12},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 105, 7, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", WS_TABSTOP | WS_VISIBLE, 105, 24, 50, 14}}});
  // A child template without buttons: the property sheet hosts it and brings its own OK.
  platform::RegisterDialog(instance, kPage,
                           {WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 160, 60, u"General", u"MS Shell Dlg", 8,
                            u"", {}, {{u"Edit", kName, u"", WS_TABSTOP | WS_VISIBLE | WS_BORDER, 7, 7, 90, 12}}});
  return true;
}();

// What a dialog object was told: the messages from its first on, and its window at WM_INITDIALOG.
struct DialogLog {
  std::vector<UINT> messages;
  HWND windowAtInit = nullptr;
  HWND ownerAtInit = nullptr;
  std::u16string typed;  // the name field's text when OK was pressed
};

// Ends with 1 on OK and 0 on Cancel, as the source-control dialogs do.
INT_PTR Answer(HWND dialog, DialogLog* log, UINT message, WPARAM wParam) {
  // Logged before any handling, so that the first entry shows the first message that arrived.
  log->messages.push_back(message);
  if (message == WM_INITDIALOG) {
    log->windowAtInit = dialog;
    log->ownerAtInit = GetWindow(dialog, GW_OWNER);
    // TRUE leaves it to the system to set the first focus.
    return TRUE;
  }
  // The text is read on Cancel as well as on OK, up to 63 characters, and before EndDialog closes
  // the dialog.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, kName, text, 64);
    log->typed = text;
    EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
    return TRUE;
  }
  return FALSE;
}

class TestQXDialog : public QXDialog {
 public:
  TestQXDialog(IdeContext* owner, DialogLog* log, UINT templateId = kDialog)
      : QXDialog(owner, qxlib::ModuleInstance()), m_log(log) {
    // The base constructor takes no template, so the id is set here, before DoModal or
    // CreateModeless needs it.
    m_templateId = templateId;
  }
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM) override {
    return Answer(DialogWindow(), m_log, message, wParam);
  }

 private:
  DialogLog* m_log;
};

class TestPLDialog : public PLDialog {
 public:
  TestPLDialog(HWND parent, DialogLog* log, UINT templateId = kDialog) : PLDialog(parent), m_log(log) {
    m_templateId = templateId;
  }
  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM) override {
    INT_PTR result = Answer(DialogWindow(), m_log, message, wParam);
    // A dialog of its own is placed by the shared set-up; a page stays where its sheet puts it.
    if (message == WM_INITDIALOG && m_templateId == kDialog) InitDialog();
    return result;
  }

 private:
  DialogLog* m_log;
};

// Answers the next modal dialog as a person: types the name, then presses the button.
void TypeAndPress(testkit::AutomationGuard& guard, std::u16string name, int button) {
  // Name and button are captured by value because the handler runs inside the later DoModal, after
  // this function has returned.
  guard.OnDialog(u"Base Dialog", [name, button](const automation::Modal& modal) {
    EXPECT_TRUE(automation::Type(automation::FindControl(modal.window, kName), name));
    EXPECT_TRUE(automation::Click(automation::FindControl(modal.window, button)));
  });
}

class DialogBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two separate top-level windows, so that a test can tell which one became the owner.
    for (HWND* window : {&m_frame, &m_preferred}) {
      *window = CreateWindowExW(0, u"Static", u"IDE", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                nullptr, qxlib::ModuleInstance(), nullptr);
      ASSERT_NE(nullptr, *window);
    }
    m_context.frameWindow = m_frame;
  }
  void TearDown() override {
    DestroyWindow(m_frame);
    DestroyWindow(m_preferred);
  }

  IdeContext m_context = {};
  HWND m_frame = nullptr;
  HWND m_preferred = nullptr;
};

}  // namespace

TEST_F(DialogBaseTest, QXDialogRunsModallyOnTheOwnersWindow) {
  struct Case {
    const char* name;
    bool preferred;  // the context names a dialog parent
    int button;
    INT_PTR endCode;
  };
  const Case cases[] = {
      {"OK on the frame window", false, IDOK, 1},
      {"Cancel on the frame window", false, IDCANCEL, 0},
      {"OK on the preferred parent", true, IDOK, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A dialogParent takes precedence over frameWindow; with null the dialog falls back to the
    // frame.
    m_context.dialogParent = c.preferred ? m_preferred : nullptr;
    DialogLog log;
    TestQXDialog dialog(&m_context, &log);
    testkit::AutomationGuard guard;
    TypeAndPress(guard, u"d_customer", c.button);
    EXPECT_EQ(c.endCode, dialog.DoModal());
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(static_cast<UINT>(WM_INITDIALOG), log.messages.front()) << "nothing reaches the object before it";
    EXPECT_EQ(c.preferred ? m_preferred : m_frame, log.ownerAtInit);
    // The object still holds its window handle after the modal run has ended.
    EXPECT_EQ(log.windowAtInit, dialog.DialogWindow());
    EXPECT_EQ(u"d_customer", log.typed);
  }
}

TEST_F(DialogBaseTest, QXDialogModelessReportsWhetherAWindowWasMade) {
  DialogLog log;
  TestQXDialog dialog(&m_context, &log);
  ASSERT_EQ(S_OK, dialog.CreateModeless());
  HWND window = dialog.DialogWindow();
  ASSERT_NE(nullptr, window);
  // The template has no WS_VISIBLE, so CreateModeless has to show the window itself.
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(m_frame, GetWindow(window, GW_OWNER));
  EXPECT_EQ(&dialog, reinterpret_cast<QXDialog*>(GetWindowLongPtrW(window, DWLP_USER)));
  EXPECT_TRUE(automation::Type(automation::FindControl(window, kName), u"w_main"));
  EXPECT_TRUE(automation::Click(automation::FindControl(window, IDOK)));
  EXPECT_EQ(u"w_main", log.typed);
  // The window's DWLP_USER slot holds a plain pointer to the local dialog object, so the window is
  // destroyed while the object and its log still exist.
  DestroyWindow(window);

  DialogLog missingLog;
  TestQXDialog missing(&m_context, &missingLog, kMissing);
  // A failed creation leaves the object without a window and without a single message.
  EXPECT_EQ(E_FAIL, missing.CreateModeless());
  EXPECT_EQ(nullptr, missing.DialogWindow());
  EXPECT_TRUE(missingLog.messages.empty());
}

TEST_F(DialogBaseTest, PLDialogRunsModallyAndIsCentredByTheSharedSetUp) {
  for (auto [button, endCode] : {std::pair{IDOK, INT_PTR{1}}, std::pair{IDCANCEL, INT_PTR{0}}}) {
    DialogLog log;
    auto* dialog = new TestPLDialog(m_frame, &log);
    RECT frame{}, area{};
    testkit::AutomationGuard guard;
    // Button is copied under its own name because C++17 lambdas cannot capture a structured
    // binding directly.
    guard.OnDialog(u"Base Dialog", [&, button = button](const automation::Modal& modal) {
      // Taken while the dialog is up, since its window is gone once DoModal returns. Here frame
      // holds the dialog's rectangle and area, below, that of the owner.
      GetWindowRect(modal.window, &frame);
      EXPECT_TRUE(automation::Click(automation::FindControl(modal.window, button)));
    });
    EXPECT_EQ(endCode, dialog->DoModal());
    GetWindowRect(m_frame, &area);
    // The owner was made 800 by 600 at 0,0, so the dialog's centre should be near 400,300; the 1
    // allows for halving odd sizes.
    EXPECT_NEAR((area.left + area.right) / 2, (frame.left + frame.right) / 2, 1);
    EXPECT_NEAR((area.top + area.bottom) / 2, (frame.top + frame.bottom) / 2, 1);
    EXPECT_EQ(m_frame, log.ownerAtInit);
    EXPECT_EQ(static_cast<UINT>(WM_INITDIALOG), log.messages.front());
    delete dialog;  // the creator deletes the object after the run
  }
}

TEST_F(DialogBaseTest, PLDialogServesAPropertyPage) {
  DialogLog log;
  TestPLDialog page(m_frame, &log, kPage);
  PROPSHEETPAGEW record{};
  record.dwSize = sizeof(record);
  record.hInstance = qxlib::ModuleInstance();
  record.pszTemplate = MAKEINTRESOURCEW(kPage);
  record.pfnDlgProc = PL_PropertyPageProc;
  // Cast to PLDialog first, because the procedure gets back a bare integer and can only treat it
  // as the base class pointer.
  record.lParam = reinterpret_cast<LPARAM>(static_cast<PLDialog*>(&page));
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(header);
  // PSH_PROPSHEETPAGE makes ppsp an array of page records instead of page handles; PSH_NOAPPLYNOW
  // removes the Apply button.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hwndParent = m_frame;
  header.pszCaption = u"Library Properties";
  header.nPages = 1;
  header.ppsp = &record;
  HWND pageWindow = nullptr;
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Library Properties", [&](const automation::Modal& modal) {
    // Noted while the sheet is open, to be compared after it has closed. The name field is on the
    // page, but OK belongs to the sheet.
    pageWindow = automation::CurrentPropertyPage(modal.window);
    EXPECT_TRUE(automation::Type(automation::FindControl(pageWindow, kName), u"comment"));
    EXPECT_TRUE(automation::Click(automation::FindControl(modal.window, IDOK)));
  });
  PropertySheetW(&header);
  ASSERT_FALSE(log.messages.empty());
  EXPECT_EQ(static_cast<UINT>(WM_INITDIALOG), log.messages.front());
  EXPECT_EQ(pageWindow, log.windowAtInit);
  EXPECT_EQ(pageWindow, page.DialogWindow());
  EXPECT_NE(std::find(log.messages.begin(), log.messages.end(), static_cast<UINT>(WM_NOTIFY)), log.messages.end())
      << "the sheet's notifications reach the page object";
}

TEST(DialogProcedures, BindOnlyAtWmInitDialogAndKeepTheObject) {
  // The system's dialog class, which gives the window its DWLP_USER slot. The procedures under
  // test are not installed on it, so they see just the calls made below.
  HWND window = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, qxlib::ModuleInstance(),
                                nullptr);
  ASSERT_NE(nullptr, window);
  DialogLog log;
  TestPLDialog object(nullptr, &log);
  PROPSHEETPAGEW record{};
  record.lParam = reinterpret_cast<LPARAM>(static_cast<PLDialog*>(&object));
  struct Case {
    const char* name;
    DLGPROC proc;
    LPARAM initParam;
  };
  // The two differ in what WM_INITDIALOG brings: PL_DialogBoxProc gets the object itself,
  // PL_PropertyPageProc gets the page record and finds the object in its lParam.
  const Case cases[] = {
      {"PL_DialogBoxProc", PL_DialogBoxProc, reinterpret_cast<LPARAM>(static_cast<PLDialog*>(&object))},
      {"PL_PropertyPageProc", PL_PropertyPageProc, reinterpret_cast<LPARAM>(&record)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case leaves the object in the slot, so the second has to start from an empty one.
    SetWindowLongPtrW(window, DWLP_USER, 0);
    log = {};
    EXPECT_EQ(0, c.proc(window, WM_SETFONT, 0, 0));
    EXPECT_EQ(0, c.proc(window, WM_COMMAND, IDOK, 0));
    EXPECT_TRUE(log.messages.empty()) << "nothing reaches the object before WM_INITDIALOG";
    // A null parameter binds nothing and is not an error: the result is 0, the slot stays empty,
    // and a later WM_INITDIALOG can still bind.
    EXPECT_EQ(0, c.proc(window, WM_INITDIALOG, 0, 0)) << "no object to bind";
    EXPECT_EQ(0, GetWindowLongPtrW(window, DWLP_USER));
    EXPECT_EQ(TRUE, c.proc(window, WM_INITDIALOG, 0, c.initParam));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(static_cast<PLDialog*>(&object)), GetWindowLongPtrW(window, DWLP_USER));
    EXPECT_EQ(window, object.DialogWindow());
    EXPECT_EQ(FALSE, c.proc(window, WM_DESTROY, 0, 0));
    // The exact list also proves that the three calls before the binding never reached the object.
    EXPECT_EQ((std::vector<UINT>{WM_INITDIALOG, WM_DESTROY}), log.messages);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(static_cast<PLDialog*>(&object)), GetWindowLongPtrW(window, DWLP_USER))
        << "the object is never taken out of the slot";
  }
  DestroyWindow(window);
}
