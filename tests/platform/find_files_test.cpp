// Listing folders through patterns, as FindFirstFileW and FindNextFileW do.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/file_system.h"
#include "locked_folder.h"
#include "testkit/testkit.h"

namespace {

// Every name a pattern lists, in order, or "error N".
std::vector<std::string> List(const std::u16string& pattern) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  // A failure becomes a one-element list, so a test table can expect it in the same column as
  // names: "error 2" is ERROR_FILE_NOT_FOUND.
  if (find == INVALID_HANDLE_VALUE) return {"error " + std::to_string(GetLastError())};
  std::vector<std::string> names;
  // FindFirstFileW has already filled in the first entry, so it is stored before FindNextFileW is
  // asked for another.
  do {
    names.push_back(text::ToUtf8(data.cFileName));
  } while (FindNextFileW(find, &data));
  // FALSE ends the loop both at the end of the listing and on a failure. Only this code tells a
  // complete list from one cut short.
  EXPECT_EQ(ERROR_NO_MORE_FILES, GetLastError());
  EXPECT_TRUE(FindClose(find));
  return names;
}

class FindFiles : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    // The base class has to set up the drive folder before MakeFile and HostPath can be used.
    DriveSandbox::SetUp();
    // Each file holds its own name as content, which fixes its size: "gamma.txt.bak" is 13 bytes,
    // as the attribute test expects.
    for (const char* name : {"Alpha.txt", "beta.TXT", "gamma.txt.bak", "README", "notes.md", "a.b.c", ".hidden",
                             "x1.txt", "x22.txt"})
      MakeFile(std::string("data/") + name, name);
    std::filesystem::create_directory(HostPath() / "data" / "Sub");
  }
};

TEST_F(FindFiles, PatternsMatchAsOnWindows) {
  using Names = std::vector<std::string>;
  // The order ignores case: "notes.md" comes before "README", which plain byte order would
  // reverse. List results are compared with order included, so a new file in SetUp must be
  // inserted here at its sorted place.
  const Names all = {".",        "..",       ".hidden", "a.b.c",  "Alpha.txt", "beta.TXT",
                     "gamma.txt.bak", "notes.md", "README",  "Sub",    "x1.txt",    "x22.txt"};
  struct Case {
    std::u16string pattern;
    Names names;
  };
  const Case cases[] = {
      {u"*", all},
      {u"*.*", all},  // also names without a dot
      {u"*.txt", {"Alpha.txt", "beta.TXT", "x1.txt", "x22.txt"}},
      {u"*.TXT", {"Alpha.txt", "beta.TXT", "x1.txt", "x22.txt"}},
      {u"x?.txt", {"x1.txt"}},
      {u"x??.txt", {"x1.txt", "x22.txt"}},  // "?" may match nothing before a dot
      {u"*.", {".", "..", "README", "Sub"}},  // names without an extension
      {u"alpha.TXT", {"Alpha.txt"}},
      {u"SUB", {"Sub"}},
      {u"*.bak", {"gamma.txt.bak"}},
      {u"a*", {"a.b.c", "Alpha.txt"}},
      {u"*.b*", {"a.b.c", "gamma.txt.bak"}},
      {u"?????", {"Sub"}},  // "?" never matches a dot
      {u"*.xyz", {"error 2"}},
      {u"nothing", {"error 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.pattern));
    EXPECT_EQ(c.names, List(u"T:\\data\\" + c.pattern));
  }
}

TEST_F(FindFiles, TheDriveRootHasNoDotEntries) {
  // FindFiles::SetUp makes only "data"; "temp" comes with the sandbox drive. Both patterns are
  // tried because "*.*" must not bring the dot entries back.
  EXPECT_EQ((std::vector<std::string>{"data", "temp"}), List(u"T:\\*"));
  EXPECT_EQ((std::vector<std::string>{"data", "temp"}), List(u"T:\\*.*"));
}

TEST_F(FindFiles, RelativePatternsUseTheCurrentDirectory) {
  // The folder is named "data" on the host, so this also needs the current directory to be found
  // without regard to case.
  ASSERT_TRUE(SetCurrentDirectoryW(u"T:\\DATA"));
  EXPECT_EQ(std::vector<std::string>{"notes.md"}, List(u"*.md"));
  EXPECT_EQ(std::vector<std::string>{"README"}, List(u"..\\data\\read*"));
}

TEST_F(FindFiles, BadPatternsGiveTheErrorsWindowsGives) {
  struct Case {
    std::u16string pattern;
    DWORD error;
  };
  // A missing folder, or a file used as one, is a path error. "T:\data\" has an existing folder
  // but an empty last name, so it is a file error instead.
  const Case cases[] = {
      {u"T:\\nodir\\*", ERROR_PATH_NOT_FOUND},
      {u"T:\\data\\README\\*", ERROR_PATH_NOT_FOUND},
      {u"T:\\data\\", ERROR_FILE_NOT_FOUND},
      {u"Q:\\*", ERROR_PATH_NOT_FOUND},
      {u"\\\\server\\share\\*", ERROR_BAD_NETPATH},
      {u"T:\\data\\a|b", ERROR_INVALID_NAME},
      {u"T:\\da*a\\*", ERROR_INVALID_NAME},  // wildcards only in the last name
      {u"", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.pattern));
    WIN32_FIND_DATAW data;
    // Without this reset, a code left by the row before could pass for this one.
    SetLastError(0);
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW(c.pattern.c_str(), &data));
    EXPECT_EQ(c.error, GetLastError());
  }
}

TEST_F(FindFiles, EntriesCarryAttributesSizeAndTimes) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(u"T:\\data\\gamma*", &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  // The entry was copied into data, so it can still be examined after the handle is closed.
  EXPECT_TRUE(FindClose(find));
  // The times are not known in advance, so they are checked against a second query of the same
  // file. The two ways of asking must agree.
  WIN32_FILE_ATTRIBUTE_DATA expected{};
  ASSERT_TRUE(GetFileAttributesExW(u"T:\\data\\gamma.txt.bak", GetFileExInfoStandard, &expected));
  EXPECT_EQ(std::u16string(u"gamma.txt.bak"), data.cFileName);
  EXPECT_EQ(u'\0', data.cAlternateFileName[0]);
  EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE, data.dwFileAttributes);
  EXPECT_EQ(13u, data.nFileSizeLow);
  EXPECT_EQ(0u, data.nFileSizeHigh);
  EXPECT_EQ(0, CompareFileTime(&expected.ftLastWriteTime, &data.ftLastWriteTime));
  EXPECT_EQ(0, CompareFileTime(&expected.ftCreationTime, &data.ftCreationTime));

  struct Case {
    std::u16string pattern;
    DWORD attributes;
  };
  // A leading dot makes a name hidden, and a folder carries no archive bit. The comparison is for
  // the exact mask, so an extra attribute fails too.
  const Case cases[] = {
      {u"sub", FILE_ATTRIBUTE_DIRECTORY},
      {u".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
      {u"readme", FILE_ATTRIBUTE_ARCHIVE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.pattern));
    HANDLE one = FindFirstFileW((u"T:\\data\\" + c.pattern).c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, one);
    EXPECT_EQ(c.attributes, data.dwFileAttributes);
    FindClose(one);
  }
}

TEST_F(FindFiles, FindHandlesAreOnlyForFinding) {
  WIN32_FIND_DATAW data;
  // A pattern without wildcards finds one entry, so the very next call is already at the end.
  HANDLE find = FindFirstFileW(u"T:\\data\\README", &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  EXPECT_FALSE(FindNextFileW(find, &data));
  EXPECT_EQ(ERROR_NO_MORE_FILES, GetLastError());
  EXPECT_FALSE(FindNextFileW(find, &data));  // and it stays at the end
  EXPECT_EQ(ERROR_NO_MORE_FILES, GetLastError());
  // The handle is still valid here, and the null buffer is reported rather than the end of the
  // listing.
  EXPECT_FALSE(FindNextFileW(find, nullptr));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  EXPECT_TRUE(FindClose(find));
  EXPECT_FALSE(FindClose(find));
  EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
  EXPECT_FALSE(FindNextFileW(find, &data));
  EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());

  // The event is a valid handle of another kind. CloseHandle succeeding at the end proves that the
  // refused FindClose did not close it.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(FindClose(event));  // not a find handle: left open
  EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
  EXPECT_TRUE(CloseHandle(event));
}

}  // namespace

// A host program (executable, no extension) is seen as "NAME.exe", the name CreateProcessW runs it by; other
// files keep their names.
TEST_F(FindFiles, HostProgramsAreSeenWithTheirExeName) {
  MakeFile("data/viewer", "#!/bin/sh\n");
  // The add option keeps the existing permission bits and sets the owner's execute bit, which
  // together with the missing extension makes "viewer" count as a program.
  std::filesystem::permissions(HostPath() / "data" / "viewer", std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  // A link is seen as what it names: a link to the program is one too, a link to a folder is not.
  std::filesystem::create_symlink("viewer", HostPath() / "data" / "run");
  // The target is relative to the folder that holds the link, so "Sub" means data/Sub.
  std::filesystem::create_directory_symlink("Sub", HostPath() / "data" / "place");
  // "README" has no extension either but is not executable, and "place" leads to a folder, so
  // neither gains ".exe".
  EXPECT_EQ((std::vector<std::string>{"run.exe", "viewer.exe"}), List(u"T:\\data\\*.exe"));
  EXPECT_EQ((std::vector<std::string>{"place"}), List(u"T:\\data\\p*"));
  EXPECT_EQ((std::vector<std::string>{"viewer.exe"}), List(u"T:\\data\\VIEWER.EXE"));
  EXPECT_EQ((std::vector<std::string>{"README"}), List(u"T:\\data\\readme")) << "not a program";
  EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE, GetFileAttributesW(u"T:\\data\\viewer.exe"));
  struct Missing {
    std::u16string name;
    DWORD error;
  };
  // The added ".exe" must not make other things reachable: a plain file and a folder both exist
  // under the bare name yet are not found with it. A missing folder stays a path error even for a
  // program's name.
  const Missing missing[] = {{u"T:\\data\\README.exe", ERROR_FILE_NOT_FOUND},
                             {u"T:\\data\\Sub.exe", ERROR_FILE_NOT_FOUND},
                             {u"T:\\nowhere\\viewer.exe", ERROR_PATH_NOT_FOUND}};
  for (const Missing& m : missing) {
    SCOPED_TRACE(text::ToUtf8(m.name));
    SetLastError(0);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(m.name.c_str()));
    EXPECT_EQ(m.error, GetLastError());
  }
}

// A folder listed for its names and kinds alone shows what FindFirstFileW shows of "folder\*" (without "." and
// ".."): the same names in the same order, folders and hidden names the same; links count as what they name,
// a link to nothing as a file.
TEST_F(FindFiles, ListingNamesAndKindsAgreesWithTheFullListing) {
  MakeFile("data/viewer", "#!/bin/sh\n");
  std::filesystem::permissions(HostPath() / "data" / "viewer", std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  std::filesystem::create_directory_symlink("Sub", HostPath() / "data" / "place");
  std::filesystem::create_symlink("gone.txt", HostPath() / "data" / "dangling.txt");
  std::filesystem::create_directory(HostPath() / "data" / ".cache");
  // Name and kind go into one string, so a single vector comparison checks names, flags and order.
  // ".cache" becomes ".cache folder hidden".
  auto described = [](std::u16string_view name, bool folder, bool hidden) {
    return text::ToUtf8(name) + (folder ? " folder" : "") + (hidden ? " hidden" : "");
  };
  // The four folders cover a plain path, another case with a trailing backslash, a drive root
  // without dot entries, and an empty folder, where both lists must be empty.
  for (const std::u16string folder : {u"T:\\data", u"t:\\DATA\\", u"T:\\", u"T:\\data\\Sub"}) {
    SCOPED_TRACE(text::ToUtf8(folder));
    std::vector<std::string> full;
    WIN32_FIND_DATAW data;
    // Only a missing backslash is added, so "T:\" becomes "T:\*" and not "T:\\*".
    const std::u16string pattern = folder + (folder.back() == u'\\' ? u"*" : u"\\*");
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    // The first entry is already in data, so the body runs before FindNextFileW is called. A
    // failed find skips the loop.
    for (bool more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileW(find, &data)) {
      const std::u16string_view name = data.cFileName;
      if (name != u"." && name != u"..")
        full.push_back(described(name, data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY,
                                 data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN));
    }
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::ListFolder(folder, entries));
    std::vector<std::string> listed;
    for (const platform::FolderEntry& entry : entries) listed.push_back(described(entry.name, entry.folder, entry.hidden));
    EXPECT_EQ(full, listed);
  }
  std::vector<platform::FolderEntry> entries;
  SetLastError(0);
  EXPECT_FALSE(platform::ListFolder(u"T:\\nowhere", entries));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
  EXPECT_TRUE(entries.empty());
}

// A folder that may be read but not entered (r-- without x) cannot be listed: Windows answers access denied, and
// both listings say so rather than show names nothing can be done with.
TEST_F(FindFiles, AFolderThatCannotBeEnteredIsNotListed) {
  // The file has to be made before the lock, since nothing can be created in a folder that cannot
  // be entered.
  MakeFile("data/Sub/inside.txt", "inside");
  LockedFolder locked(HostPath() / "data" / "Sub");
  // Permission bits do not stop some users, root among them. The refusal cannot be observed then,
  // so the test is skipped.
  if (locked.EnteredAllTheSame()) GTEST_SKIP() << locked.WhyEntered();
  EXPECT_EQ(std::vector<std::string>{"error " + std::to_string(ERROR_ACCESS_DENIED)}, List(u"T:\\data\\Sub\\*"));
  std::vector<platform::FolderEntry> entries;
  SetLastError(0);
  EXPECT_FALSE(platform::ListFolder(u"T:\\data\\Sub", entries));
  EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
  EXPECT_TRUE(entries.empty());
}
