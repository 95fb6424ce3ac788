// "Print Options": the choices a fresh profile gives, the copies check, the profile written only for a box
// that changed, and Cancel leaving neither profile nor block behind.
#include <automation.h>
#include <qxsys190.h>
#include <win/text.h>

#include <functional>
#include <string>

#include "entry_test_support.h"
#include "entrydialogs/printoptions/print_options.h"
#include "testkit/automation_guard.h"

namespace {

// Drives the Print Options dialog against a test context and checks its controls, the printOptions
// block and the Library section of the profile. Each test hands Run a lambda that works the dialog
// and ends it with OK or Cancel, then looks at what is left in m_context and in the profile. The
// order of this array matters: box i belongs to printOptions[i], so 10099 at index 8 is slot 8.
constexpr int kBoxes[] = {10102, 10103, 10093, 10094, 10095, 10096, 10097, 10098, 10099, 10100};

class PrintOptionsTest : public entrytest::EntryFixture {
 protected:
  // The block comes from the fixture's pool, so it is freed before the base TearDown runs;
  // clearing the pointer leaves no stale address in the context.
  void TearDown() override {
    ShrHeapFree(m_context.pool, m_context.printOptions);
    m_context.printOptions = nullptr;
    EntryFixture::TearDown();
  }
  INT_PTR Run(std::function<void(HWND)> act) {
    // The handler must be registered first, because the next call runs the dialog to its end
    // before it returns.
    m_guard.OnDialog(u"Print Options", [&](const automation::Modal& modal) { act(modal.window); });
    return PL_UtilRunDialog(reinterpret_cast<LPARAM>(&m_context), nullptr, kPrintOptionsTemplate, PL_UtilPrtBoxProc);
  }
  std::u16string Profile(LPCWSTR key) {
    WCHAR value[16] = {};
    // The default text tells a key that was never written from one that holds a value.
    SysReadProfileString(&m_context, u"Library", key, u"<unset>", value, 16);
    return value;
  }
  static void Press(HWND dialog, int id) { EXPECT_TRUE(automation::Click(automation::FindControl(dialog, id))); }

  testkit::AutomationGuard m_guard;
};

TEST_F(PrintOptionsTest, AFreshProfileChecksEveryBoxAndPrintsOneCopy) {
  EXPECT_EQ(1, Run([](HWND dialog) {
              for (int id : kBoxes)
                EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, id)) << id;
              EXPECT_EQ(u"1", entrytest::ControlText(dialog, 10056));
              EXPECT_NE(u"", entrytest::ControlText(dialog, 10101)) << "the printer is named";
              Press(dialog, IDOK);
            }));
  ASSERT_NE(nullptr, m_context.printOptions);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(1, m_context.printOptions[i]) << i;
  // Slot 10, after the ten boxes, holds the copies as a number.
  EXPECT_EQ(1, m_context.printOptions[10]);
  EXPECT_EQ(u"<unset>", Profile(u"WindowPicture")) << "nothing changed, nothing written";
}

TEST_F(PrintOptionsTest, CopiesMustBeANumberAboveZero) {
  for (const char16_t* typed : {u"0", u"x"}) {
    SCOPED_TRACE(text::ToUtf8(typed));
    // Registered in each pass and before OK is pressed, since the message box comes up while Press
    // is still running.
    m_guard.OnMessageBox(u"Number of copies is invalid.", IDOK);
    EXPECT_EQ(1, Run([&](HWND dialog) {
                HWND copies = automation::FindControl(dialog, 10056);
                EXPECT_TRUE(automation::ReplaceText(copies, typed));
                Press(dialog, IDOK);
                EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays";
                EXPECT_EQ(copies, GetFocus());
                EXPECT_TRUE(automation::ReplaceText(copies, u""));
                EXPECT_FALSE(IsWindowEnabled(automation::FindControl(dialog, IDOK))) << "empty: no OK";
                // A valid number lets the second OK close the dialog, so Run can return 1.
                EXPECT_TRUE(automation::ReplaceText(copies, u"3"));
                Press(dialog, IDOK);
              }));
    EXPECT_EQ(3, m_context.printOptions[10]);
  }
}

TEST_F(PrintOptionsTest, OnlyAChangedBoxIsWritten) {
  auto uncheckPicture = [](HWND dialog) {
    EXPECT_TRUE(automation::SetCheck(automation::FindControl(dialog, 10099), BST_UNCHECKED));
    Press(dialog, IDOK);
  };
  EXPECT_EQ(1, Run(uncheckPicture));
  EXPECT_EQ(u"0", Profile(u"WindowPicture"));
  EXPECT_EQ(0, m_context.printOptions[8]);
  EXPECT_EQ(u"<unset>", Profile(u"WindowScripts"));

  // Written by hand in between: an OK without a change must not write it back.
  SysWriteProfileString(&m_context, u"Library", u"WindowPicture", u"00");
  // The text "00" still reads as unchecked but differs from the "0" stored above, so a needless
  // write would show in the last check.
  EXPECT_EQ(1, Run([](HWND dialog) {
              EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, 10099));
              Press(dialog, IDOK);
            }));
  EXPECT_EQ(u"00", Profile(u"WindowPicture"));
}

TEST_F(PrintOptionsTest, CancelLeavesNothingBehind) {
  EXPECT_EQ(0, Run([](HWND dialog) {
              // Changes a box first, so that Cancel has something to discard.
              EXPECT_TRUE(automation::SetCheck(automation::FindControl(dialog, 10102), BST_UNCHECKED));
              Press(dialog, IDCANCEL);
            }));
  EXPECT_EQ(nullptr, m_context.printOptions);
  EXPECT_EQ(u"<unset>", Profile(u"ApplicationExplosion"));
}

}  // namespace
