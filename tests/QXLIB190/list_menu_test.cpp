// list_menu_test.cpp - the list browser's context menu as a right click shows it, and its options dialog.
#include "framework/list/list_events.h"
#include "framework/menus/browser_menu.h"
#include "list_fixture.h"
#include "menus_fixture.h"

namespace listtest {
namespace {

using menustest::MenuLines;

// Checks the list browser's context menu by sending real mouse messages to the list control and
// comparing the popup as lines of text. SetUp opens a folder of two files, of which only a.txt has
// commands, and turns the context menu on. RightClick arms a handler on the guard and then lets
// Click send the input, so the menu is read and answered while it is still open. Tests that expect
// no menu call Click directly. The folder and commands are shared by the tests' steps and released
// before the base teardown.
class ListMenuTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    MakeBrowser();
    m_open = MakeCommand(u"&Open", 1201);
    m_delete = MakeCommand(u"&Delete", 1266);
    auto a = File(u"a.txt");
    // Command has two interface bases, so the cast names the one through which it becomes an
    // IUnknown.
    a->AddCommand(static_cast<IQX_Action*>(m_open.Get())).AddCommand(static_cast<IQX_Action*>(m_delete.Get()));
    m_folder = MakeFolder({a, File(u"b.txt")});
    ASSERT_EQ(S_OK, Browser()->OpenRoot(m_folder.Get()));
    ASSERT_EQ(S_OK, SetLong(u"DisplayContextMenu", 1));
    // Throws away what opening the folder published, so that a test hears only what it causes
    // itself.
    m_notifications->Take();
  }
  void TearDown() override {
    m_folder.Reset();
    m_open.Reset();
    m_delete.Reset();
    ListTest::TearDown();
  }

  // Right-clicks the row (-1: beside the rows), reads the menu while it is open and chooses the command (0:
  // dismisses it).
  MenuLines RightClick(int row, UINT choose = 0) {
    MenuLines lines;
    // The handler has to be in place before the click: it fills lines by reference while Click is
    // still running.
    m_guard->On(automation::ModalKind::PopupMenu, u"", [&](const automation::Modal& menu) {
      lines = menustest::RenderMenu(menu.menu);
      // A command that cannot be chosen cancels the menu too, so that it does not stay open and
      // hold up the test.
      if (choose == 0 || !automation::ChooseMenuItem(choose)) menu.cancel();
    });
    Click(row);
    return lines;
  }
  // A right click where no menu is expected: any menu fails the test.
  void Click(int row) {
    if (row >= 0) {
      EXPECT_TRUE(automation::RightClickListRow(List(), row));
    } else {
      RECT client = {};
      GetClientRect(List(), &client);
      // Five pixels in from the bottom right corner, which the two short rows of these folders do
      // not reach.
      POINT beside = {client.right - 5, client.bottom - 5};
      POINT screen = beside;
      ClientToScreen(List(), &screen);
      // The button messages carry client coordinates; the cursor is put on the same point in
      // screen coordinates, so that code asking for either sees one place.
      SetCursorPos(screen.x, screen.y);
      SendMessageW(List(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(beside.x, beside.y));
      SendMessageW(List(), WM_RBUTTONUP, 0, MAKELPARAM(beside.x, beside.y));
    }
    automation::PumpMessages();
  }

  InterfacePtr<Command> m_open;
  InterfacePtr<Command> m_delete;
  InterfacePtr<Item> m_folder;
};

TEST_F(ListMenuTest, EmptySpaceOffersNavigation) {
  EXPECT_EQ((MenuLines{u"20077 &Back [grayed]", u"20079 &Forward [grayed]", u"20088 &Refresh", u"20083 &Set Root...",
                       u"20081 &Up One Level [grayed]"}),
            RightClick(-1))
      << "no history yet, and the folder has no parent";

  // Passing m_folder as the parent is what enables Up One Level; opening a second root is what
  // gives Back somewhere to go.
  auto inner = MakeFolder({File(u"deep.txt")}, m_folder.Get(), u"T:\\data\\inner");
  ASSERT_EQ(S_OK, Browser()->OpenRoot(inner.Get()));
  EXPECT_EQ((MenuLines{u"20077 &Back to T:\\data", u"20079 &Forward [grayed]", u"20088 &Refresh",
                       u"20083 &Set Root...", u"20081 &Up One Level"}),
            RightClick(-1));
  m_notifications->Take();
  RightClick(-1, qxlib::kMenuSetRoot);
  EXPECT_EQ((std::vector<Heard>{{qxlib::kListSetRoot, u""}}), m_notifications->Take(qxlib::kListSetRoot));
  RightClick(-1, qxlib::kMenuUpOneLevel);
  EXPECT_EQ((std::vector<std::u16string>{u"a.txt", u"b.txt"}), Column());
}

TEST_F(ListMenuTest, ARowShowsOnlyItsOwnCommands) {
  EXPECT_EQ((MenuLines{u"5230 &Open #1201", u"5231 &Delete #1266"}), RightClick(RowOf(u"a.txt")));
  EXPECT_EQ((std::vector<std::u16string>{u"a.txt"}), SelectedLabels()) << "the clicked row is selected";
  // Item commands are numbered by their place in the menu, so the second one, 5231, is Delete; its
  // own number 1266 only shows after the "#".
  RightClick(RowOf(u"a.txt"), qxlib::kFirstItemCommand + 1);
  EXPECT_EQ(0, m_open->Executed());
  EXPECT_EQ(1, m_delete->Executed());
  EXPECT_EQ(MenuLines{}, RightClick(RowOf(u"b.txt"))) << "a row without commands shows an empty menu";
}

TEST_F(ListMenuTest, WithoutTheContextMenuARightClickOnlySelects) {
  ASSERT_EQ(S_OK, SetLong(u"DisplayContextMenu", 0));
  Click(RowOf(u"b.txt"));
  EXPECT_EQ((std::vector<std::u16string>{u"b.txt"}), SelectedLabels());
  // No expectation is needed here, since an unexpected menu fails the test by itself.
  Click(-1);
}

TEST_F(ListMenuTest, TheOptionsCommandShowsTheOptionsDialog) {
  bool shown = false;
  m_guard->OnDialog(u"Browser Options", [&](const automation::Modal& dialog) {
    shown = true;
    dialog.cancel();
  });
  // SendMessageW returns only when the command is handled, so the handler must close the dialog,
  // and shown is settled by the next line.
  SendMessageW(Browser()->Window(), WM_COMMAND, qxlib::kOptionsCommand, 0);
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace listtest
