// Directory listings into a list box: files of a pattern, subfolders in brackets.
#include <filesystem>

#include "drive_fixture.h"

namespace {

// Folders of a sandbox drive, seen as T:, are listed into a real list box and the lines compared
// with a known layout. SetUp builds that layout afresh for each test, along with a sorted list box
// under the desktop window. The listing functions get only the parent window and the control id
// and find the list from these. The expected lines depend on the layout, so a file added in SetUp
// changes the tables too.
class DirectoryListTest : public shrtest::DriveFixture {
 protected:
  void SetUp() override {
    DriveFixture::SetUp();
    for (auto name : {"lib/a.qxl", "lib/B.QXL", "lib/notes.txt", "lib/sub/inner.qxl"}) {
      // An existing folder is no error for create_directories, so the names that share lib can
      // repeat the call.
      std::filesystem::create_directories(std::filesystem::path(Host(name)).parent_path());
      WriteBytes(name, "x");
    }
    std::filesystem::create_directory(Host("lib/Other"));
    std::filesystem::create_directory(Host("empty"));
    // For a child window the menu argument carries the control id, here 10059. LBS_SORT orders the
    // lines without regard to case, which puts a.qxl before B.QXL.
    m_list = CreateWindowExW(0, u"listbox", nullptr, WS_CHILD | LBS_SORT, 0, 0, 0, 0, GetDesktopWindow(),
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(10059)), nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(m_list);
    DriveFixture::TearDown();
  }
  std::vector<std::u16string> Lines() const { return testkit::ListBoxLines(m_list); }
  HWND m_list = nullptr;
};

}  // namespace

TEST_F(DirectoryListTest, FilesOfThePatternAndFoldersInBrackets) {
  struct Case {
    const char16_t* pattern;
    UINT attributes;
    std::vector<std::u16string> lines;
  };
  // The pattern filters files only: with "*.qxl" notes.txt drops out, but [Other] and [sub] stay
  // as long as DDL_DIRECTORY is given. A folder named without a pattern lists its files in full.
  // [temp] is not made in SetUp above; it comes with the sandbox.
  const Case cases[] = {
      {u"T:\\lib\\*.qxl", DDL_DIRECTORY, {u"[..]", u"[Other]", u"[sub]", u"a.qxl", u"B.QXL"}},
      {u"T:\\lib\\*.qxl", 0, {u"a.qxl", u"B.QXL"}},
      {u"T:\\lib\\*.*", DDL_DIRECTORY, {u"[..]", u"[Other]", u"[sub]", u"a.qxl", u"B.QXL", u"notes.txt"}},
      {u"T:\\lib", 0, {u"a.qxl", u"B.QXL", u"notes.txt"}},
      {u"T:\\*.*", DDL_DIRECTORY, {u"[empty]", u"[lib]", u"[temp]"}},  // no parent at the root of a drive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.pattern));
    // This line would turn up in the comparison if the listing did not empty the list first.
    SendMessageW(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"left over"));
    ASSERT_NE(0, ShrListDirectory(GetDesktopWindow(), c.pattern, 10059, 0, c.attributes));
    EXPECT_EQ(c.lines, Lines());
  }
}

TEST_F(DirectoryListTest, TheListedFolderBecomesCurrent) {
  HWND path = CreateWindowExW(0, u"static", u"", WS_CHILD, 0, 0, 0, 0, GetDesktopWindow(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(10061)), nullptr, nullptr);
  // The second id, 10061, names the static control that receives the folder's path, so that
  // control has to exist before the call.
  ASSERT_NE(0, ShrDirListToListBox(GetDesktopWindow(), u"T:\\lib\\sub\\*.qxl", 10059, 10061, DDL_DIRECTORY));
  EXPECT_EQ((std::vector<std::u16string>{u"[..]", u"inner.qxl"}), Lines());
  WCHAR current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  // The current directory may be reported with or without its last backslash, so both spellings
  // pass; the text in the static control must end with one.
  EXPECT_TRUE(text::EqualNoCase(u"T:\\lib\\sub", std::u16string(current)) ||
              text::EqualNoCase(u"T:\\lib\\sub\\", std::u16string(current)))
      << text::ToUtf8(current);
  WCHAR shown[MAX_PATH];
  GetWindowTextW(path, shown, MAX_PATH);
  EXPECT_EQ(std::u16string(u"T:\\lib\\sub\\"), shown);
  DestroyWindow(path);
}

TEST_F(DirectoryListTest, FailuresAndThePresenceTest) {
  EXPECT_EQ(0, ShrListDirectory(GetDesktopWindow(), u"T:\\missing\\*.qxl", 10059, 0, DDL_DIRECTORY));
  EXPECT_EQ(0, ShrListDirectory(GetDesktopWindow(), u"T:\\lib\\*.qxl", 4242, 0, DDL_DIRECTORY)) << "no such list";
  EXPECT_EQ(1, ShrDirListHasFiles(GetDesktopWindow(), u"T:\\lib\\*.qxl", DDL_DIRECTORY));
  EXPECT_EQ(1, ShrDirListHasFiles(GetDesktopWindow(), u"T:\\lib\\*.xyz", DDL_DIRECTORY)) << "subfolders count";
  // Without DDL_DIRECTORY the subfolders no longer count, and as no file matches, the answer turns
  // from 1 to 0.
  EXPECT_EQ(0, ShrDirListHasFiles(GetDesktopWindow(), u"T:\\lib\\*.xyz", 0));
  EXPECT_EQ(0, ShrDirListHasFiles(GetDesktopWindow(), u"T:\\empty\\*.*", DDL_DIRECTORY)) << "\"[..]\" alone is nothing";
  EXPECT_EQ(0, ShrDirListHasFiles(GetDesktopWindow(), u"T:\\missing\\*.*", DDL_DIRECTORY));
}
