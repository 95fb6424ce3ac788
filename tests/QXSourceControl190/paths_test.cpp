// Windows paths as the engine works with them.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "paths/paths.h"

using namespace SourceControlNS;
using enginetest::EngineTest;

// Checks the engine's path functions, some of which work on text alone while others ask the file
// system. The latter use the folder ws with its files, made anew by SetUp, and the text-only tests
// run without the fixture. Several functions rewrite the path they are given, so their tests check
// both the result and the text, including that a failed call leaves the path as it was.
class PathsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MakeFile(u"ws\\a.qxl");
    MakeFile(u"ws\\sales.qxw");
    MakeFolder(u"ws\\lib");
  }
};

TEST_F(PathsTest, ResolveFolderPathTurnsAnyPathIntoItsFolder) {
  struct Case {
    std::u16string in;
    int result;
    std::u16string out;
  };
  // Trailing backslashes go, a folder stays itself, and a file is cut to its folder. The file need
  // not exist, as new.qxl shows, but its folder must; otherwise the result is 0 and the path is
  // unchanged.
  const Case cases[] = {
      {Path(u"ws\\"), 1, Path(u"ws")},
      {Path(u"ws\\\\"), 1, Path(u"ws")},
      {Path(u"ws"), 1, Path(u"ws")},
      {Path(u"ws\\a.qxl"), 1, Path(u"ws")},
      {Path(u"ws\\new.qxl"), 1, Path(u"ws")},
      {Path(u"missing\\new.qxl"), 0, Path(u"missing\\new.qxl")},
      {u"", 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.in));
    std::u16string path = c.in;
    EXPECT_EQ(c.result, ResolveFolderPath(path));
    EXPECT_EQ(c.out, path);
  }
}

TEST_F(PathsTest, ReplaceByExistingParentNeedsBothToExist) {
  std::u16string path = Path(u"ws\\a.qxl");
  EXPECT_EQ(1, ReplaceByExistingParent(path));
  EXPECT_EQ(Path(u"ws"), path);
  // The folder exists but the file does not. ResolveFolderPath accepts such a path, this function
  // refuses it.
  path = Path(u"ws\\none.qxl");
  EXPECT_EQ(0, ReplaceByExistingParent(path));
  EXPECT_EQ(Path(u"ws\\none.qxl"), path);
}

TEST_F(PathsTest, NamesOfExistingFiles) {
  MakeFile(u"ws\\a.qxl.qxl");
  MakeFile(u"ws\\b.qxlish.qxl");
  // Both stay empty for a folder and for a file that does not exist.
  struct Case {
    std::u16string path;
    std::u16string name, base;
  };
  const Case cases[] = {
      {Path(u"ws\\a.qxl"), u"a.qxl", u"a"},
      // Only the extension at the end goes, wherever else its text appears in the name.
      {Path(u"ws\\a.qxl.qxl"), u"a.qxl.qxl", u"a.qxl"},
      {Path(u"ws\\b.qxlish.qxl"), u"b.qxlish.qxl", u"b.qxlish"},
      {Path(u"ws\\lib"), u"", u""},
      {Path(u"ws\\gone.qxl"), u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    EXPECT_EQ(c.name, GetFileNamePart(c.path));
    EXPECT_EQ(c.base, GetFileBaseName(c.path));
  }
}

TEST(PathText, SeparatorsExtensionsAndRegistryNames) {
  EXPECT_EQ(u"c.txt", GetNameAfterSeparator(u"a\\b\\c.txt"));
  EXPECT_EQ(u"repo", GetNameAfterSeparator(u"https://server/repo"));
  // Without a separator the result is empty, not the whole text.
  EXPECT_EQ(u"", GetNameAfterSeparator(u"plain"));
  EXPECT_EQ(u".qxl", GetExtension(u"C:\\a.b\\lib.qxl"));
  // The dot in the folder name a.b must not be taken for the start of an extension.
  EXPECT_EQ(u"", GetExtension(u"C:\\a.b\\lib"));
  // "bc" occurs at 1 and at 4; the result is the start of the last one, or -1 when there is none.
  EXPECT_EQ(4, FindLastOf(u"abcabc", u"bc"));
  EXPECT_EQ(-1, FindLastOf(u"abc", u"x"));
  std::u16string key = u"C:\\apps\\sales.qxw";
  // A backslash would split the registry key into levels, so each becomes a dollar sign. The
  // result is 1 when something was replaced and 0 for a name without any.
  EXPECT_EQ(1, MakeRegistrySafePath(key));
  EXPECT_EQ(u"C:$apps$sales.qxw", key);
  std::u16string plain = u"sales.qxw";
  EXPECT_EQ(0, MakeRegistrySafePath(plain));
}

TEST(PathText, APathIsInAFolderOnlyAsAWholeName) {
  struct Case {
    std::u16string path, folder;
    bool inside;
  };
  // Case and a trailing backslash on the folder do not matter, and a folder counts as inside
  // itself. The match must begin at the start and end at a separator, which rules out C:\ws2. An
  // empty folder name contains nothing.
  const Case cases[] = {
      {u"C:\\ws\\lib\\a.qxl", u"C:\\ws", true},
      {u"c:\\WS\\lib\\a.qxl", u"C:\\ws\\", true},
      {u"C:\\ws", u"C:\\ws", true},
      {u"C:\\ws2\\a.qxl", u"C:\\ws", false},
      {u"C:\\other\\C:\\ws\\a.qxl", u"C:\\ws", false},
      {u"C:\\w", u"C:\\ws", false},
      {u"C:\\ws\\a.qxl", u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path + u" in " + c.folder));
    EXPECT_EQ(c.inside, IsPathInFolder(c.path, c.folder));
  }
}

TEST(PathText, KindsOfFileByExtension) {
  EXPECT_TRUE(IsLibraryFile(u"x\\App.QXL"));
  EXPECT_FALSE(IsLibraryFile(u"x\\app.qxl.src"));
  EXPECT_TRUE(IsObjectListFile(u"x\\app.qxg"));
  for (const char16_t* name : {u"w.SRW", u"a.sra", u"x.srx", u"q.srq", u"j.srj"}) EXPECT_TRUE(IsObjectSourceFile(name));
  // The dot and a known third letter are both required: ".srz" and ".sr" fail, and so does a bare
  // "srw".
  for (const char16_t* name : {u"w.srz", u"w.sr", u"w.win", u"srw"}) EXPECT_FALSE(IsObjectSourceFile(name));
}

TEST(PathText, ExportSuffixesAndExportNames) {
  struct Case {
    LONG type;
    const char16_t* suffix;
  };
  const Case cases[] = {{1000, u"sra"}, {1002, u"srw"}, {1004, u"srm"}, {1006, u"srd"}, {1008, u"srs"},
                        {1018, u"srf"}, {1022, u"sru"}, {1032, u"srq"}, {1064, u"srp"}, {1076, u"srj"},
                        {1010, nullptr}, {0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto suffix = GetExportSuffix(c.type);
    EXPECT_EQ(c.suffix != nullptr, suffix.has_value());
    // Compared only when both sides have a value, so a wrong result fails above instead of reading
    // an empty optional.
    if (c.suffix && suffix) {
      EXPECT_EQ(c.suffix, *suffix);
    }
  }
  EXPECT_EQ(u"w_main.srw", GetExportFileName(u"w_main.win"));
  EXPECT_EQ(u"d_list.srd", GetExportFileName(u"d_list.gto"));
  // Only the last extension is exchanged, so "p.v2" survives. A name with no extension or an
  // unknown one gives an empty result.
  EXPECT_EQ(u"p.v2.srx", GetExportFileName(u"p.v2.xxy"));
  EXPECT_EQ(u"", GetExportFileName(u"noext"));
  EXPECT_EQ(u"", GetExportFileName(u"file.txt"));
}

TEST_F(PathsTest, LibrarySourceFoldersAreExistingFoldersNamedAfterALibrary) {
  MakeFolder(u"ws\\ws_objects\\lib\\app.qxl.src");
  MakeFolder(u"ws\\other.src");
  // A plain file with a fitting name, to show that the name alone is not enough.
  MakeFile(u"ws\\file.qxl.src");
  EXPECT_TRUE(IsLibrarySourceFolder(Path(u"ws\\ws_objects\\lib\\app.qxl.src")));
  EXPECT_FALSE(IsLibrarySourceFolder(Path(u"ws\\other.src")));
  EXPECT_FALSE(IsLibrarySourceFolder(Path(u"ws\\file.qxl.src")));
  EXPECT_FALSE(IsLibrarySourceFolder(Path(u"ws\\missing.qxl.src")));
}

TEST_F(PathsTest, CreateDirectoryTreeMakesEveryFolderBeforeABackslash) {
  EXPECT_NE(0, CreateDirectoryTree(Path(u"t1\\a\\b\\")));
  EXPECT_TRUE(IsExistingFolder(Path(u"t1\\a\\b")));
  // Without a closing backslash the last part is not created: t2 and t2\a are made, b is not, and
  // the call still succeeds.
  EXPECT_NE(0, CreateDirectoryTree(Path(u"t2\\a\\b")));
  EXPECT_TRUE(IsExistingFolder(Path(u"t2\\a")));
  EXPECT_FALSE(PathExists(Path(u"t2\\a\\b")));
  // A file in the way stops it.
  EXPECT_EQ(0, CreateDirectoryTree(Path(u"ws\\a.qxl\\sub\\")));
}

TEST_F(PathsTest, FindEntryBySuffixTakesTheFirstMatchingName) {
  std::u16string folder = Path(u"ws");
  // The suffix matches regardless of case, and on success the folder variable is replaced by the
  // full path of the entry, so it is set anew before the next search.
  EXPECT_EQ(1, FindEntryBySuffix(folder, u".QXW"));
  EXPECT_EQ(Path(u"ws\\sales.qxw"), folder);
  folder = Path(u"ws");
  EXPECT_EQ(0, FindEntryBySuffix(folder, u".qxt"));
  EXPECT_EQ(Path(u"ws"), folder);
  folder = Path(u"ws\\a.qxl");
  EXPECT_EQ(0, FindEntryBySuffix(folder, u".qxl"));
}

TEST_F(PathsTest, ListFilesMatchingLeavesOutDotNames) {
  // This name fits the pattern *.qxl too, so only its leading dot can keep it out.
  MakeFile(u"ws\\.hidden.qxl");
  std::vector<std::u16string> names;
  ListFilesMatching(Path(u"ws"), u"*.qxl", names);
  EXPECT_EQ((std::vector<std::u16string>{u"a.qxl"}), names);
}

TEST_F(PathsTest, CanonicalizeGivesThePathAsTheFileSystemSpellsIt) {
  MakeFile(u"ws\\Mixed\\Case.QXL");
  // Every part below the test's folder differs in case from what is on disk; the call must find
  // the file and return the spelling of the disk.
  std::u16string path = Path(u"WS\\mixed\\case.qxl");
  EXPECT_EQ(1, CanonicalizePath(path));
  EXPECT_EQ(Path(u"ws\\Mixed\\Case.QXL"), path);
  std::u16string missing = Path(u"ws\\nothing");
  EXPECT_EQ(0, CanonicalizePath(missing));
  EXPECT_EQ(Path(u"ws\\nothing"), missing);
}
