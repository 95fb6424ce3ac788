// tree_menu_test.cpp - right clicks on the tree: the context menu on empty space and on an item, its entries
// reaching the browser, and the tree's own commands (options, not-yet-implemented, close).
#include <gtest/gtest.h>

#include "framework/tree/tree_browser.h"
#include "menus_fixture.h"
#include "tree_fixture.h"

namespace treetest {
namespace {

using menustest::MenuLines;

// Drives the tree's context menu and commands through real mouse and command messages and checks
// the effect in the menu text, the recorders and the model. SetUp shows a root with one item that
// has two commands and turns the context menu on. RightClick registers a handler first, because
// the menu is modal and must be read and closed from inside the click. Command tests send
// WM_COMMAND straight to the browser's window instead.
class TreeMenuTest : public TreeBrowserTest {
 protected:
  void SetUp() override {
    TreeBrowserTest::SetUp();
    NodeSetup item;
    item.label = u"w_main";
    item.type = u"Window";
    item.commands = {{u"Open", 1601}, {u"Delete", 1602}};
    AddNode(u"T:\\root", u"T:\\root\\w_main", item);
    ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
    InterfacePtr<IQX_PropertySet> properties;
    m_browser->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()));
    properties->SetLongProperty(StringObjectPtr(u"DisplayContextMenu").Get(), 1);
    // Drops what opening the root published, so the tests count from zero; m_ideRecorder is left
    // as it is.
    m_recorder->events.clear();
  }

  HWND Window() {
    HWND window = nullptr;
    m_browser->GetWindow(&window);
    return window;
  }

  // Right-clicks the node (null: the empty space below the nodes), reads the menu while it is open and
  // chooses the command (0: dismisses it).
  MenuLines RightClick(HTREEITEM node, UINT choose = 0) {
    MenuLines lines;
    m_guard->On(automation::ModalKind::PopupMenu, u"", [&](const automation::Modal& menu) {
      lines = menustest::RenderMenu(menu.menu);
      // The menu is cancelled when nothing is to be chosen or the choice fails, since an open menu
      // would block the click from returning.
      if (choose == 0 || !automation::ChooseMenuItem(choose)) menu.cancel();
    });
    if (node) {
      EXPECT_TRUE(automation::RightClickTreeItem(Tree(), node));
    } else {
      POINT at = {20, 350};
      POINT screen = at;
      ClientToScreen(Tree(), &screen);
      // The cursor goes to the same point as the messages, so code that reads the cursor position
      // agrees with their coordinates.
      SetCursorPos(screen.x, screen.y);
      SendMessageW(Tree(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
      SendMessageW(Tree(), WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    automation::PumpMessages();
    return lines;
  }
};

TEST_F(TreeMenuTest, EmptySpaceOffersNavigation) {
  // Opening a second root gives the history one step back and none forward, hence the grayed
  // Forward entry.
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root\\w_main"));
  EXPECT_EQ((MenuLines{u"20077 &Back to root", u"20079 &Forward [grayed]", u"20088 &Refresh", u"20083 &Set Root..."}),
            RightClick(nullptr, 20083));
  EXPECT_EQ(1u, m_recorder->Of(qxlib::kTreeSetRoot).size());
}

TEST_F(TreeMenuTest, AnItemShowsOnlyItsOwnCommandsAndTheChosenOneRuns) {
  // Menu ids run from 5230 in listing order, apart from the item's own ids 1601 and 1602, so 5231
  // picks Delete.
  EXPECT_EQ((MenuLines{u"5230 Open #1601", u"5231 Delete #1602"}), RightClick(Node(u"root/w_main"), 5231));
  EXPECT_EQ(u"w_main", SelectedLabel());
  EXPECT_EQ(std::vector<std::u16string>{u"Delete"}, m_model->executed);
}

TEST_F(TreeMenuTest, RefreshFromTheMenuRefreshesEveryBrowser) {
  int before = m_model->Listings(u"T:\\root");
  RightClick(nullptr, 20088);
  EXPECT_EQ(1u, m_ideRecorder->Of(qxlib::kEventRefresh).size());
  // Exactly one more listing than before shows that the root was read again, and only once.
  EXPECT_EQ(before + 1, m_model->Listings(u"T:\\root"));
}

TEST_F(TreeMenuTest, WithoutDisplayContextMenuARightClickOnlySelects) {
  InterfacePtr<IQX_PropertySet> properties;
  m_browser->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()));
  properties->SetLongProperty(StringObjectPtr(u"DisplayContextMenu").Get(), 0);
  ASSERT_TRUE(automation::RightClickTreeItem(Tree(), Node(u"root/w_main")));
  automation::PumpMessages();
  EXPECT_EQ(u"w_main", SelectedLabel());
  EXPECT_TRUE(m_guard->Seen().empty());
}

TEST_F(TreeMenuTest, TheOptionsDialogRunsModally) {
  bool shown = false;
  m_guard->OnDialog(u"Browser Options", [&](const automation::Modal& dialog) {
    shown = true;
    automation::ClickButton(dialog.window, u"Cancel");
  });
  // SendMessageW returns only after the modal dialog has closed, so the handler must be in place
  // already and shown is settled afterwards.
  SendMessageW(Window(), WM_COMMAND, 20073, 0);
  EXPECT_TRUE(shown);
}

TEST_F(TreeMenuTest, NotYetImplemented) {
  m_guard->OnMessageBox(u"Not yet implemented", IDOK);
  SendMessageW(Window(), WM_COMMAND, 20069, 0);
  ASSERT_EQ(1u, m_guard->Seen().size());
}

TEST_F(TreeMenuTest, CloseTakesTheWindowAndLeavesTheHostsReference) {
  // Taken while the browser lives: closing the window must leave this count unchanged, and only
  // the Reset below lowers it by one.
  LONG browsers = CUB_Browser::LiveCount();
  HWND window = Window();
  SendMessageW(window, WM_COMMAND, 20075, 0);
  automation::PumpMessages();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(1u, m_ideRecorder->Of(qxlib::kBrowserDetached).size());
  // The host's reference is still good, and is the last one.
  InterfacePtr<IUB_ProviderItem> root;
  EXPECT_EQ(E_FAIL, m_browser->GetRootItem(root.Out()));
  EXPECT_EQ(browsers, CUB_Browser::LiveCount());
  m_browser.Reset();
  EXPECT_EQ(browsers - 1, CUB_Browser::LiveCount());
}

}  // namespace
}  // namespace treetest
