// source_control_file_test.cpp - the painter's file and settings object as the engine gets it from the
// module's factory: the file behind each kind of item, the scans of a workspace, target, library and folder
// (also from a worker thread), the workspace's item tests, the viewer and proxy settings.
#include <module_export.h>
#include <qxsys190/profile.h>

#include <filesystem>
#include <thread>

#include "framework/holders/list_object_ptr.h"
#include "source_control_fixture.h"
#include "sourcecontrolui/source_control_file.h"

namespace providerstest {
namespace {

using SourceControlNS::ISourceControlFile;
using FileList = std::vector<std::u16string>;

// Exercises the module's source-control file object through its exported factory. SetUp loads the
// module and keeps the factory; NewFile makes a fresh object, and ItemPath and Scan wrap the two
// path calls so that tests compare plain strings and lists. StartWorkspace has to run before items
// are built, because the expected paths name files of the workspace it opens. The settings test
// keeps one object for its writes and reads and fills the proxy's profile sections directly. The
// last test needs none of this and calls SplitLibraryList itself.
struct FileRelease {
  // The object is given back with Release, so the default delete of unique_ptr must not be used on
  // it. unique_ptr does not call this for a null pointer.
  void operator()(ISourceControlFile* file) const { file->Release(); }
};
using FileObject = std::unique_ptr<ISourceControlFile, FileRelease>;

class SourceControlFileTest : public SourceControlWorkspaceTest {
 protected:
  void SetUp() override {
    SourceControlWorkspaceTest::SetUp();
    // A failed ASSERT in SetUp makes gtest skip the test body, so the tests may call m_factory
    // without checking it again.
    m_module = LoadLibraryW(u"QXLIB190.dll");
    ASSERT_TRUE(m_module) << "QXLIB190.so must lie beside the test program";
    m_factory = QX_EXPORT(m_module, CreateSourceControlInterface);
    ASSERT_TRUE(m_factory);
  }

  // The number asks the factory for this kind of object and static_cast checks nothing at run
  // time, so the two have to change together.
  FileObject NewFile() { return FileObject(static_cast<ISourceControlFile*>(m_factory(1))); }

  // The path the object gives for the item; "<none>" when it answers 0.
  std::u16string ItemPath(IUnknown* item, LONG capacity = MAX_PATH) {
    // The '#' filling exposes a missing terminator: the text would run on into the marks and fail
    // the comparison.
    std::u16string buffer(MAX_PATH + 1, u'#');
    const LONG found = NewFile()->GetItemPath(Services(), Services(), item, buffer.data(), capacity);
    return found ? std::u16string(buffer.c_str()) : u"<none>";
  }

  // Every path the scan of the item hands to its callback, in order; the out flag in *flag.
  FileList Scan(IUnknown* item, LONG* flag = nullptr) {
    ListObjectPtr selection;
    selection.Append(item);
    InterfacePtr<IEnumObjects> items;
    selection.Op13(items.Out());
    FileList paths;
    // The tests expect 0 or 1 here, so a scan that never sets the flag shows up as -1.
    LONG out = -1;
    // The list travels as the context pointer because a lambda with captures would not convert to
    // a plain function pointer. push_back copies the text, so the path need not outlive the
    // callback.
    auto collect = [](LPCWSTR path, void* context) { static_cast<FileList*>(context)->push_back(path); };
    // A fatal ASSERT is not possible in a function that returns a value. After a failed scan the
    // paths gathered so far still go back to the test.
    EXPECT_EQ(1, NewFile()->ScanItemFiles(Services(), Services(), items.Get(), collect, &paths, &out));
    if (flag) *flag = out;
    return paths;
  }

  std::u16string Source(std::u16string_view relative) { return Path(u"demo\\ws_objects\\") + std::u16string(relative); }

  HMODULE m_module = nullptr;
  CreateSourceControlInterfaceFunc m_factory = nullptr;
};

TEST_F(SourceControlFileTest, TheFileBehindEachKindOfItem) {
  StartWorkspace(kContextWorkspace);
  MakeFile("demo/site/page.html", "<p>");
  struct Case {
    const char* name;
    InterfacePtr<IUB_ProviderItem> item;
    std::u16string expected;
  };
  // For an entry the library's file name gives the folder and the type gives the extension:
  // app.qxl, w_main and Window lead to app.qxl.src\w_main.srw, while Project ends in .srj.
  const Case cases[] = {
      {"the workspace, whatever its URL says", WorkspaceItem(u"demo (T:\\demo).qxw"), Path(u"demo\\demo.qxw")},
      {"a target", TargetItem(Path(u"demo\\app.qxt")), Path(u"demo\\app.qxt")},
      {"a library", LibraryItem(Path(u"demo\\app.qxl")), Path(u"demo\\app.qxl")},
      {"a window entry", EntryItem(Path(u"demo\\app.qxl"), u"w_main", u"Window"), Source(u"app.qxl.src\\w_main.srw")},
      {"a project entry", EntryItem(Path(u"demo\\app.qxl"), u"p_app", u"Project"), Source(u"app.qxl.src\\p_app.srj")},
      {"an entry of a library outside the workspace", EntryItem(Path(u"other\\other.qxl"), u"w_other", u"Window"),
       u"<none>"},
      {"a plain file", FileItem(u"file://" + Path(u"demo\\site\\page.html")), Path(u"demo\\site\\page.html")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.item);
    EXPECT_EQ(c.expected, ItemPath(c.item.Get()));
  }
  // A path longer than the caller's buffer is refused, never cut.
  InterfacePtr<IUB_ProviderItem> workspace = WorkspaceItem(Path(u"demo\\demo.qxw"));
  // The capacity has to include the terminator. T:\demo\demo.qxw has 16 characters, so 16 is
  // refused and 17 is just enough.
  EXPECT_EQ(u"<none>", ItemPath(workspace.Get(), static_cast<LONG>(Path(u"demo\\demo.qxw").size())));
  EXPECT_EQ(Path(u"demo\\demo.qxw"), ItemPath(workspace.Get(), static_cast<LONG>(Path(u"demo\\demo.qxw").size() + 1)));
  WCHAR buffer[MAX_PATH] = {};
  // A missing item or a missing second service argument is answered with 0, like an item without a
  // path.
  EXPECT_EQ(0, NewFile()->GetItemPath(Services(), Services(), nullptr, buffer, MAX_PATH));
  EXPECT_EQ(0, NewFile()->GetItemPath(Services(), nullptr, workspace.Get(), buffer, MAX_PATH));
}

TEST_F(SourceControlFileTest, AWorkspaceScanCollectsItsTargetsLibrariesSourcesAndFolders) {
  StartWorkspace(kContextWorkspace);
  MakeFolder("demo/site/sub");
  // Of these files the scan reports web.qxl and deep.qxt. It leaves out vssver.scc, page.html and
  // also old.Qxl, whose extension differs from that of web.qxl in case alone.
  MakeFile("demo/site/web.qxl", "");
  MakeFile("demo/site/vssver.scc", "");
  MakeFile("demo/site/old.Qxl", "");
  MakeFile("demo/site/page.html", "<p>");
  MakeFile("demo/site/sub/deep.qxt", "");
  // A folder reached through a link leads back up the tree: it is never entered.
  std::filesystem::create_directory_symlink(HostPath() / "demo", HostPath() / "demo/site/loop");
  // Starting in a folder that is not being scanned lets the check after the scan notice a changed
  // current directory.
  ASSERT_TRUE(SetCurrentDirectoryW(Path(u"other").c_str()));
  // The order is part of the check: the workspace file, then each target followed by its
  // libraries, and each library followed by its sources sorted by name. run.qxd is absent because
  // no target lists it. Files of a bound folder are reported under ws_objects with .src added to
  // the innermost folder, so site\sub\deep.qxt becomes site\sub.src\deep.qxt.
  const FileList expected = {Path(u"demo\\demo.qxw"),
                          Path(u"demo\\app.qxt"),
                          Path(u"demo\\app.qxl"),
                          Source(u"app.qxl.src\\p_app.srj"),
                          Source(u"app.qxl.src\\w_main.srw"),
                          Source(u"app.qxl.src\\x_proxy.srx"),
                          Path(u"demo\\shared.qxl"),
                          Source(u"shared.qxl.src\\f_tax.srf"),
                          Path(u"demo\\site.qxt"),
                          Source(u"site.src\\web.qxl"),
                          Source(u"site\\sub.src\\deep.qxt")};
  InterfacePtr<IUB_ProviderItem> workspace = WorkspaceItem(Path(u"demo\\demo.qxw"));
  LONG flag = -1;
  EXPECT_EQ(expected, Scan(workspace.Get(), &flag));
  EXPECT_EQ(0, flag);
  WCHAR current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(Path(u"other"), std::u16string(current)) << "the scan leaves the current directory alone";

  // The same from a task's worker thread.
  FileList fromWorker;
  // fromWorker and workspace are captured by reference, so the join must come before the list is
  // read and before either goes out of scope.
  std::thread worker([&] { fromWorker = Scan(workspace.Get()); });
  worker.join();
  EXPECT_EQ(expected, fromWorker);

  // Outside the full IDE a folder gives no files.
  Context()->ContextFlags = 0x08;
  // In the workspace scan above this target also yields web.qxl and deep.qxt; here its own file is
  // what remains.
  const FileList site = Scan(TargetItem(Path(u"demo\\site.qxt")).Get());
  EXPECT_EQ(FileList{Path(u"demo\\site.qxt")}, site);
}

TEST_F(SourceControlFileTest, LibraryScansKeepTheExportedKindsOnly) {
  StartWorkspace(kContextWorkspace);
  // The entry's extension decides the result: .win becomes .srw, .gto becomes .srd and .men
  // becomes .srm, while z_c.abc gives nothing and the entry already called w_a.srw adds no second
  // path. No target lists this library, so lying below the workspace's folder is enough for it to
  // be scanned.
  MakeLibrary(u"demo\\mixed.QXL",
              {{u"w_a.win", u""}, {u"w_a.srw", u""}, {u"d_b.gto", u""}, {u"z_c.abc", u""}, {u"m_d.men", u""}});
  EXPECT_EQ((FileList{Path(u"demo\\mixed.QXL"), Source(u"mixed.QXL.src\\d_b.srd"), Source(u"mixed.QXL.src\\m_d.srm"),
                   Source(u"mixed.QXL.src\\w_a.srw")}),
            Scan(LibraryItem(Path(u"demo\\mixed.QXL")).Get()));
  // A library outside the workspace contributes nothing; the out flag says so.
  LONG flag = -1;
  // The call itself still answers 1, which Scan checks, so a caller has to look at the flag to
  // tell this case from a failure.
  EXPECT_TRUE(Scan(LibraryItem(Path(u"other\\other.qxl")).Get(), &flag).empty());
  EXPECT_EQ(1, flag);
}

TEST_F(SourceControlFileTest, APlainFileGoesToTheCallbackAtOnceAndAgainWhenInsideTheWorkspace) {
  StartWorkspace(kContextWorkspace);
  MakeFile("demo/site/page.html", "<p>");
  MakeFile("other/note.txt", "n");
  struct Case {
    const char* name;
    std::u16string path;
    FileList expected;
    LONG flag;
  };
  // Flag 1 does not mean an empty list here: unlike an outside library, an outside file still
  // reaches the callback once. A caller that counts files must allow for the same path arriving
  // twice when the file is inside.
  const Case cases[] = {
      {"inside", Path(u"demo\\site\\page.html"), {Path(u"demo\\site\\page.html"), Path(u"demo\\site\\page.html")}, 0},
      {"outside", Path(u"other\\note.txt"), {Path(u"other\\note.txt")}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LONG flag = -1;
    EXPECT_EQ(c.expected, Scan(FileItem(u"file://" + c.path).Get(), &flag));
    EXPECT_EQ(c.flag, flag);
  }
}

TEST_F(SourceControlFileTest, WorkspaceAndTargetItemsAndTheTargetOfASelection) {
  StartWorkspace(kContextWorkspace);
  InterfacePtr<IUB_ProviderItem> workspace = WorkspaceItem(Path(u"demo\\demo.qxw"));
  InterfacePtr<IUB_ProviderItem> target = TargetItem(Path(u"demo\\app.qxt"));
  FileObject file = NewFile();
  EXPECT_EQ(1, file->IsWorkspaceItem(workspace.Get()));
  EXPECT_EQ(0, file->IsWorkspaceItem(target.Get()));
  EXPECT_EQ(1, file->IsTargetItem(target.Get()));
  EXPECT_EQ(0, file->IsTargetItem(workspace.Get()));
  EXPECT_EQ(0, file->IsTargetItem(nullptr));

  ListObjectPtr selection;
  // The middle item names no target and the outer two name different ones; the expected answer is
  // the last item's.
  for (const char16_t* url : {u"qxl://T:\\demo\\app.qxl?object=w_main&type=Window&target=first",
                              u"qxl://T:\\demo\\app.qxl?object=x_proxy&type=Proxy",
                              u"qxl://T:\\demo\\app.qxl?object=p_app&type=Project&target=last"})
    selection.Append(ItemOf(url).Get());
  InterfacePtr<IEnumObjects> items;
  selection.Op13(items.Out());
  WCHAR buffer[MAX_PATH] = u"untouched";
  EXPECT_EQ(1, file->GetItemTarget(items.Get(), buffer));
  EXPECT_EQ(u"last", std::u16string(buffer));
  EXPECT_EQ(0, file->GetItemTarget(nullptr, buffer));
}

TEST_F(SourceControlFileTest, SettingsAndProxy) {
  StartWorkspace(kContextWorkspace);
  FileObject file = NewFile();
  // The preset text proves that a setting not found leaves the caller's buffer as it was.
  WCHAR value[MAX_PATH] = u"untouched";
  EXPECT_EQ(0, file->GetSetting(u"GitDiffProgram", value));
  EXPECT_EQ(u"untouched", std::u16string(value));
  EXPECT_EQ(1, file->SetSetting(u"GitDiffProgram", u"T:\\tools\\diff.exe"));
  // With a null buffer the call works as a test for whether the setting exists.
  EXPECT_EQ(1, file->GetSetting(u"GitDiffProgram", nullptr));
  EXPECT_EQ(1, file->GetSetting(u"GitDiffProgram", value));
  EXPECT_EQ(u"T:\\tools\\diff.exe", std::u16string(value));

  struct Proxy {
    LONG answer = -1;
    std::u16string url, user, password;
    LONG port = -1, timeout = -1;
  };
  // Each read starts from zeroed buffers and numbers of -1, so a value left from an earlier read
  // cannot pass for a new one.
  auto read = [&] {
    Proxy proxy;
    WCHAR url[100] = {}, user[100] = {}, password[100] = {};
    proxy.answer = file->GetProxySettings(url, 100, &proxy.port, user, 100, password, 100, &proxy.timeout);
    proxy.url = url;
    proxy.user = user;
    proxy.password = password;
    return proxy;
  };
  EXPECT_EQ(0, read().answer);
  // The shared section stands in wholly while the own URL is empty; missing numbers are 80 and 10.
  SysWriteProfileString(Context(), u"SourceControlProxy", u"Url", u"http://shared:3128");
  SysWriteProfileString(Context(), u"SourceControlProxy", u"Username", u"carol");
  // An own user name without an own URL has no effect: the first read still gives carol. Once
  // ProxyUrl is written below, the second read gives dave.
  SysWriteProfileString(Context(), u"SourceControl", u"ProxyUsername", u"dave");
  Proxy shared = read();
  EXPECT_EQ(1, shared.answer);
  EXPECT_EQ(u"http://shared:3128", shared.url);
  EXPECT_EQ(u"carol", shared.user);
  EXPECT_EQ(80, shared.port);
  EXPECT_EQ(10, shared.timeout);
  SysWriteProfileString(Context(), u"SourceControl", u"ProxyUrl", u"http://own:8080");
  SysWriteProfileString(Context(), u"SourceControl", u"ProxyPort", u"8080");
  SysWriteProfileString(Context(), u"SourceControl", u"ProxyTimeout", u"30");
  Proxy own = read();
  EXPECT_EQ(1, own.answer);
  EXPECT_EQ(u"http://own:8080", own.url);
  EXPECT_EQ(u"dave", own.user);
  EXPECT_EQ(8080, own.port);
  EXPECT_EQ(30, own.timeout);
  LONG port = 0, timeout = 0;
  // Null text buffers are refused with 0 even though a proxy is configured by now.
  EXPECT_EQ(0, file->GetProxySettings(nullptr, 0, &port, nullptr, 0, nullptr, 0, &timeout));
}

TEST(SourceControlLibraryList, EmptyPiecesAreSkippedNotTheEnd) {
  struct Case {
    std::u16string list;
    FileList expected;
  };
  // In a;;b, stopping at the gap would lose b. An empty list has to give no pieces at all, not one
  // empty piece.
  const Case cases[] = {{u"a;;b", {u"a", u"b"}}, {u";a;", {u"a"}}, {u"", {}}, {u";;", {}}, {u"a", {u"a"}}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, SourceControlNS::SplitLibraryList(c.list)) << text::ToUtf8(c.list);
}

}  // namespace
}  // namespace providerstest
