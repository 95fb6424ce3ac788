// target_file_test.cpp - what the client reads of target files: projects, application and library list,
// the list resolved against the target's folder, and the libraries created after a refresh.
#include <qxshr190.h>
#include <win/text.h>

#include <filesystem>

#include "framework/holders/interface_ptr.h"
#include "scc/sms_binding.h"
#include "testkit/testkit.h"

namespace {

// Runs SMS_ReadTargetFile, SMS_ParseEntryList and SMS_CreateRefreshedEntry on files written to a
// sandbox drive. Read writes the bytes to t\app.qxt and hands over to ReadPath, which gathers what
// the call gives back in one TargetRead, so the tests compare plain values. The pool made in SetUp
// serves the project list and the creation of libraries, and is destroyed before the sandbox is
// torn down. The last test chains the three calls: the list text that was read is parsed into a
// collection, and the enumeration of that collection drives the creation.
class SccTargetFileTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_pool = ShrHeapCreate(0);
  }
  void TearDown() override {
    ShrHeapDestroy(m_pool);
    DriveSandbox::TearDown();
  }
  // Holds copies of the texts, so a result stays valid after the string object and the project
  // list it came from are gone.
  struct TargetRead {
    LONG result = 0;
    std::u16string list, library, name;
    std::vector<std::u16string> projects;
  };
  TargetRead Read(const std::string& bytes, bool withProjects = false) {
    MakeFile("t/app.qxt", bytes);
    return ReadPath(Path(u"t\\app.qxt"), withProjects);
  }
  TargetRead ReadPath(const std::u16string& path, bool withProjects) {
    TargetRead read;
    InterfacePtr<IStringObject> list;
    // Both buffers start as "?", so the empty texts expected of a failed read show that the call
    // cleared them; untouched buffers would come back as "?".
    WCHAR library[260] = {u'?'}, name[260] = {u'?'};
    // Without withProjects the call gets a null list, which is why the loop and the destroy below
    // both test for null.
    ShrList* projects = withProjects ? ShrListCreate(m_pool, 0) : nullptr;
    read.result = SMS_ReadTargetFile(path.c_str(), list.Out(), library, name, projects);
    LPCWSTR text = nullptr;
    // A failed read may leave the holder empty; read.list then stays empty, as the -28 rows
    // expect.
    if (list && SUCCEEDED(list->GetBuffer(&text))) read.list = text;
    read.library = library;
    read.name = name;
    for (ShrListNode* node = projects ? projects->first : nullptr; node; node = node->next)
      read.projects.push_back(static_cast<LPCWSTR>(node->data));
    if (projects) ShrListDestroyAll(projects);
    return read;
  }
  ShrPool* m_pool = nullptr;
};

TEST_F(SccTargetFileTest, TargetFilesAreReadAsTheClientNeedsThem) {
  struct Case {
    const char* name;
    std::string bytes;
    bool projects;
    LONG result;
    std::u16string list, library, application;
    std::vector<std::u16string> projectNames = {};
  };
  // Each row gives the file's bytes and what must come back. Four backslashes in the file become
  // one in the library list and in a project name, but two in the application library. A closing
  // quote is dropped while the semicolon after it stays, so "a.qxl"; gives a.qxl; and an unclosed
  // value gives a.qxl. The name of 260 characters fails because the buffer of 260 has room for 259
  // and the terminator.
  const Case cases[] = {
      {"as the host writes it", "Save Format v1.0\r\nappname \"app\";\r\napplib \"app.qxl\";\r\nliblist \"app.qxl;shared.qxl\";\r\n",
       false, 0, u"app.qxl;shared.qxl;", u"app.qxl", u"app"},
      {"doubled backslashes", "appname \"app\";\napplib \"lib\\\\\\\\app.qxl\";\nliblist \"lib\\\\\\\\app.qxl;;b.qxl\";\n",
       false, 0, u"lib\\app.qxl;;b.qxl;", u"lib\\\\app.qxl", u"app"},
      {"keys in any case, no quote and semicolon", "APPNAME \"app\"\nAppLib \"a.qxl\"\nLIBLIST \"a.qxl\n", false, 0,
       u"a.qxl", u"a.qxl", u"app"},
      {"a projects block", "@begin Projects\r\n 0 \"p\\\\\\\\one\";\r\n 1 \"two \"\"x\"\"\";\r\n@end;\r\nappname \"app\";\r\n"
                           "applib \"a.qxl\";\r\nliblist \"a.qxl\";\r\n",
       true, 0, u"a.qxl;", u"a.qxl", u"app", {u"p\\one", u"two \"x\""}},
      {"no projects block: the keys from the start", "appname \"app\";\napplib \"a.qxl\";\nliblist \"a.qxl\";\n", true, 0,
       u"a.qxl;", u"a.qxl", u"app"},
      {"no appname", "applib \"a.qxl\";\nliblist \"a.qxl\";\n", false, -28, u"", u"", u""},
      {"no applib", "appname \"app\";\nliblist \"a.qxl\";\n", false, -28, u"", u"", u""},
      {"no liblist", "appname \"app\";\napplib \"a.qxl\";\n", false, -28, u"", u"", u""},
      {"an empty application name", "appname \"\";\napplib \"a.qxl\";\nliblist \"a.qxl\";\n", false, -28, u"", u"", u""},
      {"an application name over 259", "appname \"" + std::string(260, 'n') + "\";\napplib \"a\";\nliblist \"a\";\n", false,
       -28, u"", u"", u""},
      {"an empty file", "", false, -28, u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TargetRead read = Read(c.bytes, c.projects);
    EXPECT_EQ(c.result, read.result);
    EXPECT_EQ(c.list, read.list);
    EXPECT_EQ(c.library, read.library);
    EXPECT_EQ(c.application, read.name);
    EXPECT_EQ(c.projectNames, read.projects);
  }
  // A file that does not exist gives -27, apart from the -28 of a file that is there but lacks a
  // usable key.
  EXPECT_EQ(-27, ReadPath(Path(u"t\\none.qxt"), false).result);
}

TEST_F(SccTargetFileTest, TheLibraryListIsResolvedAgainstTheTargetsFolder) {
  InterfacePtr<ICollectionObject> libraries;
  ASSERT_EQ(S_OK, ShrCollectionCreate(libraries.Out()));
  // The buffer goes both ways: it enters with the relative name and comes back with the full path,
  // checked at the end.
  WCHAR application[260] = u"Lib\\App.qxl";
  const std::u16string target = Path(u"t\\app.qxt");
  // The items cover a relative path, an empty item, a climb out of the folder and a full path.
  // From the folder t, ..\Shared.qxl lands in the root of the drive; the empty item and the last
  // semicolon add nothing, so three paths remain.
  EXPECT_EQ(0, SMS_ParseEntryList(target.c_str(), u"Lib\\App.qxl;;..\\Shared.qxl;T:\\Full\\X.qxl;", libraries.Get(), application));
  std::vector<std::u16string> paths;
  InterfacePtr<IEnumObjects> items;
  libraries->Enumerate(items.Out());
  IUnknown* next = nullptr;
  // Each item arrives with a reference of its own, given back once the string interface has been
  // asked for. The text is copied into paths before the holder lets go of the string.
  while (items->Next(1, &next, nullptr) == S_OK) {
    InterfacePtr<IStringObject> path;
    next->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(path.Out()));
    next->Release();
    LPCWSTR text = nullptr;
    path->GetBuffer(&text);
    paths.push_back(text);
  }
  // The collection holds the paths in lower case and in the order of the list, the full path
  // included.
  EXPECT_EQ((std::vector<std::u16string>{text::ToLower(Path(u"t\\Lib\\App.qxl")), text::ToLower(Path(u"Shared.qxl")),
                                         u"t:\\full\\x.qxl"}),
            paths);
  // The application library keeps its case.
  EXPECT_EQ(Path(u"t\\Lib\\App.qxl"), std::u16string(application));
}

TEST_F(SccTargetFileTest, MissingLibrariesAreCreatedAndFailuresCollected) {
  std::filesystem::create_directories(HostPath() / "t");
  // The content is plain text, so any new creation over the existing file would show as a change
  // from "keep".
  MakeFile("t/old.qxl", "keep");
  InterfacePtr<ICollectionObject> libraries, failed;
  ASSERT_EQ(S_OK, ShrCollectionCreate(libraries.Out()));
  ASSERT_EQ(S_OK, ShrCollectionCreate(failed.Out()));
  std::vector<InterfacePtr<IStringObject>> paths(3);
  // One library is absent, one exists already, and one lies in a folder that was never made, so
  // that its creation must fail.
  const std::u16string texts[] = {Path(u"t\\new.qxl"), Path(u"t\\old.qxl"), Path(u"nowhere\\lost.qxl")};
  for (int i = 0; i < 3; ++i) {
    ShrStringCreate(texts[i].c_str(), paths[i].Out());
    libraries->Append(paths[i].Get());
  }
  InterfacePtr<IEnumObjects> items;
  libraries->Enumerate(items.Out());
  // Taking one item leaves the enumerator past new.qxl. If the call went on from there, new.qxl
  // would not be created and the check for it below would fail.
  IUnknown* skipped = nullptr;
  items->Next(1, &skipped, nullptr);  // the walk restarts first
  skipped->Release();
  // One failure is enough for E_FAIL, yet new.qxl is still made, and only the lost library lands
  // in failed.
  EXPECT_EQ(E_FAIL, SMS_CreateRefreshedEntry(Path(u"t\\app.qxt").c_str(), items.Get(), failed.Get(), m_pool));
  EXPECT_TRUE(std::filesystem::exists(HostPath() / "t" / "new.qxl"));
  EXPECT_EQ("keep", HostContents("t/old.qxl"));
  ULONG count = 0;
  failed->Count(&count);
  EXPECT_EQ(1u, count);
  EXPECT_EQ(S_OK, failed->Find(paths[2].Get()));
}

// The read-only mark of a folder guards only the folder itself: its read-only target is read, and a missing
// library of the list is still created inside it.
TEST_F(SccTargetFileTest, AReadOnlyFolderStillGivesItsTargetAndTakesItsMissingLibraries) {
  MakeFile("ro/app.qxt", "appname \"app\";\r\napplib \"app.qxl\";\r\nliblist \"app.qxl;old.qxl\";\r\n");
  MakeFile("ro/old.qxl", "keep");
  const std::u16string folder = Path(u"ro"), target = Path(u"ro\\app.qxt");
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY));
  // The mark is read back first, since without it on the folder the rest would prove nothing.
  ASSERT_NE(0u, GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_READONLY);

  TargetRead read = ReadPath(target, true);
  EXPECT_EQ(0, read.result);
  EXPECT_EQ(u"app.qxl;old.qxl;", read.list);
  EXPECT_EQ(u"app.qxl", read.library);
  EXPECT_EQ(u"app", read.name);

  InterfacePtr<ICollectionObject> libraries, failed;
  ASSERT_EQ(S_OK, ShrCollectionCreate(libraries.Out()));
  ASSERT_EQ(S_OK, ShrCollectionCreate(failed.Out()));
  WCHAR application[260] = u"app.qxl";
  ASSERT_EQ(0, SMS_ParseEntryList(target.c_str(), read.list.c_str(), libraries.Get(), application));
  InterfacePtr<IEnumObjects> items;
  ASSERT_EQ(S_OK, libraries->Enumerate(items.Out()));
  EXPECT_EQ(0, SMS_CreateRefreshedEntry(target.c_str(), items.Get(), failed.Get(), m_pool));
  EXPECT_TRUE(std::filesystem::is_regular_file(HostPath() / "ro" / "app.qxl"));
  EXPECT_EQ("keep", HostContents("ro/old.qxl"));
  // Starts at 1, so the 0 expected below must have been written by Count.
  ULONG count = 1;
  failed->Count(&count);
  EXPECT_EQ(0u, count);
  EXPECT_NE(0u, GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY) << "the target is left as it was";
  // Windows refuses to delete what is marked read-only, so both marks come off before the sandbox
  // is torn down.
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
