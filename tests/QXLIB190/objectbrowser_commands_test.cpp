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
  // System lists the machine's classes alone, and each stays at the top: an ancestor of the machine is no line.
  SelectTab(7);
  std::vector<std::u16string> tree = CommandsOutline(Left());
  EXPECT_EQ(RootLines(Left()), tree);
  EXPECT_EQ(1, Count(tree, u"window"));
  EXPECT_EQ(0, Count(tree, u"w_main"));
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

// Opens the left pane's lines along a path of texts with a double click, as a person does, and selects the last.
bool CommandsSelectPath(HWND left, std::initializer_list<std::u16string_view> path) {
  HTREEITEM at = nullptr;
  for (auto text : path) {
    bool open = at && (TreeView_GetItemState(left, at, TVIS_EXPANDED) & TVIS_EXPANDED);
    if (at && !open && !automation::DoubleClickTreeItem(left, at)) return false;
    at = at ? ChildNamed(left, at, text) : RootNamed(left, text);
    if (!at) return false;
  }
  return automation::SelectTreeItem(left, at);
}

TEST_F(ObjectBrowserTest, CopyWritesTheScriptPathOfTheLine) {
  struct Case {
    const char* name;
    const char16_t* openedFor;  // the Browser's object; none when null
    int tab;
    std::initializer_list<std::u16string_view> left;
    std::u16string_view heading;
    std::u16string prefix;  // before the part of the member line after its first blank
  };
  const Case kCases[] = {
      {"a control seen from elsewhere", nullptr, 2, {u"w_main", u"cb_ok"}, u"Properties", u"w_main.cb_ok."},
      {"a control of the object", u"w_main", 2, {u"w_main", u"cb_ok"}, u"Properties", u"cb_ok."},
      {"a nested item of the object", u"m_main", 3, {u"m_main", u"m_file", u"m_open"}, u"Properties",
       u"m_file.m_open."},
      {"a nested item seen from elsewhere", nullptr, 3, {u"m_main", u"m_file", u"m_open"}, u"Properties",
       u"m_main.m_file.m_open."},
      {"a global variable", nullptr, 0, {u"orvdemo"}, u"Global Variables", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Open(c.openedFor ? ClassOf(c.openedFor) : 0);
    SelectTab(c.tab);
    ASSERT_TRUE(CommandsSelectPath(Left(), c.left));
    automation::PumpMessages();
    std::vector<std::u16string> members = Members(c.heading);
    ASSERT_FALSE(members.empty());
    ASSERT_TRUE(automation::SelectTreeItem(Right(), TreeView_GetChild(Right(), RootNamed(Right(), c.heading))));
    Copy(Right());
    EXPECT_EQ(c.prefix + members.front().substr(members.front().find(u' ') + 1), ClipboardText());
    SendMessageW(Dialog(), WM_CLOSE, 0, 0);
    automation::PumpMessages();
  }
}

TEST_F(ObjectBrowserTest, CopyOfASystemFunctionPutsNothingOnTheClipboard) {
  Open();
  SelectLeft(u"orvdemo");
  // No tab shows the heading, but a line of that text opens the system functions all the same.
  HTREEITEM heading = RootNamed(Right(), u"Functions");
  ASSERT_NE(nullptr, heading);
  std::u16string text = u"System Functions";
  TVITEMW line{};
  line.mask = TVIF_TEXT;
  line.hItem = heading;
  line.pszText = text.data();
  ASSERT_TRUE(TreeView_SetItem(Right(), &line));
  std::vector<std::u16string> functions = Members(u"System Functions");
  ASSERT_FALSE(functions.empty());
  ASSERT_TRUE(automation::SelectTreeItem(Right(), TreeView_GetChild(Right(), heading)));
  PutClipboardText(u"left alone");
  Copy(Right());
  EXPECT_EQ(u"left alone", ClipboardText());
}

TEST_F(ObjectBrowserTest, EditOfAControlsEventNamesTheControl) {
  Open();
  SelectTab(2);
  ASSERT_TRUE(CommandsSelectPath(Left(), {u"w_main", u"cb_ok"}));
  automation::PumpMessages();
  Members(u"Events");
  HTREEITEM clicked = ChildNamed(Right(), RootNamed(Right(), u"Events"), u"clicked");
  ASSERT_NE(nullptr, clicked);
  ASSERT_TRUE(automation::SelectTreeItem(Right(), clicked));
  qxsys::TakeIdeEvents();
  PaneCommand(Right(), kEdit);
  std::u16string url;
  for (const auto& event : qxsys::TakeIdeEvents())
    if (event.call == "SysGetActiveObject") url = event.text;
  EXPECT_NE(std::u16string::npos, url.find(u"event=clicked")) << text::ToUtf8(url);
  EXPECT_NE(std::u16string::npos, url.find(u"control=cb_ok")) << text::ToUtf8(url);
}

// The help topics the IDE was asked to show since the last call.
std::vector<UINT> CommandsHelpTopics() {
  std::vector<UINT> topics;
  for (const auto& event : qxsys::TakeIdeEvents())
    if (event.call == "SysGetHelpContext") topics.push_back(event.message);
  return topics;
}

TEST_F(ObjectBrowserTest, HelpShowsTheTopicOfTheMemberOrItsClassesElseTheBrowsers) {
  const std::u16string library = Path(u"sample\\app.qxl");
  ASSERT_TRUE(PutObject(library, u"u_helped.sru",
                        SourceLines({u"forward", u"global type u_helped from userobject", u"end type", u"end forward",
                                     u"", u"// qx_help: 4711", u"global type u_helped from userobject", u"end type",
                                     u"", u"forward prototypes", u"public function integer of_plain ()",
                                     u"// qx_help: 815", u"public function integer of_helped ()",
                                     u"end prototypes", u"", u"public function integer of_plain ()", u"return 0",
                                     u"end function", u"", u"public function integer of_helped ()", u"return 1",
                                     u"end function"})));
  ASSERT_TRUE(PutObject(library, u"u_child.sru", SourceLines({u"global type u_child from u_helped", u"end type"})));
  Open();
  SelectTab(4);
  struct Case {
    const char* name;
    std::u16string_view left;
    std::u16string_view member;  // the right pane's member line it begins; none: the class line
    UINT topic;
  };
  const Case kCases[] = {
      {"the class's own", u"u_helped", {}, 4711},
      {"an ancestor's", u"u_child", {}, 4711},
      {"a member's own", u"u_helped", u"of_helped", 815},
      {"a member's, found in the ancestor", u"u_child", u"of_helped", 815},
      {"a member without: its class's", u"u_helped", u"of_plain", 4711},
      {"none at all", u"u_toolbar", {}, 60},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SelectLeft(c.left);
    HWND sender = Left();
    if (!c.member.empty()) {
      Members(u"Functions");
      HTREEITEM member = ChildNamed(Right(), RootNamed(Right(), u"Functions"), c.member);
      ASSERT_NE(nullptr, member);
      ASSERT_TRUE(automation::SelectTreeItem(Right(), member));
      sender = Right();
    }
    CommandsHelpTopics();
    PaneCommand(sender, 20052);
    EXPECT_EQ(std::vector<UINT>{c.topic}, CommandsHelpTopics());
  }
  // The OLE tab has no classes of the machine's to ask.
  SelectTab(11);
  CommandsHelpTopics();
  PaneCommand(Left(), 20052);
  EXPECT_EQ(std::vector<UINT>{60}, CommandsHelpTopics());
  // The Help button shows the Browser's own topic.
  SendMessageW(Dialog(), WM_COMMAND, 10116, 0);
  std::vector<UINT> shown;
  for (const auto& event : qxsys::TakeIdeEvents())
    if (event.call == "SysShowDialogHelp") shown.push_back(event.message);
  EXPECT_EQ(std::vector<UINT>{60}, shown);
}

void CommandsSetRegistryDefault(const std::u16string& path, const std::u16string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                          static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))));
  RegCloseKey(key);
}

TEST_F(ObjectBrowserTest, TheOleTabBrowsesTheRegisteredClassesUntilItIsLeft) {
  CommandsSetRegistryDefault(u"CLSID\\{6A1E2D40-0B7C-4C1E-9F00-5A1B2C3D4E5F}", u"Orders Control");
  CommandsSetRegistryDefault(u"CLSID\\{6A1E2D40-0B7C-4C1E-9F00-5A1B2C3D4E5F}\\ProgID", u"Orders.Control.1");
  Open();
  SelectTab(11);
  EXPECT_FALSE(IsWindowVisible(Right()));
  EXPECT_EQ(1, Count(RootLines(Left()), u"Orders Control"));
  EXPECT_NE(nullptr, GetPropW(Left(), u"QXVM.OleBrowse"));
  // Copy takes the script text the machine gives for the selection.
  SelectLeft(u"Orders Control");
  Copy(Left());
  EXPECT_EQ(u"\"Orders.Control.1\"", ClipboardText());
  // Leaving the tab ends the browse; the next tab fills the panes afresh.
  SelectTab(2);
  EXPECT_EQ(nullptr, GetPropW(Left(), u"QXVM.OleBrowse"));
  EXPECT_EQ(0, Count(RootLines(Left()), u"Orders Control"));
  EXPECT_EQ(1, Count(RootLines(Left()), u"w_main"));
  // Back on it a new browse begins; closing the Browser there ends it too (the leak checker sees one left).
  SelectTab(11);
  EXPECT_EQ(1, Count(RootLines(Left()), u"Orders Control"));
  SendMessageW(Dialog(), WM_CLOSE, 0, 0);
  automation::PumpMessages();
  EXPECT_EQ(nullptr, Dialog());
}

TEST_F(ObjectBrowserTest, UntitledStandsForARequestedObjectUntilItIsFound) {
  // A structure declared inside a window: the window's tab, where its container's line is selected.
  LONG count = 0;
  VmClassPair* structures = VmFindClass(Vm(), ClassOf(u"w_main"), VM_KIND_STRUCTURE, &count);
  ASSERT_EQ(1, count);
  DWORD placement = structures[0].handle;
  VmFree(Vm(), structures);
  Open(placement);
  EXPECT_EQ(2, TabCtrl_GetCurSel(Tabs()));
  EXPECT_EQ(0, Count(RootLines(Left()), u"(Untitled)"));
  EXPECT_EQ(u"w_main", BrowserTree_ItemText(Left(), TreeView_GetSelection(Left())));
  // An object no line names: "(Untitled)" stays and is selected.
  const std::u16string library = Path(u"sample\\app.qxl");
  ASSERT_TRUE(PutObject(library, u"w_late.srw", SourceLines({u"global type w_late from window", u"end type"})));
  DWORD late = ClassOf(u"w_late");
  ASSERT_FALSE(IsNoClass(late));
  ASSERT_EQ(1, PL_Browser(m_context, late));
  automation::PumpMessages();
  EXPECT_EQ(1, Count(RootLines(Left()), u"(Untitled)"));
  EXPECT_EQ(u"(Untitled)", BrowserTree_ItemText(Left(), TreeView_GetSelection(Left())));
}

}  // namespace
