// browser_editing_test.cpp - label editing that the host starts, and the New Folder command in a tree and
// in a list.
#include <filesystem>

#include "browser_fixture.h"
#include "framework/browser/new_folder.h"

namespace browsertest {
namespace {

using Lines = std::vector<std::u16string>;

// Drives label editing and the New Folder command through real tree and list controls, then checks
// the outcome in the control, on disk and in the events sent. The fixture lays out apps with a
// demo folder and notes.txt, and the helpers open a browser rooted there. An edit is followed by
// reading the text of the control's edit window, and ending that edit decides whether the label is
// kept. The last tests call the folder creation directly, without a browser.
std::u16string WindowText(HWND window) {
  WCHAR text[128] = {};
  GetWindowTextW(window, text, 128);
  return text;
}

class BrowserEditingTest : public BrowserTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it prepares the sandbox drive that MakeTree writes to.
    BrowserTest::SetUp();
    MakeTree({"apps/demo/", "apps/notes.txt"});
  }

  CUB_TreeBrowser* OpenTree() {
    CUB_TreeBrowser* tree = NewTree();
    InterfacePtr<IUB_ProviderItem> apps = ItemAt(tree, FolderUrl(u"apps"));
    // EXPECT is used since GoogleTest's ASSERT macros cannot return from a function that has a
    // result.
    EXPECT_EQ(S_OK, tree->OpenRoot(apps.Get()));
    return tree;
  }
  CUB_ListBrowser* OpenList() {
    CUB_ListBrowser* list = NewList();
    InterfacePtr<IUB_ProviderItem> apps = ItemAt(list, FolderUrl(u"apps"));
    EXPECT_EQ(S_OK, list->OpenRoot(apps.Get()));
    return list;
  }
  // Asks the file system and not the browser, so a label that changed on screen alone does not
  // pass.
  bool IsFolder(std::u16string_view relative) const {
    return std::filesystem::is_directory(HostPath() / text::ToUtf8(relative));
  }
};

TEST_F(BrowserEditingTest, EditLabelStartsAnEditOnTheTreeNode) {
  CUB_TreeBrowser* tree = OpenTree();
  HWND control = tree->GetControlWindow();
  IUB_ProviderItem* demo = tree->FindItemByURL(Str(FolderUrl(u"apps\\demo")).Get());
  // An edit the host did not ask for is refused by the kind.
  TreeView_EditLabel(control, tree->RecordOf(demo)->TreeNode());
  EXPECT_EQ(nullptr, TreeView_GetEditControl(control));

  ASSERT_EQ(S_OK, tree->EditLabel(demo));
  HWND edit = TreeView_GetEditControl(control);
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(u"demo", WindowText(edit));
  SetWindowTextW(edit, u"renamed");
  // FALSE accepts the typed text; TRUE would cancel the edit and leave the folder name alone.
  TreeView_EndEditLabelNow(control, FALSE);
  EXPECT_TRUE(IsFolder(u"apps/renamed")) << "the edit renamed the folder";
  // The permission is used up by one edit, so a later edit needs a new EditLabel call.
  EXPECT_EQ(0, tree->LabelEditRequested());
  // The item is looked up under its new URL instead of using the pointer from before the rename
  // and refresh.
  demo = tree->FindItemByURL(Str(FolderUrl(u"apps\\renamed")).Get());
  ASSERT_NE(nullptr, demo) << "every browser refreshed after the rename";

  // An item the tree does not show gets no edit and no permission for one.
  InterfacePtr<IUB_ProviderItem> stranger = ItemAt(tree, FolderUrl(u"apps\\renamed"));
  EXPECT_EQ(E_FAIL, tree->EditLabel(stranger.Get()));
  EXPECT_EQ(0, tree->LabelEditRequested());
  EXPECT_EQ(E_INVALIDARG, tree->EditLabel(nullptr));
}

TEST_F(BrowserEditingTest, EditLabelStartsAnEditOnTheListRow) {
  CUB_ListBrowser* list = OpenList();
  ASSERT_EQ((Lines{u"demo", u"notes.txt"}), Outline(list));
  IUB_ProviderItem* notes = list->FindItemByURL(Str(FileOnDrive(u"apps\\notes.txt")).Get());
  ASSERT_EQ(S_OK, list->EditLabel(notes));
  HWND edit = ListView_GetEditControl(list->GetControlWindow());
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(u"notes.txt", WindowText(edit));
}

TEST_F(BrowserEditingTest, NewFolderInATreeMakesTheDirectoryShowsItAndEditsItsLabel) {
  CUB_TreeBrowser* tree = OpenTree();
  InterfacePtr<IUB_ProviderItem> apps;
  tree->GetRootItem(apps.Out());
  EventRecorder source;
  EventSource()->Subscribe(&source);

  ASSERT_EQ(S_OK, tree->NewFolder(apps.Get(), 0, 0));
  // The recorder lives on the stack, so it must be unsubscribed before it goes out of scope; doing
  // it here also keeps the later calls out of its list.
  EventSource()->Unsubscribe(&source);
  EXPECT_TRUE(IsFolder(u"apps/New Folder"));
  // Every browser was told to refresh (workspace mode: through the IDE's event source).
  ASSERT_EQ(1u, source.heard.size());
  EXPECT_EQ(qxlib::kRefreshBroadcastEvent, source.heard[0].event);
  EXPECT_EQ((std::set<std::u16string>{u"apps", u"apps/New Folder", u"apps/demo", u"apps/notes.txt"}), ShownPaths(tree));
  HWND edit = TreeView_GetEditControl(tree->GetControlWindow());
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(u"New Folder", WindowText(edit));
  // Cancelling keeps the name "New Folder" on disk, which the numbering below needs as already
  // taken.
  TreeView_EndEditLabelNow(tree->GetControlWindow(), TRUE);

  // Taken names get the next number: there is no "New Folder (1)".
  tree->GetRootItem(apps.Out());
  ASSERT_EQ(S_OK, tree->NewFolder(apps.Get(), 0, 0));
  TreeView_EndEditLabelNow(tree->GetControlWindow(), TRUE);
  tree->GetRootItem(apps.Out());
  // Third folder in a row: the plain name and number 2 are taken by now, so the label becomes "New
  // Folder (3)".
  ASSERT_EQ(S_OK, tree->NewFolder(apps.Get(), 0, 0));
  EXPECT_EQ(u"New Folder (3)", WindowText(TreeView_GetEditControl(tree->GetControlWindow())));
  EXPECT_TRUE(IsFolder(u"apps/New Folder (2)"));
  EXPECT_FALSE(IsFolder(u"apps/New Folder (1)"));
}

TEST_F(BrowserEditingTest, NewFolderInAListSelectsTheNewRowAndEditsIt) {
  CUB_ListBrowser* list = OpenList();
  // Another row is selected beforehand, so the count of one further down proves that the new row
  // replaced the old selection instead of joining it.
  list->RecordOf(list->FindItemByURL(Str(FileOnDrive(u"apps\\notes.txt")).Get()))->Select(0);
  InterfacePtr<IUB_ProviderItem> apps;
  list->GetRootItem(apps.Out());

  ASSERT_EQ(S_OK, list->NewFolder(apps.Get(), 1, 0));
  EXPECT_TRUE(IsFolder(u"apps/New Folder"));
  std::vector<std::u16string> rows = Outline(list);
  auto at = std::find(rows.begin(), rows.end(), u"New Folder");
  ASSERT_NE(rows.end(), at);
  // The outline lists rows from top to bottom, so the position in the vector is the row index in
  // the control.
  int row = static_cast<int>(at - rows.begin());
  HWND control = list->GetControlWindow();
  EXPECT_EQ(static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED),
            ListView_GetItemState(control, row, LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(1u, static_cast<UINT>(SendMessageW(control, LVM_GETSELECTEDCOUNT, 0, 0)));
  HWND edit = ListView_GetEditControl(control);
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(u"New Folder", WindowText(edit));
}

TEST_F(BrowserEditingTest, NewFolderThatCannotBeMadeChangesNothing) {
  CUB_TreeBrowser* tree = OpenTree();
  struct Case {
    const char* name;
    std::u16string url;
  };
  // The second path has 5 + 250 characters below the drive; a separator and the ten letters of
  // "New Folder" bring it to 266, beyond the 260 of MAX_PATH.
  const Case cases[] = {
      {"the folder is gone", FolderUrl(u"apps\\gone")},
      {"the path would not fit", FolderUrl(std::u16string(u"apps\\") + std::u16string(250, u'x'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IUB_ProviderItem> folder = ItemAt(tree, c.url);
    EventRecorder source;
    EventSource()->Subscribe(&source);
    EXPECT_EQ(E_FAIL, tree->NewFolder(folder.Get(), 0, 0));
    EventSource()->Unsubscribe(&source);
    // A refresh is broadcast after a success, so silence here means that the failure was noticed
    // before that step.
    EXPECT_TRUE(source.heard.empty());
    EXPECT_EQ(nullptr, TreeView_GetEditControl(tree->GetControlWindow()));
  }
  EXPECT_EQ(E_INVALIDARG, tree->NewFolder(nullptr, 0, 0));
}

// The name search on its own: a drive root keeps one separator, numbering starts at 2, and the search
// gives up instead of running on.
class NewFolderNameTest : public testkit::DriveSandbox {};

TEST_F(NewFolderNameTest, FindsTheFirstFreeNameAndMakesTheDirectory) {
  qxlib::NewFolderName made;
  ASSERT_EQ(S_OK, qxlib::CreateNewFolder(Drive(), &made));
  EXPECT_EQ(Path(u"New Folder"), made.path);
  EXPECT_EQ(u"New Folder", made.label);
  // Names are searched per folder: inside the new directory the plain name is free again.
  ASSERT_EQ(S_OK, qxlib::CreateNewFolder(Path(u"New Folder"), &made));
  EXPECT_EQ(Path(u"New Folder\\New Folder"), made.path);

  // A file of that name counts as taken too.
  MakeFile("New Folder (2)", "x");
  ASSERT_EQ(S_OK, qxlib::CreateNewFolder(Drive(), &made));
  EXPECT_EQ(Path(u"New Folder (3)"), made.path);
  EXPECT_EQ(u"New Folder (3)", made.label);
  EXPECT_TRUE(std::filesystem::is_directory(HostPath() / "New Folder (3)"));
}

TEST_F(NewFolderNameTest, GivesUpWhenEveryVariantIsTaken) {
  std::filesystem::create_directories(HostPath() / "full" / "New Folder");
  // The plain name exists already, and the loop adds kNewFolderVariants numbered ones. If the
  // constant were 3, these would be 2, 3 and 4, which is why the bound is one higher than the
  // constant.
  for (int n = 2; n <= qxlib::kNewFolderVariants + 1; ++n)
    std::filesystem::create_directory(HostPath() / "full" / ("New Folder (" + std::to_string(n) + ")"));
  qxlib::NewFolderName made;
  EXPECT_EQ(E_FAIL, qxlib::CreateNewFolder(Path(u"full"), &made));
  EXPECT_TRUE(made.path.empty());
  EXPECT_EQ(E_INVALIDARG, qxlib::CreateNewFolder(Drive(), nullptr));
}

}  // namespace
}  // namespace browsertest
