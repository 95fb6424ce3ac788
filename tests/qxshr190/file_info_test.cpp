// file_info_test.cpp - the file facts the browsers show (size through an open record, time records), a
// folder's path relative to a root, and which lines of a directory listing are folders.
#include <filesystem>
#include <map>

#include "drive_fixture.h"

namespace {

// Runs file helpers against files written through the fixture: a record is opened, asked for its
// size and closed, system times become display text, folder paths are cut relative to a root, and
// folder lines are marked in a list box. Tests with several inputs walk a table of cases, with
// SCOPED_TRACE naming the row that fails. Texts returned by ShrStrJoin and ShrStrNext belong to
// the test, which hands them back to ShrFree.
class FileInfoTest : public shrtest::DriveFixture {};

TEST_F(FileInfoTest, SizesThroughAnOpenRecord) {
  WriteBytes("five.txt", "12345");
  WriteBytes("empty.txt", "");
  std::filesystem::create_directory(Host("folder"));
  struct Case {
    const char* name;
    int opened;
    DWORD size;
  };
  // The size is asked of failed records too and must then read 0, so the size alone cannot tell an
  // empty file from a missing one or a folder; the result of the open and record.file do.
  const Case cases[] = {{"five.txt", 0, 5}, {"empty.txt", 0, 0}, {"missing.txt", -1, 0}, {"folder", -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShrFileInfoRecord record = {};
    EXPECT_EQ(c.opened, ShrFileOpen(nullptr, 0, &record, Win(c.name).c_str(), 0));
    EXPECT_EQ(c.size, ShrFileGetSize(&record));
    EXPECT_EQ(c.opened == 0, record.file != nullptr);
    ShrFileClose(&record, 1);
    EXPECT_EQ(nullptr, record.file);
    ShrFileClose(&record, 1);  // twice does nothing
  }
  EXPECT_EQ(-1, ShrFileOpen(nullptr, 0, nullptr, Win("five.txt").c_str(), 0));
  // The file stays usable by others while its facts are read.
  ShrFileInfoRecord record = {};
  ASSERT_EQ(0, ShrFileOpen(nullptr, 0, &record, Win("five.txt").c_str(), 0));
  // On Windows a delete beside an open handle succeeds only if that handle shares delete access,
  // so this pins the sharing ShrFileOpen asks for.
  EXPECT_TRUE(DeleteFileW(Win("five.txt").c_str()));
  ShrFileClose(&record, 1);
}

TEST_F(FileInfoTest, SystemTimesBecomeTimeRecords) {
  struct Case {
    SYSTEMTIME time;
    int result;
    std::u16string text;
  };
  // SYSTEMTIME puts the day of the week between month and day: in {2024, 3, 2, 5, ...} the 2 is
  // Tuesday and the 5 is the day. The failing rows hold month 13, day 0 and hour 24.
  const Case cases[] = {
      {{2024, 3, 2, 5, 14, 7, 9, 0}, 0, u"2024-03-05 14:07:09"},
      {{1999, 12, 5, 31, 23, 59, 59, 0}, 0, u"1999-12-31 23:59:59"},
      {{2024, 13, 0, 5, 14, 7, 9, 0}, -1, u""},
      {{2024, 3, 2, 0, 14, 7, 9, 0}, -1, u""},
      {{2024, 3, 2, 5, 24, 7, 9, 0}, -1, u""},
  };
  WCHAR pattern[64];
  ShrFormatDateTime(u"[SHORTDATE] [TIME]", pattern, 64);
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    ShrTime time = {};
    EXPECT_EQ(c.result, ShrFileTimeToText(&c.time, &time));
    // A rejected time leaves nothing to format, so texts are compared only for rows that convert.
    if (c.result != 0) continue;
    WCHAR text[64];
    ShrFormatFileTime(&time, pattern, text, 64);
    EXPECT_EQ(c.text, std::u16string(text));
  }
  ShrTime time = {};
  EXPECT_EQ(-1, ShrFileTimeToText(nullptr, &time));
}

TEST_F(FileInfoTest, FolderPathsRelativeToTheRoot) {
  struct Case {
    const char16_t* path;
    const char16_t* root;
    std::u16string relative;
  };
  // The result keeps the root's own last folder: C:\sol\app\obj under C:\sol\app gives app\obj.
  // Letter case and a trailing separator of the root do not matter, and the spelling comes from
  // the path, hence APP\Obj. C:\sol\application shares the root's letters but not a folder
  // boundary, so it gives an empty text, whereas a null path gives null.
  const Case cases[] = {
      {u"C:\\sol\\app\\obj", u"C:\\sol\\app", u"app\\obj"},
      {u"C:\\sol\\app\\obj\\x", u"C:\\sol\\app\\", u"app\\obj\\x"},
      {u"c:\\SOL\\APP\\Obj", u"C:\\sol\\app", u"APP\\Obj"},
      {u"C:\\sol\\app", u"C:\\sol\\app", u"app"},
      {u"C:\\sol\\application", u"C:\\sol\\app", u""},
      {u"D:\\other", u"C:\\sol\\app", u""},
      {u"C:\\sol\\app\\obj", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    LPWSTR relative = ShrStrJoin(c.path, c.root);
    ASSERT_NE(nullptr, relative);
    EXPECT_EQ(c.relative, std::u16string(relative));
    ShrFree(relative);
  }
  EXPECT_EQ(nullptr, ShrStrJoin(nullptr, u"C:\\"));
}

// The folder of a path is the root a library's display text is made relative to.
TEST_F(FileInfoTest, FolderOfAPathIsTheRootOfItsDisplayText) {
  struct Case {
    std::u16string_view path, folder;
  };
  const Case cases[] = {{u"C:\\sol\\app\\lib.qxl", u"C:\\sol\\app"}, {u"C:\\lib.qxl", u"C:"}, {u"lib.qxl", u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    // A string_view promises no terminating null, so the path is copied into a string that lives
    // until the call returns.
    LPWSTR folder = ShrStrNext(std::u16string(c.path).c_str());
    ASSERT_NE(nullptr, folder);
    EXPECT_EQ(c.folder, std::u16string_view(folder));
    ShrFree(folder);
  }
  LPWSTR root = ShrStrNext(u"C:\\sol\\app\\lib.qxl");
  LPWSTR shown = ShrStrJoin(u"C:\\sol\\app\\lib.qxl", root);
  EXPECT_EQ(u"app\\lib.qxl", std::u16string(shown));
  ShrFree(shown);
  ShrFree(root);
  EXPECT_EQ(nullptr, ShrStrNext(nullptr));
}

TEST_F(FileInfoTest, FolderLinesOfAListingAreMarked) {
  // A listing puts folders in brackets, so the file [x] reads just like a folder named x. The item
  // data has to tell them apart: 0 for that file, SHR_DIRLIST_FOLDER for [sub] and [[box]].
  for (auto name : {"d/[notes].txt", "d/[x]", "d/plain.txt"}) WriteBytes(name, "x");
  std::filesystem::create_directory(Host("d/[box]"));
  std::filesystem::create_directory(Host("d/sub"));
  HWND list = CreateWindowExW(0, u"listbox", nullptr, WS_CHILD | LBS_SORT, 0, 0, 0, 0, GetDesktopWindow(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(10059)), nullptr, nullptr);
  ASSERT_NE(0, ShrListDirectory(GetDesktopWindow(), Win("d\\*.*").c_str(), 10059, 0, DDL_DIRECTORY));
  // Keyed by line text, so the comparison does not depend on the order in which the list box sorts
  // brackets and letters.
  std::map<std::u16string, LRESULT> data;
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    WCHAR line[MAX_PATH];
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
    data[line] = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
  }
  const std::map<std::u16string, LRESULT> expected = {{u"[..]", SHR_DIRLIST_FOLDER},  {u"[[box]]", SHR_DIRLIST_FOLDER},
                                                      {u"[sub]", SHR_DIRLIST_FOLDER}, {u"[notes].txt", 0},
                                                      {u"[x]", 0},                    {u"plain.txt", 0}};
  EXPECT_EQ(expected, data);
  DestroyWindow(list);
}

}  // namespace
