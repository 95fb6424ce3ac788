// The shared dialog services: modal runs with their end codes, the context record bound to a dialog, and
// the common set-up.
#include <qxshr190.h>
#include <automation.h>

#include <gtest/gtest.h>

#include "testkit/automation_guard.h"

namespace {

// A small dialog with three buttons is run through the shared dialog services, with RecordProc as
// its procedure. The procedure binds the caller's Record at WM_INITDIALOG, finds it again on later
// messages and writes down there what it sees, which the tests read afterwards. Modal runs are
// clicked through by an automation handler set up beforehand; the other tests that open a dialog
// create it modeless and destroy it themselves.
HINSTANCE DialogsModule() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5300)); }

constexpr UINT kDialog = 400;
constexpr UINT kMissingDialog = 401;
constexpr int kApply = 3;

// The initializer of this constant does the registration, so the template is in place before a
// test creates the dialog.
const bool kDialogsRegistered = [] {
  platform::RegisterDialog(
      DialogsModule(), kDialog,
      {WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 120, 60, u"Shared Dialog", u"MS Shell Dlg", 8,
       u"", {},
       {{u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 60, 7, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", WS_TABSTOP | WS_VISIBLE, 60, 24, 50, 14},
        {u"Button", kApply, u"&Apply", WS_TABSTOP | WS_VISIBLE, 60, 41, 50, 14}}});
  return true;
}();

// What the procedure saw of its context record.
struct Record {
  int initialised = 0;
  int commands = 0;  // commands that found the record again
  // Starts as a non-null value, so the later check for null passes only if WM_DESTROY really
  // stored a result here.
  void* afterDestroy = reinterpret_cast<void*>(1);
};

// Binds the record at WM_INITDIALOG, finds it on later messages and ends every message with the default.
INT_PTR CALLBACK RecordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR handled = FALSE;
  if (message == WM_INITDIALOG) {
    // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, come when no record is bound
    // yet and go on to the default handling.
    ShrDialogAttach(dialog, reinterpret_cast<void*>(lParam));
    reinterpret_cast<Record*>(lParam)->initialised++;
    handled = TRUE;
  } else if (auto* record = static_cast<Record*>(ShrDialogGetContext(dialog))) {
    if (message == WM_COMMAND) {
      record->commands++;
      // Apply is counted but leaves the dialog open. OK ends it with 100 and Cancel with 200, and
      // that number becomes the result of the modal call.
      if (LOWORD(wParam) != kApply) EndDialog(dialog, LOWORD(wParam) == IDOK ? 100 : 200);
      handled = TRUE;
    }
    if (message == WM_DESTROY) {
      // The default handling has to run before the second look, because it is what unbinds the
      // record. The local pointer still reaches the Record, and the early return keeps the default
      // from running twice for this message.
      ShrDialogDefault(dialog, message);
      record->afterDestroy = ShrDialogGetContext(dialog);
      return FALSE;
    }
  }
  ShrDialogDefault(dialog, message);
  return handled;
}

}  // namespace

TEST(ShrDialogs, ModalRunReturnsTheEndCodeAndTheRecordComesBackOnEveryMessage) {
  struct Case {
    const char* name;
    std::vector<int> buttons;  // clicked in order
    INT_PTR endCode;
    int commands;
  };
  const Case cases[] = {
      {"OK", {IDOK}, 100, 1},
      {"Cancel", {IDCANCEL}, 200, 1},
      {"Apply then OK", {kApply, kApply, IDOK}, 100, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::AutomationGuard guard;
    // The handler must be in place before the modal call, which does not return until a click ends
    // the dialog. For Apply, Apply, OK the procedure counts three commands and only the last one
    // ends the run.
    guard.OnDialog(u"Shared Dialog", [&](const automation::Modal& modal) {
      for (int id : c.buttons) EXPECT_TRUE(automation::Click(automation::FindControl(modal.window, id)));
    });
    Record record;
    EXPECT_EQ(c.endCode, ShrDialogBoxModal(DialogsModule(), kDialog, nullptr, RecordProc, reinterpret_cast<LPARAM>(&record)));
    EXPECT_EQ(1, record.initialised);
    EXPECT_EQ(c.commands, record.commands);
    EXPECT_EQ(nullptr, record.afterDestroy) << "the default handling unbinds the record when the dialog goes";
  }
}

TEST(ShrDialogs, AMissingTemplateGivesMinusOne) {
  Record record;
  EXPECT_EQ(-1, ShrDialogBoxModal(DialogsModule(), kMissingDialog, nullptr, RecordProc, reinterpret_cast<LPARAM>(&record)));
  // A count of 0 shows that the procedure never got WM_INITDIALOG, so the -1 is no end code of its
  // own.
  EXPECT_EQ(0, record.initialised);
}

TEST(ShrDialogs, RecordsBelongToTheirOwnDialog) {
  Record first, second;
  HWND a = CreateDialogParamW(DialogsModule(), MAKEINTRESOURCEW(kDialog), nullptr, RecordProc, reinterpret_cast<LPARAM>(&first));
  HWND b = CreateDialogParamW(DialogsModule(), MAKEINTRESOURCEW(kDialog), nullptr, RecordProc, reinterpret_cast<LPARAM>(&second));
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(&first, ShrDialogGetContext(a));
  EXPECT_EQ(&second, ShrDialogGetContext(b));
  // Attaching null takes the record off this dialog alone; the other one, made from the same
  // template, keeps its own.
  EXPECT_TRUE(ShrDialogAttach(a, nullptr));
  EXPECT_EQ(nullptr, ShrDialogGetContext(a));
  EXPECT_EQ(&second, ShrDialogGetContext(b));
  DestroyWindow(a);
  DestroyWindow(b);
  EXPECT_EQ(nullptr, ShrDialogGetContext(b));
  // Once the window is destroyed its handle can no longer be given a record.
  EXPECT_FALSE(ShrDialogAttach(b, &second));
  EXPECT_EQ(nullptr, ShrDialogGetContext(nullptr));
}

TEST(ShrDialogs, InitCentresTheDialogOverItsOwner) {
  HWND owner = CreateWindowExW(0, u"Static", u"owner", WS_POPUP | WS_VISIBLE, 100, 50, 600, 400, nullptr, nullptr,
                               DialogsModule(), nullptr);
  ASSERT_NE(nullptr, owner);
  Record record;
  HWND dialog = CreateDialogParamW(DialogsModule(), MAKEINTRESOURCEW(kDialog), owner, RecordProc,
                                   reinterpret_cast<LPARAM>(&record));
  ASSERT_NE(nullptr, dialog);
  ShrDialogInit(dialog);
  RECT frame{}, area{};
  GetWindowRect(dialog, &frame);
  GetWindowRect(owner, &area);
  // The owner spans 100 to 700 across and 50 to 450 down, so the middle is 400, 250. One pixel of
  // play is allowed because halving an odd sum drops a half.
  EXPECT_NEAR((area.left + area.right) / 2, (frame.left + frame.right) / 2, 1);
  EXPECT_NEAR((area.top + area.bottom) / 2, (frame.top + frame.bottom) / 2, 1);
  DestroyWindow(dialog);
  DestroyWindow(owner);
}
