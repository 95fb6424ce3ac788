// menus_shared_commands_test.cpp - the menu of a list row: its own commands for a single selection, and for
// several selected rows only the clicked row's commands that every other selected row has too.
#include "framework/menus/browser_menu.h"
#include "menus_fixture.h"

namespace menustest {
namespace {

class SharedCommandsTest : public MenusTest {
 protected:
  // A row whose commands are labelled as given, numbered by row (100, 200, ...) and position.
  InterfacePtr<MenuItem> Row(int index, const std::vector<std::u16string>& labels) {
    std::vector<Command> commands;
    for (size_t n = 0; n < labels.size(); ++n) commands.push_back(Plain(labels[n], (index + 1) * 100 + static_cast<LONG>(n)));
    std::u16string name = text::Format(u"row%d", index);
    return Item(u"file://T:\\" + name + u".txt?type=File", name.c_str(), u"File", commands);
  }
};

TEST_F(SharedCommandsTest, SelectedRowsOfferOnlyTheCommandsTheyAllHave) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::u16string>> rows;  // every row selected; the first is clicked
    MenuLines expected;
  };
  const Case kCases[] = {
      {"one command in common", {{u"Open", u"Delete"}, {u"Delete", u"Copy"}}, {u"5230 Delete #101"}},
      // A command of the first row that the last row lacks would act on a row that does not have it.
      {"nothing in common with the last row",
       {{u"Open", u"Delete"}, {u"Open", u"Delete", u"Copy", u"Move"}, {u"Copy", u"Move", u"Print"}},
       {}},
      {"the clicked row's order", {{u"Open", u"Delete", u"Copy"}, {u"Copy", u"Print", u"Open"}},
       {u"5230 Open #100", u"5231 Copy #102"}},
      {"labels compare exactly", {{u"Open", u"Delete"}, {u"open", u"Delete"}}, {u"5230 Delete #101"}},
      {"a row without commands", {{u"Open"}, {}}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<InterfacePtr<MenuItem>> rows;
    for (size_t index = 0; index < c.rows.size(); ++index) rows.push_back(Row(static_cast<int>(index), c.rows[index]));
    std::vector<CUB_BrowserItem*> records = ListOf(rows, std::vector<bool>(rows.size(), true));
    ASSERT_EQ(rows.size(), records.size());
    ASSERT_NE(nullptr, records.front());
    EXPECT_EQ(c.expected, ShowMenu(records.front()->Browser(), records.front()));
  }
}

TEST_F(SharedCommandsTest, SingleSelectionShowsTheClickedRowsCommands) {
  std::vector<InterfacePtr<MenuItem>> rows = {Row(0, {u"Open", u"Delete"}), Row(1, {u"Copy"})};
  std::vector<CUB_BrowserItem*> records = ListOf(rows, {true, false});
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ((MenuLines{u"5230 Copy #200"}), ShowMenu(records[1]->Browser(), records[1]));
}

TEST_F(SharedCommandsTest, RowThatGivesNoCommandListGivesNoEntries) {
  std::vector<InterfacePtr<MenuItem>> rows = {Row(0, {u"Open"}), Row(1, {u"Open"})};
  rows[1]->DropCommands();
  std::vector<CUB_BrowserItem*> records = ListOf(rows, {true, true});
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(MenuLines{}, ShowMenu(records[0]->Browser(), records[0]));
}

TEST_F(SharedCommandsTest, SharedCommandRunsTheClickedRowsCommand) {
  std::vector<InterfacePtr<MenuItem>> rows = {Row(0, {u"Delete"}), Row(1, {u"Open", u"Delete"})};
  CUB_ListBrowser* list = nullptr;
  std::vector<CUB_BrowserItem*> records = ListOf(rows, {true, true}, &list);
  ASSERT_EQ(2u, records.size());
  ShowMenu(list, records[1], 5230);
  ASSERT_EQ(std::vector<UINT>{5230}, DispatchCommands(list->Window()));
  EXPECT_EQ(std::vector<LONG>{201}, Engine()->executed);
}

}  // namespace
}  // namespace menustest
