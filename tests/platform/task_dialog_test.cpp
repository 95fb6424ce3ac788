// Task dialogs: found in comctl32 at run time, answered by automation as any dialog, with buttons, radio
// buttons, the verification check box and the notifications of the callback.
#include <windows.h>
#include <automation.h>
#include <module_export.h>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <string>
#include <vector>

#include "testkit/automation_guard.h"

namespace {

using TaskDialogIndirectProc = decltype(&TaskDialogIndirect);

// Shows the comctl32 task dialog through a function pointer looked up at run time, then checks
// what it returns and what it tells its callback. The fixture fills one configuration, which a
// test may alter before the call. Where a test answers the dialog, it registers a handler on the
// automation guard first, and that handler plays the user while the modal call is still running.
// Meanwhile the callback adds each notification to the Notes whose address travels in
// lpCallbackData, so the whole sequence can be compared afterwards.
struct Notes {
  std::vector<std::string> seen;
  int keepOpen = 0;  // how many button clicks the callback refuses
};

HRESULT CALLBACK Recording(HWND, UINT notification, WPARAM wParam, LPARAM, LONG_PTR data) {
  auto* notes = reinterpret_cast<Notes*>(data);
  // The position in the table is the TDN_ value, from TDN_CREATED at 0 to TDN_VERIFICATION_CLICKED
  // at 8, so the order must stay. A higher value, such as TDN_HELP at 9, is recorded as "other".
  static const char* const kNames[] = {"created", "navigated", "button", "hyperlink", "timer", "destroyed",
                                       "radio",   "constructed", "verification"};
  std::string name = notification < std::size(kNames) ? kNames[notification] : "other";
  // For these three wParam tells which button was clicked or whether the box is now checked,
  // giving entries such as "radio 10" or "verification 1".
  if (notification == TDN_BUTTON_CLICKED || notification == TDN_RADIO_BUTTON_CLICKED ||
      notification == TDN_VERIFICATION_CLICKED)
    name += " " + std::to_string(wParam);
  notes->seen.push_back(name);
  // S_FALSE in answer to a button click keeps the dialog open. With keepOpen at 1 the first click
  // is recorded and refused; the second is recorded too and closes the dialog, because the count
  // is then 0.
  if (notification == TDN_BUTTON_CLICKED && notes->keepOpen > 0) {
    --notes->keepOpen;
    return S_FALSE;
  }
  return S_OK;
}

class TaskDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_library = LoadLibraryW(u"comctl32.dll");
    ASSERT_NE(nullptr, m_library);
    m_show = QX_EXPORT(m_library, TaskDialogIndirect);
    ASSERT_NE(nullptr, m_show) << "found as callers find it, at run time";
    m_config.cbSize = sizeof m_config;
    m_config.dwFlags = TDF_USE_COMMAND_LINKS;
    m_config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    m_config.pszWindowTitle = u"SVN Get Lock";
    m_config.pszMainIcon = TD_WARNING_ICON;
    m_config.pszMainInstruction = u"Locking failed";
    m_config.pszContent = u"Locking failed because a newer version exists!\n Do you want to Update and try again?";
    m_config.cButtons = 2;
    m_config.pButtons = m_buttons;
    m_config.cRadioButtons = 2;
    m_config.pRadioButtons = m_radios;
    // Not the radio button the tests pick: a result of 10 can then only come from a choice made in
    // the dialog.
    m_config.nDefaultRadioButton = 11;
    m_config.pszVerificationText = u"Do not ask again";
    m_config.pfCallback = Recording;
    // Recording casts this back to Notes*, so the notes must outlive the call; as a fixture member
    // they do.
    m_config.lpCallbackData = reinterpret_cast<LONG_PTR>(&m_notes);
  }
  void TearDown() override { FreeLibrary(m_library); }

  HMODULE m_library = nullptr;
  TaskDialogIndirectProc m_show = nullptr;
  // With command links the first line is the label and the text after the line break is the note
  // below it.
  const TASKDIALOG_BUTTON m_buttons[2] = {{1, u"Update \nUpdate the selected files to the latest version."},
                                          {2, u"Cancel"}};
  const TASKDIALOG_BUTTON m_radios[2] = {{10, u"Selected files"}, {11, u"Every file"}};
  TASKDIALOGCONFIG m_config{};
  Notes m_notes;
};

TEST_F(TaskDialogTest, AnsweredAsAnyDialogWithItsChoices) {
  testkit::AutomationGuard guard;
  guard.OnDialog(u"SVN Get Lock", [](const automation::Modal& dialog) {
    EXPECT_NE(std::u16string::npos, dialog.text.find(u"Locking failed"));
    EXPECT_NE(std::u16string::npos, dialog.text.find(u"Update the selected files"));
    EXPECT_TRUE(automation::Click(automation::FindControlByText(dialog.window, u"Selected files")));
    EXPECT_TRUE(automation::SetCheck(automation::FindControlByText(dialog.window, u"Do not ask again"), BST_CHECKED));
    HWND update = automation::FindControl(dialog.window, 1);
    EXPECT_TRUE(automation::Click(update));
    EXPECT_TRUE(IsWindowVisible(dialog.window)) << "the callback kept it open";
    EXPECT_TRUE(automation::Click(update));
  });
  // Must be set before the dialog is shown, since the handler clicks Update inside the call below.
  m_notes.keepOpen = 1;
  int button = 0, radio = 0;
  BOOL verified = FALSE;
  ASSERT_EQ(S_OK, m_show(&m_config, &button, &radio, &verified));
  EXPECT_EQ(1, button);
  EXPECT_EQ(10, radio);
  EXPECT_TRUE(verified);
  // "button 1" appears twice because the refused click is notified as well.
  EXPECT_EQ((std::vector<std::string>{"constructed", "created", "radio 10", "verification 1", "button 1", "button 1",
                                      "destroyed"}),
            m_notes.seen);
}

TEST_F(TaskDialogTest, MessagesActOnItAndEscapeCancelsOnlyWhenAllowed) {
  testkit::AutomationGuard guard;
  guard.OnDialog(u"SVN Get Lock", [](const automation::Modal& dialog) {
    SendMessageW(dialog.window, TDM_CLICK_VERIFICATION, TRUE, FALSE);
    SendMessageW(dialog.window, TDM_CLICK_RADIO_BUTTON, 10, 0);
    // The button id goes in wParam and FALSE in lParam disables it.
    SendMessageW(dialog.window, TDM_ENABLE_BUTTON, 1, FALSE);
    EXPECT_FALSE(IsWindowEnabled(automation::FindControl(dialog.window, 1)));
    EXPECT_TRUE(automation::PressKey(VK_ESCAPE)) << "Cancel is among its buttons, so Escape ends it";
  });
  int button = 0, radio = 0;
  BOOL verified = FALSE;
  ASSERT_EQ(S_OK, m_show(&m_config, &button, &radio, &verified));
  EXPECT_EQ(IDCANCEL, button);
  EXPECT_EQ(10, radio);
  EXPECT_TRUE(verified);
  EXPECT_EQ((std::vector<std::string>{"constructed", "created", "verification 1", "radio 10", "button 2",
                                      "destroyed"}),
            m_notes.seen)
      << "Escape presses Cancel";

  // The custom button with id 2 remains, so this shows that Escape depends on the common Cancel
  // button or on permission to cancel, not on a button that merely has the id of Cancel.
  m_config.dwCommonButtons = 0;
  m_config.cRadioButtons = 0;
  m_notes.seen.clear();
  testkit::AutomationGuard second;
  second.OnDialog(u"SVN Get Lock", [](const automation::Modal& dialog) {
    automation::PressKey(VK_ESCAPE);
    EXPECT_TRUE(IsWindow(dialog.window)) << "no Cancel and no cancellation allowed: Escape does nothing";
    SendMessageW(dialog.window, TDM_CLICK_BUTTON, 2, 0);
  });
  ASSERT_EQ(S_OK, m_show(&m_config, &button, &radio, nullptr));
  EXPECT_EQ(2, button);
  // The variable still held 10 from the first call, so 0 shows that the result is written even
  // without radio buttons.
  EXPECT_EQ(0, radio);
}

TEST_F(TaskDialogTest, UnansweredFailsTheTestAndBadConfigurationsAreRefused) {
  int button = 0;
  // No handler is registered here, so the dialog itself must raise the failure, and the call must
  // still return, with Cancel as the answer.
  EXPECT_NONFATAL_FAILURE(m_show(&m_config, &button, nullptr, nullptr), "Unexpected dialog: \"SVN Get Lock\"");
  EXPECT_EQ(IDCANCEL, button);
  TASKDIALOGCONFIG wrong = m_config;
  wrong.cbSize = 12;
  EXPECT_EQ(E_INVALIDARG, m_show(&wrong, &button, nullptr, nullptr));
  EXPECT_EQ(E_INVALIDARG, m_show(nullptr, &button, nullptr, nullptr));
  // Starts again from the good configuration, so that the missing button array is the only thing
  // wrong while cButtons still says 2.
  wrong = m_config;
  wrong.pButtons = nullptr;
  EXPECT_EQ(E_INVALIDARG, m_show(&wrong, &button, nullptr, nullptr));
}

}  // namespace
