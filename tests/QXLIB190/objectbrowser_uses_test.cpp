// The object Browser's Uses tab on an application of our own beside the sample's objects: the objects it
// refers to, branch by branch, the line limit, the facts of each line and opening an entry.
#include <sqlite3.h>

#include "objectbrowser_fixture.h"

namespace {

using namespace qxlib::browser;
using namespace obtest;

BrowserObjectNode* UsesNode(HWND tree, HTREEITEM item) {
  TVITEMW query{};
  query.mask = TVIF_PARAM;
  query.hItem = item;
  return TreeView_GetItem(tree, &query) ? reinterpret_cast<BrowserObjectNode*>(query.lParam) : nullptr;
}

// An application whose globals are a user object that refers to both sample windows and the sample's application,
// and two user objects that refer to each other.
class BrowserUsesTest : public ObjectBrowserTest {
 protected:
  void SetUp() override {
    ObjectBrowserTest::SetUp();
    if (HasFatalFailure()) return;
    const std::u16string app = Path(u"sample\\app.qxl");
    ASSERT_TRUE(PutObject(app, u"u_refs.sru",
                          SourceLines({u"global type u_refs from userobject", u"end type", u"", u"type variables",
                                       u"w_main iw_main", u"w_orders iw_orders", u"orvdemo iapp_demo",
                                       u"end variables"}),
                          u"Refers to the windows"));
    ASSERT_TRUE(PutObject(app, u"u_ping.sru", SourceLines({u"global type u_ping from userobject", u"end type"})));
    ASSERT_TRUE(PutObject(app, u"u_pong.sru",
                          SourceLines({u"global type u_pong from userobject", u"end type", u"", u"type variables",
                                       u"u_ping iu_ping", u"end variables"})));
    ASSERT_TRUE(PutObject(app, u"u_ping.sru",
                          SourceLines({u"global type u_ping from userobject", u"end type", u"", u"type variables",
                                       u"u_pong iu_pong", u"end variables"})));
    ASSERT_TRUE(PutObject(app, u"refapp.sra",
                          SourceLines({u"forward", u"global type refapp from application", u"end type",
                                       u"end forward", u"", u"global variables", u"u_refs gu_refs",
                                       u"u_ping gu_ping", u"end variables", u"",
                                       u"global type refapp from application", u"end type",
                                       u"global refapp refapp"})));
    qxhost::TargetDefinition target{Path(u"sample\\refs.qxt"), u"refapp", app, {app, Path(u"sample\\shared.qxl")},
                                    {}};
    ASSERT_TRUE(qxhost::WriteTargetFile(target));
    qxhost::WorkspaceDefinition workspace{Path(u"sample\\refs.qxw"), {target.path}, target.path};
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
    ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
  }

  BrowserObjectTree* Tree() { return Globals().record->objectTree; }
  void OpenUses() {
    Open();
    SelectTab(12);
  }
  // Opens a branch as a person does, with a double click on its line.
  std::vector<std::u16string> Expand(HTREEITEM item) {
    if (!TreeView_GetChild(Left(), item)) automation::DoubleClickTreeItem(Left(), item);
    automation::PumpMessages();
    return ChildLines(Left(), item);
  }
};

TEST_F(BrowserUsesTest, BranchesListTheObjectsTheyReferTo) {
  OpenUses();
  ASSERT_EQ(std::vector<std::u16string>{u"refapp"}, RootLines(Left()));
  HTREEITEM root = TreeView_GetRoot(Left());
  EXPECT_EQ((std::vector<std::u16string>{u"u_refs", u"u_ping"}), Expand(root));
  // Two windows; the application it refers to is never listed below the root.
  HTREEITEM refs = ChildNamed(Left(), root, u"u_refs");
  EXPECT_EQ((std::vector<std::u16string>{u"w_main", u"w_orders"}), Expand(refs));
  BrowserObjectNode* node = UsesNode(Left(), refs);
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(2, node->depth);
  EXPECT_EQ(u"Refers to the windows", std::u16string(node->comment));
  EXPECT_EQ(VM_KIND_USER_OBJECT, node->kind);
  EXPECT_FALSE(IsNoClass(node->classId));
  // Collapsing forgets the lines; the next opening reads the references anew.
  ASSERT_TRUE(PutObject(Path(u"sample\\app.qxl"), u"u_refs.sru",
                        SourceLines({u"global type u_refs from userobject", u"end type", u"", u"type variables",
                                     u"w_orders iw_orders", u"end variables"})));
  ObjectTreeCommand(Tree(), 3217, refs);
  EXPECT_EQ(nullptr, TreeView_GetChild(Left(), refs));
  EXPECT_EQ(0, node->inserted);
  EXPECT_EQ(std::vector<std::u16string>{u"w_orders"}, Expand(refs));
  // Edit entry asks the IDE for the window's painter.
  m_host->TakeOpenedEntries();
  ObjectTreeCommand(Tree(), 3218, TreeView_GetChild(Left(), refs));
  std::vector<qxhost::IdeHost::OpenedEntry> opened = m_host->TakeOpenedEntries();
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(static_cast<UINT>(WM_USER + 7), opened[0].message);
  EXPECT_EQ(1002u, opened[0].wParam);
  EXPECT_EQ(u"w_orders", opened[0].entryName);
  qxsys::RemoveOpenPainter(opened[0].libraryPath + u"\\w_orders.win");
}

TEST_F(BrowserUsesTest, ObjectsThatReferToEachOtherStopAtTheLineLimit) {
  OpenUses();
  HTREEITEM root = TreeView_GetRoot(Left());
  Expand(root);
  HTREEITEM ping = ChildNamed(Left(), root, u"u_ping");
  ObjectTreeCommand(Tree(), 3216, ping);
  EXPECT_EQ(kObjectTreeLimit, static_cast<LONG>(TreeView_GetCount(Left())));
  // Deepest first: each line holds the other object, down to the last line inserted.
  HTREEITEM at = ping;
  int depth = 0;
  for (HTREEITEM child = TreeView_GetChild(Left(), at); child; child = TreeView_GetChild(Left(), at), ++depth) at = child;
  EXPECT_EQ(kObjectTreeLimit - 3, depth);
  // A full tree opens further branches empty.
  HTREEITEM refs = ChildNamed(Left(), root, u"u_refs");
  EXPECT_TRUE(Expand(refs).empty());
  EXPECT_EQ(kObjectTreeLimit, static_cast<LONG>(TreeView_GetCount(Left())));
}

TEST_F(BrowserUsesTest, AnUnreadableTimeShowsTheLastSecondOf1999) {
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2((HostPath() / "sample" / "app.qxl").c_str(), &db, SQLITE_OPEN_READWRITE,
                                       nullptr));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "UPDATE entries SET modified = -1 WHERE key = 'U_REFS.UDO'", nullptr, nullptr,
                                    nullptr));
  sqlite3_close(db);
  OpenUses();
  HTREEITEM root = TreeView_GetRoot(Left());
  Expand(root);
  BrowserObjectNode* refs = UsesNode(Left(), ChildNamed(Left(), root, u"u_refs"));
  BrowserObjectNode* ping = UsesNode(Left(), ChildNamed(Left(), root, u"u_ping"));
  ASSERT_NE(nullptr, refs);
  ASSERT_NE(nullptr, ping);
  ShrTime last{99, 11, 31, 23, 59, 59};
  WCHAR expected[121] = {};
  ShrFormatFileTime(&last, Tree()->dateFormat, expected, 121);
  EXPECT_EQ(std::u16string(expected), std::u16string(refs->dateText));
  EXPECT_NE(std::u16string::npos, std::u16string(expected).find(u"1999"));
  EXPECT_NE(std::u16string(expected), std::u16string(ping->dateText));
}

}  // namespace
