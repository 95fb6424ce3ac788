// menus_item_commands_test.cpp - the entries an item's commands make: ids from 5230 on, at most 30, their
// state and item data, separators around Properties and after commands that ask, where an unreadable
// command ends the menu; and a chosen entry running its command.
#include "framework/menus/browser_menu.h"
#include "menus_fixture.h"

namespace menustest {
namespace {

constexpr char16_t kItemUrl[] = u"file://T:\\work\\app.qxl?type=Library";

Command NoSeparatorAnswer(const std::u16string& label) {
  Command command = Plain(label);
  command.separatorAfter.reset();
  return command;
}

struct Case {
  const char* name;
  std::vector<Command> commands;
  MenuLines expected;
};

std::vector<Case> EntryCases() {
  Command disabled = Plain(u"&Delete", 1266);
  disabled.enabled = 0;
  Command separated = Plain(u"&Open", 1201);
  separated.separatorAfter = 1;
  Command noLabel = Plain(u"Third");
  noLabel.label.reset();
  Command noEnabled = Plain(u"Second");
  noEnabled.enabled.reset();
  return {
      {"state and item data",
       {Plain(u"&Open", 1201), disabled, Plain(u"Plug-in", 20200)},
       {u"5230 &Open #1201", u"5231 &Delete [grayed] #1266", u"5232 Plug-in #20200"}},
      {"properties second gets a separator before it",
       {Plain(u"&Open"), Plain(u"P&roperties...")},
       {u"5230 &Open", u"----", u"5231 P&roperties..."}},
      {"properties compared without regard to case",
       {Plain(u"&Open"), Plain(u"p&ROPERTIES...")},
       {u"5230 &Open", u"----", u"5231 p&ROPERTIES..."}},
      {"properties first gets none",
       {Plain(u"P&roperties..."), Plain(u"&Open")},
       {u"5230 P&roperties...", u"5231 &Open"}},
      {"properties fourth keeps its place and gets none",
       {Plain(u"A"), Plain(u"B"), Plain(u"C"), Plain(u"P&roperties...")},
       {u"5230 A", u"5231 B", u"5232 C", u"5233 P&roperties..."}},
      {"a command asks for a separator after it",
       {separated, Plain(u"B"), Plain(u"P&roperties...")},
       {u"5230 &Open #1201", u"----", u"5231 B", u"5232 P&roperties..."}},
      {"a command without the separator answer gets none",
       {separated, NoSeparatorAnswer(u"B"), Plain(u"C")},
       {u"5230 &Open #1201", u"----", u"5231 B", u"5232 C"}},
      {"a command without a label ends the menu",
       {Plain(u"First"), Plain(u"Second"), noLabel, Plain(u"Fourth")},
       {u"5230 First", u"5231 Second"}},
      {"a command without an enabled state ends the menu",
       {Plain(u"First"), noEnabled, Plain(u"Third")},
       {u"5230 First"}},
  };
}

class ItemCommandsTest : public MenusTest {};

TEST_F(ItemCommandsTest, EntriesFromTheItemsCommands) {
  for (const Case& c : EntryCases()) {
    SCOPED_TRACE(c.name);
    InterfacePtr<MenuItem> item = Item(kItemUrl, u"app.qxl", u"Library", c.commands);
    CUB_BrowserItem* record = TreeRootedAt(item.Get());
    ASSERT_NE(nullptr, record);
    // The navigation entries are gone: an item's menu shows only its own entries.
    EXPECT_EQ(c.expected, ShowMenu(record->Browser(), record));
  }
}

TEST_F(ItemCommandsTest, AtMostThirtyCommandsAreShown) {
  std::vector<Command> commands;
  for (int n = 0; n < 31; ++n) commands.push_back(Plain(text::Format(u"Command %d", n)));
  InterfacePtr<MenuItem> item = Item(kItemUrl, u"app.qxl", u"Library", commands);
  CUB_BrowserItem* record = TreeRootedAt(item.Get());
  ASSERT_NE(nullptr, record);
  MenuLines lines = ShowMenu(record->Browser(), record);
  ASSERT_EQ(30u, lines.size());
  EXPECT_EQ(u"5230 Command 0", lines.front());
  EXPECT_EQ(u"5259 Command 29", lines.back());
  // The browser keeps the thirty shown until the next menu; the 31st went with the item's list.
  EXPECT_EQ(30, Engine()->liveCommands);
}

TEST_F(ItemCommandsTest, ItemWithoutCommandsShowsNoEntries) {
  InterfacePtr<MenuItem> item = Item(kItemUrl, u"app.qxl", u"Library");
  item->DropCommands();
  CUB_BrowserItem* record = TreeRootedAt(item.Get());
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(MenuLines{}, ShowMenu(record->Browser(), record));
}

TEST_F(ItemCommandsTest, ChosenEntryRunsItsCommandWhichPostsToThePainter) {
  HWND painter = CreateWindowExW(0, u"Static", u"painter", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(nullptr, painter);
  Engine()->commandWindow = painter;
  InterfacePtr<MenuItem> item =
      Item(kItemUrl, u"app.qxl", u"Library", {Plain(u"&Open", 1201), Plain(u"&Delete", 1266)});
  CUB_TreeBrowser* tree = nullptr;
  CUB_BrowserItem* record = TreeRootedAt(item.Get(), &tree);
  ASSERT_NE(nullptr, record);

  ShowMenu(tree, record, 5231);
  // The entry's own id reaches the browser window; the browser runs the command registered under it.
  ASSERT_EQ(std::vector<UINT>{5231}, DispatchCommands(tree->Window()));
  EXPECT_EQ(std::vector<LONG>{1266}, Engine()->executed);
  EXPECT_EQ(std::vector<UINT>{1266}, CommandsPostedTo(painter));

  // The table is emptied after a command ran: the same id again runs nothing.
  SendMessageW(tree->Window(), WM_COMMAND, 5231, 0);
  EXPECT_EQ(std::vector<LONG>{1266}, Engine()->executed);
  DestroyWindow(painter);
}

TEST_F(ItemCommandsTest, NewMenuReplacesTheCommandsOfTheLastOne) {
  InterfacePtr<MenuItem> first = Item(kItemUrl, u"app.qxl", u"Library", {Plain(u"A", 1), Plain(u"B", 2)});
  CUB_TreeBrowser* tree = nullptr;
  CUB_BrowserItem* record = TreeRootedAt(first.Get(), &tree);
  ASSERT_NE(nullptr, record);
  ShowMenu(tree, record);
  first->SetCommands({Plain(u"C", 3)});
  ShowMenu(tree, record);
  SendMessageW(tree->Window(), WM_COMMAND, 5231, 0);  // B's id in the first menu
  EXPECT_TRUE(Engine()->executed.empty());
  ShowMenu(tree, record);
  SendMessageW(tree->Window(), WM_COMMAND, 5230, 0);
  EXPECT_EQ(std::vector<LONG>{3}, Engine()->executed);
}

}  // namespace
}  // namespace menustest
