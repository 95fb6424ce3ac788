// The "Orvalang" branch in the IDE's system tree, as the host shows it: filled from the machine as a person
// opens it, kept apart from the IDE's handling of the tree, and dragged into the script window.
#include <automation.h>
#include <qxhost/host.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/text.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "objectbrowser/orvalang_browser.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

namespace {

// A row of the tree as a person sees it: found where it is drawn, so that the branch's rows count too.
struct ShownRow {
  HTREEITEM item;
  std::u16string text;
  // Left edge of the label in client coordinates. It stands in for the depth of the row, since
  // deeper rows are indented further.
  LONG left;
};

// Reads the rows by hit testing instead of walking the items, because the tree's own navigation
// does not report the branch. Only rows within the client area are found, so a row scrolled out of
// view is missing from the result.
std::vector<ShownRow> ShownRows(HWND tree) {
  std::vector<ShownRow> rows;
  int height = static_cast<int>(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
  RECT client{};
  GetClientRect(tree, &client);
  // Probes the middle of each row: with a height of 16 the points are y = 8, 24, 40 and so on. A
  // height of 0 ends the loop at once, where it would otherwise never advance.
  for (int y = height / 2; height > 0 && y < client.bottom; y += height) {
    TVHITTESTINFO hit{};
    hit.pt = {client.right / 2, y};
    HTREEITEM item = TreeView_HitTest(tree, &hit);
    // The rows are drawn without gaps, so the first miss means that the list has ended.
    if (!item) break;
    WCHAR text[4001] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 4000;
    TreeView_GetItem(tree, &tv);
    RECT label{};
    // TRUE asks for the rectangle of the text alone. The full row rectangle would give the same
    // left edge at every depth.
    TreeView_GetItemRect(tree, item, &label, TRUE);
    rows.push_back({item, text, label.left});
  }
  return rows;
}

// The shown rows directly below a row.
std::vector<ShownRow> ShownChildren(HWND tree, HTREEITEM parent) {
  std::vector<ShownRow> rows = ShownRows(tree), children;
  auto at = std::find_if(rows.begin(), rows.end(), [&](const ShownRow& row) { return row.item == parent; });
  if (at == rows.end()) return children;
  LONG childLeft = -1;
  // Goes on while rows are indented deeper than the parent, so it stops at the next sibling or
  // ancestor. With the parent at 20, children at 40 and grandchildren at 60, the first row sets
  // childLeft to 40 and the rows at 60 are passed over.
  for (auto next = at + 1; next != rows.end() && next->left > at->left; ++next) {
    if (childLeft < 0) childLeft = next->left;
    if (next->left == childLeft) children.push_back(*next);
  }
  return children;
}

std::vector<std::u16string> Texts(const std::vector<ShownRow>& rows) {
  std::vector<std::u16string> texts;
  for (const ShownRow& row : rows) texts.push_back(row.text);
  return texts;
}

HTREEITEM ShownChild(HWND tree, HTREEITEM parent, std::u16string_view text) {
  // With a null parent every shown row is searched, at any depth, and the first with the text
  // wins. A text that occurs in several folders therefore needs its parent given.
  for (const ShownRow& row : parent ? ShownChildren(tree, parent) : ShownRows(tree))
    if (row.text == text) return row.item;
  return nullptr;
}

int ImageOf(HWND tree, HTREEITEM item) {
  TVITEMW tv{};
  tv.mask = TVIF_IMAGE;
  tv.hItem = item;
  TreeView_GetItem(tree, &tv);
  return tv.iImage;
}

class OrvalangBranchTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_host = qxhost::IdeHost::Create();
    ASSERT_NE(nullptr, m_host);
    // The window has to be shown, because the helpers above find rows where the tree displays
    // them.
    ShowWindow(m_host->Frame(), SW_SHOWNORMAL);
    // The branch of the painter code this program holds: a second copy of it, loaded by name, would not share
    // its window objects with this one.
    m_tree = m_host->OpenSystemTree(PL_OrvalangBrowser);
    ASSERT_NE(nullptr, m_tree);
    // Found by its shown text, as the tree's navigation would not return it. On failure the
    // rendered parent window is printed to show what came up instead.
    m_root = ShownChild(m_tree, nullptr, u"Orvalang");
    ASSERT_NE(nullptr, m_root) << text::ToUtf8(automation::Render(GetParent(m_tree)));
  }
  void TearDown() override {
    // The host goes first, while the sandbox it was created in still exists.
    m_host.reset();
    DriveSandbox::TearDown();
  }

  // Opens the rows of the path below the root, as a person clicks their buttons; the last one.
  HTREEITEM Open(std::initializer_list<std::u16string_view> path) {
    HTREEITEM item = m_root;
    // An empty path opens the root alone and returns it.
    EXPECT_TRUE(automation::ExpandTreeItem(m_tree, item));
    for (std::u16string_view text : path) {
      item = ShownChild(m_tree, item, text);
      EXPECT_NE(nullptr, item) << text::ToUtf8(text);
      if (!item) return nullptr;
      // Rows opened by an earlier call are left as they are, so tests can call Open repeatedly
      // with paths that share their first folders.
      if (TreeView_GetItemState(m_tree, item, TVIS_EXPANDED) & TVIS_EXPANDED) continue;
      EXPECT_TRUE(automation::ExpandTreeItem(m_tree, item)) << text::ToUtf8(text);
    }
    return item;
  }

  std::vector<std::u16string> Under(HTREEITEM item) { return Texts(ShownChildren(m_tree, item)); }

  std::unique_ptr<qxhost::IdeHost> m_host;
  HWND m_tree = nullptr;
  HTREEITEM m_root = nullptr;
  testkit::AutomationGuard m_guard;
};

TEST_F(OrvalangBranchTest, TheRootFollowsTheIdeItemsAndDataTypesAreFilledOnceSorted) {
  EXPECT_EQ((std::vector<std::u16string>{u"Objects", u"Variables", u"Orvalang"}), Texts(ShownRows(m_tree)));
  Open({});
  EXPECT_EQ((std::vector<std::u16string>{u"System Classes", u"System Functions", u"Enumerations", u"Data Types"}),
            Under(m_root));

  HTREEITEM types = ShownChild(m_tree, m_root, u"Data Types");
  // The image is read before the folder is opened, to be compared with the open one and again
  // after it is closed.
  int closed = ImageOf(m_tree, types);
  Open({u"Data Types"});
  int open = ImageOf(m_tree, types);
  EXPECT_NE(closed, open) << "an open folder shows open";
  const std::vector<std::u16string> expected = {
      u"any",    u"blob",    u"boolean", u"byte",   u"char",     u"character", u"date",        u"datetime",
      u"dec",    u"decimal", u"double",  u"int",    u"integer",  u"long",      u"longlong",    u"longptr",
      u"real",   u"string",  u"time",    u"uint",   u"ulong",    u"unsignedint", u"unsignedinteger", u"unsignedlong"};
  EXPECT_EQ(expected, Under(types));

  // Closes and reopens the folder. A second fill on reopening would show up as doubled names in
  // the comparison that follows.
  EXPECT_TRUE(automation::ExpandTreeItem(m_tree, types, false));
  EXPECT_EQ(closed, ImageOf(m_tree, types));
  EXPECT_TRUE(automation::ExpandTreeItem(m_tree, types));
  EXPECT_EQ(expected, Under(types)) << "filled once";
  EXPECT_EQ(open, ImageOf(m_tree, types));
}

TEST_F(OrvalangBranchTest, ASystemClassHasItsPropertiesEventsAndFunctions) {
  HTREEITEM classes = Open({u"System Classes"});
  std::vector<std::u16string> names = Under(classes);
  ASSERT_FALSE(names.empty());
  // The order is checked without regard to case, with the strict "less than" form that is_sorted
  // requires.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                             [](const auto& a, const auto& b) { return text::CompareNoCase(a, b) < 0; }));
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), u"window"));
  // This class is left out of the list, although the tree has a System Functions folder.
  EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), u"systemfunctions"));

  HTREEITEM window = Open({u"System Classes", u"window"});
  EXPECT_EQ((std::vector<std::u16string>{u"Properties", u"Events", u"Functions"}), Under(window));

  std::vector<std::u16string> properties = Under(Open({u"System Classes", u"window", u"Properties"}));
  // A count of exactly 1 proves that the line is there and that it was not added twice. The lines
  // read type first, then name, with brackets after the name of an array.
  for (std::u16string_view line : {u"string title", u"windowtype windowtype", u"windowobject control[]"})
    EXPECT_EQ(1, std::count(properties.begin(), properties.end(), line)) << text::ToUtf8(line);
  EXPECT_TRUE(std::is_sorted(properties.begin(), properties.end(),
                             [](const auto& a, const auto& b) { return text::CompareNoCase(a, b) < 0; }));

  std::vector<std::u16string> events = Under(Open({u"System Classes", u"window", u"Events"}));
  EXPECT_EQ(1, std::count(events.begin(), events.end(), u"open ( )"));
  EXPECT_EQ(1, std::count(events.begin(), events.end(),
                          u"resize ( unsignedlong sizetype, integer newwidth, integer newheight )"));

  std::vector<std::u16string> functions = Under(Open({u"System Classes", u"window", u"Functions"}));
  // Two spaces separate the closing parenthesis from the return clause; the paste cases below use
  // the same form.
  EXPECT_EQ(1, std::count(functions.begin(), functions.end(), u"move ( integer x, integer y )  returns integer"));
  EXPECT_EQ(0, std::count(functions.begin(), functions.end(), u"__layoutcontrols ( )")) << "private and hidden";
  EXPECT_EQ(1, std::count(functions.begin(), functions.end(), u"timer ( double interval )  returns integer"))
      << "protected ones stay";
}

TEST_F(OrvalangBranchTest, EnumerationValuesKeepTheMachinesOrder) {
  std::vector<std::u16string> enumerations = Under(Open({u"Enumerations"}));
  EXPECT_EQ(u"alignment", enumerations.front());
  EXPECT_EQ(u"windowtype", enumerations.back());
  // Sorting would put Child! before Main!, so this sequence shows that values, unlike classes and
  // properties, are not put in alphabetical order.
  EXPECT_EQ((std::vector<std::u16string>{u"Main!", u"Child!", u"Popup!", u"Response!", u"MDI!", u"MDIHelp!"}),
            Under(Open({u"Enumerations", u"windowtype"})));
  std::vector<std::u16string> functions = Under(Open({u"System Functions"}));
  EXPECT_EQ(1, std::count(functions.begin(), functions.end(), u"upper ( string source )  returns string"));
}

TEST_F(OrvalangBranchTest, PasteTextsLeaveOutTheReturnClauseOnly) {
  struct Case {
    std::u16string_view prototype, paste;
  };
  // Each parameter becomes a comment, and the blank before the opening parenthesis goes. The
  // parameter "returnsize" checks that the return clause is recognized as a clause of its own:
  // cutting at the first "return" would lose the end of the argument list.
  const Case kCases[] = {
      {u"move ( integer x, integer y )  returns integer", u"move( /*integer x*/, /*integer y */)"},
      {u"of_size ( long returnsize )", u"of_size( /*long returnsize */)"},
      {u"of_size ( long returnsize )  returns long", u"of_size( /*long returnsize */)"},
      {u"setfocus ( )  returns integer", u"setfocus( )"},
      {u"timer ( )", u"timer( )"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.prototype));
    // The first argument may be null here, as the expected text follows from the prototype alone.
    EXPECT_EQ(c.paste, qxlib::browser::OrvalangPasteText(nullptr, c.prototype));
  }
}

TEST_F(OrvalangBranchTest, ADraggedLeafLandsInTheScriptWindow) {
  HWND editor = m_host->OpenScriptEditor();
  ASSERT_NE(nullptr, editor);
  struct Case {
    // The arrays behind these lists live as long as kCases, since they are initialized in place. A
    // Case copied to outlive it would hold a dangling path.
    std::initializer_list<std::u16string_view> path;
    std::u16string_view leaf, dropped;
  };
  const Case kCases[] = {
      {{u"Data Types"}, u"integer", u"integer"},
      {{u"Enumerations", u"windowtype"}, u"Popup!", u"Popup!"},
      {{u"System Classes", u"window", u"Properties"}, u"windowobject control[]", u"control[]"},
      {{u"System Classes", u"window", u"Functions"}, u"move ( integer x, integer y )  returns integer",
       u"move( /*integer x*/, /*integer y */)"},
      {{u"System Classes", u"window", u"Functions"}, u"setfocus ( )  returns integer", u"setfocus( )"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.leaf));
    // Clears what the case before dropped, so that the comparison sees this drop alone.
    SetWindowTextW(editor, u"");
    HTREEITEM leaf = ShownChild(m_tree, Open(c.path), c.leaf);
    ASSERT_NE(nullptr, leaf);
    // Starts as no effect, so the check for a copy fails if the drag never began and the handler
    // did not run.
    DWORD offered = DROPEFFECT_NONE;
    // Set up before the drag, because DragTreeItem returns only after the drag is over, and the
    // hover and the drop must happen during it.
    m_guard.On(automation::ModalKind::Drag, u"", [&](const automation::Modal&) {
      offered = automation::DragOver(editor, {5, 5});
      automation::DropOn(editor, {5, 5});
    });
    EXPECT_TRUE(automation::DragTreeItem(m_tree, leaf));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), offered);
    WCHAR text[300] = {};
    GetWindowTextW(editor, text, 300);
    // What lands can differ from the row's text: a property drops its name without the type,
    // "control[]" for "windowobject control[]", and a function its paste text.
    EXPECT_EQ(c.dropped, std::u16string_view(text));
  }
  // Folders carry no text: nothing starts.
  EXPECT_TRUE(automation::DragTreeItem(m_tree, ShownChild(m_tree, m_root, u"Data Types")));
}

TEST_F(OrvalangBranchTest, TheIdeNeverHearsOfTheBranchAndTheRightButtonNeverReachesTheTree) {
  HTREEITEM objects = ShownChild(m_tree, nullptr, u"Objects");
  ASSERT_TRUE(automation::ExpandTreeItem(m_tree, objects));
  HTREEITEM button = ShownChild(m_tree, objects, u"cb_ok");
  ASSERT_TRUE(automation::SelectTreeItem(m_tree, button));
  // Taking the notices also empties the list, so each later comparison covers just the actions
  // since the previous call.
  std::vector<std::u16string> notices = m_host->TakeSystemTreeNotices();
  EXPECT_EQ(1, std::count(notices.begin(), notices.end(), u"click cb_ok"));
  EXPECT_EQ(1, std::count(notices.begin(), notices.end(), u"selection changed cb_ok"));

  // From the IDE's item to the branch: the IDE hears its item left, the branch's side blank.
  HTREEITEM types = Open({u"Data Types"});
  // Selecting finds no caret afterwards: the IDE's walk of the tree never answers the branch.
  EXPECT_FALSE(automation::SelectTreeItem(m_tree, types));
  // The item's state does show the selection, which is why it is asked for directly instead of
  // through the caret.
  EXPECT_TRUE(TreeView_GetItemState(m_tree, types, TVIS_SELECTED) & TVIS_SELECTED);
  notices = m_host->TakeSystemTreeNotices();
  // The IDE still hears one changing and one changed notice, but neither names the branch's row.
  EXPECT_EQ((std::vector<std::u16string>{u"selection changing (none)", u"selection changed (none)"}), notices);
  // Within the branch: nothing at all.
  automation::SelectTreeItem(m_tree, ShownChild(m_tree, types, u"long"));
  ASSERT_TRUE(automation::DoubleClickTreeItem(m_tree, ShownChild(m_tree, types, u"int")));
  EXPECT_EQ(std::vector<std::u16string>{}, m_host->TakeSystemTreeNotices());

  // The right button: no notice, no menu, no selection, on the IDE's items as on the branch's.
  ASSERT_TRUE(automation::RightClickTreeItem(m_tree, button));
  ASSERT_TRUE(automation::RightClickTreeItem(m_tree, ShownChild(m_tree, types, u"long")));
  EXPECT_EQ(std::vector<std::u16string>{}, m_host->TakeSystemTreeNotices());
  // cb_ok lost its selection when the branch was entered, and the right click must not have given
  // it back.
  EXPECT_FALSE(TreeView_GetItemState(m_tree, button, TVIS_SELECTED) & TVIS_SELECTED);
}

TEST_F(OrvalangBranchTest, WalkingTheTreeNeverFindsTheBranch) {
  HTREEITEM types = Open({u"Data Types"});
  HTREEITEM variables = ShownChild(m_tree, nullptr, u"Variables");
  // Variables counts as the last item at the top level, although the Orvalang row is drawn below
  // it.
  EXPECT_EQ(nullptr, TreeView_GetNextSibling(m_tree, variables));
  EXPECT_EQ(nullptr, TreeView_GetChild(m_tree, m_root));
  EXPECT_EQ(nullptr, TreeView_GetChild(m_tree, types));
  EXPECT_EQ(nullptr, TreeView_GetParent(m_tree, types));
  // Render does not show the branch, so tests must read it through ShownRows. Finding Variables
  // first makes sure the missing name is not due to an empty rendering.
  std::u16string rendered = automation::Render(m_tree);
  EXPECT_NE(std::u16string::npos, rendered.find(u"Variables"));
  EXPECT_EQ(std::u16string::npos, rendered.find(u"Orvalang"));
  // Selecting a branch item leaves no caret for the IDE either.
  automation::SelectTreeItem(m_tree, types);
  EXPECT_TRUE(TreeView_GetItemState(m_tree, types, TVIS_SELECTED) & TVIS_SELECTED);
  EXPECT_EQ(nullptr, TreeView_GetSelection(m_tree));
}

TEST_F(OrvalangBranchTest, AFillPutsBackTheTargetsSessionAndFreesItsOwn) {
  SysTargetRecord* target = SysGetTarget(SysGetContext());
  ASSERT_NE(nullptr, target);
  ASSERT_EQ(nullptr, SysGetContext()->vm) << "the IDE's record has no session: each fill opens one";
  // The name serves as a mark: finding it in the session's library list later identifies the
  // session as the one opened here.
  std::u16string library = Path(u"none.qxl");
  LPCWSTR libraries[] = {library.c_str()};
  void* own = VmOpenSession(nullptr, 0, libraries, 1, target->context.pool, 0, nullptr, nullptr);
  ASSERT_NE(nullptr, own);
  // Puts a session in the place that a fill uses for its own, so that the fills below have
  // something to put back.
  target->context.vm = own;
  Open({u"Enumerations", u"pointer"});
  Open({u"System Functions"});
  EXPECT_EQ(own, target->context.vm);
  LONG count = 0;
  // Asking the session for its libraries shows that it is still open and unchanged, which the
  // equal pointer alone would not prove.
  LPWSTR* list = VmGetLibraryList(own, &count);
  ASSERT_EQ(1, count);
  EXPECT_EQ(library, std::u16string(list[0]));
  // The list is released through the session, so this has to come before the session itself is
  // freed.
  VmFree(own, list);
  // Cleared before the session is freed, so that the record never points at released memory and
  // the next fill starts without a session.
  target->context.vm = nullptr;
  ShrHeapFree(target->context.pool, own);
  Open({u"System Classes", u"menu"});
  // With no session beforehand, the fill must leave null behind and not the session it opened for
  // itself.
  EXPECT_EQ(nullptr, target->context.vm);
}

TEST(OrvalangBrowserExport, ATreeWithoutParentIsRefused) {
  // Runs without the fixture: the null arguments are refused before any host or tree is needed.
  EXPECT_EQ(E_INVALIDARG, PL_OrvalangBrowser(nullptr, nullptr));
}

}  // namespace
