// Attributes, read-only files, copying, renaming with Windows rules, deleting, and folders.
#include <windows.h>

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

using testkit::ScopedHandle;

// Runs Windows calls on drive T: and checks from the host side what they did, through permission
// bits, file names and contents. Larger tests walk a table whose rows hold a call, its expected
// error and often the files left afterwards, so a refusal must also prove that nothing changed.
// The two helpers take host paths, where case matters, while the Windows paths are often spelled
// in another case on purpose. Renames builds on this fixture for its parameterised cases.
class FileOperations : public testkit::DriveSandbox {
 protected:
  // Looks at the mode bit itself instead of trying a write, so the answer is the same for root,
  // whom permissions don't stop. A failed stat also gives false, so a missing file looks like a
  // read-only one.
  bool OwnerMayWrite(const char* relative) const {
    struct stat st;
    return ::stat((HostPath() / relative).c_str(), &st) == 0 && (st.st_mode & S_IWUSR);
  }
  bool HostExists(const char* relative) const { return std::filesystem::exists(HostPath() / relative); }
};

TEST_F(FileOperations, AttributesFollowFromTheFile) {
  MakeFile("plain.txt", "x");
  MakeFile(".hidden", "x");
  MakeFile("locked.txt", "x");
  std::filesystem::create_directory(HostPath() / "dir");
  // Takes away just the owner's write bit, the host's way of saying read-only, without going
  // through SetFileAttributesW.
  std::filesystem::permissions(HostPath() / "locked.txt", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  struct Case {
    const char16_t* path;
    DWORD attributes;
  };
  // A leading dot gives HIDDEN and a missing owner write bit gives READONLY, both added to the
  // ARCHIVE that the files here report. Folders report DIRECTORY without ARCHIVE, with or without
  // a trailing backslash, and so does the drive root.
  const Case cases[] = {
      {u"T:\\plain.txt", FILE_ATTRIBUTE_ARCHIVE},
      {u"T:\\PLAIN.TXT", FILE_ATTRIBUTE_ARCHIVE},
      {u"T:\\.hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
      {u"T:\\locked.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
      {u"T:\\dir", FILE_ATTRIBUTE_DIRECTORY},
      {u"T:\\dir\\", FILE_ATTRIBUTE_DIRECTORY},
      {u"T:\\", FILE_ATTRIBUTE_DIRECTORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    EXPECT_EQ(c.attributes, GetFileAttributesW(c.path));
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"T:\\plain.txt", GetFileExInfoStandard, &data));
  EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE, data.dwFileAttributes);
  EXPECT_EQ(1u, data.nFileSizeLow);
  EXPECT_NE(0u, data.ftLastWriteTime.dwHighDateTime);
  // GetFileExMaxInfoLevel marks the end of the enumeration and is not a level that can be asked
  // for.
  EXPECT_FALSE(GetFileAttributesExW(u"T:\\plain.txt", GetFileExMaxInfoLevel, &data));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  EXPECT_FALSE(GetFileAttributesExW(u"T:\\missing", GetFileExInfoStandard, &data));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
}

TEST_F(FileOperations, ReadOnlyIsTheOwnersWritePermission) {
  MakeFile("ro.txt", "x");
  ASSERT_TRUE(SetFileAttributesW(u"T:\\RO.TXT", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_FALSE(OwnerMayWrite("ro.txt"));
  EXPECT_EQ(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, GetFileAttributesW(u"T:\\ro.txt"));
  // NORMAL stands for no other attribute, so it clears READONLY. Reading back gives ARCHIVE, not
  // NORMAL, because a plain file reports that anyway.
  ASSERT_TRUE(SetFileAttributesW(u"T:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(OwnerMayWrite("ro.txt"));
  EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE, GetFileAttributesW(u"T:\\ro.txt"));

  EXPECT_FALSE(SetFileAttributesW(u"T:\\missing.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
}

TEST_F(FileOperations, TheTemporaryAttributeStaysWithTheFileBesideReadOnly) {
  MakeFile("lib.qxl", "x");
  const std::string host = (HostPath() / "lib.qxl").string();
  constexpr DWORD kMarked = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY;
  // Only TEMPORARY is passed, yet ARCHIVE is reported with it: it is not stored from this call.
  ASSERT_TRUE(SetFileAttributesW(u"T:\\lib.qxl", FILE_ATTRIBUTE_TEMPORARY));
  EXPECT_EQ(kMarked, GetFileAttributesW(u"T:\\LIB.QXL"));
  char value = 0;
  // The mark lives in an extended attribute of exactly one byte. A longer value would not fit the
  // buffer and getxattr would return -1.
  EXPECT_EQ(1, ::getxattr(host.c_str(), "user.orvanta.temporary", &value, 1)) << "kept on the file for every process";
  // Read-only set while marked, then the mark cleared while read-only: each change keeps the other.
  ASSERT_TRUE(SetFileAttributesW(u"T:\\lib.qxl", kMarked | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(kMarked | FILE_ATTRIBUTE_READONLY, GetFileAttributesW(u"T:\\lib.qxl"));
  EXPECT_FALSE(OwnerMayWrite("lib.qxl"));
  // Leaving TEMPORARY out removes the mark. Linux asks for write permission on a file before its
  // user attributes may change, and the file is read-only here, so the call has to manage that and
  // still end with the write bit off.
  ASSERT_TRUE(SetFileAttributesW(u"T:\\lib.qxl", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(DWORD{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY}, GetFileAttributesW(u"T:\\lib.qxl"));
  EXPECT_FALSE(OwnerMayWrite("lib.qxl"));
  // The opposite change in one call: the mark is set and READONLY dropped while the file starts
  // out read-only.
  ASSERT_TRUE(SetFileAttributesW(u"T:\\lib.qxl", FILE_ATTRIBUTE_TEMPORARY));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"T:\\lib.qxl", GetFileExInfoStandard, &data));
  EXPECT_EQ(kMarked, data.dwFileAttributes);

  // A file that replaces it is a file of its own, without the mark.
  MakeFile("new.qxl", "y");
  ASSERT_TRUE(MoveFileExW(u"T:\\new.qxl", u"T:\\lib.qxl", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(DWORD{FILE_ATTRIBUTE_ARCHIVE}, GetFileAttributesW(u"T:\\lib.qxl"));
}

TEST_F(FileOperations, AFoldersReadOnlyFlagIsKeptAndFilesAreStillMadeInIt) {
  ASSERT_TRUE(CreateDirectoryW(u"T:\\docs", nullptr));
  ASSERT_TRUE(SetFileAttributesW(u"T:\\DOCS", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, GetFileAttributesW(u"T:\\docs"));
  // Without the write bit the host would refuse new files in the folder, while on Windows a
  // folder's read-only flag doesn't prevent them. The flag therefore has to be kept apart from the
  // permissions.
  EXPECT_TRUE(OwnerMayWrite("docs")) << "the folder's permissions stay";
  WIN32_FIND_DATAW found{};
  // A search must report the same attributes as a direct query. The result is held in found, so
  // the search can be closed before it is checked.
  HANDLE search = FindFirstFileW(u"T:\\doc*", &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, search);
  FindClose(search);
  EXPECT_EQ(DWORD{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY}, found.dwFileAttributes);
  // The point of keeping the write bit: a file can still be created inside the flagged folder.
  HANDLE file = CreateFileW(u"T:\\docs\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  EXPECT_NE(INVALID_HANDLE_VALUE, file);
  CloseHandle(file);

  ASSERT_TRUE(SetFileAttributesW(u"T:\\docs", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(DWORD{FILE_ATTRIBUTE_DIRECTORY}, GetFileAttributesW(u"T:\\docs"));
  ASSERT_TRUE(SetFileAttributesW(u"T:\\docs", FILE_ATTRIBUTE_NORMAL));  // clearing twice is fine
  EXPECT_EQ(DWORD{FILE_ATTRIBUTE_DIRECTORY}, GetFileAttributesW(u"T:\\docs"));
}

TEST_F(FileOperations, ReadOnlyFilesRefuseEveryChange) {
  MakeFile("ro.txt", "original");
  MakeFile("other.txt", "other");
  ASSERT_TRUE(SetFileAttributesW(u"T:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  struct Case {
    const char* change;
    std::function<bool()> fails;
  };
  // Reports whether ro.txt can be opened this way. A handle that does open is closed at once, so
  // it can't cause a sharing violation in a later row; after a failure nothing else is called,
  // which leaves the last error for the loop to check.
  auto opens = [](DWORD access, DWORD disposition) {
    HANDLE h = CreateFileW(u"T:\\ro.txt", access, 0, nullptr, disposition, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
  };
  // Each entry returns true when the change was refused. CREATE_ALWAYS is refused even with read
  // access alone, because it would replace the contents.
  const Case cases[] = {
      {"open for writing", [&] { return !opens(GENERIC_WRITE, OPEN_EXISTING); }},
      {"open for reading and writing", [&] { return !opens(GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS); }},
      {"replace on create", [&] { return !opens(GENERIC_READ, CREATE_ALWAYS); }},
      {"truncate", [&] { return !opens(GENERIC_WRITE, TRUNCATE_EXISTING); }},
      {"delete", [] { return !DeleteFileW(u"T:\\RO.txt"); }},
      {"rename over", [] { return !MoveFileExW(u"T:\\other.txt", u"T:\\ro.txt", MOVEFILE_REPLACE_EXISTING); }},
      {"copy over", [] { return !CopyFileW(u"T:\\other.txt", u"T:\\ro.txt", FALSE); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    SetLastError(0);
    EXPECT_TRUE(c.fails());
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    // Checked after each row, so a call that fails only after emptying the file is caught at the
    // row that did it.
    EXPECT_EQ("original", HostContents("ro.txt"));
  }
  // Reading is still allowed, so the refusals above come from the attribute and not from a file
  // that can't be opened at all.
  EXPECT_TRUE(opens(GENERIC_READ, OPEN_EXISTING));
  // Renaming a read-only file is allowed and it stays read-only.
  ASSERT_TRUE(MoveFileW(u"T:\\ro.txt", u"T:\\renamed.txt"));
  EXPECT_TRUE(GetFileAttributesW(u"T:\\renamed.txt") & FILE_ATTRIBUTE_READONLY);
  // The delete below would be refused while the file is read-only, as the table showed.
  ASSERT_TRUE(SetFileAttributesW(u"T:\\renamed.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(u"T:\\renamed.txt"));
}

TEST_F(FileOperations, FileCreatedReadOnlyIsWritableThroughItsOwnHandle) {
  // READONLY governs later opens, not the handle that creates the file: that one keeps its write
  // access until it is closed.
  ScopedHandle file(CreateFileW(u"T:\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr));
  ASSERT_TRUE(file.IsValid());
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file.Get(), "abc", 3, &written, nullptr));
  file.Release();
  EXPECT_EQ("abc", HostContents("new.txt"));
  EXPECT_TRUE(GetFileAttributesW(u"T:\\new.txt") & FILE_ATTRIBUTE_READONLY);
}

// A move and the state it must leave behind. The three starting files hold A, B and I, so the
// contents tell which file ended up under which name.
struct RenameCase {
  const char* name;
  const char16_t* from;
  // Null in the delayed delete row, where no target is given.
  const char16_t* to;
  DWORD flags;
  DWORD error;                    // ERROR_SUCCESS when the rename happens
  // Entries have the form path=contents, with paths relative to the drive's folder. "b.txt=A"
  // means that a.txt took the place of b.txt.
  std::vector<std::string> after;  // host names afterwards, sorted
};

void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

// Takes the fixture from FileOperations and adds GetParam; TEST_P needs both in one class.
class Renames : public FileOperations, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(Renames, FollowWindowsRules) {
  const auto& c = GetParam();
  MakeFile("a.txt", "A");
  MakeFile("b.txt", "B");
  MakeFile("dir/inside.txt", "I");
  // Cleared first, so the rows that succeed must leave ERROR_SUCCESS and the failing ones must set
  // their own code.
  SetLastError(0);
  EXPECT_EQ(c.error == ERROR_SUCCESS, MoveFileExW(c.from, c.to, c.flags) != FALSE);
  EXPECT_EQ(c.error, GetLastError());
  std::vector<std::string> names;
  // Walks into subfolders but lists regular files only, so a moved folder shows through the file
  // inside it and an empty one doesn't show at all.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(HostPath()))
    if (entry.is_regular_file()) names.push_back(std::filesystem::relative(entry.path(), HostPath()).string() + "=" +
                                                 HostContents(std::filesystem::relative(entry.path(), HostPath())));
  // Directory iteration has no fixed order. Sorting goes by character code, which puts capitals
  // first: "A.Txt=A" comes before "b.txt=B".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(c.after, names);
}

// Replacing B.txt keeps the host's spelling b.txt, whereas a move that changes only the case takes
// the new spelling, and moving a file to itself succeeds. A folder named in another case is the
// same folder, so dir is reused and no DIR appears beside it. Replacing is for files: a file over
// a folder, a folder over a file and the drive root are refused even with
// MOVEFILE_REPLACE_EXISTING.
INSTANTIATE_TEST_SUITE_P(
    FileOperations, Renames,
    ::testing::Values(
        RenameCase{"OntoExistingFails", u"T:\\a.txt", u"T:\\b.txt", 0, ERROR_ALREADY_EXISTS,
                   {"a.txt=A", "b.txt=B", "dir/inside.txt=I"}},
        RenameCase{"OntoExistingInOtherCaseFails", u"T:\\a.txt", u"T:\\B.TXT", MOVEFILE_COPY_ALLOWED,
                   ERROR_ALREADY_EXISTS, {"a.txt=A", "b.txt=B", "dir/inside.txt=I"}},
        RenameCase{"ReplaceExisting", u"T:\\a.txt", u"T:\\B.txt", MOVEFILE_REPLACE_EXISTING, ERROR_SUCCESS,
                   {"b.txt=A", "dir/inside.txt=I"}},
        RenameCase{"ToNewName", u"T:\\A.TXT", u"T:\\dir\\c.txt", 0, ERROR_SUCCESS,
                   {"b.txt=B", "dir/c.txt=A", "dir/inside.txt=I"}},
        RenameCase{"OnlyTheCase", u"T:\\a.txt", u"T:\\A.Txt", 0, ERROR_SUCCESS,
                   {"A.Txt=A", "b.txt=B", "dir/inside.txt=I"}},
        RenameCase{"ToItself", u"T:\\a.txt", u"T:\\a.txt", 0, ERROR_SUCCESS,
                   {"a.txt=A", "b.txt=B", "dir/inside.txt=I"}},
        RenameCase{"MissingSource", u"T:\\none.txt", u"T:\\c.txt", 0, ERROR_FILE_NOT_FOUND,
                   {"a.txt=A", "b.txt=B", "dir/inside.txt=I"}},
        RenameCase{"MissingTargetFolder", u"T:\\a.txt", u"T:\\nodir\\c.txt", 0, ERROR_PATH_NOT_FOUND,
                   {"a.txt=A", "b.txt=B", "dir/inside.txt=I"}},
        RenameCase{"FileOverFolder", u"T:\\a.txt", u"T:\\dir", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED,
                   {"a.txt=A", "b.txt=B", "dir/inside.txt=I"}},
        RenameCase{"FolderOverFile", u"T:\\dir", u"T:\\b.txt", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED,
                   {"a.txt=A", "b.txt=B", "dir/inside.txt=I"}},
        RenameCase{"WithinAFolderSpelledInOtherCase", u"T:\\DIR\\Inside.TXT", u"T:\\DIR\\renamed.txt", 0,
                   ERROR_SUCCESS, {"a.txt=A", "b.txt=B", "dir/renamed.txt=I"}},
        RenameCase{"BetweenSpellingsOfOneFolder", u"T:\\Dir\\inside.txt", u"T:\\DIR\\b.txt", 0, ERROR_SUCCESS,
                   {"a.txt=A", "b.txt=B", "dir/b.txt=I"}},
        RenameCase{"InvalidTargetNameInTheSameFolder", u"T:\\a.txt", u"T:\\b?.txt", 0, ERROR_INVALID_NAME,
                   {"a.txt=A", "b.txt=B", "dir/inside.txt=I"}},
        RenameCase{"Folder", u"T:\\DIR", u"T:\\moved", 0, ERROR_SUCCESS,
                   {"a.txt=A", "b.txt=B", "moved/inside.txt=I"}},
        RenameCase{"OntoDriveRoot", u"T:\\a.txt", u"T:\\", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED,
                   {"a.txt=A", "b.txt=B", "dir/inside.txt=I"}},
        RenameCase{"DelayedDelete", u"T:\\a.txt", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT, ERROR_NOT_SUPPORTED,
                   {"a.txt=A", "b.txt=B", "dir/inside.txt=I"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Asks the handle's file to take the name to.
BOOL RenameThrough(HANDLE file, std::u16string_view to, bool replace) {
  // FILE_RENAME_INFO ends in a name of variable length, so it needs a larger block. Elements of 64
  // bits give it the alignment its handle member needs. Eight of them (64 bytes) cover the fixed
  // part, and one more per character is ample for two bytes each: an 8-character path gets 128
  // bytes for a 16-byte name. The vector starts zeroed, which leaves the root directory null and a
  // terminator after the name.
  std::vector<uint64_t> block(8 + to.size());
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
  rename->ReplaceIfExists = replace;
  // Counted in bytes, not characters, and without the terminator: 16 for a path of 8 characters.
  rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(WCHAR));
  std::copy(to.begin(), to.end(), rename->FileName);
  // The size is in bytes too, hence the 8 per element.
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(block.size() * 8));
}

TEST_F(FileOperations, AnOpenFileIsRenamedThroughItsOwnHandleByTheSameRules) {
  struct Case {
    const char* name;
    DWORD access;
    const char16_t* to;
    bool replace;
    DWORD error;
    std::vector<std::string> after;  // host names afterwards, sorted, with what the handle wrote after the rename
  };
  // Renaming through a handle needs DELETE access on it, while GENERIC_WRITE serves the write that
  // follows. The last row leaves DELETE out and must be refused.
  constexpr DWORD kRename = GENERIC_WRITE | DELETE;
  const Case cases[] = {
      {"to a new name in another folder", kRename, u"T:\\DIR\\c.txt", false, ERROR_SUCCESS,
       {"b.txt=B", "dir/c.txt=Z", "dir/inside.txt=I"}},
      {"over an existing file when asked", kRename, u"T:\\B.TXT", true, ERROR_SUCCESS,
       {"b.txt=Z", "dir/inside.txt=I"}},
      {"over an existing file when not asked", kRename, u"T:\\b.txt", false, ERROR_ALREADY_EXISTS,
       {"a.txt=Z", "b.txt=B", "dir/inside.txt=I"}},
      {"only the case", kRename, u"T:\\A.Txt", false, ERROR_SUCCESS, {"A.Txt=Z", "b.txt=B", "dir/inside.txt=I"}},
      {"to itself", kRename, u"T:\\a.txt", false, ERROR_SUCCESS, {"a.txt=Z", "b.txt=B", "dir/inside.txt=I"}},
      {"over a folder", kRename, u"T:\\dir", true, ERROR_ACCESS_DENIED, {"a.txt=Z", "b.txt=B", "dir/inside.txt=I"}},
      {"into a missing folder", kRename, u"T:\\none\\c.txt", false, ERROR_PATH_NOT_FOUND,
       {"a.txt=Z", "b.txt=B", "dir/inside.txt=I"}},
      {"without delete access", GENERIC_WRITE, u"T:\\c.txt", false, ERROR_ACCESS_DENIED,
       {"a.txt=Z", "b.txt=B", "dir/inside.txt=I"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the row before, which may have left the file as a.txt or A.Txt, or put c.txt into
    // dir. The host tells case apart, so both spellings are removed.
    std::filesystem::remove_all(HostPath() / "a.txt");
    std::filesystem::remove_all(HostPath() / "A.Txt");
    std::filesystem::remove_all(HostPath() / "dir");
    MakeFile("a.txt", "A");
    MakeFile("b.txt", "B");
    MakeFile("dir/inside.txt", "I");
    // Opened without sharing, so the rename must work although its own handle shares nothing, not
    // even deletion.
    ScopedHandle file(CreateFileW(u"T:\\a.txt", c.access, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.IsValid());
    SetLastError(0);
    EXPECT_EQ(c.error == ERROR_SUCCESS, RenameThrough(file.Get(), c.to, c.replace) != FALSE);
    EXPECT_EQ(c.error, GetLastError());
    DWORD written = 0;
    // The pointer is still at 0, so Z overwrites the A. The listing then shows where the handle's
    // file really is: "b.txt=Z" after a replacement, "a.txt=Z" after a refusal.
    EXPECT_TRUE(WriteFile(file.Get(), "Z", 1, &written, nullptr));  // the handle still names the file
    // Closed before the files are listed and before the next row clears them away.
    file.Release();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(HostPath()))
      if (entry.is_regular_file())
        names.push_back(std::filesystem::relative(entry.path(), HostPath()).string() + "=" +
                        HostContents(std::filesystem::relative(entry.path(), HostPath())));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(c.after, names);
    // After the replacing row this name holds the renamed file, so it is dropped and the next row
    // makes its own B.
    std::filesystem::remove(HostPath() / "b.txt");
  }
}

TEST_F(FileOperations, ARenameThroughAHandleLeavesOtherFilesAlone) {
  MakeFile("a.txt", "A");
  MakeFile("b.txt", "B");
  MakeFile("ro.txt", "R");
  ASSERT_TRUE(SetFileAttributesW(u"T:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  ScopedHandle file(CreateFileW(u"T:\\a.txt", GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file.IsValid());
  // A target open without sharing deletion, or read-only, stays.
  {
    // Shares reading only. The braces close it before the later attempts, which would otherwise
    // meet the sharing violation again.
    ScopedHandle holder(CreateFileW(u"T:\\b.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.IsValid());
    EXPECT_FALSE(RenameThrough(file.Get(), u"T:\\b.txt", true));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
  }
  // Nothing holds ro.txt open, so this refusal comes from its read-only attribute alone.
  EXPECT_FALSE(RenameThrough(file.Get(), u"T:\\ro.txt", true));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  // Once the name the file was opened under names another file, the rename would take that one: refused.
  std::filesystem::rename(HostPath() / "a.txt", HostPath() / "moved.txt");
  // The handle's file is now moved.txt, and an unrelated file sits under the name it was opened
  // by. Renaming by that remembered name would carry off the wrong file.
  MakeFile("a.txt", "other");
  EXPECT_FALSE(RenameThrough(file.Get(), u"T:\\b.txt", true));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  // The four contents show that neither the stranger, the two targets nor the handle's own file
  // was touched.
  EXPECT_EQ("other", HostContents("a.txt"));
  EXPECT_EQ("B", HostContents("b.txt"));
  EXPECT_EQ("R", HostContents("ro.txt"));
  EXPECT_EQ("A", HostContents("moved.txt"));
  // Malformed requests.
  FILE_RENAME_INFO empty{};
  // The zeroed block has a name length of 0, so there is no name to take.
  EXPECT_FALSE(SetFileInformationByHandle(file.Get(), FileRenameInfo, &empty, sizeof empty));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  // The same block with a different information class is refused with the same code.
  EXPECT_FALSE(SetFileInformationByHandle(file.Get(), FileBasicInfo, &empty, sizeof empty));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  ASSERT_TRUE(SetFileAttributesW(u"T:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
}

TEST_F(FileOperations, AFileMadeForWritingOnlyRefusesReadsAndOtherOpeners) {
  ScopedHandle file(CreateFileW(u"T:\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  ASSERT_TRUE(file.IsValid());
  char buffer[4];
  DWORD read = 0;
  // The handle was asked for writing only, so reading through it is denied, though it belongs to
  // the file's creator.
  EXPECT_FALSE(ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  // This opener shares reading and writing, but that doesn't help: the first handle shares
  // nothing, and both sides have to agree.
  EXPECT_EQ(INVALID_HANDLE_VALUE,
            CreateFileW(u"T:\\new.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                        nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
  // A folder's name is taken for CREATE_NEW as a file's is.
  ASSERT_TRUE(CreateDirectoryW(u"T:\\sub", nullptr));
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(u"T:\\SUB", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());
  // When the parent folder is missing the code is ERROR_PATH_NOT_FOUND, unlike a missing file in a
  // folder that exists.
  EXPECT_EQ(INVALID_HANDLE_VALUE,
            CreateFileW(u"T:\\none\\x.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
}

TEST_F(FileOperations, MoveToAnotherDeviceCopiesOnlyWhenAllowed) {
  // A writable array, because mkdtemp replaces the six X characters in place.
  char folder[] = "/dev/shm/orvanta-move-XXXXXX";
  if (!::mkdtemp(folder)) GTEST_SKIP() << "no /dev/shm here";
  struct stat here, there;
  ::stat(HostPath().c_str(), &here);
  ::stat(folder, &there);
  // On a single device a plain rename would do and the copying path would not be tried, so the
  // test is skipped after removing its folder.
  if (here.st_dev == there.st_dev) {
    std::filesystem::remove_all(folder);
    GTEST_SKIP() << "/dev/shm is on the same device";
  }
  platform::MapDrive(u'U', folder);
  MakeFile("a.txt", "payload");
  MakeFile("dir/x.txt", "x");
  // Read-only before the move, to see that the attribute travels with the copy and doesn't stop
  // the source from being removed.
  ASSERT_TRUE(SetFileAttributesW(u"T:\\a.txt", FILE_ATTRIBUTE_READONLY));
  FILETIME before{};
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"T:\\a.txt", GetFileExInfoStandard, &data));
  before = data.ftLastWriteTime;

  // No flags means no permission to copy, so a move between devices has to fail.
  EXPECT_FALSE(MoveFileExW(u"T:\\a.txt", u"U:\\a.txt", 0));
  EXPECT_EQ(ERROR_NOT_SAME_DEVICE, GetLastError());
  // MoveFileW allows copying by itself, so the refusal is due to dir being a folder.
  EXPECT_FALSE(MoveFileW(u"T:\\dir", u"U:\\dir"));  // folders never move across devices
  EXPECT_EQ(ERROR_NOT_SAME_DEVICE, GetLastError());

  // Succeeds where the call with no flags failed, since MoveFileW may copy and then delete the
  // source.
  ASSERT_TRUE(MoveFileW(u"T:\\a.txt", u"U:\\a.txt"));
  EXPECT_FALSE(HostExists("a.txt"));
  ASSERT_TRUE(GetFileAttributesExW(u"U:\\a.txt", GetFileExInfoStandard, &data));
  EXPECT_EQ(0, CompareFileTime(&before, &data.ftLastWriteTime));
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
  // The length of "payload".
  EXPECT_EQ(7u, data.nFileSizeLow);

  // The drive is unmapped before its folder is deleted, so U: doesn't point at a folder that is
  // gone.
  platform::UnmapDrive(u'U');
  std::filesystem::remove_all(folder);
}

TEST_F(FileOperations, CopyKeepsContentsTimeAndReadOnly) {
  // 204817 bytes: large enough to need several passes with a modest buffer, and the odd 17 leave a
  // short piece at the end.
  std::string big(200 * 1024 + 17, '\0');
  // Multiplying by 31 and keeping the low byte runs through all 256 values, nulls included, before
  // it repeats: byte 9 is 279 - 256 = 23.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
  MakeFile("big.bin", big);
  ASSERT_TRUE(SetFileAttributesW(u"T:\\big.bin", FILE_ATTRIBUTE_READONLY));
  // TRUE refuses an existing target, but copy.bin doesn't exist yet. The copy must end up
  // read-only and still receive its contents first.
  ASSERT_TRUE(CopyFileW(u"T:\\BIG.BIN", u"T:\\copy.bin", TRUE));
  EXPECT_EQ(big, HostContents("copy.bin"));
  WIN32_FILE_ATTRIBUTE_DATA source{}, copy{};
  ASSERT_TRUE(GetFileAttributesExW(u"T:\\big.bin", GetFileExInfoStandard, &source));
  ASSERT_TRUE(GetFileAttributesExW(u"T:\\copy.bin", GetFileExInfoStandard, &copy));
  EXPECT_EQ(0, CompareFileTime(&source.ftLastWriteTime, &copy.ftLastWriteTime));
  // Compares the whole attribute value, so READONLY has to be carried over and nothing may be
  // added.
  EXPECT_EQ(source.dwFileAttributes, copy.dwFileAttributes);
}

TEST_F(FileOperations, CopyErrors) {
  MakeFile("a.txt", "A");
  MakeFile("b.txt", "B");
  std::filesystem::create_directory(HostPath() / "dir");
  struct Case {
    const char* name;
    const char16_t *from, *to;
    BOOL failIfExists;
    DWORD error;
  };
  // An existing target gives ERROR_FILE_EXISTS here, where a move gives ERROR_ALREADY_EXISTS.
  // Copying onto itself is caught although the target is spelled in another case.
  const Case cases[] = {
      {"onto an existing file when told not to", u"T:\\a.txt", u"T:\\B.TXT", TRUE, ERROR_FILE_EXISTS},
      {"onto itself", u"T:\\a.txt", u"T:\\A.TXT", FALSE, ERROR_SHARING_VIOLATION},
      {"a missing file", u"T:\\none.txt", u"T:\\c.txt", FALSE, ERROR_FILE_NOT_FOUND},
      {"into a missing folder", u"T:\\a.txt", u"T:\\nodir\\c.txt", FALSE, ERROR_PATH_NOT_FOUND},
      {"a folder", u"T:\\dir", u"T:\\c.txt", FALSE, ERROR_ACCESS_DENIED},
      {"onto a folder", u"T:\\a.txt", u"T:\\dir", FALSE, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_FALSE(CopyFileW(c.from, c.to, c.failIfExists));
    EXPECT_EQ(c.error, GetLastError());
    EXPECT_EQ("A", HostContents("a.txt"));
    EXPECT_EQ("B", HostContents("b.txt"));
    // The rows that aim at c.txt must not leave an empty or partial target behind.
    EXPECT_FALSE(HostExists("c.txt"));
  }
  // The same existing target is overwritten once failIfExists is FALSE, so the first row failed
  // because of that flag.
  ASSERT_TRUE(CopyFileW(u"T:\\a.txt", u"T:\\b.txt", FALSE));
  EXPECT_EQ("A", HostContents("b.txt"));
}

TEST_F(FileOperations, CopyRefusesATargetThatIsOpen) {
  MakeFile("a.txt", "A");
  MakeFile("b.txt", "B");
  // Shares reading only, while the copy has to write to b.txt.
  ScopedHandle reader(CreateFileW(u"T:\\b.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(CopyFileW(u"T:\\a.txt", u"T:\\b.txt", FALSE));
  EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
  EXPECT_EQ("B", HostContents("b.txt"));
}

TEST_F(FileOperations, DeleteErrors) {
  MakeFile("a.txt", "A");
  std::filesystem::create_directory(HostPath() / "dir");
  struct Case {
    const char16_t* path;
    DWORD error;
  };
  // A missing last name gives ERROR_FILE_NOT_FOUND, a missing folder on the way
  // ERROR_PATH_NOT_FOUND. The trailing backslash asks for a.txt as a folder, which it isn't, so
  // that row counts as a bad path although the file exists.
  const Case cases[] = {
      {u"T:\\missing.txt", ERROR_FILE_NOT_FOUND},
      {u"T:\\nodir\\a.txt", ERROR_PATH_NOT_FOUND},
      {u"T:\\dir", ERROR_ACCESS_DENIED},
      {u"T:\\a.txt\\", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    EXPECT_FALSE(DeleteFileW(c.path));
    EXPECT_EQ(c.error, GetLastError());
  }
  // Deleting works under another case, and a.txt is still there to delete, so the rejected path
  // with the backslash did not remove it.
  EXPECT_TRUE(DeleteFileW(u"T:\\A.TXT"));
  EXPECT_FALSE(HostExists("a.txt"));
}

TEST_F(FileOperations, FoldersAreMadeAndRemovedWithWindowsErrors) {
  ASSERT_TRUE(CreateDirectoryW(u"T:\\made", nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(HostPath() / "made"));
  MakeFile("full/file.txt", "x");
  MakeFile("plain.txt", "x");
  std::filesystem::create_directory(HostPath() / "current");
  // Makes this folder the current directory, which is what the last row of the table relies on.
  ASSERT_TRUE(SetCurrentDirectoryW(u"T:\\current"));

  struct Case {
    const char* name;
    std::function<BOOL()> run;
    DWORD error;
  };
  const std::u16string deep = u"T:\\" + std::u16string(240, u'd') + u"\\x";  // 245: over a folder's limit
  // The path that is too deep has 3 + 240 + 2 + 4 = 249 characters, one over the 248 Windows
  // allows for a new folder. Its parent doesn't exist either, so the expected code shows that
  // length is judged before the path is looked up. Removing a missing folder gives
  // ERROR_FILE_NOT_FOUND, since only the last name is missing there.
  const Case cases[] = {
      {"make an existing folder", [] { return CreateDirectoryW(u"T:\\MADE", nullptr); }, ERROR_ALREADY_EXISTS},
      {"make over a file", [] { return CreateDirectoryW(u"T:\\plain.txt", nullptr); }, ERROR_ALREADY_EXISTS},
      {"make in a missing folder", [] { return CreateDirectoryW(u"T:\\no\\new", nullptr); }, ERROR_PATH_NOT_FOUND},
      {"make too deep", [&] { return CreateDirectoryW((deep + u"\\yyy").c_str(), nullptr); },
       ERROR_FILENAME_EXCED_RANGE},
      {"remove a full folder", [] { return RemoveDirectoryW(u"T:\\full"); }, ERROR_DIR_NOT_EMPTY},
      {"remove a file", [] { return RemoveDirectoryW(u"T:\\plain.txt"); }, ERROR_DIRECTORY},
      {"remove a missing folder", [] { return RemoveDirectoryW(u"T:\\missing"); }, ERROR_FILE_NOT_FOUND},
      {"remove the current directory", [] { return RemoveDirectoryW(u"T:\\Current"); }, ERROR_SHARING_VIOLATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_FALSE(c.run());
    EXPECT_EQ(c.error, GetLastError());
  }
  // The refused removals must leave the full folder's file and the current directory in place.
  EXPECT_TRUE(HostExists("full/file.txt"));
  EXPECT_TRUE(HostExists("current"));
  // Another case and a trailing backslash are both accepted for a folder, and an empty one that
  // isn't current can be removed.
  EXPECT_TRUE(RemoveDirectoryW(u"T:\\Made\\"));
  EXPECT_FALSE(HostExists("made"));
}

}  // namespace
