// The commit dialogs' check-box file tree: item texts, linked and independent checking, select and deselect
// all, the link switch, lazy children and the folder images, as a tree-view control shows them.
#include <gtest/gtest.h>
#include <windows.h>

#include <automation.h>

#include <deque>
#include <string>

#include "framework/module_instance.h"
#include "sourcecontrolui/commit_file_tree.h"
#include "testkit/testkit.h"

namespace {

using SourceControlNS::FileStatusNode;

// Routes the tree's notifications to the model as the commit dialogs do.
LRESULT CALLBACK TreeParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The model pointer is null until Attach stores it; notifications sent before that go to the
  // default procedure.
  auto* model = reinterpret_cast<CCommitFileTree*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NOTIFY && model) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == TVN_ITEMEXPANDEDW) {
      // The record tells whether the item was opened or closed. The model needs both: it makes
      // missing children on opening and swaps the folder image either way.
      auto* record = reinterpret_cast<NMTREEVIEWW*>(lParam);
      model->OnExpanded(record->action, record->itemNew.hItem);
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Drives the model without a dialog: a plain parent window passes on the tree's notifications, and
// the tests change ticks by calling the model. They then compare what the control shows with the
// nodes' own checked values, which can differ, for instance for partly checked folders.
class CommitFileTreeTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = TreeParentProc;
    wc.lpszClassName = u"CommitFileTreeTestParent";
    // The result is not checked: when a later test in the same process finds the class already
    // registered, the window is created from that registration.
    RegisterClassW(&wc);
    m_parent = CreateWindowExW(0, wc.lpszClassName, u"files", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 600,
                               nullptr, nullptr, nullptr, nullptr);
    m_tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 0,
                             400, 600, m_parent, reinterpret_cast<HMENU>(1013), nullptr, nullptr);
    ASSERT_NE(nullptr, m_tree);
    // ws
    //   a         folder
    //     a1      modified
    //     a2      added
    //   b.srw     deleted
    //   c.srw     locked, unchanged
    //   d.srw     locked, modified
    m_ws = Node(nullptr, u"T:\\ws", 0, 1);
    m_a = Node(m_ws, u"T:\\ws\\a", 0, 1);
    m_a1 = Node(m_a, u"T:\\ws\\a\\a1.srw", 3, 2);
    m_a2 = Node(m_a, u"T:\\ws\\a\\a2.srw", 1, 2);
    m_b = Node(m_ws, u"T:\\ws\\b.srw", 2, 2);
    m_c = Node(m_ws, u"T:\\ws\\c.srw", 0, 2, 1);
    m_d = Node(m_ws, u"T:\\ws\\d.srw", 3, 2, 1);
  }

  // The window goes first, while the model is still alive, because the parent keeps a raw pointer
  // to the model and may still receive notifications during destruction.
  void TearDown() override {
    DestroyWindow(m_parent);
    m_model.reset();
    DriveSandbox::TearDown();
  }

  // Status comes before kind here. Nodes live in a deque, where adding another leaves earlier ones
  // in place, so tests may add nodes after SetUp without breaking any links.
  FileStatusNode* Node(FileStatusNode* parent, const char16_t* path, LONG status, LONG kind, LONG extra = 0) {
    FileStatusNode& node = m_nodes.emplace_back();
    node = {};
    // Cuts the path at MAX_PATH - 1 characters and always ends it with a terminator.
    lstrcpynW(node.path, path, MAX_PATH);
    node.status = status;
    node.kind = kind;
    node.extra = extra;
    node.checked = 1;
    node.parent = parent;
    if (parent) {
      // Walks to the empty slot after the last sibling, so children keep the order in which they
      // were added.
      FileStatusNode** link = &parent->firstChild;
      FileStatusNode* previous = nullptr;
      while (*link) {
        previous = *link;
        link = &(*link)->next;
      }
      *link = &node;
      node.previous = previous;
    }
    return &node;
  }

  // Stores the model in the parent window before filling the tree, so that expansions during the
  // filling already reach it. The expand and link settings are made first because they shape the
  // items built by Attach.
  CCommitFileTree& Attach(FileStatusNode* root, bool expandAll, LONG linkMode = CCommitFileTree::kLinked) {
    m_model = std::make_unique<CCommitFileTree>();
    SetWindowLongPtrW(m_parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_model.get()));
    m_model->SetExpandAll(expandAll);
    m_model->SetLinkMode(linkMode);
    m_model->Attach(root, m_tree, qxlib::ModuleInstance());
    return *m_model;
  }

  // Null means the node has no item, either because its folder has not been opened yet or because
  // the tree was cleared.
  HTREEITEM ItemOf(const FileStatusNode* node) const {
    return node->binding ? static_cast<TreeItemBinding*>(node->binding)->item : nullptr;
  }

  // The state image the control shows for the node's item.
  int Shown(const FileStatusNode* node) const {
    // The state image index sits in bits 12 and up of the item state. A node without an item gives
    // -1, which no image can give.
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_STATE;
    tv.hItem = ItemOf(node);
    tv.stateMask = TVIS_STATEIMAGEMASK;
    if (!tv.hItem || !TreeView_GetItem(m_tree, &tv)) return -1;
    return static_cast<int>((tv.state & TVIS_STATEIMAGEMASK) >> 12);
  }

  std::u16string Text(HTREEITEM item) const {
    // Large enough for the longest path with its suffix: 259 characters and 13 for "
    // (conflicted)".
    WCHAR buffer[400] = {};
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = 400;
    TreeView_GetItem(m_tree, &tv);
    return buffer;
  }

  int Image(HTREEITEM item) const {
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_IMAGE;
    tv.hItem = item;
    TreeView_GetItem(m_tree, &tv);
    return tv.iImage;
  }

  // Shown state image and `checked` of every node, in order ws, a, a1, a2, b, c, d.
  std::string States() const {
    // Each node gives its image and a sign for its checked value: "2+" is a partly checked folder
    // that counts as checked, "-1-" an unticked node without an item. The blank after the last one
    // is removed.
    std::string out;
    for (const FileStatusNode* node : {m_ws, m_a, m_a1, m_a2, m_b, m_c, m_d})
      out += std::to_string(Shown(node)) + (node->checked ? "+ " : "- ");
    out.pop_back();
    return out;
  }

  HWND m_parent = nullptr;
  HWND m_tree = nullptr;
  std::deque<FileStatusNode> m_nodes;
  std::unique_ptr<CCommitFileTree> m_model;
  FileStatusNode *m_ws, *m_a, *m_a1, *m_a2, *m_b, *m_c, *m_d;
};

TEST_F(CommitFileTreeTest, ItemTextsCarryTheStatusOrLockSuffix) {
  // A locked folder that exists as a folder is not marked.
  ASSERT_TRUE(CreateDirectoryW(Path(u"ws").c_str(), nullptr));
  // The folder has to exist on disk for this case; with its lock flag set as well, it still must
  // show the bare path.
  ASSERT_TRUE(CreateDirectoryW(Path(u"ws\\a").c_str(), nullptr));
  m_a->extra = 1;
  FileStatusNode* conflicted = Node(m_ws, u"T:\\ws\\e.srw", 4, 2);
  CCommitFileTree& model = Attach(m_ws, true);
  struct Case {
    const FileStatusNode* node;
    const char16_t* text;
  };
  // Node d is both locked and modified, and the status wins; c has no status, so its lock shows.
  const Case kCases[] = {
      {m_ws, u"T:\\ws"},
      {m_a, u"T:\\ws\\a"},
      {m_a1, u"T:\\ws\\a\\a1.srw (modified)"},
      {m_a2, u"T:\\ws\\a\\a2.srw (added)"},
      {m_b, u"T:\\ws\\b.srw (deleted)"},
      {m_c, u"T:\\ws\\c.srw (locked)"},
      {m_d, u"T:\\ws\\d.srw (modified)"},
      {conflicted, u"T:\\ws\\e.srw (conflicted)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    EXPECT_EQ(std::u16string(c.text), Text(ItemOf(c.node)));
    EXPECT_EQ(c.node->kind == 1 ? 1 : 2, Image(ItemOf(c.node))) << "open folders, files";
  }
  EXPECT_TRUE(model.HasLocked());
  EXPECT_EQ(0, TreeView_GetNextItem(m_tree, ItemOf(m_ws), TVGN_NEXT)) << "one top-level item";
}

TEST_F(CommitFileTreeTest, AFullLengthPathKeepsItsSuffixAndOnlyLocksSetHasLocked) {
  // Three characters and MAX_PATH - 4 more make 259, the longest path that fits a node with its
  // terminator. The item text is longer than MAX_PATH, so it must not be built in a buffer of that
  // size.
  std::u16string longPath = u"T:\\" + std::u16string(MAX_PATH - 4, u'x');
  FileStatusNode* tall = Node(m_ws, longPath.c_str(), 4, 2);
  // Removes the two locks made in SetUp, which leaves the conflict as the special state HasLocked
  // must not react to.
  m_c->extra = 0;
  m_d->extra = 0;
  CCommitFileTree& model = Attach(m_ws, true);
  EXPECT_EQ(longPath + u" (conflicted)", Text(ItemOf(tall)));
  EXPECT_FALSE(model.HasLocked());
}

TEST_F(CommitFileTreeTest, LinkedCheckingMovesFoldersAndContentsTogether) {
  CCommitFileTree& model = Attach(m_ws, true);
  EXPECT_EQ("3+ 3+ 3+ 3+ 3+ 3+ 3+", States());
  EXPECT_EQ(3, model.GetRootStateIndex());

  model.Toggle(ItemOf(m_a1));
  EXPECT_EQ("2+ 2+ 1- 3+ 3+ 3+ 3+", States()) << "partly checked folders still count as checked";
  EXPECT_EQ(2, model.GetRootStateIndex());

  // Folder a shows partly checked but its node is checked, so the toggle unticks it rather than
  // completing it. The top folder stays partly checked because of b, c and d.
  model.Toggle(ItemOf(m_a));
  EXPECT_EQ("2+ 1- 1- 1- 3+ 3+ 3+", States()) << "unchecking a folder unchecks everything below it";

  model.Toggle(ItemOf(m_a));
  EXPECT_EQ("3+ 3+ 3+ 3+ 3+ 3+ 3+", States());

  // Folder a goes blank after a1 and a2, the top folder with the last of the five. Ticking b
  // afterwards works upwards again and makes the top folder partly checked, while a stays blank.
  for (const FileStatusNode* node : {m_a1, m_a2, m_b, m_c, m_d}) model.Toggle(ItemOf(node));
  EXPECT_EQ("1- 1- 1- 1- 1- 1- 1-", States()) << "the last unchecked file unchecks the folders";
  EXPECT_FALSE(model.IsAnyChecked());
  model.Toggle(ItemOf(m_b));
  EXPECT_EQ("2+ 1- 1- 1- 3+ 1- 1-", States());
  EXPECT_TRUE(model.IsAnyChecked());
}

TEST_F(CommitFileTreeTest, IndependentCheckingChangesOnlyTheItem) {
  CCommitFileTree& model = Attach(m_ws, true, CCommitFileTree::kIndependent);
  model.Toggle(ItemOf(m_a));
  EXPECT_EQ("3+ 1- 3+ 3+ 3+ 3+ 3+", States());
  // Both folders are unticked now, yet the five files below keep their ticks, so the answer to
  // IsAnyChecked has to come from all levels and not from the top item.
  model.Toggle(ItemOf(m_ws));
  EXPECT_EQ("1- 1- 3+ 3+ 3+ 3+ 3+", States());
  EXPECT_TRUE(model.IsAnyChecked()) << "the files below stay ticked";
  for (const FileStatusNode* node : {m_a1, m_a2, m_b, m_c, m_d}) model.Toggle(ItemOf(node));
  EXPECT_FALSE(model.IsAnyChecked());
}

TEST_F(CommitFileTreeTest, SwitchingTheLinkModeChangesOnlyWhatIsShown) {
  CCommitFileTree& model = Attach(m_ws, true);
  model.Toggle(ItemOf(m_a1));
  ASSERT_EQ("2+ 2+ 1- 3+ 3+ 3+ 3+", States());
  model.SetLinkMode(CCommitFileTree::kIndependent);
  EXPECT_EQ("3+ 3+ 1- 3+ 3+ 3+ 3+", States());
  model.SetLinkMode(CCommitFileTree::kLinked);
  EXPECT_EQ("2+ 2+ 1- 3+ 3+ 3+ 3+", States());

  // A folder unchecked on its own stays unchecked when linking comes back, whatever its contents say.
  model.SetLinkMode(CCommitFileTree::kIndependent);
  // Node a becomes unchecked while its file a2 stays checked. Linking again does not write to the
  // nodes, so a shows 1 beside a2's 3, and the top folder shows 2.
  model.Toggle(ItemOf(m_a));
  model.SetLinkMode(CCommitFileTree::kLinked);
  EXPECT_EQ("2+ 1- 1- 3+ 3+ 3+ 3+", States());
}

TEST_F(CommitFileTreeTest, SelectAndDeselectAllReachEveryNode) {
  CCommitFileTree& model = Attach(m_ws, false, CCommitFileTree::kIndependent);
  // Gives the nodes mixed values first, so SetAll has something to even out.
  model.Toggle(ItemOf(m_b));
  model.SetAll(0);
  EXPECT_FALSE(model.IsAnyChecked());
  // Counting afresh has to agree with the answer IsAnyChecked just gave.
  EXPECT_EQ(0, model.RecomputeAnyChecked());
  EXPECT_EQ("1- 1- -1- -1- 1- 1- 1-", States()) << "a's files have no items yet";
  EXPECT_EQ(0, m_a1->checked + m_a2->checked);
  model.SetAll(1);
  EXPECT_TRUE(model.IsAnyChecked());
  EXPECT_EQ(2, m_a1->checked + m_a2->checked);
  // Opening the folder sends the notification that TreeParentProc passes to the model, which makes
  // the two missing items from the nodes as they are now.
  ASSERT_TRUE(automation::ExpandTreeItem(m_tree, ItemOf(m_a)));
  EXPECT_EQ("3+ 3+ 3+ 3+ 3+ 3+ 3+", States()) << "items made later show their node's state";
}

TEST_F(CommitFileTreeTest, FoldersGetTheirChildrenOnTheFirstExpansion) {
  Attach(m_ws, false);
  HTREEITEM ws = ItemOf(m_ws);
  ASSERT_NE(nullptr, ws);
  EXPECT_EQ(TVIS_EXPANDED, TreeView_GetItemState(m_tree, ws, TVIS_EXPANDED)) << "the top item opens";
  HTREEITEM a = ItemOf(m_a);
  // The empty child makes the control draw an expand button. It belongs to no node and gives way
  // to the real children on the first opening.
  HTREEITEM placeholder = TreeView_GetChild(m_tree, a);
  ASSERT_NE(nullptr, placeholder);
  EXPECT_EQ(u"", Text(placeholder));
  EXPECT_EQ(0, TreeView_GetNextSibling(m_tree, placeholder));
  EXPECT_EQ(nullptr, ItemOf(m_a1));

  ASSERT_TRUE(automation::ExpandTreeItem(m_tree, a));
  EXPECT_EQ(1, Image(a)) << "open folder";
  HTREEITEM first = TreeView_GetChild(m_tree, a);
  EXPECT_EQ(ItemOf(m_a1), first);
  EXPECT_EQ(ItemOf(m_a2), TreeView_GetNextSibling(m_tree, first));
  EXPECT_EQ(nullptr, TreeView_GetNextSibling(m_tree, ItemOf(m_a2)));

  ASSERT_TRUE(automation::ExpandTreeItem(m_tree, a, false));
  EXPECT_EQ(0, Image(a)) << "closed folder";
  ASSERT_TRUE(automation::ExpandTreeItem(m_tree, a));
  // Seven is one item for each node; a placeholder left behind or children made twice would raise
  // it.
  EXPECT_EQ(7u, TreeView_GetCount(m_tree)) << "a later expansion adds nothing";
}

TEST_F(CommitFileTreeTest, ExpandAllFillsAndOpensEveryLevel) {
  Attach(m_ws, true);
  EXPECT_EQ(7u, TreeView_GetCount(m_tree));
  for (const FileStatusNode* folder : {m_ws, m_a})
    EXPECT_EQ(TVIS_EXPANDED, TreeView_GetItemState(m_tree, ItemOf(folder), TVIS_EXPANDED));
}

TEST_F(CommitFileTreeTest, ATreeWithoutListFillsOnceTheListArrives) {
  CCommitFileTree& model = Attach(nullptr, false);
  EXPECT_EQ(0u, TreeView_GetCount(m_tree));
  EXPECT_FALSE(model.IsAnyChecked());
  EXPECT_EQ(0, model.GetRootStateIndex());
  EXPECT_FALSE(model.IsFilled());
  model.SetAll(0);  // harmless without a list
  EXPECT_NE(nullptr, TreeView_GetImageList(m_tree, TVSIL_STATE));
  // State image 0 means no box, so unchecked, partly checked and checked take 1 to 3. The normal
  // images are closed folder, open folder and file, from 0 to 2.
  EXPECT_EQ(4, ImageList_GetImageCount(TreeView_GetImageList(m_tree, TVSIL_STATE)));
  EXPECT_EQ(3, ImageList_GetImageCount(TreeView_GetImageList(m_tree, TVSIL_NORMAL)));

  model.SetRoot(m_ws);
  model.SetRoot(m_a);  // only the first list counts
  // The second call has to find the tree filled and add nothing.
  model.Fill();
  model.Fill();
  EXPECT_EQ(m_ws, model.GetRoot());
  EXPECT_EQ(6u, TreeView_GetCount(m_tree)) << "ws, a with its placeholder, b, c, d";
  EXPECT_TRUE(model.IsAnyChecked());
}

TEST_F(CommitFileTreeTest, UncheckedNodesStartUncheckedAndPlaceholdersAreIgnored) {
  // The file has no item while its folder is closed, but the folders above already show partly
  // checked: their look comes from the nodes, not from the items.
  m_a2->checked = 0;
  CCommitFileTree& model = Attach(m_ws, false);
  EXPECT_EQ("2+ 2+ -1+ -1- 3+ 3+ 3+", States());
  HTREEITEM placeholder = TreeView_GetChild(m_tree, ItemOf(m_a));
  model.Toggle(placeholder);
  model.ResyncItem(placeholder);
  EXPECT_EQ("2+ 2+ -1+ -1- 3+ 3+ 3+", States());

  // The control may step the image on its own; resync puts back the node's look.
  TVITEMW tv{};
  tv.mask = TVIF_HANDLE | TVIF_STATE;
  tv.hItem = ItemOf(m_b);
  tv.state = INDEXTOSTATEIMAGEMASK(2);
  tv.stateMask = TVIS_STATEIMAGEMASK;
  // Sets the image behind the model's back to partly checked; the node is still checked, so the
  // resync has to bring back 3.
  TreeView_SetItem(m_tree, &tv);
  model.ResyncItem(ItemOf(m_b));
  EXPECT_EQ(3, Shown(m_b));
}

TEST_F(CommitFileTreeTest, ClearDeletesTheItemsAndFreesEveryBinding) {
  CCommitFileTree& model = Attach(m_ws, false);
  model.Clear();
  EXPECT_EQ(0u, TreeView_GetCount(m_tree));
  // Covers a1 and a2 as well, which had no binding at all because their folder was not opened.
  for (const FileStatusNode& node : m_nodes) EXPECT_EQ(nullptr, node.binding);
  EXPECT_EQ(nullptr, model.GetRoot());
  EXPECT_EQ(nullptr, model.GetTreeWindow());
  EXPECT_FALSE(model.IsAnyChecked());
}

TEST_F(CommitFileTreeTest, FurtherTopLevelFoldersKeepTheirFilesReachable) {
  FileStatusNode* other = Node(nullptr, u"T:\\other", 0, 1);
  FileStatusNode* file = Node(other, u"T:\\other\\z.srw", 3, 2);
  // Node links children below a parent only, so the two top-level folders are joined by hand, in
  // both directions.
  m_ws->next = other;
  other->previous = m_ws;
  other->checked = 0;
  // Together with the line above this leaves z.srw as the one ticked node, reachable only through
  // the second top-level folder.
  m_ws->checked = m_a->checked = m_a1->checked = m_a2->checked = m_b->checked = m_c->checked = m_d->checked = 0;
  CCommitFileTree& model = Attach(m_ws, false);
  EXPECT_TRUE(model.IsAnyChecked()) << "the second top-level folder holds the ticked file";
  ASSERT_TRUE(automation::ExpandTreeItem(m_tree, ItemOf(other)));
  EXPECT_EQ(ItemOf(file), TreeView_GetChild(m_tree, ItemOf(other)));
  model.Toggle(ItemOf(file));
  EXPECT_FALSE(model.IsAnyChecked());
  // Clearing has to follow the top-level siblings too, or the bindings below the second folder
  // would remain.
  model.Clear();
  EXPECT_EQ(nullptr, other->binding);
  EXPECT_EQ(nullptr, file->binding);
}

}  // namespace
