// drive_details_test.cpp - drive types and volume names of mapped drives, network shares on host folders,
// and what the kernel and the shell tell of them; a plain name found alone in a large folder.
#include <filesystem>
#include <fstream>

#include <map>

#include "testkit/testkit.h"
#include "win/paths.h"

namespace {

// Checks what the Win32 file and shell calls report about drives and network shares that are
// mapped onto host folders. The mapping tests make a folder below the sandbox's host path, hand it
// to platform::MapDrive or platform::MapShare, and then ask the system calls about the new root.
// The last test maps nothing and searches a crowded folder on T: instead. Mappings are not held by
// the fixture, so TearDown has to take them away before the next test.
class DriveDetails : public testkit::DriveSandbox {
 protected:
  // Runs after each test, whether or not it mapped these letters or the share, so unmapping must
  // also cope with what is not mapped.
  void TearDown() override {
    for (char16_t letter : {u'R', u'N', u'Q'}) platform::UnmapDrive(letter);
    platform::UnmapShare(u"\\\\srv\\docs");
    DriveSandbox::TearDown();
  }
  // Returns the host path, which is what the mapping calls take, not a path on T:. A folder that
  // is already there is kept, so asking for "q" twice gives the same one.
  std::string Folder(const std::string& name) const {
    std::filesystem::create_directories(HostPath() / name);
    return (HostPath() / name).string();
  }
};

std::u16string ShellName(LPCWSTR path) {
  SHFILEINFOW info = {};
  if (!SHGetFileInfoW(path, 0, &info, sizeof(info), SHGFI_DISPLAYNAME)) return u"<none>";
  return info.szDisplayName;
}

TEST_F(DriveDetails, TypesAndVolumeNamesOfMappedDrives) {
  platform::MapDrive(u'R', Folder("r"));
  // The small r reaches the drive mapped as R; the table below expects the removable type for it.
  platform::SetDriveDetails(u'r', DRIVE_REMOVABLE, u"");
  platform::MapDrive(u'N', Folder("n"));
  platform::SetDriveDetails(u'N', DRIVE_REMOTE, u"");
  platform::MapDrive(u'Q', Folder("q"));
  platform::SetDriveDetails(u'Q', DRIVE_CDROM, u"Setup Disc");
  struct Case {
    const char16_t* root;
    UINT type;
    std::u16string shown;
    std::u16string volume;
  };
  const Case cases[] = {
      {u"T:\\", DRIVE_FIXED, u"Local Disk (T:)", u""},
      {u"R:\\", DRIVE_REMOVABLE, u"Removable Disk (R:)", u""},
      {u"N:\\", DRIVE_REMOTE, u"Network Drive (N:)", u""},
      {u"Q:\\", DRIVE_CDROM, u"Setup Disc (Q:)", u"Setup Disc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.root));
    EXPECT_EQ(c.type, GetDriveTypeW(c.root));
    EXPECT_EQ(c.shown, ShellName(c.root));
    // The question mark shows whether an empty volume name is really written: an untouched buffer
    // would compare as "?" instead of "".
    WCHAR volume[64] = {u'?', 0};
    ASSERT_TRUE(GetVolumeInformationW(c.root, volume, 64, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(c.volume, std::u16string(volume));
  }
  // The details go with the mapping.
  platform::UnmapDrive(u'Q');
  // Same letter and same folder, but no SetDriveDetails this time, so DRIVE_CDROM and "Setup Disc"
  // must be gone.
  platform::MapDrive(u'Q', Folder("q"));
  EXPECT_EQ(UINT{DRIVE_FIXED}, GetDriveTypeW(u"Q:\\"));
  EXPECT_EQ(u"Local Disk (Q:)", ShellName(u"Q:\\"));
}

TEST_F(DriveDetails, ASharedFolderIsReachedByItsNetworkPath) {
  EXPECT_EQ(UINT{DRIVE_NO_ROOT_DIR}, GetDriveTypeW(u"\\\\srv\\docs\\"));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(u"\\\\srv\\docs\\a.txt"));
  EXPECT_EQ(DWORD{ERROR_BAD_NETPATH}, GetLastError());
  EXPECT_EQ(u"<none>", ShellName(u"\\\\srv\\docs"));

  platform::MapShare(u"\\\\SRV\\Docs", Folder("share"));
  MakeFile("share/a.txt", "hello");
  struct Case {
    const char16_t* root;
    std::u16string shown;  // named as it is given
  };
  for (const Case& c : {Case{u"\\\\srv\\docs", u"docs (\\\\srv)"}, Case{u"\\\\srv\\docs\\", u"docs (\\\\srv)"},
                        Case{u"\\\\SRV\\DOCS", u"DOCS (\\\\SRV)"}}) {
    SCOPED_TRACE(text::ToUtf8(c.root));
    EXPECT_EQ(UINT{DRIVE_REMOTE}, GetDriveTypeW(c.root));
    EXPECT_EQ(c.shown, ShellName(c.root));
  }
  EXPECT_EQ(u"<none>", ShellName(u"\\\\srv\\other"));
  // The file was made as a.txt, so this also shows that names below a share ignore case.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(u"\\\\srv\\docs\\A.TXT"));
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(u"\\\\srv\\docs\\*.txt", &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  EXPECT_EQ(u"a.txt", std::u16string(found.cFileName));
  FindClose(find);
  // Files made through the share land in its folder.
  HANDLE file = CreateFileW(u"\\\\srv\\docs\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  CloseHandle(file);
  EXPECT_TRUE(std::filesystem::exists(HostPath() / "share" / "new.txt"));
  platform::UnmapShare(u"\\\\srv\\docs\\");
  EXPECT_EQ(UINT{DRIVE_NO_ROOT_DIR}, GetDriveTypeW(u"\\\\srv\\docs"));
}

// A name without wildcards is found as the pattern matcher would find it, whatever the folder holds.
TEST_F(DriveDetails, APlainNameIsFoundAlone) {
  Folder("many");
  // Each file is as long as its number, from f0.txt with 0 bytes to f49.txt with 49, so the size
  // betrays a hit on the wrong file.
  for (int i = 0; i < 50; ++i) MakeFile("many/f" + std::to_string(i) + ".txt", std::string(static_cast<size_t>(i), 'x'));
  MakeFile("many/Mixed.TXT", "abc");
  struct Case {
    const char16_t* pattern;
    std::u16string name;  // empty: not found
    DWORD size;
  };
  const Case cases[] = {
      {u"T:\\many\\f7.txt", u"f7.txt", 7},
      {u"T:\\many\\F7.TXT", u"f7.txt", 7},  // another case: through the matcher
      {u"T:\\many\\Mixed.TXT", u"Mixed.TXT", 3},
      {u"T:\\many\\f7.txt.", u"f7.txt", 7},  // a trailing dot: through the matcher
      {u"T:\\many\\missing.txt", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.pattern));
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(c.pattern, &found);
    if (c.name.empty()) {
      EXPECT_EQ(INVALID_HANDLE_VALUE, find);
      EXPECT_EQ(DWORD{ERROR_FILE_NOT_FOUND}, GetLastError());
      continue;
    }
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    EXPECT_EQ(c.name, std::u16string(found.cFileName));
    EXPECT_EQ(c.size, found.nFileSizeLow);
    // One match only: the search must end here although the folder holds 51 files.
    EXPECT_FALSE(FindNextFileW(find, &found));
    FindClose(find);
  }
}

}  // namespace
