// tree_rename_test.cpp - label edits rename the file or folder a node stands for, on the test's drive.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/browser/browser_item.h"
#include "framework/tree/tree_browser.h"
#include "tree_fixture.h"

namespace treetest {
namespace {

// Checks what an in-place label edit does to the disk. SetUp builds two things that must agree,
// real files under the host path and matching nodes in the model, then opens the root and empties
// the IDE recorder. EditTo drives one edit through the browser and the tree's real edit control.
// The tests then read the disk, count the refresh events recorded since SetUp, and use the guard
// to answer and count message boxes.
class TreeRenameTest : public TreeBrowserTest {
 protected:
  // T:\docs (the root) with the files a.txt and b.txt and the folder sub, as the test provider shows them.
  void SetUp() override {
    TreeBrowserTest::SetUp();
    // The two files differ in content, so a test can tell which one ended up under a name.
    MakeFile("docs/a.txt", "a");
    MakeFile("docs/b.txt", "b");
    std::filesystem::create_directories(HostPath() / "docs" / "sub");
    m_model->Add(u"T:\\docs");
    AddFile(u"a.txt");
    AddFile(u"b.txt");
    AddFile(u"ghost.txt");  // shown, but no such file
    AddNode(u"T:\\docs", u"T:\\docs\\sub");
    // A library entry: its label is the entry's name, its path the library's file.
    NodeSetup entry;
    entry.label = u"w_main";
    entry.type = u"Window";
    // The URL's path is that of b.txt, a file that exists, so a rename that looked at the path
    // alone would move the library's file.
    entry.url = u"qxl://T:\\docs\\b.txt?object=w_main.win&type=Window";
    AddNode(u"T:\\docs", u"T:\\docs\\b.txt\\w_main", entry);
    ASSERT_EQ(S_OK, OpenRoot(u"T:\\docs"));
    // Opening the root may leave events behind; with the list emptied, Refreshes() counts from
    // zero for the edit under test.
    m_ideRecorder->events.clear();
  }

  // Adds a node and no file. The caller makes the file itself, or leaves it out as for ghost.txt.
  void AddFile(const std::u16string& name) {
    NodeSetup setup;
    setup.type = u"File";
    setup.group = u"Files";
    AddNode(u"T:\\docs", u"T:\\docs\\" + name, setup);
  }

  // Starts an edit through the browser, types the text and presses Enter (or Escape to cancel).
  bool EditTo(std::u16string_view label, std::u16string_view text, bool cancel = false) {
    // Nodes are looked up by labels from the root, so a.txt becomes docs/a.txt.
    HTREEITEM node = Node(u"docs/" + std::u16string(label));
    if (!node) return false;
    TVITEMW item = {};
    item.mask = TVIF_HANDLE | TVIF_PARAM;
    item.hItem = node;
    // The node's lParam holds the browser's own record; EditLabel wants the provider item inside
    // it, not the tree handle.
    TreeView_GetItem(Tree(), &item);
    auto* record = reinterpret_cast<CUB_BrowserItem*>(item.lParam);
    if (!record || FAILED(m_browser->EditLabel(record->Item()))) return false;
    // The edit control exists only while a label is being edited, so it is fetched after EditLabel
    // has succeeded.
    HWND edit = TreeView_GetEditControl(Tree());
    if (!edit) return false;
    automation::ReplaceText(edit, text);
    // SendMessageW returns after the key has been handled, so a message box the rename raises must
    // have its answer registered before EditTo is called.
    SendMessageW(edit, WM_KEYDOWN, cancel ? VK_ESCAPE : VK_RETURN, 0);
    // True means that the edit has closed, not that the rename worked: refused and cancelled edits
    // return true as well.
    return !IsWindow(edit);
  }

  bool Exists(const char* relative) { return std::filesystem::exists(HostPath() / relative); }
  size_t Refreshes() { return m_ideRecorder->Of(qxlib::kEventRefresh).size(); }
};

TEST_F(TreeRenameTest, ClickingALabelNeverStartsAnEdit) {
  EXPECT_FALSE(automation::RenameTreeItem(Tree(), Node(u"docs/a.txt"), u"c.txt"));
  EXPECT_TRUE(Exists("docs/a.txt"));
  EXPECT_FALSE(Exists("docs/c.txt"));
}

TEST_F(TreeRenameTest, RenamingAFileMovesItAndHasEveryBrowserRefresh) {
  ASSERT_TRUE(EditTo(u"a.txt", u"c.txt"));
  EXPECT_FALSE(Exists("docs/a.txt"));
  EXPECT_EQ("a", HostContents("docs/c.txt"));
  EXPECT_EQ(1u, Refreshes());
  // The node keeps its label until the refresh reads the provider again.
  EXPECT_TRUE(Node(u"docs/a.txt"));
}

TEST_F(TreeRenameTest, AFileWithALongNameIsRenamedToo) {
  const std::u16string longName = std::u16string(100, u'n') + u".txt";
  MakeFile("docs/" + text::ToUtf8(longName), "long");
  AddFile(longName);
  // The root is opened again because the long-named node joined the model after SetUp had opened
  // it.
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\docs"));
  ASSERT_TRUE(EditTo(longName, u"short.txt"));
  EXPECT_EQ("long", HostContents("docs/short.txt"));
  EXPECT_FALSE(Exists(("docs/" + text::ToUtf8(longName)).c_str()));
  EXPECT_EQ(1u, Refreshes());
}

TEST_F(TreeRenameTest, RenamingAFolder) {
  ASSERT_TRUE(EditTo(u"sub", u"moved"));
  EXPECT_FALSE(Exists("docs/sub"));
  EXPECT_TRUE(std::filesystem::is_directory(HostPath() / "docs" / "moved"));
  EXPECT_EQ(1u, Refreshes());
}

TEST_F(TreeRenameTest, ANameThatOnlyChangesCaseRenamesTheFileItself) {
  ASSERT_TRUE(EditTo(u"a.txt", u"A.txt"));
  // This holds only where the host's file system tells upper and lower case apart; elsewhere
  // docs/a.txt would still find A.txt.
  EXPECT_FALSE(Exists("docs/a.txt"));
  EXPECT_EQ("a", HostContents("docs/A.txt"));
  EXPECT_EQ(1u, Refreshes());
}

TEST_F(TreeRenameTest, AnExistingFileIsNeverReplaced) {
  m_guard->OnMessageBox(u"Cannot rename T:\\docs\\a.txt: A file with the name you specified already exists.", IDOK);
  ASSERT_TRUE(EditTo(u"a.txt", u"b.txt"));
  EXPECT_EQ("a", HostContents("docs/a.txt"));
  EXPECT_EQ("b", HostContents("docs/b.txt"));
  EXPECT_EQ(0u, Refreshes());
}

TEST_F(TreeRenameTest, AnExistingFolderIsNotReplacedEither) {
  m_guard->OnMessageBox(u"already exists", IDOK);
  ASSERT_TRUE(EditTo(u"a.txt", u"sub"));
  EXPECT_EQ("a", HostContents("docs/a.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(HostPath() / "docs" / "sub"));
}

TEST_F(TreeRenameTest, ARenameThatFailsIsReported) {
  struct Case {
    const char* name;
    std::u16string label;
    std::u16string text;
    std::u16string message;  // part of the message box's text
  };
  // Each case leaves a.txt in place, so the next one can edit the same label. The 300 characters
  // of the last name exceed the classic Windows path limit of 260 on their own.
  const Case kCases[] = {
      {"the file is gone", u"ghost.txt", u"spirit.txt", u"T:\\docs\\ghost.txt"},
      {"a name with a folder in it", u"a.txt", u"sub\\a.txt", u"T:\\docs\\a.txt"},
      {"an empty name", u"a.txt", u"", u"T:\\docs\\a.txt"},
      {"a name too long for a path", u"a.txt", std::u16string(300, u'x'), u"T:\\docs\\a.txt"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_guard->OnMessageBox(c.message, IDOK);
    ASSERT_TRUE(EditTo(c.label, c.text));
    EXPECT_EQ(1u, m_guard->Seen().size());
    // A new guard per case keeps the count of seen boxes at one. It is constructed before the
    // assignment destroys the old one.
    m_guard = std::make_unique<testkit::AutomationGuard>();
  }
  EXPECT_EQ("a", HostContents("docs/a.txt"));
  EXPECT_FALSE(Exists("docs/sub/a.txt"));
  EXPECT_EQ(0u, Refreshes());
}

TEST_F(TreeRenameTest, ALibraryEntryRenamesNoFile) {
  ASSERT_TRUE(EditTo(u"w_main", u"w_other"));
  EXPECT_EQ("b", HostContents("docs/b.txt"));
  EXPECT_FALSE(Exists("docs/w_other"));
  // Catches a rename that would treat the part after the dot in b.txt as the entry's name.
  EXPECT_FALSE(Exists("docs/b.w_other"));
  EXPECT_EQ(0u, Refreshes());
}

TEST_F(TreeRenameTest, ACancelledEditChangesNothing) {
  ASSERT_TRUE(EditTo(u"a.txt", u"c.txt", true));
  EXPECT_TRUE(Exists("docs/a.txt"));
  EXPECT_FALSE(Exists("docs/c.txt"));
  EXPECT_EQ(0u, Refreshes());
}

TEST_F(TreeRenameTest, TheEditedNodeIsRenamedNotTheSelectedOne) {
  // Selection and edit are put on different nodes, so renaming the selected one would move b.txt.
  ASSERT_TRUE(automation::SelectTreeItem(Tree(), Node(u"docs/b.txt")));
  ASSERT_TRUE(EditTo(u"a.txt", u"c.txt"));
  EXPECT_TRUE(Exists("docs/c.txt"));
  EXPECT_EQ("b", HostContents("docs/b.txt"));
}

}  // namespace
}  // namespace treetest
