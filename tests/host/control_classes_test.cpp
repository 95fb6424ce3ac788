// control_classes_test.cpp - the IDE's tree-view and list-view classes behave as the platform's controls,
// whichever module creates them.
#include <windows.h>

#include "host_fixture.h"

namespace {

class ControlClassesTest : public HostTest {};

TEST_F(ControlClassesTest, PaintersCreateTheIdesControlsWithTheirOwnInstance) {
  // A painter module passes its own instance, not the host's.
  HINSTANCE painter = reinterpret_cast<HINSTANCE>(0x7100);
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, parent);

  HWND list = CreateWindowExW(0, u"QXListView32_100", nullptr, WS_CHILD | LVS_REPORT, 0, 0, 300, 200, parent,
                              nullptr, painter, nullptr);
  ASSERT_NE(nullptr, list);
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<LPWSTR>(u"Name");
  column.cx = 120;
  EXPECT_EQ(0, SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)));
  EXPECT_NE(nullptr, reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)));

  HWND tree = CreateWindowExW(0, u"QXTreeView32_100", nullptr, WS_CHILD | TVS_HASBUTTONS, 0, 0, 300, 200, parent,
                              nullptr, painter, nullptr);
  ASSERT_NE(nullptr, tree);
  TVINSERTSTRUCTW insert = {};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<LPWSTR>(u"Workspace");
  EXPECT_NE(nullptr, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert))));
  EXPECT_EQ(1, SendMessageW(tree, TVM_GETCOUNT, 0, 0));

  // A second host finds the classes in place.
  auto second = qxhost::IdeHost::Create();
  ASSERT_TRUE(second);
  HWND another = CreateWindowExW(0, u"QXListView32_100", nullptr, WS_CHILD | LVS_REPORT, 0, 0, 10, 10, parent,
                                 nullptr, painter, nullptr);
  EXPECT_NE(nullptr, another);
  DestroyWindow(parent);
}

}  // namespace
