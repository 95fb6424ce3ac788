// OpenFile-style opening, existence tests and paths taken apart.
#include <gtest/gtest.h>

#include <filesystem>

#include "drive_fixture.h"

using shrtest::DriveFixture;

namespace {

// Covers opening through ShrOpenFile with OF_ styles, existence tests, and the splitting, changing
// and resolving of path texts. The fixture tests work on files addressed by drive T: or through
// Win, while the PathRecord and PathResolve tests handle text alone and need no fixture. Path
// records are created in a pool and freed before the pool is destroyed; texts returned by the
// other helpers go back through ShrFree.
class FilePathsTest : public DriveFixture {};

}  // namespace

TEST_F(FilePathsTest, OpenFileStyles) {
  WriteBytes("Demo.qxl", "x");
  std::filesystem::create_directory(Host("folder"));
  struct Case {
    const char16_t* path;
    UINT style;
    INT_PTR result;  // -2: a handle
    WORD error;
  };
  // One number carries several outcomes: 1 when OF_EXIST finds a file, 0 when OF_PARSE merely
  // builds the path, so the folder nowhere need not exist, and -1 on failure with the reason in
  // record.errorCode. An existing folder is a failure for OF_EXIST.
  const Case cases[] = {
      {u"T:\\Demo.qxl", OF_EXIST, 1, 0},
      {u"T:\\DEMO.QXL", OF_EXIST, 1, 0},  // names resolve without regard to case
      {u"T:\\missing.qxl", OF_EXIST, -1, ERROR_FILE_NOT_FOUND},
      {u"T:\\folder", OF_EXIST, -1, ERROR_ACCESS_DENIED},
      {u"T:\\nowhere\\x.qxl", OF_PARSE, 0, 0},
      {u"Q:\\x", OF_EXIST, -1, ERROR_PATH_NOT_FOUND},  // a drive that is not mapped
      {u"T:\\Demo.qxl", OF_READ | OF_SHARE_DENY_WRITE, -2, 0},
      {u"T:\\missing.qxl", OF_READ, -1, ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path) + " " + std::to_string(c.style));
    // Nothing here fills the record, so ShrOpenFile has to write errorCode and size itself, on
    // success as well as on failure.
    ShrFileRecord record;
    INT_PTR h = ShrOpenFile(c.path, &record, c.style);
    // A handle's value cannot be known beforehand, so -2 in the table asks just for a positive one
    // that closes without error.
    if (c.result == -2) {
      EXPECT_GT(h, 0);
      EXPECT_TRUE(CloseHandle(reinterpret_cast<HANDLE>(h)));
    } else {
      EXPECT_EQ(c.result, h);
    }
    EXPECT_EQ(c.error, record.errorCode);
    EXPECT_EQ(268, record.size);
  }
}

TEST_F(FilePathsTest, RecordHoldsTheFullPath) {
  ShrFileRecord record;
  EXPECT_EQ(0, ShrOpenFile(u"T:\\a\\.\\b\\..\\c\\Grüße.qxl", &record, OF_PARSE));
  // The record holds single-byte text, with ü and ß as the bytes FC and DF, and dot segments are
  // folded: a\.\b\..\c becomes a\c. The literal is split before the e because a hex escape
  // swallows the hex digits that follow it.
  EXPECT_STREQ(
      "T:\\a\\c\\Gr\xFC\xDF"
      "e.qxl",
      record.path);
  EXPECT_EQ(0, ShrOpenFile(u"T:/x/y.txt", &record, OF_PARSE));
  EXPECT_STREQ("T:\\x\\y.txt", record.path);
}

TEST_F(FilePathsTest, CreateTruncatesAndDeleteRemoves) {
  WriteBytes("report.txt", "old contents");
  ShrFileRecord record;
  INT_PTR h = ShrOpenFile(Win("report.txt").c_str(), &record, OF_CREATE | OF_WRITE | OF_SHARE_DENY_WRITE);
  ASSERT_GT(h, 0);
  // Closed before the file is read back and deleted, so that neither step runs into the share mode
  // of this handle.
  CloseHandle(reinterpret_cast<HANDLE>(h));
  EXPECT_EQ("", ReadBytes("report.txt"));
  EXPECT_EQ(1, ShrOpenFile(Win("report.txt").c_str(), &record, OF_DELETE));
  EXPECT_FALSE(std::filesystem::exists(Host("report.txt")));
  EXPECT_EQ(-1, ShrOpenFile(Win("report.txt").c_str(), &record, OF_DELETE));
}

TEST_F(FilePathsTest, ExistsCoversFilesAndFolders) {
  WriteBytes("file.txt", "");
  std::filesystem::create_directory(Host("New Folder"));
  EXPECT_TRUE(ShrFileExists(u"T:\\file.txt"));
  // A folder counts as existing here, unlike with OF_EXIST, and its name is matched without regard
  // to case.
  EXPECT_TRUE(ShrFileExists(u"T:\\new folder"));
  EXPECT_FALSE(ShrFileExists(u"T:\\New Folder (2)"));
  EXPECT_FALSE(ShrFileExists(u""));
  EXPECT_FALSE(ShrFileExists(nullptr));
}

TEST(PathRecord, TakesPathsApartAndSetsExtensions) {
  struct Case {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* name;
    const char16_t* extension;
    const char16_t* withIni;
  };
  // Only a dot in the file name starts an extension: C:\a.b\noext has none, although its folder
  // has a dot. The last dot decides, so name.tar.gz has gz and becomes name.tar.ini. The folder
  // keeps its separator, or the bare drive in C:name.tar.gz.
  const Case cases[] = {
      {u"C:\\apps\\demo.exe", u"C:\\apps\\", u"demo.exe", u"exe", u"C:\\apps\\demo.ini"},
      {u"C:\\a.b\\noext", u"C:\\a.b\\", u"noext", u"", u"C:\\a.b\\noext.ini"},
      {u"C:name.tar.gz", u"C:", u"name.tar.gz", u"gz", u"C:name.tar.ini"},
      {u"plain", u"", u"plain", u"", u"plain.ini"},
  };
  ShrPool* pool = ShrHeapCreate(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    ShrPathRecord* record = ShrPathRecordCreate(pool, 0, c.path);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(std::u16string(c.folder), record->folder);
    EXPECT_EQ(std::u16string(c.name), record->fileName);
    EXPECT_EQ(std::u16string(c.extension), record->extension);
    // The extension is passed with its dot but stored without it, and the one call updates
    // fullPath along with it.
    ASSERT_EQ(0, ShrPathSetExtension(record, u".ini"));
    EXPECT_EQ(std::u16string(c.withIni), record->fullPath);
    EXPECT_EQ(std::u16string(u"ini"), record->extension);
    ShrPathRecordFree(record);
  }
  std::u16string tooLong(300, u'a');
  EXPECT_EQ(nullptr, ShrPathRecordCreate(pool, 0, tooLong.c_str()));
  ShrHeapDestroy(pool);
}

TEST(PathRecord, FileNameAndFolderTexts) {
  WCHAR buffer[8];
  // Eight characters hold seven and the terminating null, so the 14 characters of longername.txt
  // are cut to longern, and the result is the 7 copied, not the full length.
  EXPECT_EQ(8 - 1, ShrPathFileName(u"C:\\x\\longername.txt", buffer, 8));
  EXPECT_EQ(std::u16string(u"longern"), buffer);
  EXPECT_EQ(4, ShrPathFileName(u"C:a.qx", buffer, 8));
  EXPECT_EQ(std::u16string(u"a.qx"), buffer);
  LPWSTR folder = ShrPathFolder(u"C:\\ws\\demo.qxw");
  EXPECT_EQ(std::u16string(u"C:\\ws\\"), folder);
  ShrFree(folder);
  folder = ShrGetPathFolder(u"demo.qxw");
  EXPECT_EQ(std::u16string(u""), folder);
  ShrFree(folder);
}

TEST(PathResolve, RelativePiecesGoAgainstTheFolderAndFullOnesStay) {
  struct Case {
    const char16_t* folder;
    const char16_t* paths;
    const char16_t* resolved;
  };
  const Case cases[] = {
      {u"C:\\w\\t\\", u"app.qxl", u"C:\\w\\t\\app.qxl"},
      {u"C:\\w\\t", u"app.qxl", u"C:\\w\\t\\app.qxl"},  // a folder without its last separator
      {u"C:\\w\\t\\", u"..\\lib\\x.qxl;.\\y.qxl", u"C:\\w\\lib\\x.qxl;C:\\w\\t\\y.qxl"},
      {u"C:\\w\\t\\", u"sub/z.qxl", u"C:\\w\\t\\sub\\z.qxl"},
      {u"C:\\w\\t\\", u"\\root.qxl", u"C:\\root.qxl"},  // rooted: the folder's drive
      // Full paths, on any drive or a network, come back exactly as given.
      {u"C:\\w\\t\\", u"D:\\x\\..\\Y.qxl;\\\\server\\share\\z.qxl", u"D:\\x\\..\\Y.qxl;\\\\server\\share\\z.qxl"},
      {u"C:\\w\\t\\", u"D:/x/y.qxl", u"D:/x/y.qxl"},
      // Empty pieces and the separators around them are kept for the caller's split.
      {u"C:\\w\\t\\", u"a.qxl;;b.qxl;", u"C:\\w\\t\\a.qxl;;C:\\w\\t\\b.qxl;"},
      {u"C:\\w\\t\\", u"", u""},
      {u"", u"a.qxl;D:\\b.qxl", u"a.qxl;D:\\b.qxl"},  // no folder: nothing to resolve against
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.paths));
    // Both functions take a folder and a list and must give the same text, so a change to one has
    // to be matched in the other.
    for (auto resolve : {ShrPathResolve, ShrStrDupPool}) {
      LPWSTR resolved = resolve(c.folder, c.paths);
      ASSERT_NE(nullptr, resolved);
      EXPECT_EQ(std::u16string(c.resolved), resolved);
      ShrFree(resolved);
    }
  }
  EXPECT_EQ(nullptr, ShrPathResolve(nullptr, u"a.qxl"));
  EXPECT_EQ(nullptr, ShrPathResolve(u"C:\\", nullptr));
}
