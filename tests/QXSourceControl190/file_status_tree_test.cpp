// The tree of folders and files with their states for the painter's dialogs, and the ticked paths.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine_fixture.h"
#include "paths/file_status_tree.h"
#include "clients/status_converters.h"

using namespace SourceControlNS;
using namespace enginetest;

namespace {

// Frees a tree when the test ends, whatever it asserted.
struct TreeHolder {
  FileStatusNode* root = nullptr;
  ~TreeHolder() { FreeFileStatusTree(root); }
};

// One line per node in pre-order: indentation by depth, the path relative to the drive, the kind ("D" or
// "F"), the tree state and the extra value; and the links checked on the way.
void Render(const FileStatusNode* node, int depth, std::u16string& out) {
  const FileStatusNode* previous = nullptr;
  for (; node; previous = node, node = node->next) {
    EXPECT_EQ(previous, node->previous) << text::ToUtf8(node->path);
    out += std::u16string(depth * 2, u' ') + (node->path + 3) + (node->kind == kNodeFolder ? u" D" : u" F") +
           text::Format(u" %d %d\n", node->status, node->extra);
    for (const FileStatusNode* child = node->firstChild; child; child = child->next) EXPECT_EQ(node, child->parent);
    Render(node->firstChild, depth + 1, out);
  }
}

std::u16string Render(const FileStatusNode* root) {
  std::u16string out;
  Render(root, 0, out);
  return out;
}

class FileStatusTreeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InitializeEngine();
    State().SetText(u"Type", u"Git");
    Helper().SetObject(kGitClientName, new FakeGitClient());
    Helper().SetObject(kStatusConverterName, new CGitFileStatusConverter());
    for (auto* folder : {u"ws\\lib\\sub", u"ws\\empty"}) MakeFolder(folder);
    for (auto* file : {u"ws\\a.srw", u"ws\\lib\\b.srw", u"ws\\lib\\sub\\c.srw", u"ws\\lib\\sub\\d.srw"})
      MakeFile(file);
  }
};

TEST_F(FileStatusTreeTest, FoldersHangUnderTheirParentsAndFilesUnderTheirFolders) {
  g_git.statusByPath = {{Path(u"ws\\a.srw"), 0x80},       {Path(u"ws\\lib"), 0x100},
                        {Path(u"ws\\lib\\b.srw"), 0x4},   {Path(u"ws\\lib\\sub"), 0},
                        {Path(u"ws\\lib\\sub\\c.srw"), 0x8000}, {Path(u"ws\\lib\\sub\\d.srw"), 0x100},
                        {Path(u"ws\\gone"), 0x200},       {Path(u"ws\\gone\\e.srw"), 0x200}};
  g_git.status = 0x4000;  // anything else: no state of the engine
  TreeHolder tree;
  CollectFilesWithStatus(&tree.root, Path(u"ws"),
                         {Path(u"ws\\lib\\sub\\c.srw"), Path(u"ws\\a.srw"), Path(u"ws\\lib\\b.srw"),
                          Path(u"ws\\gone\\e.srw"), Path(u"ws\\lib\\sub\\d.srw"), Path(u"ws\\empty")});
  ASSERT_NE(nullptr, tree.root);
  EXPECT_EQ(nullptr, tree.root->parent);
  EXPECT_EQ(1, tree.root->checked);
  // Files come first in a folder, in the order selected; then its folders, in the order first met.
  EXPECT_EQ(u"ws D 0 0\n"
            u"  ws\\a.srw F 1 0\n"
            u"  ws\\lib D 3 0\n"
            u"    ws\\lib\\b.srw F 2 0\n"
            u"    ws\\lib\\sub D 0 0\n"
            u"      ws\\lib\\sub\\c.srw F 4 0\n"
            u"      ws\\lib\\sub\\d.srw F 3 0\n"
            u"  ws\\gone D 1 0\n"
            u"    ws\\gone\\e.srw F 1 0\n"
            u"  ws\\empty D 0 0\n",
            Render(tree.root));
  for (const auto& asked : g_git.statusAsked) EXPECT_NE(Path(u"ws"), asked) << "the root gets no state";
}

TEST_F(FileStatusTreeTest, AFolderAndAFileInsideItGiveOneFolderNode) {
  TreeHolder tree;
  CollectFilesWithStatus(&tree.root, Path(u"ws\\"), {Path(u"ws\\lib"), Path(u"ws\\lib\\b.srw"), Path(u"ws\\lib")});
  EXPECT_EQ(u"ws D 0 0\n  ws\\lib D 0 0\n    ws\\lib\\b.srw F 0 0\n", Render(tree.root))
      << "a trailing backslash of the root changes nothing";
}

// Whether a selected path is a folder is told as the disk answers for that path, whatever spelling or link
// reaches it: a link to a folder is a folder, a link to a file or to nothing is a file, a name spelled in
// another case or with a dot Windows drops is what it names.
TEST_F(FileStatusTreeTest, EachSelectedPathIsAFolderExactlyWhenTheDiskSaysSo) {
  MakeFolder(u"ws\\Real");
  MakeFile(u"ws\\file.srw");
  std::filesystem::create_directory_symlink(HostPath(u"ws\\lib"), HostPath(u"ws\\tofolder"));
  std::filesystem::create_symlink(HostPath(u"ws\\a.srw"), HostPath(u"ws\\tofile"));
  std::filesystem::create_symlink(HostPath(u"ws\\nothing"), HostPath(u"ws\\dangling"));
  struct Case {
    const char16_t* selected;
    const char16_t* node;  // the line the path gives under the root
  };
  const Case cases[] = {
      {u"ws\\real", u"ws\\real D"},    {u"ws\\REAL.", u"ws\\REAL. D"},      {u"ws\\file.srw", u"ws\\file.srw F"},
      {u"ws\\tofolder", u"ws\\tofolder D"}, {u"ws\\tofile", u"ws\\tofile F"}, {u"ws\\dangling", u"ws\\dangling F"},
      {u"ws\\gone", u"ws\\gone F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.selected));
    TreeHolder tree;
    CollectFilesWithStatus(&tree.root, Path(u"ws"), {Path(c.selected)});
    EXPECT_EQ(u"ws D 0 0\n  " + std::u16string(c.node) + u" 0 0\n", Render(tree.root));
  }
}

TEST_F(FileStatusTreeTest, PathsOutsideTheRootAndPathsTooLongForANodeAreLeftOut) {
  MakeFile(u"elsewhere\\x.srw");
  MakeFile(u"top.srw");
  const std::u16string longName(300, u'n');
  TreeHolder tree;
  CollectFilesWithStatus(&tree.root, Path(u"ws"),
                         {Path(u"elsewhere\\x.srw"), Path(u"top.srw"), Path(u"ws\\lib\\") + longName,
                          Path(u"ws\\a.srw"), Path(u"ws")});
  EXPECT_EQ(u"ws D 0 0\n  ws\\a.srw F 0 0\n", Render(tree.root));
}

TEST_F(FileStatusTreeTest, NothingIsBuiltOverAnExistingTreeOrForAnEmptySelection) {
  TreeHolder tree;
  CollectFilesWithStatus(&tree.root, Path(u"ws"), {});
  EXPECT_EQ(nullptr, tree.root);
  CollectFilesWithStatus(&tree.root, Path(u"ws"), {Path(u"ws\\a.srw")});
  FileStatusNode* first = tree.root;
  CollectFilesWithStatus(&tree.root, Path(u"ws"), {Path(u"ws\\lib\\b.srw")});
  EXPECT_EQ(first, tree.root);
  EXPECT_EQ(u"ws D 0 0\n  ws\\a.srw F 0 0\n", Render(tree.root));
  CollectFilesWithStatus(nullptr, Path(u"ws"), {Path(u"ws\\a.srw")});
}

TEST_F(FileStatusTreeTest, SubversionFilesBringTheirOwnStateAndLockFlags) {
  State().SetText(u"Type", u"Subversion (SVN)");
  Helper().SetObject(kSvnClientName, new FakeSvnClient());
  Helper().SetObject(kStatusConverterName, new CSvnFileStatusConverter());
  g_svn.status = 3;
  g_svn.statusByPath = {{Path(u"ws\\lib"), 8}};
  TreeHolder tree;
  CollectFilesWithKnownStatus(&tree.root, Path(u"ws"),
                            {{Path(u"ws\\lib\\b.srw"), kStatusConflicted, 1}, {Path(u"ws\\a.srw"), kStatusNew, 0}});
  EXPECT_EQ(u"ws D 0 0\n  ws\\a.srw F 1 0\n  ws\\lib D 3 0\n    ws\\lib\\b.srw F 4 1\n", Render(tree.root));
  for (const auto& asked : g_svn.statusAsked)
    EXPECT_TRUE(asked == Path(u"ws\\lib")) << "only folders ask the state: " << text::ToUtf8(asked);
}

TEST(TreeStatus, FromTheEngineStates) {
  const std::pair<LONG, LONG> cases[] = {{1, 3}, {3, 1}, {15, 4}, {16, 2}, {4, 0}, {14, 0}, {0, 0}, {2, 0}};
  for (auto [engine, tree] : cases) EXPECT_EQ(tree, TreeStatusOf(engine)) << engine;
}

// Builds a node by hand, linked as the last child of parent.
FileStatusNode* Node(const char16_t* path, FileStatusNode* parent, LONG checked = 1) {
  auto* node = new FileStatusNode{};
  std::u16string_view text = path;
  std::copy(text.begin(), text.end(), node->path);
  node->checked = checked;
  node->parent = parent;
  if (parent) {
    FileStatusNode** link = &parent->firstChild;
    FileStatusNode* previous = nullptr;
    while (*link) {
      previous = *link;
      link = &(*link)->next;
    }
    *link = node;
    node->previous = previous;
  }
  return node;
}

TEST(CheckedPaths, DepthFirstSkippingUntickedNodesButNotTheirChildren) {
  TreeHolder tree;
  tree.root = Node(u"r", nullptr);
  FileStatusNode* a = Node(u"a", tree.root, 0);
  Node(u"a1", a);
  FileStatusNode* a2 = Node(u"a2", a);
  Node(u"a2x", a2, 0);
  Node(u"a2y", a2);
  Node(u"b", tree.root);
  Node(u"c", tree.root, 0);

  std::vector<std::u16string> paths{u"kept"};
  CollectCheckedPaths(paths, tree.root);
  EXPECT_EQ((std::vector<std::u16string>{u"kept", u"r", u"a1", u"a2", u"a2y", u"b"}), paths);

  paths.clear();
  CollectCheckedPaths(paths, a2);
  EXPECT_EQ((std::vector<std::u16string>{u"a2", u"a2y"}), paths) << "a node with its following siblings";
  paths.clear();
  CollectCheckedPaths(paths, a->firstChild);
  EXPECT_EQ((std::vector<std::u16string>{u"a1", u"a2", u"a2y"}), paths);
  CollectCheckedPaths(paths, nullptr);
  EXPECT_EQ(3u, paths.size());
}

}  // namespace
