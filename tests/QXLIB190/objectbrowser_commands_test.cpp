// The object Browser's views and commands on the sample workspace: the hierarchy view, Copy of nested controls
// and of what has nothing to copy, help topics, Regenerate of a branch, the OLE tab and the "(Untitled)" line.
#include <algorithm>

#include "objectbrowser_fixture.h"

namespace {

using namespace qxlib::browser;
using namespace obtest;

// The lines of a tree, each indented by two blanks per level.
void CommandsTreeOutline(HWND tree, HTREEITEM parent, int level, std::vector<std::u16string>* out) {
  for (HTREEITEM item = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree); item;
       item = TreeView_GetNextSibling(tree, item)) {
    out->push_back(std::u16string(2 * level, u' ') + BrowserTree_ItemText(tree, item));
    CommandsTreeOutline(tree, item, level + 1, out);
  }
}

std::vector<std::u16string> CommandsOutline(HWND tree) {
  std::vector<std::u16string> lines;
  CommandsTreeOutline(tree, nullptr, 0, &lines);
  return lines;
}

std::u16string CommandsDialogText(HWND dialog, int id) {
  WCHAR text[64] = {};
  GetDlgItemTextW(dialog, id, text, 64);
  return text;
}

TEST_F(ObjectBrowserTest, ShowHierarchyNestsDescendantsOnItsTabsOnly) {
  Open();
  struct Case {
    int tab;
    bool hierarchy;  // the item can be used on the tab
    std::u16string_view ancestor, descendant;
  };
  const Case kCases[] = {
      {2, true, u"w_main", u"w_orders"}, {3, true, u"m_main", u"m_orders"}, {4, true, u"u_toolbar", {}},
      {7, true, {}, {}},                 {0, false, u"orvdemo", {}},        {5, false, u"f_round", {}},
  };
  PaneCommand(Left(), 20055);
  ASSERT_NE(0, SendMessageW(Left(), MTM_GETMENUSTATE, 20055, MF_CHECKED));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tab);
    SelectTab(c.tab);
    std::vector<std::u16string> outline = CommandsOutline(Left());
    if (!c.ancestor.empty()) {
      EXPECT_EQ(1, Count(RootLines(Left()), c.ancestor));
    }
    // A descendant shows under its ancestor only, never again at the top.
    if (!c.descendant.empty()) {
      EXPECT_EQ(1, Count(outline, u"  " + std::u16string(c.descendant)));
      EXPECT_EQ(0, Count(RootLines(Left()), c.descendant));
    }
    // The hierarchy view takes no filter and counts nothing.
    EXPECT_EQ(!c.hierarchy, IsWindowEnabled(automation::FindControl(Dialog(), 10490)) != 0);
    EXPECT_EQ(c.hierarchy, CommandsDialogText(Dialog(), 10500).empty());
  }
  // System lists the objects' classes too: they nest under their own ancestors, while a class whose ancestor
  // is a system class stays at the top.
  SelectTab(7);
  std::vector<std::u16string> tree = CommandsOutline(Left());
  EXPECT_EQ(1, Count(tree, u"  w_orders"));
  EXPECT_EQ(1, Count(tree, u"  m_orders"));
  EXPECT_EQ(1, Count(RootLines(Left()), u"w_main"));
  EXPECT_EQ(nullptr, TreeView_GetChild(Left(), RootNamed(Left(), u"window")));
  // Back to the flat view on Window: the line selected before is selected again, wherever it stands.
  PaneCommand(Left(), 20055);
  SelectTab(2);
  SelectLeft(u"w_orders");
  PaneCommand(Left(), 20055);
  EXPECT_EQ(u"w_orders", BrowserTree_ItemText(Left(), TreeView_GetSelection(Left())));
  EXPECT_EQ(u"w_main", BrowserTree_ItemText(Left(), TreeView_GetParent(Left(), TreeView_GetSelection(Left()))));
  PaneCommand(Left(), 20055);
  EXPECT_EQ(1, Count(RootLines(Left()), u"w_orders"));
  EXPECT_EQ(u"w_orders", BrowserTree_ItemText(Left(), TreeView_GetSelection(Left())));
}

}  // namespace
