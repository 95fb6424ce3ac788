// ide_controls_test.cpp - the IDE's own control classes and its extender gate, as modules of the process
// find them once a host runs.
#include "host_fixture.h"

namespace {

using IdeControlsTest = HostTest;

TEST_F(IdeControlsTest, TheIdeTreeViewIsTheTreeViewUnderTheIdesName) {
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(parent);
  // Created by another module's instance: the class is one for the whole process.
  HWND tree = CreateWindowExW(0, u"QXTreeView32_100", u"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 0, 0, 200, 200,
                              parent, nullptr, reinterpret_cast<HINSTANCE>(0x1234), nullptr);
  ASSERT_TRUE(tree);
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<LPWSTR>(u"node");
  EXPECT_TRUE(TreeView_InsertItem(tree, &insert));
  EXPECT_EQ(1u, TreeView_GetCount(tree));
  DestroyWindow(parent);
}

TEST_F(IdeControlsTest, TheExtenderGateIsOnWhileTheIdeHasAMenuExtender) {
  EXPECT_EQ(1, SysMenuExtenderGate());
  m_host.reset();
  EXPECT_EQ(0, SysMenuExtenderGate());
}

}  // namespace
