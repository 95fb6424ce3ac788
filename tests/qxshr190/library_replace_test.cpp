// A library file put in another's place (an optimize): one rename, the backup made first, and handles still
// on the old file refused any change that would reach it only.
#include <filesystem>

#include "library_fixture.h"

using shrtest::LibraryFixture;

namespace {

class LibraryReplaceTest : public LibraryFixture {
 protected:
  // A library holding one entry whose data says which file it is.
  std::u16string Library(const std::string& name, const std::string& says) {
    std::u16string path = NewLibrary(name);
    EXPECT_TRUE(Write(path, u"which.bin", says));
    return path;
  }
};

TEST_F(LibraryReplaceTest, AHandleOnTheReplacedFileRefusesChangesThatWouldBeLost) {
  std::u16string library = Library("app.qxl", "old");
  HLIBRARY before = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, before);
  ASSERT_EQ(0, ShrLibraryReplace(Library("new.qxl", "new").c_str(), library.c_str(), nullptr));

  EXPECT_FALSE(Write(before, u"late.bin", "late"));
  EXPECT_EQ(DWORD{ERROR_FILE_INVALID}, GetLastError());
  EXPECT_NE(0, ShrEntryDelete(before, u"which.bin"));
  EXPECT_EQ(DWORD{ERROR_FILE_INVALID}, GetLastError());
  EXPECT_NE(0, ShrLibraryBeginBatch(before));
  EXPECT_EQ(DWORD{ERROR_FILE_INVALID}, GetLastError());
  WCHAR reason[128];
  ASSERT_GT(ShrLibraryErrorText(ERROR_FILE_INVALID, reason, 128), 0u);
  EXPECT_EQ(u"Another process has put a new file in the library's place meanwhile.", std::u16string(reason));
  ShrLibraryClose(before);

  // Opened again, the library is the new file, and takes changes.
  EXPECT_TRUE(Write(library, u"late.bin", "late"));
  EXPECT_EQ((std::vector<std::u16string>{u"late.bin", u"which.bin"}), Names(library));
  EXPECT_EQ("new", Read(library, u"which.bin"));
}

TEST_F(LibraryReplaceTest, TheOldFileIsKeptAsTheBackupOrStaysWhenItCannotBe) {
  struct Case {
    const char* name;
    bool backup;          // a backup asked for
    const char* before;   // what the backup name holds before: "", "library", "folder"
    bool readOnly;        // the library is read-only
    int result;
    const char* library;  // what the path holds afterwards
    const char* backupHolds;
  };
  const Case kCases[] = {
      {"no backup", false, "", false, 0, "new", "<no library>"},
      {"a backup", true, "", false, 0, "new", "old"},
      {"an older backup replaced", true, "library", false, 0, "new", "old"},
      {"the backup name is a folder", true, "folder", false, SHR_REPLACE_NO_BACKUP, "old", "<no library>"},
      {"a read-only library", false, "", true, -1, "old", "<no library>"},
  };
  int round = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string base = "lib" + std::to_string(++round);
    std::u16string library = Library(base + ".qxl", "old");
    std::u16string replacement = Library(base + ".new", "new");
    std::u16string backup = Win(base + ".bak");
    if (std::string(c.before) == "library") Library(base + ".bak", "older");
    if (std::string(c.before) == "folder") std::filesystem::create_directory(Host(base + ".bak"));
    if (c.readOnly) ASSERT_TRUE(SetFileAttributesW(library.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(c.result, ShrLibraryReplace(replacement.c_str(), library.c_str(), c.backup ? backup.c_str() : nullptr));
    if (c.readOnly) EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
    EXPECT_EQ(c.library, Read(library, u"which.bin"));
    EXPECT_EQ(c.backupHolds, Read(backup, u"which.bin"));
    // The new file is gone only when it took the path.
    EXPECT_EQ(c.result == 0 ? "<no library>" : "new", Read(replacement, u"which.bin"));
    SetFileAttributesW(library.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  // Nothing made on the way stays behind.
  for (const auto& file : std::filesystem::directory_iterator(Host("")))
    EXPECT_FALSE(file.path().filename().string().starts_with("QXL")) << file.path();
}

}  // namespace
