// control_classes_test.cpp - the IDE's list-view class behaves as the platform's list view, whichever module
// creates it.
#include <windows.h>

#include "host_fixture.h"

namespace {

using ListControlClassTest = HostTest;

TEST_F(ListControlClassTest, PaintersCreateTheIdesListViewWithTheirOwnInstance) {
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, parent);
  // A painter module passes its own instance, not the host's.
  HWND list = CreateWindowExW(0, u"QXListView32_100", nullptr, WS_CHILD | LVS_REPORT, 0, 0, 300, 200, parent,
                              nullptr, reinterpret_cast<HINSTANCE>(0x7100), nullptr);
  ASSERT_NE(nullptr, list);
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<LPWSTR>(u"Name");
  column.cx = 120;
  EXPECT_EQ(0, SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)));
  EXPECT_NE(nullptr, reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)));
  LVITEMW row = {};
  row.mask = LVIF_TEXT;
  row.pszText = const_cast<LPWSTR>(u"entry");
  EXPECT_EQ(0, SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
  EXPECT_EQ(1, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  DestroyWindow(parent);
}

}  // namespace
