// menus_navigation_test.cpp - the menu on empty space: the navigation entries of the tree and the list, Back
// and Forward labelled by the history, and a chosen entry reaching the browser window.
#include "framework/menus/browser_menu.h"
#include "menus_fixture.h"
#include "testkit/automation_guard.h"

namespace menustest {
namespace {

class NavigationMenuTest : public MenusTest {
 protected:
  InterfacePtr<MenuItem> Root(LPCWSTR name, LPCWSTR type = u"Folder") {
    return Item(std::u16string(u"file://T:\\") + name + u"?type=" + type, name, type);
  }
};

// A null record asks for the menu on empty space. No root has been opened, so the history has no
// neighbour on either side and both entries are grayed without a name.
TEST_F(NavigationMenuTest, FreshBrowsersOfferNavigationWithNothingToGoTo) {
  EXPECT_EQ((MenuLines{u"20077 &Back [grayed]", u"20079 &Forward [grayed]", u"20088 &Refresh", u"20083 &Set Root..."}),
            ShowMenu(NewTree(), nullptr));
  // A list with nothing listed has no level to go up to.
  EXPECT_EQ((MenuLines{u"20077 &Back [grayed]", u"20079 &Forward [grayed]", u"20088 &Refresh", u"20083 &Set Root...",
                       u"20081 &Up One Level [grayed]"}),
            ShowMenu(NewList(), nullptr));
}

TEST_F(NavigationMenuTest, BackAndForwardNameTheRootsTheyWouldOpen) {
  for (bool list : {false, true}) {
    SCOPED_TRACE(list ? "list" : "tree");
    // The cast gives both arms of the conditional the common type CUB_Browser*.
    CUB_Browser* browser = list ? static_cast<CUB_Browser*>(NewList()) : NewTree();
    InterfacePtr<MenuItem> a = Root(u"alpha");
    InterfacePtr<MenuItem> b = Root(u"beta");
    InterfacePtr<MenuItem> c = Root(u"gamma");
    // The history is now alpha, beta, gamma with gamma current, so Back names beta and there is
    // nothing forward.
    for (MenuItem* root : {a.Get(), b.Get(), c.Get()}) ASSERT_EQ(S_OK, browser->OpenRoot(root));
    MenuLines atEnd = ShowMenu(browser, nullptr);
    // The list's menu has one entry more than the tree's, so only the two entries both begin with
    // are compared, and this keeps the indexing in range.
    ASSERT_GE(atEnd.size(), 2u);
    EXPECT_EQ(u"20077 &Back to beta", atEnd[0]);
    EXPECT_EQ(u"20079 &Forward [grayed]", atEnd[1]);

    // Beta becomes current, with alpha before it and gamma after it, so both entries carry a name.
    ASSERT_EQ(S_OK, browser->Back());
    MenuLines between = ShowMenu(browser, nullptr);
    ASSERT_GE(between.size(), 2u);
    EXPECT_EQ(u"20077 &Back to alpha", between[0]);
    EXPECT_EQ(u"20079 &Forward to gamma", between[1]);
  }
}

TEST_F(NavigationMenuTest, WorkspaceListRootIsTheCurrentWorkspaceInTheTreeOnly) {
  struct Case {
    bool list;
    LPCWSTR type;
    LPCWSTR expected;
  };
  // The type must match "Workspaces" as a whole but in any case: "wORKSPACES" counts, "Workspace"
  // does not. The last row has the matching type in a list, which shows the plain label.
  const Case kCases[] = {
      {false, u"Workspaces", u"20077 &Back to Current Workspace"},
      {false, u"wORKSPACES", u"20077 &Back to Current Workspace"},
      {false, u"Workspace", u"20077 &Back to demo"},
      {true, u"Workspaces", u"20077 &Back to demo"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.type));
    CUB_Browser* browser = c.list ? static_cast<CUB_Browser*>(NewList()) : NewTree();
    // Label and URL are the same in every row, the URL always saying type=Workspaces, so a
    // differing result comes from the type set on the item or from the kind of browser.
    InterfacePtr<MenuItem> workspaces = Item(u"file://T:\\demo.qxw?type=Workspaces", u"demo", c.type);
    InterfacePtr<MenuItem> folder = Root(u"alpha");
    ASSERT_EQ(S_OK, browser->OpenRoot(workspaces.Get()));
    // The second root makes the workspace item the one Back would open.
    ASSERT_EQ(S_OK, browser->OpenRoot(folder.Get()));
    MenuLines lines = ShowMenu(browser, nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(c.expected, lines[0]);
  }
}

TEST_F(NavigationMenuTest, NeighbourWithoutLabelLeavesTheEntryEnabledWithItsText) {
  CUB_TreeBrowser* tree = NewTree();
  InterfacePtr<MenuItem> unnamed = Root(u"unnamed");
  // There is still a root to go back to, so the entry stays enabled; it only lacks the " to ..."
  // part.
  unnamed->SetLabel(nullptr);
  InterfacePtr<MenuItem> folder = Root(u"alpha");
  ASSERT_EQ(S_OK, tree->OpenRoot(unnamed.Get()));
  ASSERT_EQ(S_OK, tree->OpenRoot(folder.Get()));
  MenuLines lines = ShowMenu(tree, nullptr);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(u"20077 &Back", lines[0]);
}

TEST_F(NavigationMenuTest, ChosenEntryReachesTheBrowserWindowWhichCarriesItOut) {
  struct Case {
    bool list;
    UINT id;
    LONG event;
    bool broadcast;  // through the IDE's event source, to every browser
  };
  // Refresh gives the same broadcast event from either browser, while Set Root is published under
  // a different event number by the tree and by the list.
  const Case kCases[] = {
      {false, qxlib::kMenuRefresh, qxlib::kRefreshBroadcastEvent, true},
      {false, qxlib::kMenuSetRoot, 0x70000009, false},
      {true, qxlib::kMenuRefresh, qxlib::kRefreshBroadcastEvent, true},
      {true, qxlib::kMenuSetRoot, 0x70000039, false},
  };
  // Both recorders are locals, so they have to be unsubscribed before the test returns. The loop
  // uses EXPECT checks only, so a failed case still reaches those calls.
  browsertest::EventRecorder published;
  browsertest::EventRecorder broadcast;
  Publisher()->Subscribe(&published);
  EventSource()->Subscribe(&broadcast);
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(text::Format(u"%s %u", c.list ? u"list" : u"tree", c.id)));
    CUB_Browser* browser = c.list ? static_cast<CUB_Browser*>(NewList()) : NewTree();
    // Cleared after the browser is made, so that events from its creation or from the previous
    // case are not counted.
    published.heard.clear();
    broadcast.heard.clear();
    ShowMenu(browser, nullptr, c.id);
    // Choosing only queues the command; the browser acts on it, and the event is heard, when the
    // message is dispatched here. The next check therefore has to follow this one.
    EXPECT_EQ(std::vector<UINT>{c.id}, DispatchCommands(browser->Window()));
    EXPECT_EQ(std::vector<LONG>{c.event}, (c.broadcast ? broadcast : published).Events());
  }
  Publisher()->Unsubscribe(&published);
  EventSource()->Unsubscribe(&broadcast);
}

// The painter's drop menu: Copy or Move, the default following the Shift key, and the choice answered.
TEST(DropMenuTest, CopyOrMoveWithTheDefaultByShift) {
  struct Case {
    const char* name;
    DWORD keyState;
    UINT choose;  // 0: dismissed
    UINT expectedDefault;
    UINT expectedAnswer;
  };
  // Only MK_SHIFT moves the default to Move; the mouse button flags make no difference. Choosing
  // Cancel answers IDCANCEL, while dismissing the menu answers 0, so a caller has to treat both as
  // no drop.
  const Case kCases[] = {
      {"plain drop, copy", MK_LBUTTON, qxlib::kDropCopy, qxlib::kDropCopy, qxlib::kDropCopy},
      {"shift drop, move", MK_LBUTTON | MK_SHIFT, qxlib::kDropMove, qxlib::kDropMove, qxlib::kDropMove},
      {"cancel", MK_RBUTTON, IDCANCEL, qxlib::kDropCopy, IDCANCEL},
      {"dismissed", MK_SHIFT, 0, qxlib::kDropMove, 0},
  };
  HWND owner = CreateWindowExW(0, u"Static", u"Painter", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(owner);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MenuLines lines;
    UINT shownDefault = 0;
    // Made anew for each case, since the handler captures that case's locals by reference.
    testkit::AutomationGuard guard;
    guard.On(automation::ModalKind::PopupMenu, u"", [&](const automation::Modal& menu) {
      lines = RenderMenu(menu.menu);
      // FALSE asks for the default entry's id, not its position. It is read here because the
      // rendered lines do not show which entry is the default.
      shownDefault = GetMenuDefaultItem(menu.menu, FALSE, 0);
      // If the entry cannot be chosen the menu is cancelled, so the call returns and the answer
      // check below fails instead of the test hanging.
      if (c.choose == 0 || !automation::ChooseMenuItem(c.choose)) menu.cancel();
    });
    EXPECT_EQ(c.expectedAnswer, qxlib::ChooseDropAction(owner, c.keyState));
    EXPECT_EQ((MenuLines{u"20087 &Copy Here", u"20086 &Move Here", u"----", u"2 Cancel"}), lines);
    EXPECT_EQ(c.expectedDefault, shownDefault);
    // The choice is answered, not sent.
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  }
  DestroyWindow(owner);
}

}  // namespace
}  // namespace menustest
