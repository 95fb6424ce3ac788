// The check list: marks that stay with their lines, and toggling by click or Space only when the parent
// passes the drawing back.
#include <qxshr190/check_list.h>
#include <automation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "testkit/automation_guard.h"

namespace {

// Passed through the HMENU argument when the list is created, so it becomes the child's control id
// and comes back as CtlID in every drawing request.
constexpr int kListId = 77;

// The parent records the drawings it is asked for and passes them back unless told to withhold them.
struct ParentState {
  // Read afresh at each WM_DRAWITEM, so a test can change it after the list exists and holds its
  // lines.
  bool passBack = true;
  // Copies outlive the message they came from, but their hDC is good only while that message is
  // handled; tests read just the plain fields.
  std::vector<DRAWITEMSTRUCT> drawings;
};
// Points at the running test's m_state between SetUp and TearDown. While it is null, ParentProc
// leaves WM_DRAWITEM to DefWindowProcW.
ParentState* g_parent = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM && g_parent) {
    auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    g_parent->drawings.push_back(*draw);
    // The same wParam and lParam go to the window named in the request, and the list's answer
    // becomes the parent's answer. Withholding returns FALSE, so the list never sees its drawing
    // again.
    return g_parent->passBack ? SendMessageW(draw->hwndItem, WM_DRAWITEM, wParam, lParam) : FALSE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class CheckListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A window class name can be registered only once per process, so the static keeps the first
    // result for all later tests.
    static const bool registered = [] {
      WNDCLASSEXW parentClass{};
      parentClass.cbSize = sizeof(parentClass);
      parentClass.lpfnWndProc = ParentProc;
      parentClass.lpszClassName = u"CheckListTestParent";
      return RegisterClassExW(&parentClass) != 0;
    }();
    ASSERT_TRUE(registered);
    g_parent = &m_state;
    m_parent = CreateWindowExW(0, u"CheckListTestParent", u"Check list parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                               0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, m_parent);
  }
  // Destroying the parent also destroys its child list, so tests never destroy one themselves. The
  // pointer is cleared last because messages may still arrive during destruction.
  void TearDown() override {
    if (m_parent) DestroyWindow(m_parent);
    g_parent = nullptr;
  }

  // LBS_HASSTRINGS makes an owner-drawn list box store the text itself; without it LB_ADDSTRING
  // would keep only the pointer as item data.
  HWND MakeList(DWORD extraStyle, std::initializer_list<const char16_t*> lines) {
    HWND list = CreateWindowExW(0, kShrCheckListClass, u"",
                                WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | extraStyle, 0, 0, 300,
                                200, m_parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
    for (const char16_t* line : lines) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    return list;
  }
  // Flattens any nonzero answer to 1, so whole rows of marks can be compared at once.
  static std::vector<int> Marks(HWND list) {
    std::vector<int> marks;
    auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) marks.push_back(SendMessageW(list, CLM_GETCHECK, i, 0) ? 1 : 0);
    return marks;
  }

  testkit::AutomationGuard m_guard;
  ParentState m_state;
  HWND m_parent = nullptr;
};

TEST_F(CheckListTest, MarksStayWithTheirLines) {
  HWND list = MakeList(0, {u"a", u"b", u"c"});
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(0, SendMessageW(list, CLM_SETCHECK, 1, 5));  // any nonzero state checks
  EXPECT_EQ((std::vector<int>{0, 1, 0}), Marks(list));
  // The new line at 0 pushes "b" and its mark from index 1 to 2. Deleting index 1, which is now
  // "a", brings them back to 1.
  SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"first"));
  EXPECT_EQ((std::vector<int>{0, 0, 1, 0}), Marks(list));
  SendMessageW(list, LB_DELETESTRING, 1, 0);
  EXPECT_EQ((std::vector<int>{0, 1, 0}), Marks(list));
  SendMessageW(list, CLM_SETCHECK, 1, 0);
  EXPECT_EQ((std::vector<int>{0, 0, 0}), Marks(list));

  // With three lines, index 3 is one past the end: setting reports LB_ERR, while getting answers
  // 0, the same as an unmarked line.
  EXPECT_EQ(LB_ERR, SendMessageW(list, CLM_SETCHECK, 3, 1));
  EXPECT_EQ(0, SendMessageW(list, CLM_GETCHECK, 3, 0));
  // The mark must go with the emptied content, or the new line at index 0 would inherit it.
  SendMessageW(list, CLM_SETCHECK, 0, 1);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"again"));
  EXPECT_EQ(std::vector<int>{0}, Marks(list));
}

TEST_F(CheckListTest, SortedListKeepsEachMarkWithItsText) {
  HWND list = MakeList(LBS_SORT, {u"m", u"x"});
  SendMessageW(list, CLM_SETCHECK, 0, 1);  // "m"
  // Sorting puts "a" at index 0 and moves "m" to 1, so the mark must follow the text, not the
  // index.
  auto added = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
  EXPECT_EQ(0, added);
  EXPECT_EQ((std::vector<int>{0, 1, 0}), Marks(list));
}

TEST_F(CheckListTest, ClickAndSpaceToggleThroughTheParentsDrawing) {
  HWND list = MakeList(0, {u"one", u"two"});
  // The caller's own item data must survive next to the mark; it is checked again in the recorded
  // drawing.
  SendMessageW(list, LB_SETITEMDATA, 1, 0x1234);

  ASSERT_TRUE(automation::SelectRow(list, 1));
  EXPECT_EQ((std::vector<int>{0, 1}), Marks(list));
  // Requests with other actions, such as the first full paint, come before the selection, so the
  // search takes the first one that has ODA_SELECT.
  auto asked = std::find_if(m_state.drawings.begin(), m_state.drawings.end(),
                            [](const DRAWITEMSTRUCT& draw) { return (draw.itemAction & ODA_SELECT) != 0; });
  ASSERT_NE(m_state.drawings.end(), asked);
  EXPECT_EQ(1u, asked->itemID);
  EXPECT_EQ(static_cast<UINT>(kListId), asked->CtlID);
  EXPECT_TRUE(asked->itemState & ODS_SELECTED);
  EXPECT_EQ(0x1234u, asked->itemData);

  ASSERT_TRUE(automation::SelectRow(list, 1));
  EXPECT_EQ((std::vector<int>{0, 0}), Marks(list));

  // Row 1 was selected last, so moving the caret to 0 shows that Space acts on the caret line.
  SetFocus(list);
  SendMessageW(list, LB_SETCARETINDEX, 0, 0);
  ASSERT_TRUE(automation::PressKey(VK_SPACE));
  EXPECT_EQ((std::vector<int>{1, 0}), Marks(list));
}

TEST_F(CheckListTest, ParentThatWithholdsTheDrawingKeepsTheMark) {
  HWND list = MakeList(0, {u"one", u"two"});
  m_state.passBack = false;
  ASSERT_TRUE(automation::SelectRow(list, 0));
  SetFocus(list);
  SendMessageW(list, LB_SETCARETINDEX, 1, 0);
  ASSERT_TRUE(automation::PressKey(VK_SPACE));
  EXPECT_EQ((std::vector<int>{0, 0}), Marks(list));
  // Click and Space each asked the parent once, yet no mark changed: asking alone toggles nothing.
  EXPECT_EQ(2, std::count_if(m_state.drawings.begin(), m_state.drawings.end(),
                             [](const DRAWITEMSTRUCT& draw) { return (draw.itemAction & ODA_SELECT) != 0; }));
}

}  // namespace
