// options_dialog_test.cpp - the browser options dialog: what it shows when it opens, OK and the radio
// buttons leave it open, and Cancel, Escape and the close box end it with 2.
#include <functional>

#include "browser_fixture.h"
#include "framework/options/browser_options_dialog.h"
#include "testkit/automation_guard.h"

namespace browsertest {
namespace {

constexpr char16_t kCaption[] = u"Browser Options";

class OptionsDialogTest : public BrowserTest {};

bool IsChecked(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

TEST_F(OptionsDialogTest, OpensWithEmptyListsAndNoReactionChosen) {
  CUB_TreeBrowser* tree = NewTree();
  bool seen = false;
  // The handler has to be in place before the dialog is run, because the call that runs it returns
  // only once the dialog has ended.
  testkit::AutomationGuard guard;
  guard.OnDialog(kCaption, [&](const automation::Modal& modal) {
    seen = true;
    HWND dialog = modal.window;
    for (int list : {qxlib::kObjectTypesList, qxlib::kDefaultExpansionList}) {
      SCOPED_TRACE(list);
      HWND control = GetDlgItem(dialog, list);
      ASSERT_NE(nullptr, control);
      EXPECT_EQ(0, SendMessageW(control, LB_GETCOUNT, 0, 0));
    }
    // The texts are compared with their ampersands, since GetDlgItemTextW returns the mnemonic
    // marker as part of the text.
    const struct {
      int id;
      LPCWSTR text;
    } kRadios[] = {{qxlib::kNoReactionRadio, u"&No Reaction"},
                   {qxlib::kSelectObjectRadio, u"&Select Object"},
                   {qxlib::kExpandAtRootRadio, u"&Expand Object at Root"}};
    for (const auto& radio : kRadios) {
      SCOPED_TRACE(radio.id);
      WCHAR text[64] = {};
      GetDlgItemTextW(dialog, radio.id, text, 64);
      EXPECT_EQ(std::u16string(radio.text), text);
      // The group starts with no button set, so a default choice added to the dialog would fail
      // here.
      EXPECT_FALSE(IsChecked(dialog, radio.id));
    }
    EXPECT_NE(nullptr, automation::FindControlByText(dialog, u"Options for Selected Object Type:"));
    EXPECT_NE(nullptr, automation::FindControlByText(dialog, u"Select Object Type:"));
    // Ends the modal loop; without it RunBrowserOptionsDialog below would not return.
    modal.cancel();
  });
  qxlib::RunBrowserOptionsDialog(tree->Window(), tree);
  // Shows that the handler ran; otherwise the checks inside it would count for nothing.
  EXPECT_TRUE(seen);
}

TEST_F(OptionsDialogTest, OkAndRadiosLeaveItOpenAndEveryWayOutEndsWithCancel) {
  struct Case {
    const char* name;
    // Performs one way out and reports whether the action could be carried out; the dialog's own
    // result is checked after DoModal.
    std::function<bool(HWND dialog)> leave;
  };
  const Case kCases[] = {
      {"cancel button", [](HWND dialog) { return automation::ClickButton(dialog, u"Cancel"); }},
      {"escape",
       [](HWND dialog) {
         ::SetFocus(GetDlgItem(dialog, qxlib::kObjectTypesList));
         // The key goes to the focused window, so the focus is first put on a control of the
         // dialog, from where the dialog's keyboard handling turns Escape into IDCANCEL.
         return automation::PressKey(VK_ESCAPE);
       }},
      {"close box", [](HWND dialog) { return automation::Close(dialog); }},
  };
  CUB_TreeBrowser* tree = NewTree();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh guard for each case, so that a handler registered for one way out cannot answer the
    // next dialog.
    testkit::AutomationGuard guard;
    guard.OnDialog(kCaption, [&](const automation::Modal& modal) {
      HWND dialog = modal.window;
      EXPECT_TRUE(automation::ClickButton(dialog, u"OK"));
      // Lets posted messages run, so that a close that was merely queued by OK would show in the
      // next check.
      automation::PumpMessages();
      EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << "OK closed the dialog";
      EXPECT_TRUE(automation::Click(GetDlgItem(dialog, qxlib::kSelectObjectRadio)));
      automation::PumpMessages();
      EXPECT_TRUE(IsChecked(dialog, qxlib::kSelectObjectRadio));
      EXPECT_TRUE(IsWindowVisible(dialog)) << "a radio button closed the dialog";
      EXPECT_TRUE(c.leave(dialog));
    });
    CUB_BrowserOptionsDialog dialog(tree->Window(), tree);
    // The cast converts the tree to its IUB_Browser base, so the comparison is made on the
    // interface pointer that the dialog hands out.
    EXPECT_EQ(static_cast<IUB_Browser*>(tree), dialog.Browser());
    // IDCANCEL is 2, and the same value is expected whichever way the dialog was left, even though
    // OK and a radio button were clicked before.
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
  }
}

}  // namespace
}  // namespace browsertest
