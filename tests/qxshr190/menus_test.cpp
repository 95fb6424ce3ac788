// The shared menu routines: items inserted and changed through records, popups tracked for an answer or a
// WM_COMMAND, and menus destroyed.
#include <qxshr190.h>
#include <automation.h>

#include <gtest/gtest.h>

#include "testkit/automation_guard.h"

namespace {

// Builds popup menus out of item records and then asks the plain Win32 menu calls what the shared
// routines made of them. TextAt reads an item's text back by position, cut to what fits in 64
// characters. The tests cover both ways a tracked popup reports a choice, with an automation guard
// answering the popup in place of a user.
std::u16string TextAt(HMENU menu, UINT position) {
  WCHAR buffer[64] = {};
  GetMenuStringW(menu, position, buffer, 64, MF_BYPOSITION);
  return buffer;
}

// The mask announces item data only when it is nonzero, so a record made here cannot set data to 0
// explicitly. The record just points at the text, which must stay valid until the menu call has
// run.
MENUITEMINFOW StringItem(UINT id, LPCWSTR text, UINT state = 0, ULONG_PTR data = 0) {
  MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_ID | MIIM_TYPE | MIIM_STATE | (data ? MIIM_DATA : 0);
  info.fType = MFT_STRING;
  info.fState = state;
  info.wID = id;
  info.dwItemData = data;
  info.dwTypeData = const_cast<LPWSTR>(text);
  return info;
}

TEST(ShrMenusTest, InsertByPositionAndChangeByCommand) {
  HMENU menu = CreatePopupMenu();
  MENUITEMINFOW second = StringItem(11, u"Second", MFS_GRAYED, 77);
  MENUITEMINFOW first = StringItem(10, u"First", MFS_CHECKED);
  ASSERT_TRUE(ShrMenuInsertItem(menu, 0, TRUE, &second));
  // Also goes in at position 0, so it pushes "Second" down to position 1; the text checks below
  // rely on that order.
  ASSERT_TRUE(ShrMenuInsertItem(menu, 0, TRUE, &first));
  EXPECT_EQ(u"First", TextAt(menu, 0));
  EXPECT_EQ(u"Second", TextAt(menu, 1));
  EXPECT_TRUE(GetMenuState(menu, 10, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(menu, 11, MF_BYCOMMAND) & MF_GRAYED);

  MENUITEMINFOW data = {};
  data.cbSize = sizeof(data);
  data.fMask = MIIM_DATA;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 11, FALSE, &data));
  EXPECT_EQ(77u, data.dwItemData);

  MENUITEMINFOW renamed = {};
  renamed.cbSize = sizeof(renamed);
  renamed.fMask = MIIM_TYPE;
  renamed.fType = MFT_STRING;
  renamed.dwTypeData = const_cast<LPWSTR>(u"Renamed");
  ASSERT_TRUE(ShrMenuSetItemInfo(menu, 11, FALSE, &renamed));
  EXPECT_EQ(u"Renamed", TextAt(menu, 1));
  EXPECT_FALSE(ShrMenuSetItemInfo(menu, 99, FALSE, &renamed));
  EXPECT_TRUE(ShrMenuDestroy(menu));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(ShrMenuDestroy(nullptr));
}

TEST(ShrMenusTest, TrackedPopupAnswersOrPostsTheChoice) {
  HWND owner = CreateWindowExW(0, u"Static", u"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  HMENU menu = CreatePopupMenu();
  MENUITEMINFOW item = StringItem(42, u"Answer");
  ASSERT_TRUE(ShrMenuInsertItem(menu, 0, TRUE, &item));
  {
    testkit::AutomationGuard guard;
    // Answers are used up in order: the first popup gets 42, the second gets 0, which stands for
    // closing it without a choice.
    guard.OnPopupMenu(42).OnPopupMenu(0);
    EXPECT_EQ(42, ShrMenuTrackPopup(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 5, 5, 0, owner, nullptr));
    EXPECT_EQ(0, ShrMenuTrackPopup(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 5, 5, 0, owner, nullptr));
  }
  {
    testkit::AutomationGuard guard;
    guard.OnPopupMenu(42);
    // Without TPM_RETURNCMD the result only tells success. The choice reaches the owner as a
    // posted WM_COMMAND with the item's id in the low word, so it has to be taken from the message
    // queue.
    EXPECT_TRUE(ShrMenuTrackPopup(menu, TPM_RIGHTBUTTON, 5, 5, 0, owner, nullptr));
    MSG message = {};
    ASSERT_TRUE(PeekMessageW(&message, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(42, LOWORD(message.wParam));
  }
  ShrMenuDestroy(menu);
  DestroyWindow(owner);
}

}  // namespace
