// The workspace's source tree under "ws_objects", the selections the painter hands in, and the walks.
#include <gtest/gtest.h>

#include <unistd.h>

#include "paths/directory_enumerate.h"
#include "engine_fixture.h"
#include "paths/object_sources.h"
#include "paths/paths.h"

using namespace SourceControlNS;
using namespace enginetest;

namespace {

}  // namespace

// Gives each test a workspace file at ws\sales.qxw, which makes "ws" the workspace folder that
// source paths are worked out from. Some tests pass m_workspace straight to the path functions;
// the others call InitializeEngine first and let the functions find the workspace through the
// host.
class SourceTreeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MakeFile(u"ws\\sales.qxw");
    m_workspace->SetPath(Path(u"ws\\sales.qxw"));
  }
};

TEST_F(SourceTreeTest, LibrariesMapToTheirSourceFoldersAndBack) {
  std::u16string folder;
  // The library is asked for as "WS" but the answer is spelled "ws", so the containment test
  // ignores case. The part below the workspace folder, lib\app.qxl, is put under ws_objects and
  // gets ".src" at its end.
  ASSERT_EQ(1, GetObjectSourceFolder(Path(u"WS\\lib\\app.qxl"), m_workspace.get(), folder));
  EXPECT_EQ(Path(u"ws\\ws_objects\\lib\\app.qxl.src"), folder);
  EXPECT_EQ(0, GetObjectSourceFolder(u"D:\\other\\x.qxl", m_workspace.get(), folder));
  // "ws2" begins with the text "ws", so comparing bare prefixes without the separator would
  // wrongly accept it.
  EXPECT_EQ(0, GetObjectSourceFolder(Path(u"ws2\\x.qxl"), m_workspace.get(), folder)) << "a sibling, not inside";

  std::u16string library;
  ASSERT_EQ(1, MapSourceFolderToLibrary(Path(u"ws\\ws_objects\\lib\\app.qxl"), m_workspace.get(), library));
  EXPECT_EQ(Path(u"ws\\lib\\app.qxl"), library);
  // A path outside ws_objects comes back unchanged and still counts as success, whereas
  // GetObjectSourceFolder answers 0 for a library outside the workspace.
  ASSERT_EQ(1, MapSourceFolderToLibrary(Path(u"elsewhere\\app.qxl"), m_workspace.get(), library));
  EXPECT_EQ(Path(u"elsewhere\\app.qxl"), library);

  // This workspace was never given a path, so there is no folder to map against and both
  // directions answer 0.
  FakeWorkspace unreadable;
  EXPECT_EQ(0, GetObjectSourceFolder(Path(u"ws\\lib\\app.qxl"), &unreadable, folder));
  EXPECT_EQ(0, MapSourceFolderToLibrary(Path(u"ws\\x"), &unreadable, library));
}

TEST_F(SourceTreeTest, SourceFoldersLeadBackToTheirLibraryThroughTheHost) {
  InitializeEngine();
  // The folder has to exist: the lookup for missing.qxl.src, which is never made, yields an empty
  // text instead of a library.
  MakeFolder(u"ws\\ws_objects\\lib\\app.qxl.src");
  EXPECT_EQ(Path(u"ws\\lib\\app.qxl"), GetLibraryOfSourceFile(Path(u"ws\\ws_objects\\lib\\app.qxl.src")));
  EXPECT_EQ(u"", GetLibraryOfSourceFile(Path(u"ws\\ws_objects\\lib\\missing.qxl.src")));
  EXPECT_EQ(Path(u"ws\\ws_objects\\lib\\app.qxl.src"), GetSourceFolderOrDefault(Path(u"ws\\lib\\app.qxl")));
  // For a library outside the workspace the fallback is the library's own path with ".src" added.
  EXPECT_EQ(u"D:\\x.qxl.src", GetSourceFolderOrDefault(u"D:\\x.qxl"));

  std::vector<std::u16string> folders;
  // The list does not use that fallback: D:\x.qxl is dropped, and the call still succeeds with the
  // one folder left.
  EXPECT_EQ(1, ListLibrarySources({Path(u"ws\\lib\\app.qxl"), u"D:\\x.qxl"}, folders));
  EXPECT_EQ((std::vector<std::u16string>{Path(u"ws\\ws_objects\\lib\\app.qxl.src")}), folders);
}

TEST_F(SourceTreeTest, SelectionTestsAskThePainterAboutEachItemAndRewindTheSelection) {
  InitializeEngine();
  FakeSelection selection({&m_items[0], &m_items[1]});
  EXPECT_FALSE(ContainsWorkspaceItem(&selection));
  // Only the second item is a target, so a true answer needs the walk to go past the first one.
  m_fake->targetItems = {&m_items[1]};
  EXPECT_TRUE(ContainsTargetItem(&selection));
  // The position must be back at 0, or the next function given this selection would start in the
  // middle of it.
  EXPECT_EQ(0u, selection.Position());
  EXPECT_EQ(1u, m_items[1].Refs()) << "each item is given back";

  m_fake->itemPaths[&m_items[1]] = Path(u"ws\\sales.qxw");
  std::u16string path;
  EXPECT_EQ(1, CollectItemPaths(m_host.get(), &selection, path));
  EXPECT_EQ(Path(u"ws\\sales.qxw"), path);

  // Duplicates are dropped and the order of first appearance is kept: a, b, a becomes a, b.
  m_fake->scannedPaths = {u"T:\\a", u"T:\\b", u"T:\\a"};
  std::vector<std::u16string> paths;
  LONG count = 0;
  EXPECT_EQ(1, CollectItemsForCommand(m_host.get(), &selection, paths, count));
  EXPECT_EQ((std::vector<std::u16string>{u"T:\\a", u"T:\\b"}), paths) << "each path once";

  // targetItems still names the second item, so the false answer below comes from the painter
  // library that cannot be loaded.
  SetLibraryNamesForTesting(u"nopainter.dll", u"nosystem.dll");
  EXPECT_FALSE(ContainsTargetItem(&selection));
  EXPECT_EQ(0, m_fake->liveObjects);
}

TEST_F(SourceTreeTest, SelectedPathsBecomeTheSourceFoldersATaskWorksOn) {
  InitializeEngine();
  MakeFile(u"ws\\lib\\app.qxl");
  MakeFile(u"ws\\ws_objects\\lib\\base.qxl.src\\w_main.srw");
  MakeFolder(u"ws\\ws_objects\\lib\\other.qxl.src");
  FakeSelection selection({&m_items[0]});
  // Five kinds of path: a library in the workspace, a file within a source folder, a source folder
  // itself, the workspace file and a library outside the workspace.
  m_fake->scannedPaths = {Path(u"ws\\lib\\app.qxl"), Path(u"ws\\ws_objects\\lib\\base.qxl.src\\w_main.srw"),
                          Path(u"ws\\ws_objects\\lib\\other.qxl.src"), Path(u"ws\\sales.qxw"),
                          u"D:\\outside\\x.qxl"};
  std::vector<std::u16string> folders, paths;
  LONG count = 0;
  ASSERT_EQ(1, CollectLibraryPaths(m_host.get(), &selection, folders, paths, count));
  EXPECT_EQ(m_fake->scannedPaths, paths);
  // The five paths give four folders: the file is cut back to its source folder, the outside
  // library gets the ".src" fallback, and the workspace file has none.
  EXPECT_EQ((std::vector<std::u16string>{Path(u"ws\\ws_objects\\lib\\app.qxl.src"),
                                         Path(u"ws\\ws_objects\\lib\\base.qxl.src"),
                                         Path(u"ws\\ws_objects\\lib\\other.qxl.src"), u"D:\\outside\\x.qxl.src"}),
            folders);

  std::vector<std::u16string> libraries;
  ASSERT_EQ(1, CollectItemsChecked(m_host.get(), &selection, libraries));
  EXPECT_EQ((std::vector<std::u16string>{Path(u"ws\\lib\\app.qxl"), u"D:\\outside\\x.qxl"}), libraries);
}

TEST_F(SourceTreeTest, OpenPaintersComeFromTheSystemLibrary) {
  std::vector<std::u16string> paths;
  EXPECT_EQ(0, ListOpenPainterPaths(paths, m_host.get()));
  // Two painters on one library stay two entries, since the object name in parentheses is part of
  // the text.
  const std::vector<std::u16string> open = {u"T:\\ws\\lib\\app.qxl(w_main)", u"T:\\ws\\lib\\app.qxl(m_menu)"};
  for (const auto& painter : open) qxsys::AddOpenPainter(painter);
  EXPECT_EQ(1, ListOpenPainterPaths(paths, m_host.get()));
  for (const auto& painter : open) qxsys::RemoveOpenPainter(painter);
  EXPECT_EQ(open, paths);
  SetLibraryNamesForTesting(u"nopainter.dll", u"nosystem.dll");
  paths.clear();
  EXPECT_EQ(0, ListOpenPainterPaths(paths, m_host.get()));
}

TEST_F(SourceTreeTest, TheSourceFolderWalkFindsLibrarySourceFoldersAndSkipsDotFolders) {
  MakeFolder(u"ws\\ws_objects\\a.qxl.src");
  MakeFolder(u"ws\\ws_objects\\lib\\b.qxl.src\\nested.qxl.src");
  MakeFolder(u"ws\\.git\\c.qxl.src");
  MakeFolder(u"ws\\plain.src");
  CDirectoryEnumerateCallback found;
  CDirectoryEnumerate walk(&found);
  walk.Enumerate(Path(u"ws"));
  std::vector<std::u16string> results = found.GetResults();
  // A directory walk promises no order, so the results are sorted before they are compared.
  std::sort(results.begin(), results.end());
  // The walk goes on inside a match, which is how nested.qxl.src is found. The folder below .git
  // is skipped, and plain.src does not count because ".qxl" is absent from its name.
  EXPECT_EQ((std::vector<std::u16string>{Path(u"ws\\ws_objects\\a.qxl.src"), Path(u"ws\\ws_objects\\lib\\b.qxl.src"),
                                         Path(u"ws\\ws_objects\\lib\\b.qxl.src\\nested.qxl.src")}),
            results);
}

TEST_F(SourceTreeTest, TheSourcesWalkDecomposesEachLibraryIntoItsSourceFolder) {
  MakeLibrary(u"ws\\lib\\app.qxl", {{u"w_main.srw", u"forward\r\nend forward\r\n"}, {u"app.sra", u"forward\r\n"}});
  MakeFile(u"ws\\lib\\notes.txt");
  MakeFile(u"ws\\.svn\\entries");
  SetPainterString(144, u"Finding file: %s.");
  CDirectoryEnumerateCallback found;
  CDirectoryEnumerate walk(&found);
  // The root decides where ws_objects lies, while the walk itself may start deeper, here in
  // ws\lib.
  walk.SetRoot(Path(u"ws"));
  walk.SetSkipLibraries(false);
  walk.EnumerateSources(Path(u"ws\\lib"));

  const std::u16string sourceFolder = Path(u"ws\\ws_objects\\lib\\app.qxl.src");
  ASSERT_EQ(1u, m_fake->compilerCalls.size());
  EXPECT_EQ(Path(u"ws\\lib\\app.qxl"), m_fake->compilerCalls[0].first);
  EXPECT_EQ(sourceFolder, m_fake->compilerCalls[0].second);
  std::vector<std::u16string> results = found.GetResults();
  auto has = [&](const std::u16string& path) { return std::count(results.begin(), results.end(), path); };
  EXPECT_EQ(1, has(sourceFolder));
  EXPECT_EQ(1, has(sourceFolder + u"\\w_main.srw"));
  EXPECT_EQ(1, has(sourceFolder + u"\\app.sra"));
  EXPECT_EQ(1, has(Path(u"ws\\lib\\app.qxl")));
  EXPECT_EQ(1, has(Path(u"ws\\lib\\notes.txt")));
  // Five is the source folder, its two sources, the library and notes.txt, so nothing else was
  // reported.
  EXPECT_EQ(5u, results.size());
  EXPECT_EQ(5u, m_fake->TakeLines().size()) << "a Finding file line for each";

  CDirectoryEnumerateCallback withoutLibraries;
  CDirectoryEnumerate skipping(&withoutLibraries);  // a new walker leaves the library files out
  skipping.SetRoot(Path(u"ws"));
  skipping.EnumerateSources(Path(u"ws\\lib"));
  // The lambda "has" holds results by reference, so after this assignment it searches the second
  // walk's findings.
  results = withoutLibraries.GetResults();
  EXPECT_EQ(0, has(Path(u"ws\\lib\\app.qxl")));
  EXPECT_EQ(1, has(Path(u"ws\\lib\\notes.txt")));
}

TEST_F(SourceTreeTest, AFailedDecompositionIsReportedWithTheEnginesErrorText) {
  MakeFile(u"ws\\lib\\app.qxl", "a text file, not a library");
  CDirectoryEnumerateCallback found;
  CDirectoryEnumerate walk(&found);
  walk.SetRoot(Path(u"ws"));
  walk.EnumerateSources(Path(u"ws\\lib"));
  auto lines = OutputTexts();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(u"Failed to decompose QXL: " + Path(u"ws\\lib\\app.qxl") + u"\terrorcode:Failed to open the QXL..", lines[0]);
  // The source folder is there even though the decomposition failed, so its existence does not
  // prove that a library was decomposed.
  EXPECT_TRUE(IsExistingFolder(Path(u"ws\\ws_objects\\lib\\app.qxl.src")));
}

TEST_F(SourceTreeTest, WalksEndInFoldersThatLinkBackToTheirParents) {
  MakeFolder(u"loop\\a\\b");
  MakeFolder(u"loop\\x.qxl.src");
  // This link leads from loop\a\b up to loop\a, and the next one from loop\a to loop itself, so a
  // walk that followed links blindly would never end.
  ASSERT_EQ(0, ::symlink("..", (HostPath(u"loop\\a\\b").string() + "/up").c_str()));
  ASSERT_EQ(0, ::symlink(HostPath(u"loop").c_str(), (HostPath(u"loop\\a").string() + "/root").c_str()));
  CDirectoryEnumerateCallback found;
  CDirectoryEnumerate walk(&found);
  walk.Enumerate(Path(u"loop"));
  // The folder is reported once, by its direct path, and not again as loop\a\root\x.qxl.src.
  EXPECT_EQ((std::vector<std::u16string>{Path(u"loop\\x.qxl.src")}), found.GetResults());

  CDirectoryEnumerateCallback all;
  CDirectoryEnumerate sources(&all);
  sources.SetRoot(Path(u"loop"));
  sources.EnumerateSources(Path(u"loop"));
  EXPECT_LT(all.GetResults().size(), 10u);
}
