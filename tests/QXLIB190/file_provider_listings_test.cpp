// file_provider_listings_test.cpp - the "Libraries" node of a folder, the library list, and the "Files" node
// on real folders of the test's drive.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <qxdev190.h>

#include "file_provider_fixture.h"
#include "providers/file_items.h"

namespace providerstest {
namespace {

using Texts = std::vector<std::u16string>;

// Another process that holds a library's exclusive lock while it lives.
class LockHolder {
 public:
  // Takes the lock in a forked child and returns once the child has reported it. m_ready carries
  // that report to this process, and m_done later carries the signal to finish the other way.
  explicit LockHolder(const std::string& hostPath) {
    if (::pipe(m_done) != 0 || ::pipe(m_ready) != 0) return;
    m_child = ::fork();
    // The child leaves through _exit in each branch, so it does not run the exit handlers or flush
    // the stdio buffers it inherited from the test process.
    if (m_child == 0) {
      sqlite3* db = nullptr;
      // BEGIN EXCLUSIVE takes the lock at once, whereas a plain BEGIN would wait for the first
      // access.
      if (sqlite3_open(hostPath.c_str(), &db) != SQLITE_OK ||
          sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        ::_exit(2);
      char c = 1;
      // The child first reports that the lock is held, then blocks on the read until the
      // destructor writes its byte. The transaction stays open in between, which is what holds the
      // lock.
      if (::write(m_ready[1], &c, 1) != 1 || ::read(m_done[0], &c, 1) != 1) ::_exit(3);
      sqlite3_close(db);
      ::_exit(0);
    }
    char c = 0;
    // A failed fork gives -1, and the test on m_child then skips the read, since nobody would
    // write the report.
    m_locked = m_child > 0 && ::read(m_ready[0], &c, 1) == 1;
  }
  // The byte lets the child finish, and waitpid returns only when the child has gone, so the lock
  // is free once the destructor is done. The pipes are closed last because the signal needs them.
  ~LockHolder() {
    char c = 1;
    if (m_child > 0) {
      [[maybe_unused]] ssize_t written = ::write(m_done[1], &c, 1);
      int status = 0;
      ::waitpid(m_child, &status, 0);
    }
    for (int fd : {m_done[0], m_done[1], m_ready[0], m_ready[1]})
      if (fd >= 0) ::close(fd);
  }
  // A copy would signal and wait for the same child twice and close the same descriptors twice.
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool Locked() const { return m_locked; }

 private:
  // -1 marks an end that was never opened, which the destructor skips when a pipe could not be
  // made.
  int m_done[2] = {-1, -1};
  int m_ready[2] = {-1, -1};
  pid_t m_child = -1;
  bool m_locked = false;
};

// Makes the node directly, without going through a folder item. The check is an EXPECT because an
// ASSERT can only be used in a function that returns void.
InterfacePtr<IUB_ProviderItem> LibrariesNode(IQX_ServiceContainer* services, const std::u16string& path) {
  InterfacePtr<IUB_ProviderItem> node;
  std::u16string url = u"file://" + path + u"?type=Folders";
  EXPECT_EQ(S_OK, UB_CreateLibraryExpansions(services, Str(url.c_str()).Get(), IID_IUB_ProviderItem,
                                             reinterpret_cast<void**>(node.Out())));
  return node;
}

TEST_F(FileProviderTest, TheLibrariesNodeListsTheFoldersLibrariesSorted) {
  // A folder with a library's extension, and next to it a file without one: neither may appear in
  // the list.
  MakeFolder("libs/x.qxl");
  MakeFile("libs/notes.txt", "x");
  // Made in the order b, A, c, so the sorted result expected below cannot come from the order of
  // creation.
  for (const char16_t* name : {u"libs\\b.qxl", u"libs\\A.qxl", u"libs\\c.QXL"}) {
    std::u16string path = MakeLibrary(name, {});
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    // The 5 skips "libs\", so "libs\b.qxl" gives the comment "about b.qxl".
    std::u16string comment = std::u16string(u"about ") + (name + 5);
    // The structure only points at the text, so the string has to live until ShrLibrarySetInfo has
    // returned.
    ShrLibraryInfo info = {0, 0, comment.c_str()};
    ShrLibrarySetInfo(library, &info);
    ShrLibraryClose(library);
  }
  // The comments can be read in two ways, and both must give the same list. The flag becomes
  // StartFileHost's entryListing.
  for (bool machine : {true, false}) {
    SCOPED_TRACE(machine ? "through the virtual machine" : "through the shared library");
    StartFileHost(0x1, machine);
    auto node = LibrariesNode(Services(), Path(u"libs"));
    EXPECT_EQ(u"Libraries", Property(node.Get(), u"Label"));
    const std::u16string before = platform::CurrentDirectory();
    HRESULT result = E_FAIL;
    Items libraries = Children(node.Get(), &result);
    EXPECT_EQ(S_OK, result);
    // Listing a folder must not leave the process in another current directory.
    EXPECT_EQ(before, platform::CurrentDirectory());
    EXPECT_EQ((Texts{u"A.qxl", u"b.qxl", u"c.QXL"}), Column(libraries, u"Label"));
    EXPECT_EQ((Texts{u"about A.qxl", u"about b.qxl", u"about c.QXL"}), Column(libraries, u"Comment"));
    EXPECT_EQ((Texts{Path(u"libs\\A.qxl"), Path(u"libs\\b.qxl"), Path(u"libs\\c.QXL")}), Paths(libraries));
    EXPECT_EQ(Texts(3, u"Library"), Column(libraries, u"Type"));
    // The items and the node are released before the host whose services made them.
    libraries.clear();
    node.Reset();
    m_host.reset();
  }
}

TEST_F(FileProviderTest, TheLibrariesOfADriveRootHaveOneBackslash) {
  StartFileHost(0x1, false);
  MakeLibrary(u"root.qxl", {});
  auto node = LibrariesNode(Services(), u"T:\\");
  // A drive root already ends in a backslash, so joining it with a name must give "T:\root.qxl"
  // and not "T:\\root.qxl".
  EXPECT_EQ((Texts{u"T:\\root.qxl"}), Paths(Children(node.Get())));
}

TEST_F(FileProviderTest, LibrariesThatCannotBeOpenedAreListedWhenTheyAreLibraries) {
  StartFileHost(0x1, false);
  MakeFolder("odd");
  std::u16string locked = MakeLibrary(u"odd\\locked.qxl", {});
  std::u16string later = MakeLibrary(u"odd\\later.qxl", {});
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open((HostPath() / "odd" / "later.qxl").string().c_str(), &db));
  // user_version is a field in the SQLite file header. The file remains a database, but one marked
  // with a version that the listing has to cope with.
  sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // These two have only the extension of a library. Their content is plain text, so they must be
  // missing from the list.
  MakeFile("odd/text.qxl", "$QXExportHeader$w_main.srw\r\nforward\r\n");
  MakeFile("odd/.qxl", "not a library");
  // The lock is taken after the files are made and held until the end of the test, so the listing
  // below runs while another process has the library locked.
  LockHolder holder((HostPath() / "odd" / "locked.qxl").string());
  ASSERT_TRUE(holder.Locked());
  Items libraries = Children(LibrariesNode(Services(), Path(u"odd")).Get());
  EXPECT_EQ((Texts{u"later.qxl", u"locked.qxl"}), Column(libraries, u"Label"));
  // Both libraries are still shown under their names, with a comment that is empty.
  EXPECT_EQ((Texts{u"", u""}), Column(libraries, u"Comment"));
}

TEST_F(FileProviderTest, LibrariesHaveChildrenOnlyWithALibraryAndKeepTheCurrentDirectory) {
  StartFileHost(0x1, false);
  MakeFolder("none/sub");
  MakeFolder("empty");
  MakeFolder("one");
  MakeLibrary(u"one\\a.qxl", {});
  struct Case {
    const char16_t* path;
    LONG hasChildren;
    HRESULT children;
  };
  // HasChildren and the listing report an absent library differently: the first succeeds with 0,
  // the second fails with E_FAIL. That holds for a missing folder and an empty path too.
  const Case cases[] = {{u"T:\\one", 1, S_OK},
                        {u"T:\\none", 0, E_FAIL},  // sub-folders are no libraries
                        {u"T:\\empty", 0, E_FAIL},
                        {u"T:\\missing", 0, E_FAIL},
                        {u"", 0, E_FAIL}};
  // Starts from a known directory on the test's drive, so a node that changes into the folder it
  // searches and does not come back is noticed.
  SetCurrentDirectoryW(Path(u"empty").c_str());
  const std::u16string before = platform::CurrentDirectory();
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    auto node = LibrariesNode(Services(), c.path);
    LONG flag = -1;
    EXPECT_EQ(S_OK, node->HasChildren(&flag));
    EXPECT_EQ(c.hasChildren, flag);
    EXPECT_EQ(before, platform::CurrentDirectory());
    HRESULT result = E_FAIL;
    Children(node.Get(), &result);
    EXPECT_EQ(c.children, result);
    EXPECT_EQ(before, platform::CurrentDirectory());
    EXPECT_EQ(E_INVALIDARG, node->HasChildren(nullptr));
  }
}

// The library list of the reduced edition is the current library's text, which the IDE takes as it is.
TEST_F(FileProviderTest, TheLibraryListShowsEachLibraryOnceInItsOrder) {
  struct Case {
    const char* name;
    const char16_t* list;  // null: none set
    Texts libraries;
  };
  // A semicolon and a line feed both separate, and empty parts are dropped. Names are compared
  // without regard to case and the first spelling stays: "T:\a.qxl;T:\b.qxl;T:\A.QXL" gives two
  // entries. This test makes none of the files, so the list is not checked against the drive.
  const Case cases[] = {
      {"same name in other case", u"T:\\a.qxl;T:\\b.qxl;T:\\A.QXL", {u"T:\\a.qxl", u"T:\\b.qxl"}},
      {"trailing and doubled separators", u"T:\\a.qxl;;T:\\b.qxl;", {u"T:\\a.qxl", u"T:\\b.qxl"}},
      {"line feeds", u"T:\\a.qxl\nT:\\b.qxl\n", {u"T:\\a.qxl", u"T:\\b.qxl"}},
      {"a missing library still shows", u"T:\\gone.qxl", {u"T:\\gone.qxl"}},
      {"empty", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFileHost(0x2);
    // For the null case no library is set at all, which must look like an empty list.
    if (c.list) {
      ASSERT_EQ(1, DevSetObjectLibrary(Context(), c.list));
    }
    auto list = FileItem(u"file://?type=Library List");
    ASSERT_TRUE(list);
    EXPECT_EQ(u"Library List", Property(list.Get(), u"Label"));
    Items nodes = Children(list.Get());
    ASSERT_EQ(1u, nodes.size());
    EXPECT_EQ(u"Library List Libraries", Property(nodes[0].Get(), u"Type"));
    LONG flag = -1;
    EXPECT_EQ(S_OK, nodes[0]->HasChildren(&flag));
    EXPECT_EQ(c.libraries.empty() ? 0 : 1, flag);
    HRESULT result = E_FAIL;
    Items libraries = Children(nodes[0].Get(), &result);
    // An empty list expands successfully to nothing, unlike the "Libraries" node of a folder
    // without libraries, which fails.
    EXPECT_EQ(S_OK, result);
    EXPECT_EQ(c.libraries, Paths(libraries));
    // In the library list the label is the whole path, whereas a folder's "Libraries" node shows
    // the name alone.
    EXPECT_EQ(c.libraries, Column(libraries, u"Label"));
    // Released from the leaves up and before the host, so that the next round starts with a new
    // one.
    libraries.clear();
    nodes.clear();
    list.Reset();
    m_host.reset();
  }
}

TEST_F(FileProviderTest, TheLibraryListKeepsItsChildrenAndIsTheParentOfItsLibraries) {
  StartFileHost(0x2);
  std::u16string path = MakeLibrary(u"app.qxl", {});
  ASSERT_EQ(1, DevSetObjectLibrary(Context(), path.c_str()));
  auto list = FileItem(u"file://?type=Library List");
  auto node = Children(list.Get()).at(0);
  LONG flag = -1;
  // This first question is what makes the node remember that it has libraries.
  node->HasChildren(&flag);
  EXPECT_EQ(1, flag);
  // A lone separator is a list without any library.
  ASSERT_EQ(1, DevSetObjectLibrary(Context(), u";"));
  node->HasChildren(&flag);
  EXPECT_EQ(1, flag) << "once seen, the libraries stay until a refresh";
  // Listing reads the current text again, so it comes out empty although HasChildren still answers
  // 1.
  EXPECT_TRUE(Children(node.Get()).empty());
  // The list is filled again because the rest of the test needs a library to start from.
  ASSERT_EQ(1, DevSetObjectLibrary(Context(), path.c_str()));
  Items libraries = Children(node.Get());
  ASSERT_EQ(1u, libraries.size());
  // The library's parent node leads back to the library list through the provider.
  auto parents = ChildOfType(libraries[0].Get(), u"^Parents");
  ASSERT_TRUE(parents);
  Items parent = Children(parents.Get());
  ASSERT_EQ(1u, parent.size());
  EXPECT_EQ(u"Library List", Property(parent[0].Get(), u"Type"));
}

// What the "Files" node of a folder shows of each name, as "label|type".
Texts Shown(const Items& items) {
  Texts shown;
  for (const auto& item : items) shown.push_back(Property(item.Get(), u"Label") + u"|" + Property(item.Get(), u"Type"));
  // Sorted by code unit, so the order in which the folder is read does not matter. Capitals come
  // first, then "[", then small letters, which is why README stands before [box] in the expected
  // lists.
  std::sort(shown.begin(), shown.end());
  return shown;
}

// The counterpart of LibrariesNode for the "Files" node, also made without a folder item.
InterfacePtr<IUB_ProviderItem> FilesNode(IQX_ServiceContainer* services, const std::u16string& path) {
  InterfacePtr<IUB_ProviderItem> node;
  std::u16string url = u"file://" + path + u"?type=Folders";
  EXPECT_EQ(S_OK, FP_CreateFileExpansions(services, Str(url.c_str()).Get(), IID_IUB_ProviderItem,
                                          reinterpret_cast<void**>(node.Out())));
  return node;
}

TEST_F(FileProviderTest, TheFilesNodeMakesEachNameTheItemOfItsKind) {
  StartFileHost(0x1);
  // The names pair what is shown with what is not: "a.qxw.bak" is listed but "old.qxl.bak" is not,
  // and "vssver.scc" is left out in either case. The brackets check that such a name is taken
  // literally.
  for (const char* name : {"vssver.scc", "Vssver.SCC", "a.txt", "old.qxl.bak", "a.qxw.bak", "README", "[notes].txt",
                           "page.jsp"})
    MakeFile(std::string("mixed/") + name, "x");
  // The copies below differ from app.qxl only in case, so the host's file system has to tell such
  // names apart. Otherwise copy_file would meet its own source and throw.
  MakeLibrary(u"mixed\\app.qxl", {});
  MakeLibrary(u"mixed\\x.qxd", {});
  // Names that differ only in case are made on the host: through the drive they name one file.
  for (const char* name : {"APP.QXL", "app.Qxl"})
    std::filesystem::copy_file(HostPath() / "mixed" / "app.qxl", HostPath() / "mixed" / name);
  MakeFolder("mixed/sub");
  // A folder that must not be shown, while "sub" and "[box]" are.
  MakeFolder("mixed/.git");
  MakeFolder("mixed/[box]");
  const std::u16string before = platform::CurrentDirectory();
  HRESULT result = E_FAIL;
  auto node = FilesNode(Services(), Path(u"mixed"));
  EXPECT_EQ(u"Files", Property(node.Get(), u"Label"));
  Items children = Children(node.Get(), &result);
  EXPECT_EQ(S_OK, result);
  EXPECT_EQ(before, platform::CurrentDirectory());
  // Nine of the fifteen entries remain. The three spellings of app.qxl are shown once, as
  // "app.Qxl".
  EXPECT_EQ((Texts{u"README|File", u"[box]|Folders", u"[notes].txt|File", u"a.qxw.bak|File", u"a.txt|File",
                   u"app.Qxl|Library", u"page.jsp|File", u"sub|Folders", u"x.qxd|Library"}),
            Shown(children));
  LONG flag = 0;
  EXPECT_EQ(S_OK, node->HasChildren(&flag));
  EXPECT_EQ(1, flag);
}

TEST_F(FileProviderTest, TheFilesNodeOfADriveRootAFileAndAMissingFolder) {
  StartFileHost(0x1);
  MakeFile("top.txt", "x");
  // The root can hold more than this test put there, so the test looks for its file and does not
  // compare the whole list.
  Texts root = Paths(Children(FilesNode(Services(), u"T:\\").Get()));
  EXPECT_NE(root.end(), std::find(root.begin(), root.end(), u"T:\\top.txt"));
  // Searches for two backslashes in a row, which a root ending in "\" joined carelessly with a
  // name would leave.
  for (const auto& path : root) EXPECT_EQ(std::u16string::npos, path.find(u"\\\\")) << text::ToUtf8(path);
  struct Case {
    const char16_t* path;
    HRESULT result;
  };
  const Case cases[] = {{u"T:\\top.txt", E_FAIL}, {u"T:\\missing", E_FAIL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    HRESULT result = S_OK;
    EXPECT_TRUE(Children(FilesNode(Services(), c.path).Get(), &result).empty());
    EXPECT_EQ(c.result, result);
  }
  // A file item's children: its parent and a "Files" node of its own path, which fails to expand.
  auto file = FileItem(u"file://T:\\top.txt");
  Items children = Children(file.Get());
  EXPECT_EQ((Texts{u"^Parents", u"Files"}), Column(children, u"Type"));
  HRESULT result = S_OK;
  // at(1) is the "Files" node, whose place the column check above has just compared.
  Children(children.at(1).Get(), &result);
  EXPECT_EQ(E_FAIL, result);
}

TEST_F(FileProviderTest, TheTargetsFilesNodeNeedsTheFullEnvironment) {
  StartFileHost(0x2);
  HRESULT result = S_OK;
  InterfacePtr<IUB_ProviderItem> node;
  // Creating the node succeeds even without the full environment. Only expanding it fails, so the
  // two results are checked apart.
  ASSERT_EQ(S_OK, FP_CreateFileExpansions(Services(), Str(u"file://T:\\work\\one.qxt?type=Targets").Get(),
                                          IID_IUB_ProviderItem, reinterpret_cast<void**>(node.Out())));
  Children(node.Get(), &result);
  EXPECT_EQ(E_FAIL, result);
}

TEST_F(FileProviderTest, AFlaggedFilesNodeHidesTheBuildOutputBelowTheRoot) {
  StartFileHost(0x1);
  // "obj" and "Obj" are two folders on the host, which lets the test show that the hidden names
  // are matched in their exact case.
  for (const char* name : {"sol/app/obj/x", "sol/app/bin", "sol/app/Obj", "sol/app/src", "sol/app/src/obj"})
    MakeFolder(name);
  MakeFile("sol/app/main.cs", "x");
  auto node = FilesNode(Services(), Path(u"sol\\app"));
  InterfacePtr<IQxFolderQuilletExt> flag;
  ASSERT_EQ(S_OK, node->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(flag.Out())));
  // The folder path makes sol\app the root, so "obj" and "bin" directly below it count as build
  // output.
  flag->SetFolderPath(Path(u"sol\\app").c_str());
  flag->SetFlag(1);
  Items children = Children(node.Get());
  // "bin" and "obj" are gone, while "Obj", the source folder and the file remain.
  EXPECT_EQ((Texts{u"Obj|Folders", u"main.cs|File", u"src|Folders"}), Shown(children));
  for (const auto& child : children) {
    InterfacePtr<IQxFolderQuilletExt> childFlag;
    child->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(childFlag.Out()));
    BYTE value = 0;
    childFlag->GetFlag(&value);
    // Each child carries the flag on, so that a folder expanded from here also behaves as part of
    // the solution.
    EXPECT_EQ(1, value) << text::ToUtf8(Property(child.Get(), u"Label"));
  }
  // One level further down, "obj" is no output folder of the root.
  auto src = FilesNode(Services(), Path(u"sol\\app\\src"));
  src->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(flag.Out()));
  flag->SetFlag(1);
  // The flag is set here as well, but the "obj" below src is not directly below the root, so it
  // stays in the list.
  EXPECT_EQ((Texts{u"obj|Folders"}), Shown(Children(src.Get())));
  flag->SetFolderPath(u"");
}

}  // namespace
}  // namespace providerstest
