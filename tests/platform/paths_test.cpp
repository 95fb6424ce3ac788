// Windows paths on the host: full path names, the current directory, case-insensitive lookup, bad paths,
// drives and volumes.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "testkit/testkit.h"

namespace {

// Turns names into UTF-8 so that a failed comparison or a trace prints readable text instead of
// character codes.
std::string Narrow(std::u16string_view s) { return text::ToUtf8(s); }

// Asks twice: a size of 0 returns the room needed with the terminator, and the real call returns
// the length without it. For "T:\a\b" that is 7, then 6. A failure becomes text such as "<error
// 3>", which lets one table hold both results and errors.
std::u16string FullPathName(const std::u16string& name) {
  DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return u"<error " + text::FromUtf8(std::to_string(GetLastError())) + u">";
  std::vector<WCHAR> buffer(needed);
  DWORD length = GetFullPathNameW(name.c_str(), needed, buffer.data(), nullptr);
  EXPECT_EQ(needed - 1, length);
  return std::u16string(buffer.data(), length);
}

// The first call sizes the buffer, terminator included; the second fills it, and the returned
// string ends at that terminator.
std::u16string CurrentDirectoryText() {
  std::vector<WCHAR> buffer(GetCurrentDirectoryW(0, nullptr));
  GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  return buffer.data();
}

// Gives each test a T: drive backed by the host folder HostPath(), with T:\work\sub as the current
// directory. Relative names in the tests below are resolved from there.
class Paths : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    // The base comes first because the lines after it need its host folder and the T: drive.
    DriveSandbox::SetUp();
    std::filesystem::create_directories(HostPath() / "work" / "sub");
    ASSERT_TRUE(SetCurrentDirectoryW(u"T:\\work\\sub"));
  }
};

// Full names are worked out from the text and the current directory; the folders named here mostly
// do not exist. In "T:\a\.\b\..\c" the single dot vanishes and the double dot removes "b", leaving
// "T:\a\c". The name "..." is an ordinary one and stays, while "a." loses its dot. Error 3 is
// ERROR_PATH_NOT_FOUND and 123 is ERROR_INVALID_NAME.
TEST_F(Paths, FullPathNamesAreMadeAsWindowsMakesThem) {
  struct Case {
    std::u16string in, out;
  };
  const Case cases[] = {
      {u"T:\\a\\b", u"T:\\a\\b"},
      {u"T:/a/b", u"T:\\a\\b"},
      {u"T:\\a\\.\\b\\..\\c", u"T:\\a\\c"},
      {u"T:\\..\\..\\a", u"T:\\a"},  // nothing above the root
      {u"T:\\a\\\\b", u"T:\\a\\b"},
      {u"name.txt", u"T:\\work\\sub\\name.txt"},
      {u"..\\x", u"T:\\work\\x"},
      {u".", u"T:\\work\\sub"},
      {u"\\rooted", u"T:\\rooted"},
      {u"T:rel", u"T:\\work\\sub\\rel"},  // same drive: its current directory
      {u"T:", u"T:\\work\\sub"},
      {u"Q:rel", u"Q:\\rel"},  // another drive: its root
      {u"T:\\dir\\", u"T:\\dir\\"},
      {u"T:\\", u"T:\\"},
      {u"T:\\file. . ", u"T:\\file"},  // trailing dots and spaces of the last name go
      {u"T:\\a.\\b", u"T:\\a\\b"},
      {u"T:\\...\\b", u"T:\\...\\b"},
      {u"\\\\server\\share\\x\\..\\y", u"\\\\server\\share\\y"},
      {u"\\\\?\\T:\\a\\b", u"T:\\a\\b"},
      {u"", u"<error 3>"},
      {u"\\\\server", u"<error 123>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.in));
    EXPECT_EQ(Narrow(c.out), Narrow(FullPathName(c.in)));
  }
}

TEST_F(Paths, FullPathNameReportsTheSizeItNeedsAndTheFilePart) {
  // The expected path has 20 characters, so a buffer that is too small gets 21 back, counting the
  // terminator, while a successful call returns 20.
  const std::u16string expected = u"T:\\work\\sub\\file.txt";
  WCHAR small[8] = {u'x', 0};
  EXPECT_EQ(expected.size() + 1, GetFullPathNameW(u"file.txt", 8, small, nullptr));
  EXPECT_EQ(u'x', small[0]);  // untouched when it does not fit

  std::vector<WCHAR> exact(expected.size() + 1);
  // On success this points into the caller's buffer at the last name, so it is usable only as long
  // as that buffer.
  LPWSTR filePart = nullptr;
  EXPECT_EQ(expected.size(), GetFullPathNameW(u"file.txt", static_cast<DWORD>(exact.size()), exact.data(), &filePart));
  EXPECT_EQ(expected, exact.data());
  ASSERT_NE(nullptr, filePart);
  EXPECT_EQ(std::u16string(u"file.txt"), filePart);

  WCHAR folder[MAX_PATH];
  // filePart still holds the pointer from the call above, so the null below shows that the call
  // clears it.
  EXPECT_EQ(7u, GetFullPathNameW(u"T:\\dir\\", MAX_PATH, folder, &filePart));
  EXPECT_EQ(nullptr, filePart);  // a folder path has no file part
  EXPECT_EQ(0u, GetFullPathNameW(nullptr, MAX_PATH, folder, &filePart));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST_F(Paths, NamesResolveWithoutRegardToCaseOneComponentAtATime) {
  MakeFile("Projects/Demo/Main.QXL", "m");
  // These two files can exist side by side only where the host tells case apart; they test which
  // one a name in Windows style picks.
  MakeFile("Both/readme", "lower");
  MakeFile("Both/README", "upper");
  MakeFile("Ärger/Straße.txt", "s");
  struct Case {
    std::u16string windows;
    std::string host;  // below the drive folder
  };
  // Each component is matched against its folder in turn, and from the first missing one on the
  // spelling is kept as given. For "ReadMe" neither file is exact, and "README" sorts before
  // "readme" because capitals have lower codes. "STRASSE" does not match "Straße", since ß is not
  // folded to SS, so it counts as a new name inside the folder that was found.
  const Case cases[] = {
      {u"T:\\projects\\demo\\main.qxl", "Projects/Demo/Main.QXL"},
      {u"T:\\PROJECTS\\Demo\\new.txt", "Projects/Demo/new.txt"},  // a new name keeps its spelling
      {u"T:\\projects\\missing\\Main.qxl", "Projects/missing/Main.qxl"},
      {u"T:\\Both\\readme", "Both/readme"},  // the exact name wins
      {u"T:\\both\\ReadMe", "Both/README"},  // else the smallest of those that differ only in case
      {u"T:\\äRGER\\STRASSE.txt", "Ärger/STRASSE.txt"},
      {u"T:\\ärger\\straße.TXT", "Ärger/Straße.txt"},
      {u"T:\\projects\\..\\PROJECTS\\.\\demo", "Projects/Demo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.windows));
    std::string host;
    // The conversion succeeds for names that do not exist as well, which is what lets a new file
    // be created at the result.
    ASSERT_TRUE(platform::ToHostPath(c.windows, host));
    EXPECT_EQ((HostPath() / c.host).string(), host);
  }
  // Goes through a real file call to show that it uses the same lookup as the conversion.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(u"T:\\PROJECTS\\DEMO\\MAIN.QXL"));
}

TEST_F(Paths, BadPathsGiveTheErrorsWindowsGives) {
  MakeFile("file.txt", "x");
  const std::u16string longName(300, u'a');
  // The lengths sit around the limit of 259 characters plus terminator. "T:\" with 128, a
  // separator and 126 makes 3 + 128 + 1 + 126 = 258, which passes the length check and fails just
  // for the missing folder. With 128 in the last place it is 260 and refused.
  const std::u16string name128(128, u'a'), name126(126, u'b'), name127(127, u'b');
  struct Case {
    std::u16string path;
    DWORD error;
  };
  const Case cases[] = {
      {u"", ERROR_PATH_NOT_FOUND},
      {u"Q:\\file.txt", ERROR_PATH_NOT_FOUND},  // no such drive
      {u"\\\\server\\share\\file.txt", ERROR_BAD_NETPATH},
      {u"\\\\server", ERROR_INVALID_NAME},
      {u"T:\\bad|name.txt", ERROR_INVALID_NAME},
      {u"T:\\what?.txt", ERROR_INVALID_NAME},
      {u"T:\\a:b", ERROR_INVALID_NAME},
      {u"T:\\tab\there", ERROR_INVALID_NAME},
      {u"T:\\" + longName, ERROR_FILENAME_EXCED_RANGE},
      {u"T:\\" + name128 + u"\\" + name126, ERROR_PATH_NOT_FOUND},          // 258 characters: fine
      {u"T:\\" + name128 + u"\\" + name127 + u"x", ERROR_FILENAME_EXCED_RANGE},  // 260: too long
      {u"\\\\?\\T:\\" + name128 + u"\\" + name128 + u"\\" + name128, ERROR_PATH_NOT_FOUND},
      {u"T:\\missing\\file.txt", ERROR_PATH_NOT_FOUND},
      {u"T:\\missing.txt", ERROR_FILE_NOT_FOUND},
      {u"T:\\file.txt\\inner", ERROR_PATH_NOT_FOUND},  // a file used as a folder
  };
  for (const auto& c : cases) {
    // Cut to 40 characters so that the long names do not flood the trace.
    SCOPED_TRACE(Narrow(c.path.substr(0, 40)));
    SetLastError(0);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(c.path.c_str()));
    EXPECT_EQ(c.error, GetLastError());
    // Reset again, so the second check cannot pass on the error left by GetFileAttributesW.
    SetLastError(0);
    EXPECT_EQ(INVALID_HANDLE_VALUE,
              CreateFileW(c.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(c.error, GetLastError());
  }
}

// A null must be refused before anything else is examined. T:\x does not exist either, yet moving
// it to a null target has to report the bad parameter and not the missing file.
TEST_F(Paths, NullNamesAreRefusedWithoutACrash) {
  WIN32_FIND_DATAW found;
  WCHAR buffer[MAX_PATH];
  struct Case {
    const char* call;
    std::function<bool()> fails;
  };
  // Two rows capture by reference because they need a valid output buffer, which leaves the null
  // name as their one bad argument.
  const Case cases[] = {
      {"GetFileAttributesW", [] { return GetFileAttributesW(nullptr) == INVALID_FILE_ATTRIBUTES; }},
      {"SetFileAttributesW", [] { return !SetFileAttributesW(nullptr, FILE_ATTRIBUTE_NORMAL); }},
      {"CreateFileW",
       [] { return CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr) == INVALID_HANDLE_VALUE; }},
      {"DeleteFileW", [] { return !DeleteFileW(nullptr); }},
      {"CopyFileW", [] { return !CopyFileW(nullptr, u"T:\\x", FALSE); }},
      {"MoveFileW source", [] { return !MoveFileW(nullptr, u"T:\\x"); }},
      {"MoveFileW target", [] { return !MoveFileW(u"T:\\x", nullptr); }},
      {"CreateDirectoryW", [] { return !CreateDirectoryW(nullptr, nullptr); }},
      {"RemoveDirectoryW", [] { return !RemoveDirectoryW(nullptr); }},
      {"SetCurrentDirectoryW", [] { return !SetCurrentDirectoryW(nullptr); }},
      {"FindFirstFileW", [&] { return FindFirstFileW(nullptr, &found) == INVALID_HANDLE_VALUE; }},
      {"FindFirstFileW data", [] { return FindFirstFileW(u"T:\\*", nullptr) == INVALID_HANDLE_VALUE; }},
      {"GetTempFileNameW", [&] { return GetTempFileNameW(nullptr, u"x", 0, buffer) == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    SetLastError(0);
    EXPECT_TRUE(c.fails());
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  }
}

TEST_F(Paths, CurrentDirectoryAnchorsRelativeNames) {
  EXPECT_EQ(u"T:\\work\\sub", CurrentDirectoryText());
  HANDLE file = CreateFileW(u"rel.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  // Opened without sharing, so it is closed before the rest of the test looks at it.
  CloseHandle(file);
  EXPECT_TRUE(std::filesystem::exists(HostPath() / "work" / "sub" / "rel.txt"));

  ASSERT_TRUE(SetCurrentDirectoryW(u"..\\"));  // relative, trailing separator dropped
  EXPECT_EQ(u"T:\\work", CurrentDirectoryText());
  // The file was made as sub\rel.txt, so this checks the new current directory and the lookup
  // without regard to case together.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(u"SUB\\REL.TXT"));
  ASSERT_TRUE(SetCurrentDirectoryW(u"\\"));
  // A root keeps its separator, unlike the other folders, since "T:" alone would mean the current
  // directory of that drive.
  EXPECT_EQ(u"T:\\", CurrentDirectoryText());
}

TEST_F(Paths, CurrentDirectoryRefusesWhatIsNotAFolderAndStaysPut) {
  MakeFile("work/file.txt", "x");
  struct Case {
    std::u16string path;
    DWORD error;
  };
  // A missing last name and a missing folder above it give different errors, and an existing file
  // gives a third.
  const Case cases[] = {
      {u"T:\\work\\missing", ERROR_FILE_NOT_FOUND},
      {u"T:\\nowhere\\missing", ERROR_PATH_NOT_FOUND},
      {u"T:\\work\\file.txt", ERROR_DIRECTORY},
      {u"Q:\\", ERROR_PATH_NOT_FOUND},
      {u"", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    SetLastError(0);
    EXPECT_FALSE(SetCurrentDirectoryW(c.path.c_str()));
    EXPECT_EQ(c.error, GetLastError());
    // The directory set by the fixture must survive each refused change.
    EXPECT_EQ(u"T:\\work\\sub", CurrentDirectoryText());
  }
}

// "T:\work\sub" has 11 characters, so the size reported for a missing or short buffer is 12, and
// the success result is 11. The short buffer must keep its 'x'.
TEST_F(Paths, CurrentDirectoryReportsTheSizeItNeeds) {
  const std::u16string expected = u"T:\\work\\sub";
  EXPECT_EQ(expected.size() + 1, GetCurrentDirectoryW(0, nullptr));
  WCHAR small[4] = {u'x', 0};
  EXPECT_EQ(expected.size() + 1, GetCurrentDirectoryW(4, small));
  EXPECT_EQ(u'x', small[0]);
  std::vector<WCHAR> exact(expected.size() + 1);
  EXPECT_EQ(expected.size(), GetCurrentDirectoryW(static_cast<DWORD>(exact.size()), exact.data()));
  EXPECT_EQ(expected, exact.data());
}

TEST_F(Paths, DrivesComeFromTheDriveMap) {
  // Bit 0 stands for A, so C is bit 2, K bit 10 and T bit 19.
  DWORD drives = GetLogicalDrives();
  EXPECT_TRUE(drives & (1u << ('T' - 'A')));
  EXPECT_TRUE(drives & (1u << ('C' - 'A')));
  EXPECT_FALSE(drives & (1u << ('K' - 'A')));
  // Mapped in lower case and removed in upper case: drive letters ignore case as well.
  platform::MapDrive(u'k', HostPath().string());
  EXPECT_TRUE(GetLogicalDrives() & (1u << ('K' - 'A')));
  platform::UnmapDrive(u'K');
  EXPECT_FALSE(GetLogicalDrives() & (1u << ('K' - 'A')));

  platform::MapDrive(u'M', (HostPath() / "gone").string());
  struct Case {
    const char16_t* root;
    UINT type;
  };
  // A null root means the drive of the current directory, here T:. A folder below a root is not a
  // root, so T:\work gives DRIVE_NO_ROOT_DIR even though it exists.
  const Case cases[] = {
      {u"T:\\", DRIVE_FIXED},       {u"t:", DRIVE_FIXED},         {u"T:/", DRIVE_FIXED},
      {nullptr, DRIVE_FIXED},       {u"", DRIVE_FIXED},           {u"T:\\work", DRIVE_NO_ROOT_DIR},
      {u"Q:\\", DRIVE_NO_ROOT_DIR}, {u"M:\\", DRIVE_NO_ROOT_DIR},  // mapped to a folder that is not there
      {u"\\\\server\\share\\", DRIVE_NO_ROOT_DIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root ? Narrow(c.root) : "null");
    EXPECT_EQ(c.type, GetDriveTypeW(c.root));
  }
  // The drive map is not tied to this test's own variables, so the extra drive is taken out again
  // before the test ends.
  platform::UnmapDrive(u'M');
}

// C: is mapped to the host root, so a path in the sandbox lies under both C: and T:. The drive
// with the deeper folder must win, which gives "T:\a\b.txt" and not a long path on C:.
TEST_F(Paths, HostPathsMapBackThroughTheClosestDrive) {
  EXPECT_EQ(u"T:\\", platform::FromHostPath(HostPath().string()));
  EXPECT_EQ(u"T:\\a\\b.txt", platform::FromHostPath((HostPath() / "a" / "b.txt").string()));
  EXPECT_EQ(u"C:\\usr\\lib", platform::FromHostPath("/usr/lib"));
  platform::UnmapDrive(u'C');
  EXPECT_EQ(u"", platform::FromHostPath("/usr/lib"));
  // Restores the mapping removed above; DrivesComeFromTheDriveMap, for one, expects C: to be
  // there.
  platform::MapDrive(u'C', "/");
}

TEST_F(Paths, VolumesAnswerFromTheHostFileSystem) {
  WCHAR label[MAX_PATH], system[MAX_PATH];
  DWORD serial = 0, maxName = 0, flags = 0;
  ASSERT_TRUE(GetVolumeInformationW(u"T:\\", label, MAX_PATH, &serial, &maxName, &flags, system, MAX_PATH));
  EXPECT_EQ(255u, maxName);
  EXPECT_TRUE(flags & FILE_CASE_PRESERVED_NAMES);
  EXPECT_FALSE(flags & FILE_CASE_SENSITIVE_SEARCH);  // names are found without regard to case
  EXPECT_NE(0, system[0]);
  // One place holds just the terminator, so no file system name fits. The other outputs are null,
  // which is allowed for values the caller does not want.
  WCHAR tiny[1];
  EXPECT_FALSE(GetVolumeInformationW(u"T:\\", nullptr, 0, nullptr, nullptr, nullptr, tiny, 1));
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());

  struct Case {
    const char16_t* root;
    DWORD error;
  };
  // The root must be written with its final backslash: "T:" is refused as a name, and so is a
  // folder below the root.
  const Case cases[] = {
      {u"T:", ERROR_INVALID_NAME}, {u"T:\\work\\", ERROR_INVALID_NAME}, {u"Q:\\", ERROR_PATH_NOT_FOUND},
      {u"\\\\server\\share\\", ERROR_BAD_NETPATH},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.root));
    EXPECT_FALSE(GetVolumeInformationW(c.root, label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(c.error, GetLastError());
  }
}

TEST_F(Paths, FreeSpaceIsAskedOfAFolder) {
  ULARGE_INTEGER free{}, total{}, totalFree{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"T:\\work", &free, &total, &totalFree));
  EXPECT_GT(total.QuadPart, 0u);
  // The first value is what the caller may use, which quotas or reserved blocks can make smaller
  // than all the free space.
  EXPECT_LE(free.QuadPart, totalFree.QuadPart);
  EXPECT_LE(totalFree.QuadPart, total.QuadPart);
  EXPECT_TRUE(GetDiskFreeSpaceExW(nullptr, &free, nullptr, nullptr));  // the current directory

  // The call takes a folder, so an existing file gets ERROR_DIRECTORY, while a missing parent
  // folder gives ERROR_PATH_NOT_FOUND.
  MakeFile("file.txt", "x");
  EXPECT_FALSE(GetDiskFreeSpaceExW(u"T:\\file.txt", &free, nullptr, nullptr));
  EXPECT_EQ(ERROR_DIRECTORY, GetLastError());
  EXPECT_FALSE(GetDiskFreeSpaceExW(u"T:\\nowhere\\missing", &free, nullptr, nullptr));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
}

}  // namespace
