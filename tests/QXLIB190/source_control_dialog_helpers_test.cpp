// The source-control dialogs' small helpers: the hint of an empty field as the user meets it through focus
// changes, the icon list, root tree items in order, and the user record by kind.
#include <gtest/gtest.h>

#include <qxshr190/image_lists.h>

#include <string>

#include "framework/module_instance.h"
#include "sourcecontrolui/dialog_helpers.h"
#include "testkit/testkit.h"

namespace {

using SourceControlNS::CHintTextEdit;

// Reads at most 255 characters plus the terminator. The zeroed buffer makes an empty field read as
// an empty string.
std::u16string FieldText(HWND window) {
  WCHAR text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// A control that was never given a font answers WM_GETFONT with null, which counts as not italic
// here. Only a real font handle whose LOGFONT has the italic flag set gives true.
bool IsItalic(HWND edit) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
  LOGFONTW logical{};
  return font && GetObjectW(font, sizeof(logical), &logical) && logical.lfItalic;
}

class DialogHelpersTest : public testkit::Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    m_frame = CreateWindowExW(0, u"Static", u"helpers", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(nullptr, m_frame);
    // For a child window the menu parameter carries the control id, so 126 is the number by which
    // AttachToItem finds this edit.
    m_edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 200, 20, m_frame,
                             reinterpret_cast<HMENU>(126), nullptr, nullptr);
    m_other = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 40, 200, 20, m_frame,
                              reinterpret_cast<HMENU>(128), nullptr, nullptr);
    // Gives the edit a real, upright font before any hint is attached, so the italic checks
    // compare against a known start.
    SendMessageW(m_edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  }
  void TearDown() override {
    // Destroying the frame destroys its child windows too, so the edits need no call of their own.
    DestroyWindow(m_frame);
    Sandbox::TearDown();
  }

  HWND m_frame = nullptr;
  HWND m_edit = nullptr;
  HWND m_other = nullptr;
};

// The hint shows italic and reads as empty; focus withdraws it (the field is then empty, normal font);
// leaving it empty brings it back, leaving it with text keeps the text.
TEST_F(DialogHelpersTest, HintFollowsFocusAndReadsAsEmpty) {
  CHintTextEdit hint;
  ASSERT_EQ(1, hint.AttachToItem(m_frame, 126, u"Please specify the arguments"));
  EXPECT_EQ(0, hint.Attach(m_other, u"other")) << "a second attach does nothing";
  // A fresh object is used because the first one is already attached and would answer 0 whatever
  // the id.
  EXPECT_EQ(0, CHintTextEdit().AttachToItem(m_frame, 999, u"x")) << "no such control";
  EXPECT_EQ(u"Please specify the arguments", FieldText(m_edit));
  EXPECT_TRUE(IsItalic(m_edit));
  WCHAR read[64];
  ASSERT_EQ(1, hint.GetText(read, 64));
  EXPECT_EQ(u"", std::u16string(read)) << "the hint is no value";

  HDC dc = GetDC(m_edit);
  // Taken before the hint touches the device context, as the colour that must be back once the
  // hint is withdrawn.
  COLORREF normal = GetTextColor(dc);
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), hint.GetTextColour(dc));
  EXPECT_EQ(CHintTextEdit::kHintColour, GetTextColor(dc));

  SetFocus(m_edit);
  // With -1 the focus decides: the call answers 1 while the edit has the focus and 0 after it has
  // left. The test calls Update by hand after each focus change.
  EXPECT_EQ(1, hint.Update(-1));
  EXPECT_EQ(u"", FieldText(m_edit));
  EXPECT_FALSE(IsItalic(m_edit));
  // The device context still carries the hint colour from the earlier call, so GetTextColour has
  // to set the normal colour again, not merely leave the context alone.
  hint.GetTextColour(dc);
  EXPECT_EQ(normal, GetTextColor(dc));
  ReleaseDC(m_edit, dc);

  SetFocus(m_other);
  EXPECT_EQ(0, hint.Update(-1));
  EXPECT_EQ(u"Please specify the arguments", FieldText(m_edit)) << "left empty: the hint is back";
  EXPECT_TRUE(hint.IsHintShown());

  SetFocus(m_edit);
  hint.Update(-1);
  SetWindowTextW(m_edit, u"%base %mine");
  SetFocus(m_other);
  hint.Update(-1);
  EXPECT_EQ(u"%base %mine", FieldText(m_edit));
  ASSERT_EQ(1, hint.GetText(read, 64));
  EXPECT_EQ(u"%base %mine", std::u16string(read));

  // Withdrawing puts back the empty saved text, never what was typed before the hint came.
  EXPECT_EQ(1, hint.Update(1));
  // An explicit 1 shows the hint and 0 withdraws it, whatever the focus, and both answer 1. The
  // typed "%base %mine" is gone afterwards because the text saved for the field is the empty one.
  EXPECT_EQ(1, hint.Update(0));
  EXPECT_EQ(u"", FieldText(m_edit));
}

TEST_F(DialogHelpersTest, IconListIsMadeOnceAndRootItemsKeepTheirOrder) {
  SourceControlNS::CIconImageList images;
  ASSERT_TRUE(images.Create(qxlib::ModuleInstance(), 1059, 1060));
  HIMAGELIST first = images.Handle();
  // A second Create is refused and must keep the first handle, since a tree may already be using
  // it.
  EXPECT_FALSE(images.Create(qxlib::ModuleInstance(), 1059, 1060));
  EXPECT_EQ(first, images.Handle());
  EXPECT_EQ(2, images.Count());
  EXPECT_EQ(2, ShrImageListGetCount(first));
  EXPECT_FALSE(images.AddIcon(qxlib::ModuleInstance(), 59999)) << "no such icon";
  EXPECT_EQ(2, images.Count());

  HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE, 0, 70, 200, 100, m_frame, nullptr,
                              nullptr, nullptr);
  SourceControlNS::CTreeItemInserter inserter(tree);
  HTREEITEM diff = inserter.Insert(u"Diff Viewer", 0, 0);
  HTREEITEM log = inserter.Insert(u"Show Log", 1, 1);
  ASSERT_NE(nullptr, diff);
  ASSERT_NE(nullptr, log);
  // The tree's root is its first top-level item. Diff being the root and Log its next sibling
  // shows that Insert appends.
  EXPECT_EQ(diff, TreeView_GetRoot(tree));
  EXPECT_EQ(log, TreeView_GetNextSibling(tree, diff));
  TVITEMW item{};
  WCHAR label[64] = {};
  // The mask names the members TreeView_GetItem fills in; label and cchTextMax give it the place
  // and the limit for the text.
  item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = log;
  item.pszText = label;
  item.cchTextMax = 64;
  ASSERT_TRUE(TreeView_GetItem(tree, &item));
  EXPECT_EQ(u"Show Log", std::u16string(label));
  EXPECT_EQ(1, item.iImage);
  EXPECT_EQ(1, item.iSelectedImage);
}

TEST(DialogHelpers, UserRecordByKindAndFormatting) {
  SourceControlNS::GIT_USER_INFO git;
  SourceControlNS::SVN_USER_INFO svn, secondSvn;
  // Two records share kind 1, with the Git record between them, so the lookup has to stop at the
  // first match.
  SourceControlNS::USER_INFO* records[] = {&svn, &git, &secondSvn};
  SourceControlNS::USER_INFO_LIST list{records, 3};
  EXPECT_EQ(&svn, SourceControlNS::FindUserInfoByKind(&list, 1)) << "the first of its kind";
  EXPECT_EQ(&git, SourceControlNS::FindUserInfoByKind(&list, 2));
  EXPECT_EQ(nullptr, SourceControlNS::FindUserInfoByKind(&list, 3));
  SourceControlNS::USER_INFO_LIST empty{nullptr, 0};
  EXPECT_EQ(nullptr, SourceControlNS::FindUserInfoByKind(&empty, 1));
  EXPECT_EQ(nullptr, SourceControlNS::FindUserInfoByKind(nullptr, 1));

  WCHAR buffer[8];
  // The full text "abcdef-42" has 9 characters. A capacity of 8 leaves room for 7 and the
  // terminator, and the answer is the 7 characters written, not the 9 wanted.
  EXPECT_EQ(7, SourceControlNS::FormatText(buffer, 8, u"%s-%d", u"abcdef", 42)) << "cut at the capacity";
  EXPECT_EQ(u"abcdef-", std::u16string(buffer));
}

}  // namespace
