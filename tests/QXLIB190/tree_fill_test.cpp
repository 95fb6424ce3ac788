// tree_fill_test.cpp - opening a root and expanding nodes: children read once, sibling order, expand buttons,
// images and state images, labels.
#include <gtest/gtest.h>

#include "framework/tree/tree_browser.h"
#include "tree_fixture.h"

namespace treetest {
namespace {

// Each test describes nodes in the model, opens a root and compares the labels, images or buttons
// the control then shows. On the way there the browser reads a node's children from the provider,
// drops those the configuration does not show, orders the rest and inserts them. Opening a root
// fills its first level; a deeper node is filled when it is first expanded, and at idle time
// expand buttons are corrected without expanding anything. A configuration must be set before the
// root is opened to count for that fill.
class TreeFillTest : public TreeBrowserTest {};

TEST_F(TreeFillTest, OpeningARootShowsItsChildrenSorted) {
  AddNode(u"T:\\root", u"T:\\root\\b", Typed(u"beta", u"Window"));
  AddNode(u"T:\\root", u"T:\\root\\a", Typed(u"Alpha", u"Window"));
  AddNode(u"T:\\root", u"T:\\root\\f", Typed(u"zeta", u"Folders"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));

  HTREEITEM root = Node(u"root");
  ASSERT_TRUE(root);
  EXPECT_TRUE(IsExpanded(root));
  // The folder leads although its label is last in the alphabet, because type goes before label.
  // The two windows then follow by label, ignoring case.
  EXPECT_EQ((std::vector<std::u16string>{u"zeta", u"Alpha", u"beta"}), ChildLabels(root));
  EXPECT_EQ(std::vector<LONG>{qxlib::kTreeRootOpened}, m_recorder->Ids());
}

// Sibling order for children of one node, given as (label, type, extra property) and the order expected.
struct SortCase {
  const char* name;
  // The third text is stored as the SortOn property. An empty one means the property is not set at
  // all.
  std::vector<std::tuple<std::u16string, std::u16string, std::u16string>> children;
  std::vector<std::u16string> expected;
};

TEST_F(TreeFillTest, SiblingsAreOrderedByTypeRankThenLabel) {
  const SortCase kCases[] = {
      {"folders before libraries", {{u"lib", u"Library", u""}, {u"dir", u"Folders", u""}}, {u"dir", u"lib"}},
      {"ranks in order",
       {{u"w", u"Window", u""},
        {u"l", u"Library", u""},
        {u"t", u"Targets", u""},
        {u"s", u"Workspaces", u""},
        {u"f", u"Folders", u""}},
       {u"f", u"s", u"t", u"l", u"w"}},
      {"labels ignore case",
       {{u"b", u"Window", u""}, {u"C", u"Window", u""}, {u"A", u"Window", u""}},
       {u"A", u"b", u"C"}},
      {"categories keep their order",
       {{u"zz", u"Category", u""}, {u"aa", u"Category", u""}, {u"mm", u"Category", u""}},
       {u"zz", u"aa", u"mm"}},
      {"drives by their sort text",
       {{u"C:", u"Drive", u"2"}, {u"A:", u"Drive", u"3"}, {u"Z:", u"Drive", u"1"}},
       {u"Z:", u"C:", u"A:"}},
      // Types of the same rank stay grouped by type whatever order they came in.
      {"other types grouped",
       {{u"b", u"Window", u""}, {u"a", u"Menu", u""}, {u"c", u"Menu", u""}, {u"a", u"Window", u""}},
       {u"a", u"c", u"a", u"b"}},
      {"other types grouped, reversed",
       {{u"a", u"Window", u""}, {u"c", u"Menu", u""}, {u"a", u"Menu", u""}, {u"b", u"Window", u""}},
       {u"a", u"c", u"a", u"b"}},
      // Long labels that begin alike are told apart further on; one that begins another goes first.
      {"long labels alike at first",
       {{u"window_12b", u"Window", u""},
        {u"WINDOW_12", u"Window", u""},
        {u"window_12a_x", u"Window", u""},
        {u"window_1", u"Window", u""},
        {u"Window_12A", u"Window", u""},
        {u"window_", u"Window", u""}},
       {u"window_", u"window_1", u"WINDOW_12", u"Window_12A", u"window_12a_x", u"window_12b"}},
  };
  for (const SortCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new model for each case, so the children of the case before are not listed again.
    m_model = std::make_shared<TreeModel>();
    m_model->Add(u"T:\\root");
    int n = 0;
    for (const auto& [label, type, sortOn] : c.children) {
      NodeSetup setup = Typed(label, type);
      if (!sortOn.empty()) setup.extra[u"SortOn"] = sortOn;
      // Paths end in a, b, c in the order of the table, whatever the labels are. In the category
      // case zz sits at T:\root\a and aa at T:\root\b, so keeping the provider's order gives zz,
      // aa, mm, while sorting by label would give aa, mm, zz.
      AddNode(u"T:\\root", u"T:\\root\\" + std::u16string(1, static_cast<char16_t>(u'a' + n++)), setup);
    }
    ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
    EXPECT_EQ(c.expected, ChildLabels(Node(u"root")));
  }
}

TEST_F(TreeFillTest, TextItemsGoByImageFirst) {
  // Label and image pull in opposite directions: "a" has image 2 and "z" has image 1. The expected
  // z, a shows that the image decides.
  NodeSetup second = Typed(u"a", u"TextItem");
  second.image = 2;
  NodeSetup first = Typed(u"z", u"TextItem");
  first.image = 1;
  AddNode(u"T:\\root", u"T:\\root\\x", second);
  AddNode(u"T:\\root", u"T:\\root\\y", first);
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  EXPECT_EQ((std::vector<std::u16string>{u"z", u"a"}), ChildLabels(Node(u"root")));
}

TEST_F(TreeFillTest, WorkspaceAndLibraryChildrenKeepTheProvidersOrder) {
  struct Case {
    const char* name;
    std::u16string parentType;
    std::map<std::u16string, std::u16string> extra;
    std::vector<std::u16string> expected;
  };
  // The children are added as b, then a, so "b, a" means the provider's order was kept and "a, b"
  // means they were sorted. A library keeps the order unless it has the .NetDetail property.
  const Case kCases[] = {
      {"library", u"Library", {}, {u"b", u"a"}},
      {"library with .NET detail", u"Library", {{u".NetDetail", u"x"}}, {u"a", u"b"}},
      {"workspaces", u"Workspaces", {}, {u"b", u"a"}},
      {"folder", u"Folders", {}, {u"a", u"b"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_model = std::make_shared<TreeModel>();
    NodeSetup parent = Typed(u"p", c.parentType);
    parent.extra = c.extra;
    m_model->Add(u"T:\\p", parent);
    AddNode(u"T:\\p", u"T:\\p\\b", Typed(u"b", u"Window"));
    AddNode(u"T:\\p", u"T:\\p\\a", Typed(u"a", u"Window"));
    ASSERT_EQ(S_OK, OpenRoot(u"T:\\p"));
    EXPECT_EQ(c.expected, ChildLabels(TreeView_GetRoot(Tree())));
  }
}

TEST_F(TreeFillTest, ChildrenAreReadOnceAndLaterExpansionsOnlyToggle) {
  AddNode(u"T:\\root", u"T:\\root\\f", Typed(u"f", u"Folders"));
  AddNode(u"T:\\root\\f", u"T:\\root\\f\\x", Typed(u"x", u"Window"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  HTREEITEM folder = Node(u"root/f");
  ASSERT_TRUE(folder);
  // Opening the root reads the root's children and not those of the folder below it. This 0 is the
  // base for the count of 1 after the folder was opened twice.
  EXPECT_EQ(0, m_model->Listings(u"T:\\root\\f"));

  ASSERT_TRUE(automation::ExpandTreeItem(Tree(), folder, true));
  EXPECT_EQ(std::vector<std::u16string>{u"x"}, ChildLabels(folder));
  ASSERT_TRUE(automation::ExpandTreeItem(Tree(), folder, false));
  EXPECT_FALSE(IsExpanded(folder));
  ASSERT_TRUE(automation::ExpandTreeItem(Tree(), folder, true));
  EXPECT_TRUE(IsExpanded(folder));
  // Still one listing after opening, closing and opening again: the nodes stay in the control
  // while the folder is closed.
  EXPECT_EQ(1, m_model->Listings(u"T:\\root\\f"));
  EXPECT_EQ(std::vector<std::u16string>{u"x"}, ChildLabels(folder));
}

TEST_F(TreeFillTest, ANodeWithoutShownMembersLosesItsButton) {
  // The provider says it has children, but none of them is of a type the configuration shows.
  NodeSetup folder = Typed(u"f", u"Folders");
  folder.hasChildren = 1;
  AddNode(u"T:\\root", u"T:\\root\\f", folder);
  AddNode(u"T:\\root\\f", u"T:\\root\\f\\x", Typed(u"x", u"Window"));
  // Under a folder this configuration shows folders, so the window x is dropped and nothing is
  // left to show.
  ASSERT_EQ(S_OK, m_browser->SetObjectTypeConfiguration(u"Folders,None,*,Folders;"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  HTREEITEM node = Node(u"root/f");
  ASSERT_TRUE(node);
  // The button rests on the provider's word alone at this point, since the folder's children have
  // not been read.
  EXPECT_EQ(1, ChildrenCount(node));
  // The result is not checked, because a node with nothing to show need not open. What counts is
  // the button afterwards.
  automation::ExpandTreeItem(Tree(), node, true);
  EXPECT_EQ(0, ChildrenCount(node));
  EXPECT_TRUE(ChildLabels(node).empty());
}

TEST_F(TreeFillTest, MembersOfAFilesGroupGoByTheirOwnType) {
  // Under a folder the configuration shows folders and libraries; files come in a "Files" group.
  auto member = [](std::u16string label, std::u16string type) {
    // All five members carry the group "Files" but differ in type, so the outcome depends on the
    // type alone.
    NodeSetup setup = Typed(std::move(label), std::move(type));
    setup.group = u"Files";
    return setup;
  };
  AddNode(u"T:\\root", u"T:\\root\\file", member(u"file.txt", u"File"));
  AddNode(u"T:\\root", u"T:\\root\\lib", member(u"lib.qxl", u"Library"));
  AddNode(u"T:\\root", u"T:\\root\\ns", member(u"ns", u"Namespace"));
  AddNode(u"T:\\root", u"T:\\root\\asm", member(u"asm.dll", u".NET Assembly"));
  AddNode(u"T:\\root", u"T:\\root\\w", member(u"w", u"Window"));
  ASSERT_EQ(S_OK, m_browser->SetObjectTypeConfiguration(u"Folders,None,*,Libraries;"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  // The library and the namespace pass as libraries. The file, the assembly and the window do not,
  // although they came in the same group.
  EXPECT_EQ((std::vector<std::u16string>{u"lib.qxl", u"ns"}), ChildLabels(Node(u"root")));
}

TEST_F(TreeFillTest, AFilesMemberWithoutTypeEndsTheFill) {
  NodeSetup file = Typed(u"f.txt", u"File");
  file.group = u"Files";
  NodeSetup untyped = Typed(u"u", u"");
  untyped.group = u"Files";
  AddNode(u"T:\\root", u"T:\\root\\f", file);
  AddNode(u"T:\\root", u"T:\\root\\u", untyped);
  // Listed after the member without a type. It would be shown on its own, so its absence proves
  // that the fill stops there and does not just skip the one member.
  AddNode(u"T:\\root", u"T:\\root\\v", Typed(u"v", u"Window"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  // What was inserted before stays; the node is not expanded and loses its button.
  HTREEITEM root = Node(u"root");
  EXPECT_EQ(std::vector<std::u16string>{u"f.txt"}, ChildLabels(root));
  EXPECT_FALSE(IsExpanded(root));
  EXPECT_EQ(0, ChildrenCount(root));
}

TEST_F(TreeFillTest, TheParentsGroupIsNeverShown) {
  NodeSetup parent = Typed(u"root", u"Folders");
  parent.parentsGroup = true;
  m_model->Add(u"T:\\root", parent);
  AddNode(u"T:\\root", u"T:\\root\\a", Typed(u"a", u"Window"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  // The whole list is compared, so an entry for the parents group beside "a" would fail the test.
  EXPECT_EQ(std::vector<std::u16string>{u"a"}, ChildLabels(Node(u"root")));
}

TEST_F(TreeFillTest, LabelsFilteredByTheConfigurationPattern) {
  AddNode(u"T:\\root", u"T:\\root\\a", Typed(u"w_main", u"Window"));
  AddNode(u"T:\\root", u"T:\\root\\b", Typed(u"d_list", u"Window"));
  // The last field is a pattern for labels: w_main matches w_* and d_list does not.
  ASSERT_EQ(S_OK, m_browser->SetObjectTypeConfiguration(u"Window,None,w_*;"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  EXPECT_EQ(std::vector<std::u16string>{u"w_main"}, ChildLabels(Node(u"root")));
}

TEST_F(TreeFillTest, ImagesAndStateImagesOfNodes) {
  struct Case {
    const char* name;
    LONG image, selected, state;
    int expectImage, expectSelected;
    UINT expectState;
  };
  // The control keeps the state image in four bits of the node's state, TVIS_STATEIMAGEMASK or
  // 0xF000. Index 15 becomes 0xF000 and just fits; 16 would become 0x10000, outside the mask, so
  // the node is expected to have none.
  const Case kCases[] = {
      {"all images", 3, 4, 2, 3, 4, INDEXTOSTATEIMAGEMASK(2)},
      {"the last state image", 1, 1, 15, 1, 1, INDEXTOSTATEIMAGEMASK(15)},
      {"a state image the field cannot hold", 1, 1, 16, 1, 1, 0},
      {"no state image", 5, 6, 0, 5, 6, 0},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Labels run from n0 to n3 in the order of the table. The second loop counts again from 0 to
    // find the node that belongs to each case.
    NodeSetup setup = Typed(u"n" + std::u16string(1, static_cast<char16_t>(u'0' + n)), u"Window");
    setup.image = c.image;
    setup.selectedImage = c.selected;
    setup.stateImage = c.state;
    AddNode(u"T:\\root", u"T:\\root\\" + setup.label, setup);
    ++n;
  }
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HTREEITEM node = Node(u"root/n" + std::u16string(1, static_cast<char16_t>(u'0' + n++)));
    ASSERT_TRUE(node);
    TVITEMW item = {};
    // The state image is not asked for here. It is part of the state bits and is read through
    // StateOf below.
    item.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = node;
    ASSERT_TRUE(TreeView_GetItem(Tree(), &item));
    EXPECT_EQ(c.expectImage, item.iImage);
    EXPECT_EQ(c.expectSelected, item.iSelectedImage);
    EXPECT_EQ(c.expectState, StateOf(node, TVIS_STATEIMAGEMASK));
  }
  // The state image list holds 16 pictures, index 0 standing for none.
  HIMAGELIST states = TreeView_GetImageList(Tree(), TVSIL_STATE);
  ASSERT_TRUE(states);
  EXPECT_EQ(16, ImageList_GetImageCount(states));
}

TEST_F(TreeFillTest, AMissingLabelShowsNoLabelFound) {
  // Members without a label are filtered out of a fill; a root is shown whatever it answers.
  m_model->Add(u"T:\\nameless").label.clear();
  // The child's label is cleared too, so one tree shows both outcomes: the root gets the
  // substitute text and the child is left out.
  m_model->AddChild(u"T:\\nameless", u"T:\\nameless\\x").label.clear();
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\nameless"));
  HTREEITEM root = TreeView_GetRoot(Tree());
  EXPECT_EQ(u"No Label Found!", LabelOf(root));
  EXPECT_TRUE(ChildLabels(root).empty());
}

TEST_F(TreeFillTest, ShortLabelsShowWhatFollowsTheLastDoubleColon) {
  AddNode(u"T:\\root", u"T:\\root\\a", Typed(u"System::Data::Table", u"Class"));
  AddNode(u"T:\\root", u"T:\\root\\b", Typed(u"plain", u"Class"));
  // The setting is static and so shared by all tree browsers. It is switched back before the
  // result is asserted, because a failing ASSERT leaves the test and later tests would then run
  // with short labels.
  CUB_TreeBrowser::SetShortLabels(true);
  HRESULT opened = OpenRoot(u"T:\\root");
  CUB_TreeBrowser::SetShortLabels(false);
  ASSERT_EQ(S_OK, opened);
  // System::Data::Table is cut after its last double colon to Table. A label without one is shown
  // whole.
  EXPECT_EQ((std::vector<std::u16string>{u"plain", u"Table"}), ChildLabels(Node(u"root")));
}

TEST_F(TreeFillTest, IdleTimeSettlesExpandButtons) {
  // Each folder's provider says it has children; at idle time only those with a shown member keep it.
  NodeSetup full = Typed(u"full", u"Folders");
  NodeSetup empty = Typed(u"empty", u"Folders");
  empty.hasChildren = 1;
  NodeSetup hidden = Typed(u"hidden", u"Folders");
  NodeSetup drive = Typed(u"C:", u"Drive");
  drive.hasChildren = 1;
  AddNode(u"T:\\root", u"T:\\root\\full", full);
  AddNode(u"T:\\root\\full", u"T:\\root\\full\\x", Typed(u"x", u"Folders"));
  AddNode(u"T:\\root", u"T:\\root\\empty", empty);
  AddNode(u"T:\\root", u"T:\\root\\hidden", hidden);
  // A window is not among the types shown under a folder here, so hidden has a child but none that
  // would appear.
  AddNode(u"T:\\root\\hidden", u"T:\\root\\hidden\\w", Typed(u"w", u"Window"));
  AddNode(u"T:\\root", u"T:\\root\\drive", drive);
  ASSERT_EQ(S_OK, m_browser->SetObjectTypeConfiguration(u"Folders,None,*,Folders,Drive;"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  // Before idle time all four have a button, on the provider's word. The differences below are
  // therefore the work of the idle pass.
  for (const char16_t* name : {u"root/full", u"root/empty", u"root/hidden", u"root/C:"})
    EXPECT_EQ(1, ChildrenCount(Node(name)));

  m_host->RunIdle();
  EXPECT_EQ(1, ChildrenCount(Node(u"root/full")));
  // Two reasons for the same loss: empty has no children at all in spite of what its provider
  // said, and hidden has just the window the configuration leaves out.
  EXPECT_EQ(0, ChildrenCount(Node(u"root/empty")));
  EXPECT_EQ(0, ChildrenCount(Node(u"root/hidden")));
  // Drives are never looked into at idle time.
  EXPECT_EQ(1, ChildrenCount(Node(u"root/C:")));
  // Each check is made once: the records have left the idle service.
  EXPECT_EQ(0, m_host->RunIdle());
}

TEST_F(TreeFillTest, ARecordGoneBeforeIdleTimeIsNotCalled) {
  AddNode(u"T:\\root", u"T:\\root\\f", Typed(u"f", u"Folders"));
  AddNode(u"T:\\root\\f", u"T:\\root\\f\\x", Typed(u"x", u"Folders"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  // The second root replaces the first tree before idle time has run, so the first tree's checks
  // are still waiting when its nodes are deleted. A record left in the idle service would then be
  // called after its node was gone.
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root\\f"));
  // The first tree's records went with their nodes and left the idle service: only the new root is called.
  EXPECT_EQ(1, m_host->RunIdle());
  // The tree that remains is filled as usual, so clearing out the old records did not take
  // anything from the new root.
  EXPECT_EQ(std::vector<std::u16string>{u"x"}, ChildLabels(Node(u"f")));
}

}  // namespace
}  // namespace treetest
