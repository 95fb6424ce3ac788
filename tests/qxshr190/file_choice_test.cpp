// The shared file chooser: the save or open chooser by the record's flags, Explorer-style with the hook's
// child template and CDN_FILEOK; and the paths of a multiple choice.
#include <automation.h>
#include <qxshr190.h>
#include <win/dlgs.h>

#include <gtest/gtest.h>

#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

namespace {

// Two parts of the shared file chooser are tested: splitting a selection buffer into full paths,
// and running the chooser with a hook and a child template. In the chooser test an automation
// handler picks a file while the call waits, and LoggingHook notes what it was shown in a HookLog
// that reaches it through the record's lCustData. The test then compares the log, the button text
// and the returned path.
HINSTANCE ChoiceModule() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5310)); }
constexpr UINT kChildTemplate = 410;
constexpr int kChildEdit = 411;

// DS_CONTROL and WS_CHILD let the template sit inside the chooser's own window as a part of it.
const bool kChoiceRegistered = [] {
  platform::RegisterDialog(ChoiceModule(), kChildTemplate,
                           {DS_SETFONT | DS_CONTROL | WS_CHILD, 0, 0, 0, 200, 20, u"", u"MS Shell Dlg", 8, u"", {},
                            {{u"Edit", kChildEdit, u"", WS_TABSTOP | WS_VISIBLE, 7, 4, 100, 12}}});
  return true;
}();

std::vector<std::u16string> Paths(ShrList* list) {
  std::vector<std::u16string> paths;
  // A null list gives no paths. The texts are copied into strings, so they stay good after the
  // list is destroyed.
  for (ShrListNode* node = list ? list->first : nullptr; node; node = node->next)
    paths.emplace_back(static_cast<LPCWSTR>(node->data));
  return paths;
}

TEST(ShrSplitFileSelection, OnePathOrAFolderWithNames) {
  // Each selection is built with an explicit length, because a literal alone would stop at its
  // first zero. "T:\in", "a.srw" and "b c.srq" take 5, 5 and 7 characters, and with four zeros
  // that makes 21. The root "T:\" already ends in a backslash, so no second one goes before the
  // name.
  struct Case {
    const char* name;
    std::u16string selection;
    std::vector<std::u16string> paths;
  } cases[] = {
      {"one full path", std::u16string(u"T:\\in\\a.srw\0", 12), {u"T:\\in\\a.srw"}},
      {"a folder and names", std::u16string(u"T:\\in\0a.srw\0b c.srq\0\0", 21), {u"T:\\in\\a.srw", u"T:\\in\\b c.srq"}},
      {"the root of a drive", std::u16string(u"T:\\\0a.srw\0b.srw\0\0", 17), {u"T:\\a.srw", u"T:\\b.srw"}},
  };
  ShrPool* pool = ShrHeapCreate(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pointer covers the whole block, inner zeros included. For the single path, the zero that
    // c_str() adds after the stored one makes the double zero that ends a selection.
    ShrList* list = ShrSplitFileSelection(pool, c.selection.c_str());
    EXPECT_EQ(c.paths, Paths(list));
    ShrListDestroyAll(list);
  }
  EXPECT_EQ(nullptr, ShrSplitFileSelection(pool, u""));
  EXPECT_EQ(nullptr, ShrSplitFileSelection(pool, nullptr));
  ShrHeapDestroy(pool);
}

// What the hook saw: its child template's control, and the chosen file when told CDN_FILEOK.
struct HookLog {
  bool childEdit = false;
  std::u16string fileOk;
};

UINT_PTR CALLBACK LoggingHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* chooser = reinterpret_cast<OPENFILENAMEW*>(lParam);
    auto* log = reinterpret_cast<HookLog*>(chooser->lCustData);
    // The log is kept as a property of the hook's window, so the WM_NOTIFY branch can find it
    // again.
    SetPropW(hook, u"log", log);
    // The hook's window is the dialog made from the child template, so the edit control is looked
    // up directly in it.
    log->childEdit = GetDlgItem(hook, kChildEdit) != nullptr && (GetWindowLongW(hook, GWL_STYLE) & WS_CHILD);
  } else if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == CDN_FILEOK) {
    auto* notify = reinterpret_cast<OFNOTIFYW*>(lParam);
    static_cast<HookLog*>(GetPropW(hook, u"log"))->fileOk = notify->lpOFN->lpstrFile;
  }
  // For CDN_FILEOK, returning 0 accepts the chosen file and lets the chooser close.
  return 0;
}

class ShrFileDialogTest : public testkit::DriveSandbox {
 protected:
  HookLog m_log;
};

TEST_F(ShrFileDialogTest, SaveOrOpenByTheFlagsWithTheHooksChild) {
  // The file is made first, since OFN_FILEMUSTEXIST lets the open chooser take only a file that
  // exists.
  MakeFile("in/a.srw", "a");
  struct Case {
    const char* name;
    DWORD flags;
    const char16_t* okButton;
  } cases[] = {{"a new file: the save chooser", 0, u"&Save"},
               {"an existing file: the open chooser", OFN_FILEMUSTEXIST, u"&Open"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::AutomationGuard guard;
    std::u16string button;
    guard.On(automation::ModalKind::FileDialog, u"Choose", [&](const automation::Modal& modal) {
      WCHAR text[32] = {};
      // The button's text is read before the choice is made, because choosing closes the window.
      GetWindowTextW(GetDlgItem(modal.window, IDOK), text, 32);
      button = text;
      EXPECT_TRUE(automation::ChooseFiles(modal.window, {Path(u"in\\a.srw")}));
    });
    // A fresh log for each run keeps the second case from passing on what the first one left.
    m_log = HookLog{};
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW record{};
    record.lStructSize = sizeof(record);
    record.hInstance = ChoiceModule();
    record.lpstrFile = file;
    record.nMaxFile = MAX_PATH;
    record.lpstrTitle = u"Choose";
    // Without these two flags the chooser would ignore lpfnHook and lpTemplateName.
    record.Flags = c.flags | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    record.lpTemplateName = MAKEINTRESOURCEW(kChildTemplate);
    record.lpfnHook = LoggingHook;
    record.lCustData = reinterpret_cast<LPARAM>(&m_log);
    EXPECT_TRUE(ShrFileDialog(&record));
    EXPECT_EQ(c.okButton, button);
    EXPECT_TRUE(m_log.childEdit);
    EXPECT_EQ(Path(u"in\\a.srw"), m_log.fileOk);
    EXPECT_EQ(Path(u"in\\a.srw"), std::u16string(file));
  }
}

}  // namespace
