// Automation of the common controls: a tree browser of a few hundred items driven as a person drives it, list
// rows clicked, checked and renamed, property pages walked, and the text renderings of them all.
#include <windows.h>
#include <automation.h>

#include <array>

#include <testkit/automation_guard.h>

#include "notify_log.h"

namespace {

using Seq = std::vector<std::string>;

// A browser window's side of a tree: nodes are filled on their first expansion, then sorted by callback.
class TreeBrowserTest : public notifylog::NotifyTest {
 protected:
  // With 3 targets of 3 libraries each, 30 entries per library bring the full tree to 4 + 9 + 270
  // = 283 items. Entry labels have two digits, so sorting them by text matches numeric order only
  // up to 99.
  static constexpr int kEntries = 30;

  // The tree is a child of Parent(), so the base class sets up first. TVN_DELETEITEMW is answered
  // but left out of the Only list: deletions are counted in m_deleted and are not part of the
  // expected sequences.
  void SetUp() override {
    NotifyTest::SetUp();
    m_tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES |
                                                      TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS,
                             0, 0, 300, 400, Parent(), reinterpret_cast<HMENU>(100), nullptr, nullptr);
    Describe([this](NMHDR* header) { return Detail(header); });
    Only({TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW, TVN_SELCHANGINGW, TVN_SELCHANGEDW, NM_CLICK, NM_DBLCLK, NM_RCLICK,
          TVN_BEGINLABELEDITW, TVN_ENDLABELEDITW, TVN_BEGINDRAGW});
    Answer(TVN_ITEMEXPANDINGW, [this](NMHDR* header) { return Expanding(reinterpret_cast<NMTREEVIEWW*>(header)); });
    // A nonzero answer makes the control keep the edited text; with 0 a rename would be dropped.
    Answer(TVN_ENDLABELEDITW, [](NMHDR*) { return 1; });
    Answer(TVN_DELETEITEMW, [this](NMHDR*) {
      ++m_deleted;
      return 1;
    });
    // Workspace takes data 0 and the targets 1 to 3. They exist before any expansion, so opening
    // the root does not count as a fill.
    m_root = Insert(TVI_ROOT, u"Workspace", true);
    for (int t = 1; t <= 3; ++t) Insert(m_root, text::Format(u"target%d", t), true);
  }

  // Appends an item whose data is its index in m_labels, so the index is read before the label is
  // pushed: target3, the fourth item, gets 3. A folder gets cChildren = 1, which gives it an
  // expand button while it still has no child; that is what lets the first expansion trigger the
  // fill.
  HTREEITEM Insert(HTREEITEM parent, const std::u16string& label, bool folder) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(label.c_str());
    insert.item.cChildren = folder ? 1 : 0;
    insert.item.lParam = static_cast<LPARAM>(m_labels.size());
    HTREEITEM item = TreeView_InsertItem(m_tree, &insert);
    m_labels.push_back(text::ToUtf8(label));
    return item;
  }

  // Data outside the table gives "?" instead of an access past its end.
  std::string Label(LPARAM param) { return param >= 0 && static_cast<size_t>(param) < m_labels.size() ? m_labels[param] : "?"; }

  // Turns a notification into the text logged after its name. Selection, expansion and drag
  // notifications go through the item's data and so show the label given at insertion, while label
  // edits show the text carried by the notification. That text is null when an edit is cancelled.
  std::string Detail(NMHDR* header) {
    auto* tv = reinterpret_cast<NMTREEVIEWW*>(header);
    switch (header->code) {
      case TVN_ITEMEXPANDINGW:
      case TVN_ITEMEXPANDEDW:
        return std::string(tv->action == TVE_EXPAND ? "expand " : "collapse ") + Label(tv->itemNew.lParam);
      case TVN_SELCHANGINGW:
      case TVN_SELCHANGEDW:
      case TVN_BEGINDRAGW:
        return Label(tv->itemNew.lParam);
      case TVN_BEGINLABELEDITW:
      case TVN_ENDLABELEDITW: {
        auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
        return info->item.pszText ? text::ToUtf8(info->item.pszText) : "(null)";
      }
      default: return "";
    }
  }

  // First expansion: read the children, expand the node itself, sort; the answer stops the control's own.
  LRESULT Expanding(NMTREEVIEWW* tv) {
    HTREEITEM node = tv->itemNew.hItem;
    // Returning 0 leaves the work to the control. This also ends the recursion: TreeView_Expand
    // below sends TVN_ITEMEXPANDING for the same node again, and by then the node has children.
    if (tv->action != TVE_EXPAND || TreeView_GetChild(m_tree, node)) return 0;
    ++m_fills;
    std::string label = Label(tv->itemNew.lParam);
    // The size test comes first so that compare never starts before the beginning of the label.
    // "target1_lib2.qxl" is a library and gets entries, while "target1" gets libraries.
    bool library = label.size() > 4 && label.compare(label.size() - 4, 4, ".qxl") == 0;
    if (!library) {
      for (int l = 3; l >= 1; --l) Insert(node, text::FromUtf8(label) + text::Format(u"_lib%d.qxl", l), true);
    } else {
      for (int e = kEntries; e >= 1; --e) Insert(node, text::Format(u"w_%02d", e), false);
    }
    // The nested call sends its own expanding and expanded pair. Its nonzero result, returned at
    // the end, stops the outer expansion, so the log shows two TVN_ITEMEXPANDING and one
    // TVN_ITEMEXPANDED.
    LRESULT expanded = TreeView_Expand(m_tree, node, TVE_EXPAND);
    // The comparison gives -1, 0 or 1 from two tests. Subtracting the LPARAMs and narrowing to int
    // could lose the sign.
    TVSORTCB sort{node, [](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a > b) - static_cast<int>(a < b); }, 0};
    TreeView_SortChildrenCB(m_tree, &sort, FALSE);
    // Children were inserted in reverse; sorting by data restores insertion order, so sort again by text.
    TreeView_SortChildren(m_tree, node, FALSE);
    return expanded;
  }

  HWND m_tree = nullptr;
  HTREEITEM m_root = nullptr;
  // Indexed by item data, so entries are only appended. A rename does not touch it.
  std::vector<std::string> m_labels;
  // Goes up once per node filled: 3 targets and 9 libraries make 12.
  int m_fills = 0;
  int m_deleted = 0;
};

// Opens the whole tree level by level, then selects, collapses, renames and drags single items,
// clearing the log before each step whose notifications are compared.
TEST_F(TreeBrowserTest, ExpandAndSelectThroughAutomationAsABrowserSeesIt) {
  ASSERT_TRUE(automation::ExpandTreeItem(m_tree, m_root));
  EXPECT_EQ((Seq{"TVN_ITEMEXPANDING expand Workspace", "TVN_ITEMEXPANDED expand Workspace"}), Seen())
      << "children that exist already are shown without a fill";
  // Open every target and every library: a few hundred items.
  for (int t = 1; t <= 3; ++t) {
    // The path can be found only once its parent has been expanded, because the children do not
    // exist before that. The loops therefore open each target before looking for its libraries.
    HTREEITEM target = automation::FindTreeItem(m_tree, text::Format(u"Workspace/target%d", t));
    ASSERT_NE(nullptr, target);
    ASSERT_TRUE(automation::ExpandTreeItem(m_tree, target));
    for (int l = 1; l <= 3; ++l) {
      HTREEITEM library = automation::FindTreeItem(m_tree, text::Format(u"Workspace/target%d/target%d_lib%d.qxl", t, t, l));
      ASSERT_NE(nullptr, library);
      ClearSeen();
      ASSERT_TRUE(automation::ExpandTreeItem(m_tree, library));
      std::string name = text::ToUtf8(text::Format(u"target%d_lib%d.qxl", t, l));
      EXPECT_EQ((Seq{"TVN_ITEMEXPANDING expand " + name, "TVN_ITEMEXPANDING expand " + name,
                     "TVN_ITEMEXPANDED expand " + name}),
                Seen())
          << "the browser's own expansion inside the person's, which it then stops";
    }
  }
  EXPECT_EQ(4u + 9u + 9u * kEntries, TreeView_GetCount(m_tree));
  EXPECT_EQ(12, m_fills);

  // The last entry of the last library lies far below the 400 pixel window, so selecting it has to
  // scroll the tree.
  HTREEITEM entry = automation::FindTreeItem(m_tree, u"Workspace/target3/target3_lib3.qxl/w_30");
  ASSERT_NE(nullptr, entry);
  ClearSeen();
  ASSERT_TRUE(automation::SelectTreeItem(m_tree, entry));
  EXPECT_EQ((Seq{"NM_CLICK", "TVN_SELCHANGING w_30", "TVN_SELCHANGED w_30"}), Seen());
  EXPECT_EQ(entry, TreeView_GetSelection(m_tree));
  RECT rect{};
  EXPECT_TRUE(TreeView_GetItemRect(m_tree, entry, &rect, TRUE));
  EXPECT_GE(rect.top, 0) << "scrolled into view";
  EXPECT_LT(rect.bottom, 400);

  // A library already read only opens and closes.
  HTREEITEM library = automation::FindTreeItem(m_tree, u"Workspace/target1/target1_lib2.qxl");
  ClearSeen();
  ASSERT_TRUE(automation::ExpandTreeItem(m_tree, library, false));
  ASSERT_TRUE(automation::ExpandTreeItem(m_tree, library, true));
  EXPECT_EQ((Seq{"TVN_ITEMEXPANDING collapse target1_lib2.qxl", "TVN_ITEMEXPANDED collapse target1_lib2.qxl",
                 "TVN_ITEMEXPANDING expand target1_lib2.qxl", "TVN_ITEMEXPANDED expand target1_lib2.qxl"}),
            Seen());
  EXPECT_EQ(12, m_fills);

  ClearSeen();
  // The handle stays valid through the rename, so the drag below uses it again. The drag logs w_01
  // rather than w_first because Detail looks the name up by item data.
  HTREEITEM first = automation::FindTreeItem(m_tree, u"Workspace/target1/target1_lib2.qxl/w_01");
  ASSERT_TRUE(automation::RenameTreeItem(m_tree, first, u"w_first"));
  EXPECT_EQ((Seq{"TVN_BEGINLABELEDIT w_01", "TVN_ENDLABELEDIT w_first"}), Seen());
  EXPECT_NE(nullptr, automation::FindTreeItem(m_tree, u"Workspace/target1/target1_lib2.qxl/w_first"));
  ClearSeen();
  ASSERT_TRUE(automation::DragTreeItem(m_tree, first));
  EXPECT_EQ((Seq{"TVN_BEGINDRAG w_01"}), Seen()) << "the record's data names the item";
  // The tree is destroyed while the fixture and its answers still exist, so each of the 283
  // TVN_DELETEITEMW notifications reaches the counter.
  DestroyWindow(m_tree);
  EXPECT_EQ(static_cast<int>(4 + 9 + 9 * kEntries), m_deleted) << "every record is let go";
}

TEST_F(TreeBrowserTest, TheRenderingShowsOpenItemsIndentedWithTheirState) {
  automation::ExpandTreeItem(m_tree, m_root);
  HTREEITEM target = automation::FindTreeItem(m_tree, u"Workspace/target2");
  automation::ExpandTreeItem(m_tree, target);
  TVITEMW bold{};
  bold.mask = TVIF_STATE;
  bold.hItem = target;
  // The state image index sits in bits 12 to 15, so 3 becomes 0x3000. The mask must name both the
  // bold bit and the image bits, or the control ignores them.
  bold.state = TVIS_BOLD | INDEXTOSTATEIMAGEMASK(3);
  bold.stateMask = TVIS_BOLD | TVIS_STATEIMAGEMASK;
  TreeView_SetItem(m_tree, &bold);
  automation::SelectTreeItem(m_tree, automation::FindTreeItem(m_tree, u"Workspace/target2/target2_lib1.qxl"));
  EXPECT_EQ(
      "SysTreeView32 #100 [focused]\n"
      "  - \"Workspace\" [expanded]\n"
      "    - \"target1\" [collapsed]\n"
      "    - \"target2\" [expanded bold state 3]\n"
      "      - \"target2_lib1.qxl\" [collapsed selected]\n"
      "      - \"target2_lib2.qxl\" [collapsed]\n"
      "      - \"target2_lib3.qxl\" [collapsed]\n"
      "    - \"target3\" [collapsed]\n",
      automation::RenderUtf8(m_tree));
}

class ListAutomationTest : public notifylog::NotifyTest {
 protected:
  // Columns are added before rows because the texts for columns 1 and 2 need their columns to
  // exist. The final ClearSeen drops what filling the list has logged.
  void SetUp() override {
    NotifyTest::SetUp();
    m_list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, 0, 0, 400,
                             200, Parent(), reinterpret_cast<HMENU>(200), nullptr, nullptr);
    for (auto [index, title] : std::vector<std::pair<int, const char16_t*>>{{0, u"Name"}, {1, u"Size"}, {2, u"Type"}}) {
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.pszText = const_cast<LPWSTR>(title);
      column.cx = 100;
      ListView_InsertColumn(m_list, index, &column);
    }
    const std::vector<std::array<const char16_t*, 3>> rows = {
        {u"w_main", u"120", u"Window"}, {u"d_orders", u"80", u"Gridlet"}, {u"f_total", u"9", u"Function"}};
    for (size_t i = 0; i < rows.size(); ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = static_cast<int>(i);
      item.pszText = const_cast<LPWSTR>(rows[i][0]);
      item.lParam = static_cast<LPARAM>(i);
      ListView_InsertItem(m_list, &item);
      ListView_SetItemText(m_list, static_cast<int>(i), 1, const_cast<LPWSTR>(rows[i][1]));
      ListView_SetItemText(m_list, static_cast<int>(i), 2, const_cast<LPWSTR>(rows[i][2]));
    }
    ClearSeen();
  }
  HWND m_list = nullptr;
};

// The sort a browser runs on a header click: by the clicked column's text.
HWND g_sortedList = nullptr;
// The comparison is a plain callback and cannot capture, so the list and column reach it through
// these globals. The column click handler sets both right before it sorts.
int g_sortColumn = 0;

TEST_F(ListAutomationTest, ColumnClicksSortAndRowsAreCheckedAndRenamed) {
  Answer(LVN_COLUMNCLICK, [this](NMHDR* header) -> LRESULT {
    g_sortedList = m_list;
    g_sortColumn = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
    // ListView_SortItemsEx passes row indexes, not item data, so the callback can read the texts
    // of both rows directly.
    ListView_SortItemsEx(
        m_list,
        [](LPARAM a, LPARAM b, LPARAM) {
          WCHAR first[32], second[32];
          ListView_GetItemText(g_sortedList, static_cast<int>(a), g_sortColumn, first, 32);
          ListView_GetItemText(g_sortedList, static_cast<int>(b), g_sortColumn, second, 32);
          // Sizes compare as numbers: 9 - 80 is negative, so 9 comes first, whereas as text "120"
          // would precede "80" and "9". std::stoi throws on a text without a leading number, so
          // each size has to start with one.
          return g_sortColumn == 1 ? std::stoi(text::ToUtf8(first)) - std::stoi(text::ToUtf8(second))
                                   : lstrcmpiW(first, second);
        },
        0);
    return 1;
  });
  ASSERT_TRUE(automation::ClickColumn(m_list, 0));
  ListView_SetExtendedListViewStyle(m_list, LVS_EX_CHECKBOXES);
  int row = automation::FindListRow(m_list, u"w_main");
  ASSERT_EQ(2, row) << "sorted by name";
  ASSERT_TRUE(automation::CheckListRow(m_list, row, true));
  ASSERT_TRUE(automation::SelectListRow(m_list, 0));
  // The control key adds row 1 to the selection and moves the focus there, so the rendering shows
  // rows 0 and 1 selected but only row 1 focused.
  ASSERT_TRUE(automation::SelectListRow(m_list, 1, MK_CONTROL));
  Answer(LVN_ENDLABELEDITW, [](NMHDR*) { return 1; });
  // The rename does not sort again: f_sum stays in row 1, between d_orders and w_main.
  ASSERT_TRUE(automation::RenameListRow(m_list, automation::FindListRow(m_list, u"f_total"), u"f_sum"));
  EXPECT_EQ(
      "SysListView32 #200 [report checkboxes focused]\n"
      "  columns: \"Name\" | \"Size\" | \"Type\"\n"
      "  - \"d_orders\" | \"80\" | \"Gridlet\" [selected unchecked]\n"
      "  - \"f_sum\" | \"9\" | \"Function\" [selected focused unchecked]\n"
      "  - \"w_main\" | \"120\" | \"Window\" [checked]\n",
      automation::RenderUtf8(m_list));
  ClearSeen();
  // From here on the log is narrowed to three codes, so the selection changes caused by the clicks
  // do not appear in the comparison.
  Only({NM_DBLCLK, LVN_ITEMACTIVATE, LVN_BEGINDRAG});
  ASSERT_TRUE(automation::DoubleClickListRow(m_list, 2));
  ASSERT_TRUE(automation::DragListRow(m_list, 0));
  EXPECT_EQ((Seq{"NM_DBLCLK", "LVN_ITEMACTIVATE", "LVN_BEGINDRAG"}), Seen());
}

}  // namespace
