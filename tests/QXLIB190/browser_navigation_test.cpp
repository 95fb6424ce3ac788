// browser_navigation_test.cpp - opening roots by URL, finding shown items by URL and by path, selecting by
// URL with the walk along the path, the history, and removing items.
#include "browser_fixture.h"
#include "framework/framework_texts.h"

namespace browsertest {
namespace {

using Lines = std::vector<std::u16string>;
using Paths = std::set<std::u16string>;

// Gives each test a tree that has no root yet, over a small known folder layout. The tests pick
// the root themselves, because much of what they check depends on which nodes have been shown so
// far. The base fixture destroys the tree, so no test deletes it.
class BrowserNavigationTest : public BrowserTest {
 protected:
  void SetUp() override {
    // The base comes first: MakeTree writes to its drive and NewTree needs its host.
    BrowserTest::SetUp();
    // The expected paths below name these entries exactly, so a name added here changes them. The
    // folder tools stays empty.
    MakeTree({"apps/demo/src/main.txt", "apps/demo/readme.txt", "apps/notes.txt", "apps/tools/"});
    m_tree = NewTree();
    // A fatal failure in SetUp makes googletest skip the test body, so the tests use m_tree
    // without checking it.
    ASSERT_NE(nullptr, m_tree);
  }

  // Opens the folder below the drive as root.
  void OpenFolder(std::u16string_view relative) {
    // A failing ASSERT in this helper marks the test as failed but returns only from the helper;
    // the calling test runs on.
    InterfacePtr<IUB_ProviderItem> folder = ItemAt(m_tree, FolderUrl(relative));
    ASSERT_TRUE(folder);
    ASSERT_EQ(S_OK, m_tree->OpenRoot(folder.Get()));
  }

  std::u16string SelectedLabel() { return SelectedLabels(m_tree); }

  CUB_TreeBrowser* m_tree = nullptr;
};

TEST_F(BrowserNavigationTest, OpenRootByUrlShowsTheRootWithItsChildren) {
  EventRecorder recorder;
  // Subscribed just around the opening, so that only its events are recorded. The recorder is a
  // local whose Release frees nothing, so it has to be unsubscribed before it leaves scope.
  Publisher()->Subscribe(&recorder);
  OpenFolder(u"apps");
  Publisher()->Unsubscribe(&recorder);

  // One level is shown: the contents of demo are missing because opening a root expands only the
  // root itself.
  EXPECT_EQ((Paths{u"apps", u"apps/demo", u"apps/tools", u"apps/notes.txt"}), ShownPaths(m_tree));
  InterfacePtr<IUB_ProviderItem> root;
  ASSERT_EQ(S_OK, m_tree->GetRootItem(root.Out()));
  EXPECT_EQ(FolderUrl(u"apps"), PropertyText(root.Get(), u"URL"));
  LONG contains = 0;
  EXPECT_EQ(S_OK, m_tree->ContainsItem(root.Get(), &contains));
  EXPECT_EQ(1, contains);
  // Opening a root tells the subscribers, with no item.
  ASSERT_EQ((std::vector<LONG>{qxlib::kTreeRootOpened}), recorder.Events());
  EXPECT_EQ(u"<none>", recorder.heard[0].itemLabel);
  EXPECT_EQ(static_cast<IUB_Browser*>(m_tree), recorder.heard[0].browser);
}

// Service, path, type and text decide a match, while a host of "elsewhere", parentType, nsName and
// the order of the parameters do not prevent one.
TEST_F(BrowserNavigationTest, FindItemByUrlComparesTheNamingPartsOnly) {
  OpenFolder(u"apps");
  IUB_ProviderItem* notes = m_tree->FindItemByURL(Str(FileOnDrive(u"apps\\notes.txt")).Get());
  ASSERT_NE(nullptr, notes);
  EXPECT_EQ(u"notes.txt", PropertyText(notes, u"Label"));

  struct Case {
    const char* name;
    std::u16string url;
    bool found;
  };
  // The URLs are put together by hand from the path, so that a case can vary the service or the
  // parameters and keep the path of the shown file.
  const std::u16string path = Path(u"apps\\notes.txt");
  const Case cases[] = {
      {"other parameter order", u"file://" + path + u"?host=elsewhere&type=File", true},
      {"helper parameters ignored", u"file://" + path + u"?type=File&parentType=Folders&nsName=x", true},
      {"a part the shown item lacks", u"file://" + path + u"?type=File&text=line", false},
      {"another type", u"file://" + path + u"?type=Folder", false},
      {"another service", u"qxl://" + path + u"?type=File", false},
      {"not shown", FileOnDrive(u"apps\\demo\\readme.txt"), false},
      {"no URL at all", u"no url", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pointers are compared, so a match has to be the very item the tree shows, not an equal
    // one made anew. The record lookup must agree with the item lookup in every case.
    IUB_ProviderItem* found = m_tree->FindItemByURL(Str(c.url).Get());
    EXPECT_EQ(c.found ? notes : nullptr, found);
    EXPECT_EQ(c.found, m_tree->GetRecordFromURL(Str(c.url).Get()) != nullptr);
  }
}

TEST_F(BrowserNavigationTest, FindRecordByPathTakesTheTextWithOrWithoutItsTrailingBackslash) {
  OpenFolder(u"apps");
  for (std::u16string text : {Path(u"apps\\demo"), Path(u"apps\\demo\\")}) {
    CUB_BrowserItem* record = m_tree->FindRecordByPath(Str(text).Get(), FALSE);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(u"demo", PropertyText(record->Item(), u"Label"));
  }
  // The whole path has to match: "apps\dem" is only the beginning of a shown path and finds
  // nothing.
  EXPECT_EQ(nullptr, m_tree->FindRecordByPath(Str(Path(u"apps\\dem")).Get(), FALSE));
  // By object, the "object" part is compared, which no file has.
  EXPECT_EQ(nullptr, m_tree->FindRecordByPath(Str(Path(u"apps\\demo")).Get(), TRUE));
}

TEST_F(BrowserNavigationTest, SelectUrlOfAShownItemSelectsAndOptionallyExpandsIt) {
  OpenFolder(u"apps");
  StringObjectPtr demo = Str(FolderUrl(u"apps\\demo"));
  ASSERT_EQ(S_OK, m_tree->SelectURL(demo.Get(), 0));
  EXPECT_EQ(u"demo", SelectedLabel());
  // Starts at the opposite of the expected value, so a call that leaves it unwritten is noticed.
  LONG expanded = 1;
  ASSERT_EQ(S_OK, m_tree->IsExpanded(m_tree->FindItemByURL(demo.Get()), &expanded));
  EXPECT_EQ(0, expanded);

  // The node is already selected by now; asking again with 1 must still expand it.
  ASSERT_EQ(S_OK, m_tree->SelectURL(demo.Get(), 1));
  EXPECT_EQ(S_OK, m_tree->IsExpanded(m_tree->FindItemByURL(demo.Get()), &expanded));
  EXPECT_EQ(1, expanded);
  // Only demo itself opens: src appears, but its main.txt does not.
  EXPECT_EQ((Paths{u"apps", u"apps/demo", u"apps/demo/src", u"apps/demo/readme.txt", u"apps/tools",
                   u"apps/notes.txt"}),
            ShownPaths(m_tree));
}

TEST_F(BrowserNavigationTest, SelectUrlWalksThePathExpandingOneFolderAtATime) {
  InterfacePtr<IUB_ProviderItem> drive = ItemAt(m_tree, DriveUrl());
  ASSERT_EQ(S_OK, m_tree->OpenRoot(drive.Get()));
  // Neither the file nor its folder src is shown at the start, so a plain lookup of the URL cannot
  // succeed. The walk has to open apps, then demo, then src before main.txt has a node; the 0
  // concerns only the target.
  ASSERT_EQ(S_OK, m_tree->SelectURL(Str(FileOnDrive(u"apps\\demo\\src\\main.txt")).Get(), 0));
  EXPECT_EQ(u"main.txt", SelectedLabel());
  // Only the folders on the way were opened.
  EXPECT_EQ((Paths{u"T:", u"T:/apps", u"T:/apps/demo", u"T:/apps/demo/src", u"T:/apps/demo/src/main.txt",
                   u"T:/apps/demo/readme.txt", u"T:/apps/tools", u"T:/apps/notes.txt", u"T:/temp"}),
            ShownPaths(m_tree));

  // A file that is not there is reached by no folder.
  EXPECT_EQ(E_FAIL, m_tree->SelectURL(Str(FileOnDrive(u"apps\\tools\\missing.txt")).Get(), 0));
  // The failed walk leaves the earlier selection in place.
  EXPECT_EQ(u"main.txt", SelectedLabel());
}

TEST_F(BrowserNavigationTest, OpenItemSelectsAsAnOpenRequestWithoutTellingTheSelection) {
  OpenFolder(u"apps");
  EventRecorder recorder;
  // Subscribed after the root is open, so the event of that opening does not count against the
  // empty list expected below.
  Publisher()->Subscribe(&recorder);
  // OpenItem sets the open request, and it is still set after the call returns. While it stands,
  // the selection moves without a notification.
  ASSERT_EQ(S_OK, m_tree->OpenItem(m_tree->FindItemByURL(Str(FileOnDrive(u"apps\\notes.txt")).Get())));
  LONG request = 0;
  EXPECT_EQ(S_OK, m_tree->GetOpenRequest(&request));
  EXPECT_EQ(1, request);
  EXPECT_EQ(u"notes.txt", SelectedLabel());
  EXPECT_TRUE(recorder.heard.empty());

  // Once the host clears the request, selection changes are told again.
  m_tree->SetOpenRequest(0);
  m_tree->SelectURL(Str(FolderUrl(u"apps\\tools")).Get(), 0);
  ASSERT_EQ(1u, recorder.heard.size());
  EXPECT_EQ(qxlib::kTreeSelectionChanged, recorder.heard[0].event);
  EXPECT_EQ(u"tools", recorder.heard[0].itemLabel);
  Publisher()->Unsubscribe(&recorder);
}

TEST_F(BrowserNavigationTest, SelectionAndParents) {
  OpenFolder(u"apps");
  // Expanding demo gives readme.txt a node, which the lookup two lines below relies on.
  m_tree->SelectURL(Str(FolderUrl(u"apps\\demo")).Get(), 1);
  m_tree->SelectURL(Str(FileOnDrive(u"apps\\demo\\readme.txt")).Get(), 0);
  IUB_ProviderItem* readme = m_tree->FindItemByURL(Str(FileOnDrive(u"apps\\demo\\readme.txt")).Get());
  InterfacePtr<IUB_ProviderItem> parent;
  ASSERT_EQ(S_OK, m_tree->GetParentItem(readme, parent.Out()));
  EXPECT_EQ(u"demo", PropertyText(parent.Get(), u"Label"));
  InterfacePtr<IUB_ProviderItem> root;
  m_tree->GetRootItem(root.Out());
  EXPECT_EQ(E_FAIL, m_tree->GetParentItem(root.Get(), parent.Out()));

  EXPECT_EQ(u"readme.txt", SelectedLabel());
  // A tree always has its caret node: clearing the selection leaves it where it is.
  EXPECT_EQ(S_OK, m_tree->ClearSelection());
  EXPECT_EQ(u"readme.txt", SelectedLabel());

  // Items the browser does not show have no parent, no state and no record.
  InterfacePtr<IUB_ProviderItem> stranger = ItemAt(m_tree, FolderUrl(u"apps\\tools"));
  // The folder tools is shown, but by another object: these calls go by the item's identity, not
  // by its URL. ContainsItem answers such an item with success and 0, where the other two fail;
  // the 7 shows that the 0 was written.
  LONG flag = 7;
  EXPECT_EQ(E_FAIL, m_tree->GetParentItem(stranger.Get(), parent.Out()));
  EXPECT_EQ(E_FAIL, m_tree->IsExpanded(stranger.Get(), &flag));
  EXPECT_EQ(S_OK, m_tree->ContainsItem(stranger.Get(), &flag));
  EXPECT_EQ(0, flag);
}

TEST_F(BrowserNavigationTest, HistoryStepsBetweenRootsInTheOrderFirstShown) {
  InterfacePtr<IUB_ProviderItem> a = ItemAt(m_tree, FolderUrl(u"apps"));
  InterfacePtr<IUB_ProviderItem> b = ItemAt(m_tree, FolderUrl(u"apps\\demo"));
  InterfacePtr<IUB_ProviderItem> c = ItemAt(m_tree, FolderUrl(u"apps\\tools"));
  LONG can = 7;
  InterfacePtr<IUB_ProviderItem> neighbour;
  // With no root opened yet the question itself fails, unlike at the oldest root further down,
  // where it succeeds with 0.
  EXPECT_EQ(E_FAIL, m_tree->CanGoBack(&can, neighbour.Out()));
  EXPECT_EQ(E_INVALIDARG, m_tree->CanGoBack(&can, nullptr));

  // The history is now apps, demo, tools, standing at tools. Two steps back reach apps, and a
  // third fails and changes nothing.
  for (auto* root : {a.Get(), b.Get(), c.Get()}) ASSERT_EQ(S_OK, m_tree->OpenRoot(root));
  auto rootLabel = [&] {
    InterfacePtr<IUB_ProviderItem> root;
    m_tree->GetRootItem(root.Out());
    return PropertyText(root.Get(), u"Label");
  };
  ASSERT_EQ(S_OK, m_tree->CanGoBack(&can, neighbour.Out()));
  EXPECT_EQ(1, can);
  EXPECT_EQ(b.Get(), neighbour.Get());

  EXPECT_EQ(S_OK, m_tree->Back());
  EXPECT_EQ(u"demo", rootLabel());
  EXPECT_EQ(S_OK, m_tree->Back());
  EXPECT_EQ(u"apps", rootLabel());
  EXPECT_EQ(E_FAIL, m_tree->Back());
  EXPECT_EQ(u"apps", rootLabel());
  ASSERT_EQ(S_OK, m_tree->CanGoBack(&can, neighbour.Out()));
  EXPECT_EQ(0, can);
  // The pointer held demo from the earlier call, so the null shows that it was cleared.
  EXPECT_EQ(nullptr, neighbour.Get());

  EXPECT_EQ(S_OK, m_tree->Forward());
  EXPECT_EQ(u"demo", rootLabel());
  ASSERT_EQ(S_OK, m_tree->CanGoForward(&can, neighbour.Out()));
  EXPECT_EQ(c.Get(), neighbour.Get());
  // Stepping did not list a root twice.
  EXPECT_EQ(S_OK, m_tree->Forward());
  // From demo one step forward reaches tools, the end of the list. Had the steps back been added
  // as new entries, the end would lie elsewhere.
  EXPECT_EQ(E_FAIL, m_tree->Forward());
  EXPECT_EQ(u"tools", rootLabel());
}

TEST_F(BrowserNavigationTest, RemoveItemTakesItsNodeAwayAndRestartsTheHistory) {
  InterfacePtr<IUB_ProviderItem> demo = ItemAt(m_tree, FolderUrl(u"apps\\demo"));
  // A first root gives the history something to go back to; without it, the 0 expected after the
  // removal would prove nothing.
  ASSERT_EQ(S_OK, m_tree->OpenRoot(demo.Get()));
  OpenFolder(u"apps");
  StringObjectPtr notesUrl = Str(FileOnDrive(u"apps\\notes.txt"));
  // Holds a reference of its own, because the item is still passed to the tree after its node is
  // gone.
  InterfacePtr<IUB_ProviderItem> notes(m_tree->FindItemByURL(notesUrl.Get()));
  ASSERT_TRUE(notes);

  ASSERT_EQ(S_OK, m_tree->RemoveItem(notes.Get()));
  // The exact order can be compared here, as the siblings left are both folders.
  EXPECT_EQ((Lines{u"apps", u"  demo", u"  tools"}), Outline(m_tree));
  LONG flag = 7;
  m_tree->ContainsItem(notes.Get(), &flag);
  EXPECT_EQ(0, flag);
  EXPECT_EQ(nullptr, m_tree->FindItemByURL(notesUrl.Get()));
  // The history holds only the root that remains.
  InterfacePtr<IUB_ProviderItem> neighbour;
  ASSERT_EQ(S_OK, m_tree->CanGoBack(&flag, neighbour.Out()));
  EXPECT_EQ(0, flag);

  EXPECT_EQ(E_FAIL, m_tree->RemoveItem(notes.Get()));
  EXPECT_EQ(E_INVALIDARG, m_tree->RemoveItem(nullptr));

  // Without a root left, there is nothing to go back to.
  InterfacePtr<IUB_ProviderItem> root;
  m_tree->GetRootItem(root.Out());
  // Removing the root empties the history as well, so CanGoBack turns from success with 0 into
  // failure.
  EXPECT_EQ(S_OK, m_tree->RemoveItem(root.Get()));
  EXPECT_EQ(E_FAIL, m_tree->GetRootItem(root.Out()));
  EXPECT_EQ(E_FAIL, m_tree->CanGoBack(&flag, neighbour.Out()));
}

TEST_F(BrowserNavigationTest, AnItemWhoseUrlChangedWhileShownLeavesTheLookupsWhenItGoes) {
  // Built by hand, since the test needs an item whose URL it can change while it is shown. The
  // file hangs below a Files group, not directly below the folder.
  InterfacePtr<Node> root = MakeNode(Services(), u"file://T:\\box?type=Folder", u"box", u"Folder");
  InterfacePtr<Group> files = MakeGroup(Services(), u"file://T:\\box?type=Files", u"Files");
  InterfacePtr<Node> note = MakeNode(Services(), u"file://T:\\box\\note.txt?type=File", u"note.txt", u"File");
  files->AddChild(note.Get());
  root->AddChild(files.Get());
  ASSERT_EQ(S_OK, m_tree->OpenRoot(root.Get()));
  StringObjectPtr url = Str(u"file://T:\\box\\note.txt?type=File");
  ASSERT_EQ(note.Get(), m_tree->FindItemByURL(url.Get()));
  // The item's set-type operation rewrites its URL while the tree shows it.
  ASSERT_EQ(S_OK, note->RewriteType(qxlib::kTextLibrary));
  // Another root takes the item's node away; the browser lets go of it under the keys it was shown by
  // (the fixture's end checks that no item outlives the test).
  OpenFolder(u"apps");
  // This is the text from before the rewrite. Taking the entry out under the item's current URL
  // would leave the old key behind, leading to an item no longer shown.
  EXPECT_EQ(nullptr, m_tree->FindItemByURL(url.Get()));
  LONG contains = 7;
  EXPECT_EQ(S_OK, m_tree->ContainsItem(note.Get(), &contains));
  EXPECT_EQ(0, contains);
}

TEST_F(BrowserNavigationTest, HitTestFindsTheItemUnderAScreenPoint) {
  OpenFolder(u"apps");
  // The row must be visible in the control, as TreeView_GetItemRect fails for an item that is not.
  ASSERT_EQ(S_OK, m_tree->Move(0, 0, 300, 200));
  CUB_BrowserItem* record = m_tree->GetRecordFromURL(Str(FolderUrl(u"apps\\demo")).Get());
  ASSERT_NE(nullptr, record);
  RECT rect = {};
  // TRUE limits the rectangle to the label's text, so its centre lies on the item and not on the
  // blank part of the row.
  ASSERT_TRUE(TreeView_GetItemRect(m_tree->GetControlWindow(), record->TreeNode(), &rect, TRUE));
  POINT point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  // The rectangle is in the control's client coordinates, while HitTest takes screen coordinates.
  ClientToScreen(m_tree->GetControlWindow(), &point);

  UINT flags = 0;
  InterfacePtr<IUB_ProviderItem> hit;
  ASSERT_EQ(S_OK, m_tree->HitTest(point.x, point.y, &flags, hit.Out()));
  EXPECT_EQ(record->Item(), hit.Get());
  // TVHT_ONITEM combines the bits for icon, label and state icon, so the test is for a common bit,
  // not for equality.
  EXPECT_NE(0u, flags & TVHT_ONITEM);
  EXPECT_EQ(E_INVALIDARG, m_tree->HitTest(point.x, point.y, nullptr, hit.Out()));
  EXPECT_EQ(E_INVALIDARG, m_tree->HitTest(point.x, point.y, &flags, nullptr));
}

}  // namespace
}  // namespace browsertest
