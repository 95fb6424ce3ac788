// tree_events_test.cpp - the tree browser as a person and the IDE use it: selection and its notifications,
// refreshes that keep what was open, history, keys, double clicks, drags and the events it answers.
#include <ide_config_registry.h>
#include <gtest/gtest.h>

#include "framework/tree/tree_browser.h"
#include "framework/utilities/service_query.h"
#include "fakes/browser_test_items.h"
#include "framework/browser/browser_item.h"
#include "tree_fixture.h"

namespace treetest {
namespace {

// The tests open one small tree, T:\root with five nodes below it, and act on it through the tree
// control, the browser's own methods, window commands and published events. They read the outcome
// from the control (labels, expansion, selection), from the events the recorder collected and from
// the model's count of how often a path's children were listed. A change to the model shows in the
// control after the browser reads that path again, so tests that add nodes later refresh first.
// SetUp clears the recorder after opening the root, and tests of several steps clear it again just
// before the step they measure.
class TreeEventsTest : public TreeBrowserTest {
 protected:
  // root
  //   lib (Library)        w_main (Window)
  //   sub (Folders)        deep (Folders)  leaf (Window)
  void SetUp() override {
    TreeBrowserTest::SetUp();
    AddNode(u"T:\\root", u"T:\\root\\lib", Typed(u"lib", u"Library"));
    AddNode(u"T:\\root\\lib", u"T:\\root\\lib\\w_main", Typed(u"w_main", u"Window"));
    AddNode(u"T:\\root", u"T:\\root\\sub", Typed(u"sub", u"Folders"));
    AddNode(u"T:\\root\\sub", u"T:\\root\\sub\\deep", Typed(u"deep", u"Folders"));
    AddNode(u"T:\\root\\sub\\deep", u"T:\\root\\sub\\deep\\leaf", Typed(u"leaf", u"Window"));
    ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
    m_recorder->events.clear();
  }

  StringObjectPtr UrlOf(const std::u16string& path) {
    return StringObjectPtr(NodeUrl(path, *m_model->Find(path)).c_str());
  }
};

// One selection gives two notices, a selection change and a click, once each. Both carry the item
// of the node that was selected.
TEST_F(TreeEventsTest, SelectingANodeNotifiesWithItsItem) {
  ASSERT_TRUE(automation::SelectTreeItem(Tree(), Node(u"root/sub")));
  EXPECT_EQ(u"sub", SelectedLabel());
  EXPECT_EQ(std::vector<std::u16string>{u"sub"}, SelectionLabels());
  auto selected = m_recorder->Of(qxlib::kTreeSelectionChanged);
  ASSERT_EQ(1u, selected.size());
  EXPECT_EQ(u"sub", selected[0].item);
  auto clicks = m_recorder->Of(qxlib::kTreeClick);
  ASSERT_EQ(1u, clicks.size());
  EXPECT_EQ(u"sub", clicks[0].item);
}

TEST_F(TreeEventsTest, ContextNotificationsFollowTheSelectedType) {
  struct Case {
    const char* name;
    const char16_t* node;
    size_t expected;  // how many 0x70000010 went out
  };
  // The model path ends in "drive" but the label is "C:". Node() walks by labels, so the table
  // below asks for root/C:.
  NodeSetup drive = Typed(u"C:", u"Drive");
  AddNode(u"T:\\root", u"T:\\root\\drive", drive);
  // The drive went into the model after SetUp had opened the root. Without this refresh the
  // control has no node for it and the second case would have nothing to select.
  ASSERT_EQ(S_OK, m_browser->Refresh(0));
  const Case kCases[] = {
      {"a folder tells nothing", u"root/sub", 0},
      {"a drive tells its context", u"root/C:", 1},
      // A library speaks for the node above it, a folder here.
      {"a library under a folder tells nothing", u"root/lib", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case counts its own selection; without the clear, the drive's notice would still be
    // counted for the library after it.
    m_recorder->events.clear();
    ASSERT_TRUE(automation::SelectTreeItem(Tree(), Node(c.node)));
    EXPECT_EQ(c.expected, m_recorder->Of(qxlib::kTreeContextChanged).size());
  }
}

TEST_F(TreeEventsTest, AnOpenRequestSelectsWithoutNotifyingUntilTheIdeEndsIt) {
  // Expanding comes before the clear, so whatever it sends stays out of the counts below.
  ASSERT_TRUE(automation::ExpandTreeItem(Tree(), Node(u"root/sub"), true));
  m_recorder->events.clear();
  ASSERT_EQ(S_OK, m_browser->OpenItem(Item(u"T:\\root\\sub\\deep").Get()));
  EXPECT_EQ(u"deep", SelectedLabel());
  EXPECT_TRUE(m_recorder->Of(qxlib::kTreeSelectionChanged).empty());

  // Still suppressed for a selection the user makes...
  ASSERT_TRUE(automation::SelectTreeItem(Tree(), Node(u"root/lib")));
  // The recorder has not been cleared since before OpenItem, so the empty list covers both the
  // open request and this selection.
  EXPECT_TRUE(m_recorder->Of(qxlib::kTreeSelectionChanged).empty());
  // ...until the IDE says the open request is done.
  Publish(qxlib::kEventEndSuppression);
  ASSERT_TRUE(automation::SelectTreeItem(Tree(), Node(u"root/sub")));
  // Exactly one, counted over all three selections of the test: the two made under suppression are
  // dropped for good and are not sent late when it ends.
  ASSERT_EQ(1u, m_recorder->Of(qxlib::kTreeSelectionChanged).size());
  EXPECT_EQ(u"sub", m_recorder->Of(qxlib::kTreeSelectionChanged)[0].item);
}

// Two levels are opened and a node on the third is selected, so the refresh has to reopen sub,
// then deep, before it can find leaf again.
TEST_F(TreeEventsTest, ARefreshKeepsOpenNodesAndTheSelectionAndShowsWhatChanged) {
  ASSERT_TRUE(automation::ExpandTreeItem(Tree(), Node(u"root/sub"), true));
  ASSERT_TRUE(automation::ExpandTreeItem(Tree(), Node(u"root/sub/deep"), true));
  ASSERT_TRUE(automation::SelectTreeItem(Tree(), Node(u"root/sub/deep/leaf")));
  // The model changes without a word to the browser, so the tree can show these two changes only
  // by reading the provider again.
  m_model->RemoveChild(u"T:\\root", u"T:\\root\\lib");
  AddNode(u"T:\\root\\sub", u"T:\\root\\sub\\added", Typed(u"added", u"Folders"));
  // The list of events is compared as a whole further down, so nothing from the expansions and the
  // selection may remain in it.
  m_recorder->events.clear();

  Publish(qxlib::kEventRefresh, 0);

  EXPECT_EQ(std::vector<std::u16string>{u"sub"}, ChildLabels(Node(u"root")));
  // The new folder was added to the model after deep but stands before it: both are folders, so
  // the label decides.
  EXPECT_EQ((std::vector<std::u16string>{u"added", u"deep"}), ChildLabels(Node(u"root/sub")));
  EXPECT_TRUE(IsExpanded(Node(u"root/sub/deep")));
  EXPECT_EQ(u"leaf", SelectedLabel());
  // A refresh tells nobody, whatever "EnableNotifications" says: the recorder heard only the broadcast.
  EXPECT_EQ(std::vector<LONG>{qxlib::kEventRefresh}, m_recorder->Ids());
  // The collapsed library was not read again; the open folders were.
  EXPECT_EQ(2, m_model->Listings(u"T:\\root\\sub"));
}

TEST_F(TreeEventsTest, ARefreshOfABranchKeepsItsNodesAndAddsNewOnes) {
  ASSERT_TRUE(automation::ExpandTreeItem(Tree(), Node(u"root/sub"), true));
  // The handle is kept to compare later. An equal label would not tell a kept node from one that
  // was deleted and inserted again.
  HTREEITEM deep = Node(u"root/sub/deep");
  AddNode(u"T:\\root\\sub", u"T:\\root\\sub\\added", Typed(u"added", u"Folders"));
  // Removed from the provider, yet expected in the tree afterwards: rebuilding a branch adds what
  // is new and leaves the nodes already shown. The refresh of the whole tree in the test above
  // does drop a removed node.
  m_model->RemoveChild(u"T:\\root\\sub", u"T:\\root\\sub\\deep");
  InterfacePtr<IUB_ProviderItem> branch = Item(u"T:\\root\\sub");
  ASSERT_EQ(S_OK, m_browser->Rebuild(1, branch.Get()));
  // The node shown before is the same node; what the provider lists now is added after it.
  EXPECT_EQ(deep, Node(u"root/sub/deep"));
  EXPECT_EQ((std::vector<std::u16string>{u"added", u"deep"}), ChildLabels(Node(u"root/sub")));
  // One listing from the expansion and one from the rebuild. The root stays at the single listing
  // from SetUp.
  EXPECT_EQ(2, m_model->Listings(u"T:\\root\\sub"));
  // The rest of the tree was not touched.
  EXPECT_EQ(1, m_model->Listings(u"T:\\root"));
}

TEST_F(TreeEventsTest, RefreshKeepsTheScrollPositionOnlyWhenAFileChanged) {
  // Labels f00 to f59 give sub enough rows for the tree to scroll to position 20.
  for (int i = 0; i < 60; ++i) {
    std::u16string name = text::Format(u"f%02d", i);
    AddNode(u"T:\\root\\sub", u"T:\\root\\sub\\" + name, Typed(name, u"Folders"));
  }
  ASSERT_TRUE(automation::ExpandTreeItem(Tree(), Node(u"root/sub"), true));
  // For SB_THUMBPOSITION the low word of the parameter is the request and the high word the
  // position. The assertion after it makes sure the tree really moved, since a tree still at 0
  // would make the later check meaningless.
  SendMessageW(Tree(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 20), 0);
  ASSERT_EQ(20, GetScrollPos(Tree(), SB_VERT));

  // The event carries no path here. Keeping the position depends on sub being open again: closed,
  // it would leave just root, lib and sub, too few rows for position 20.
  Publish(qxlib::kEventFileChanged, 0);
  EXPECT_EQ(20, GetScrollPos(Tree(), SB_VERT));
  EXPECT_TRUE(IsExpanded(Node(u"root/sub")));
}

TEST_F(TreeEventsTest, AChangedFileThatIsReadOnlyOrMissingDoesNotRebuild) {
  MakeFile("plain.txt", "x");
  MakeFile("locked.txt", "x");
  ASSERT_TRUE(SetFileAttributesW(Path(u"locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  struct Case {
    const char* name;
    std::u16string path;
    // The count takes the listing made by opening the root as 1. So 1 means the event caused no
    // further reading and 2 means it caused one rebuild.
    int listings;  // of the root after the event
  };
  const Case kCases[] = {
      {"a read-only file", Path(u"locked.txt"), 1},
      {"a missing file", Path(u"missing.txt"), 1},
      {"a writable file", Path(u"plain.txt"), 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case opens the root afresh, and the count is taken after that, so the listing made by
    // the opening itself is not mistaken for a rebuild.
    ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
    int before = m_model->Listings(u"T:\\root");
    // The event passes a bare pointer in its parameter, so this string has to stay alive until
    // Publish returns.
    StringObjectPtr path(c.path.c_str());
    Publish(qxlib::kEventFileChanged, reinterpret_cast<LPARAM>(path.Get()));
    EXPECT_EQ(c.listings, m_model->Listings(u"T:\\root") - before + 1);
  }
}

TEST_F(TreeEventsTest, BackAndForwardOpenTheNeighbouringRoots) {
  // The history now holds root, then sub, with sub current. That leaves one step back and none
  // forward.
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root\\sub"));
  ASSERT_EQ(u"sub", LabelOf(TreeView_GetRoot(Tree())));
  ASSERT_EQ(S_OK, m_browser->Back());
  EXPECT_EQ(u"root", LabelOf(TreeView_GetRoot(Tree())));
  // The first root is the start of the history. A further step back fails and leaves the tree and
  // the position in the history as they were, which the forward command below relies on.
  EXPECT_EQ(E_FAIL, m_browser->Back());
  HWND window = nullptr;
  m_browser->GetWindow(&window);
  // The commands go to the browser's window, not to the tree control inside it. Here 20079 steps
  // forward to sub, and 20077 below steps back to root.
  SendMessageW(window, WM_COMMAND, 20079, 0);
  EXPECT_EQ(u"sub", LabelOf(TreeView_GetRoot(Tree())));
  SendMessageW(window, WM_COMMAND, 20077, 0);
  EXPECT_EQ(u"root", LabelOf(TreeView_GetRoot(Tree())));
  // Opening sub, stepping back, forward and back again make four. The Back that failed told
  // nothing, and the opening in SetUp was cleared.
  EXPECT_EQ(4u, m_recorder->Of(qxlib::kTreeRootOpened).size());
}

TEST_F(TreeEventsTest, MakingTheSelectedNodeTheRoot) {
  ASSERT_TRUE(automation::SelectTreeItem(Tree(), Node(u"root/sub")));
  HWND window = nullptr;
  m_browser->GetWindow(&window);
  // The command names no node and works on the current selection, so the selection above has to
  // come first.
  SendMessageW(window, WM_COMMAND, 20071, 0);
  EXPECT_EQ(u"sub", LabelOf(TreeView_GetRoot(Tree())));
  EXPECT_EQ(std::vector<std::u16string>{u"deep"}, ChildLabels(TreeView_GetRoot(Tree())));
}

TEST_F(TreeEventsTest, F5AsksTheHostAndDoesNotRefreshItself) {
  ASSERT_TRUE(automation::SelectTreeItem(Tree(), Node(u"root/sub")));
  // Taken before the key is pressed, so that an unchanged count shows the browser read nothing by
  // itself and left the refresh to whoever hears the notice.
  int listings = m_model->Listings(u"T:\\root");
  ::SetFocus(Tree());
  // A key press goes to the window that has the focus, so the tree must have it by now.
  ASSERT_TRUE(automation::PressKey(VK_F5));
  EXPECT_EQ(1u, m_recorder->Of(qxlib::kTreeRefreshKey).size());
  EXPECT_EQ(listings, m_model->Listings(u"T:\\root"));
}

TEST_F(TreeEventsTest, DoubleClicks) {
  struct Case {
    const char* name;
    const char16_t* node;
    bool expands;
  };
  AddNode(u"T:\\root", u"T:\\root\\win", Typed(u"win", u"Window"));
  // The window is given a child so that it could be expanded. Without one, staying closed would
  // prove nothing about double clicks.
  AddNode(u"T:\\root\\win", u"T:\\root\\win\\ctl", Typed(u"ctl", u"Control"));
  ASSERT_EQ(S_OK, m_browser->Refresh(0));
  const Case kCases[] = {
      {"a window opens and is not expanded", u"root/win", false},
      {"a folder toggles", u"root/sub", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_recorder->events.clear();
    // The same handle serves for the click and for the checks after it, so the test also needs the
    // double click to leave the node in place.
    HTREEITEM node = Node(c.node);
    ASSERT_TRUE(automation::DoubleClickTreeItem(Tree(), node));
    auto doubleClicks = m_recorder->Of(qxlib::kTreeDoubleClick);
    ASSERT_EQ(1u, doubleClicks.size());
    EXPECT_EQ(LabelOf(node), doubleClicks[0].item);
    EXPECT_EQ(c.expands, IsExpanded(node));
    // The folder was closed until now, so opening it reads its children for the first time, giving
    // 1. The window's children are not read at all, giving 0, even though it has one.
    EXPECT_EQ(c.expands ? 1 : 0, m_model->Listings(c.expands ? u"T:\\root\\sub" : u"T:\\root\\win"));
  }
  // A second double click on the folder closes it again.
  ASSERT_TRUE(automation::DoubleClickTreeItem(Tree(), Node(u"root/sub")));
  EXPECT_FALSE(IsExpanded(Node(u"root/sub")));
}

// A subscriber that opens another root when it hears of a double click, as a painter does.
class RootSwitcher final : public IQX_Subscriber {
 public:
  // Both pointers are held without a reference, so the browser and the root item must outlive the
  // subscription. The test keeps them in its own smart pointers.
  RootSwitcher(IUB_Browser* browser, IUB_ProviderItem* root) : m_browser(browser), m_root(root) {}
  // No interface is given out, not even IUnknown, so a publisher can use this object only through
  // the pointer passed to Subscribe.
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the test's stack, so the counts are constants and nothing deletes it. It
  // must be unsubscribed before it goes out of scope.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // The root is replaced inside the notice, while the browser is still handling the double click.
  // The node that was clicked is gone when this returns, so the browser must not touch it
  // afterwards.
  HRESULT OnNotify(LONG event, LPARAM, LPARAM) override {
    if (event == qxlib::kTreeDoubleClick) m_browser->OpenRoot(m_root);
    return S_OK;
  }
  HRESULT Reserved4() override { return 0; }

 private:
  IUB_Browser* m_browser;
  IUB_ProviderItem* m_root;
};

TEST_F(TreeEventsTest, ADoubleClickThatOpensAnotherRootLetsTheControlToggleAlone) {
  InterfacePtr<IUB_ProviderItem> other = Item(u"T:\\root\\sub\\deep");
  RootSwitcher switcher(m_browser.Get(), other.Get());
  auto publisher = qxlib::QueryServiceAs<IQX_Publisher>(Services(), IID_IQX_Publisher);
  publisher->Subscribe(&switcher);
  // The result is kept and asserted only after Unsubscribe. A failing ASSERT leaves the test at
  // once, and the publisher would be left with a pointer to a dead stack object.
  bool clicked = automation::DoubleClickTreeItem(Tree(), Node(u"root/sub"));
  publisher->Unsubscribe(&switcher);
  ASSERT_TRUE(clicked);
  // The new root stays in place with its child filled in, so the rest of the double click on sub
  // did not disturb it.
  EXPECT_EQ(u"deep", LabelOf(TreeView_GetRoot(Tree())));
  EXPECT_EQ(std::vector<std::u16string>{u"leaf"}, ChildLabels(TreeView_GetRoot(Tree())));
}

TEST_F(TreeEventsTest, DraggingSelectsTheDraggedItemWithoutASelectionNotice) {
  ASSERT_TRUE(automation::DragTreeItem(Tree(), Node(u"root/sub")));
  auto drags = m_recorder->Of(qxlib::kTreeBeginDrag);
  ASSERT_EQ(1u, drags.size());
  EXPECT_EQ(u"sub", drags[0].item);
  EXPECT_EQ(u"sub", SelectedLabel());
  // The drag did move the selection to sub, but the host hears of it through the drag notice
  // alone.
  EXPECT_TRUE(m_recorder->Of(qxlib::kTreeSelectionChanged).empty());
  // The suppression ends with the drag's start: the next selection is told again.
  ASSERT_TRUE(automation::SelectTreeItem(Tree(), Node(u"root/lib")));
  EXPECT_EQ(1u, m_recorder->Of(qxlib::kTreeSelectionChanged).size());
}

TEST_F(TreeEventsTest, ADragThatCannotBeToldLeavesSelectionNoticesOn) {
  StringObjectPtr notifications(u"EnableNotifications");
  // With notifications off the drag still starts, but its notice cannot go out. The suppression
  // set up for the drag has to be lifted on this path too.
  ASSERT_EQ(S_OK, Core()->SetLongProperty(notifications.Get(), 0));
  ASSERT_TRUE(automation::DragTreeItem(Tree(), Node(u"root/sub")));
  // Switched on again before the next selection, which could not be told otherwise whatever the
  // state of the suppression.
  ASSERT_EQ(S_OK, Core()->SetLongProperty(notifications.Get(), 1));
  EXPECT_TRUE(m_recorder->Of(qxlib::kTreeBeginDrag).empty());
  // Without the end-of-suppression event: the next selection is told at once.
  ASSERT_TRUE(automation::SelectTreeItem(Tree(), Node(u"root/lib")));
  EXPECT_EQ(1u, m_recorder->Of(qxlib::kTreeSelectionChanged).size());
  // Starts at -1 so that the 0 below is known to come from the browser. It says no open request
  // was left pending by the drag.
  LONG request = -1;
  ASSERT_EQ(S_OK, m_browser->GetOpenRequest(&request));
  EXPECT_EQ(0, request);
}

TEST_F(TreeEventsTest, RightDragIsToldToo) {
  // The last argument picks the right button. That drag has its own event, separate from the one
  // for a left drag.
  ASSERT_TRUE(automation::DragTreeItem(Tree(), Node(u"root/lib"), true));
  auto drags = m_recorder->Of(qxlib::kTreeBeginRightDrag);
  ASSERT_EQ(1u, drags.size());
  EXPECT_EQ(u"lib", drags[0].item);
}

TEST_F(TreeEventsTest, QuestionsAboutTheRoot) {
  // Set to -1 before each question, so that an answer of 0 can be told from no answer at all. The
  // event carries the address of the variable and the browser writes into it.
  LONG answer = -1;
  m_recorder->events.clear();
  Core()->OnNotify(qxlib::kEventIsWorkspaceTree, reinterpret_cast<LPARAM>(&answer), 0);
  EXPECT_EQ(0, answer);
  answer = -1;
  Core()->OnNotify(qxlib::kEventIsTargetTree, reinterpret_cast<LPARAM>(&answer), 0);
  EXPECT_EQ(0, answer);

  // A shown item gives a new item of the root, made by the provider of the root's URL and referenced for the
  // asker; without a provider for it nothing is answered, so the host's own file provider is taken away.
  qxlib::QueryServiceAs<IQX_ConfigurationRegistry>(Services(), IID_IQX_ConfigurationRegistry)
      ->SetFunctionValue(kFileProviderService, u"CreateFunc", nullptr);
  InterfacePtr<IUB_ProviderItem> shown;
  // This is the browser's own root item. The question below goes by the item itself, as the last
  // case of this test shows.
  ASSERT_EQ(S_OK, m_browser->GetRootItem(shown.Out()));
  qxlib::RootOfItemRequest request = {shown.Get(), nullptr};
  LONG known = 0;
  Core()->OnNotify(qxlib::kEventRootOfItem, reinterpret_cast<LPARAM>(&request), reinterpret_cast<LPARAM>(&known));
  EXPECT_EQ(0, known);
  EXPECT_FALSE(request.root);
  // The same request is sent again unchanged. Only the provider is new, so the different answer
  // comes from it.
  ASSERT_TRUE(browsertest::RegisterTestFileProvider(Services()));
  Core()->OnNotify(qxlib::kEventRootOfItem, reinterpret_cast<LPARAM>(&request), reinterpret_cast<LPARAM>(&known));
  EXPECT_EQ(1, known);
  ASSERT_TRUE(request.root);
  // Asked again with an answer in place, as when another browser holds the item too: that answer is let go.
  IUB_ProviderItem* earlier = request.root;
  // The asker's reference and this one make two. If the second question lets go of the answer in
  // place, one remains and the Release below returns 0; if it did not, that would return 1.
  earlier->AddRef();
  Core()->OnNotify(qxlib::kEventRootOfItem, reinterpret_cast<LPARAM>(&request), reinterpret_cast<LPARAM>(&known));
  EXPECT_EQ(0u, earlier->Release());
  ASSERT_TRUE(request.root);
  // The answer arrives with a reference that belongs to the asker. Adopt takes it over without
  // adding another, so it is released once, at the end of the test.
  auto root = InterfacePtr<IUB_ProviderItem>::Adopt(request.root);
  // Another object for the same place: the pointers differ while the URLs are equal.
  EXPECT_NE(shown.Get(), root.Get());
  StringObjectPtr shownUrl, rootUrl;
  ASSERT_TRUE(CUB_BrowserItem::GetItemProperty(shown.Get(), u"URL", shownUrl));
  ASSERT_TRUE(CUB_BrowserItem::GetItemProperty(root.Get(), u"URL", rootUrl));
  EXPECT_TRUE(shownUrl.Equals(rootUrl));

  // An item the browser does not show gives nothing.
  InterfacePtr<IUB_ProviderItem> stranger = Item(u"T:\\root\\sub");
  known = 0;
  // The earlier answer now belongs to the smart pointer above, so overwriting the request loses no
  // reference.
  request = {stranger.Get(), nullptr};
  Core()->OnNotify(qxlib::kEventRootOfItem, reinterpret_cast<LPARAM>(&request), reinterpret_cast<LPARAM>(&known));
  EXPECT_EQ(0, known);
  EXPECT_FALSE(request.root);
}

TEST_F(TreeEventsTest, BrowserTypeIsTree) {
  InterfacePtr<IQX_PropertySet> properties;
  ASSERT_EQ(S_OK, m_browser->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out())));
  StringObjectPtr type;
  ASSERT_EQ(S_OK, properties->GetProperty(StringObjectPtr(u"BrowserType").Get(), type.Out()));
  EXPECT_EQ(std::u16string(u"Tree"), type.GetText());
  // The browser's property set answers for the browser, not for a node, so asking it for a label
  // fails.
  EXPECT_EQ(E_FAIL, properties->GetProperty(StringObjectPtr(u"Label").Get(), type.Out()));
}

TEST_F(TreeEventsTest, RemovingTheRootTellsTheHost) {
  InterfacePtr<IUB_ProviderItem> root;
  ASSERT_EQ(S_OK, m_browser->GetRootItem(root.Out()));
  ASSERT_EQ(S_OK, m_browser->RemoveItem(root.Get()));
  EXPECT_EQ(1u, m_recorder->Of(qxlib::kTreeRootRemoved).size());
  EXPECT_FALSE(TreeView_GetRoot(Tree()));
  // The local pointer keeps the item alive after its removal, so it can be passed once more. The
  // call fails because the tree no longer has it.
  EXPECT_EQ(E_FAIL, m_browser->RemoveItem(root.Get()));
}

TEST_F(TreeEventsTest, ClosingTheWindowDetachesTheBrowser) {
  CloseBrowser();
  // Read from the IDE's recorder, not the one the other tests use: the browser reports its
  // detaching on the IDE's side.
  auto detached = m_ideRecorder->Of(qxlib::kBrowserDetached);
  ASSERT_EQ(1u, detached.size());
  EXPECT_NE(0, detached[0].argument);
}

}  // namespace
}  // namespace treetest
