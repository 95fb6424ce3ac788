// The shell over the drive map: the desktop and drives namespace, canonical paths, file information, file
// operations (links never followed), ShellExecuteW's record, dropped file lists and path helpers.
#include <windows.h>

#include <testkit/automation_guard.h>
#include <testkit/testkit.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Seq = std::vector<std::string>;

// These tests call the shell functions with paths on drive T:, which stands for a folder on the
// host. MakeFile and the fs calls prepare that folder by host path, the shell call under test sees
// it as T:, and the outcome is read back either through shell names or by looking at the host
// folder directly. ShellTest keeps the desktop folder open for each test, as the starting point
// for parsing paths and binding to other folders. Item lists and interfaces handed out by the
// shell belong to the test, which frees them. Dropped file lists and path text helpers need no
// drive and run without the fixture.
std::string DisplayName(IShellFolder* folder, LPCITEMIDLIST pidl, DWORD flags) {
  STRRET name{};
  if (FAILED(folder->GetDisplayNameOf(pidl, flags, &name))) return "(failed)";
  WCHAR buffer[MAX_PATH];
  // A STRRET can hold the text in several forms, one of them an offset into the item list, which
  // is why the list is passed along. The call also frees the string if the shell allocated one.
  StrRetToBufW(&name, pidl, buffer, MAX_PATH);
  return text::ToUtf8(buffer);
}

// Adds an open desktop folder to the sandboxed drive. The sandbox is set up first and torn down
// last, so the folder is used and released only while the drive exists.
class ShellTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    ASSERT_EQ(S_OK, SHGetDesktopFolder(&m_desktop));
  }
  void TearDown() override {
    // The pointer is still null if the setup failed before or while getting the desktop, and
    // TearDown runs even then.
    if (m_desktop) m_desktop->Release();
    DriveSandbox::TearDown();
  }
  // A double-null list of names.
  static std::u16string List(std::initializer_list<std::u16string> names) {
    std::u16string list;
    // Each name brings its own null and the return adds one more, so {"a", "b"} becomes a, null,
    // b, null, null. Callers must keep the returned string alive while an operation points into
    // it.
    for (auto& name : names) list += name + u'\0';
    return list + u'\0';
  }
  bool HostExists(const std::string& relative) const {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present. The error code argument keeps a missing path from throwing.
    return fs::symlink_status(HostPath() / relative, error).type() != fs::file_type::not_found;
  }
  // One owned reference, taken in SetUp and released in TearDown.
  IShellFolder* m_desktop = nullptr;
};

TEST_F(ShellTest, TheComputerHoldsTheMappedDrives) {
  PIDLIST_ABSOLUTE drives = nullptr;
  ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives));
  EXPECT_EQ("Computer", DisplayName(m_desktop, drives, SHGDN_INFOLDER));
  WCHAR path[MAX_PATH];
  EXPECT_FALSE(SHGetPathFromIDListW(drives, path)) << "the computer is no file system folder";
  IShellFolder* computer = nullptr;
  ASSERT_EQ(S_OK, m_desktop->BindToObject(drives, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&computer)));
  IEnumIDList* items = nullptr;
  ASSERT_EQ(S_OK, computer->EnumObjects(nullptr, SHCONTF_FOLDERS, &items));
  Seq parsing;
  PITEMID_CHILD child = nullptr;
  ULONG fetched = 0;
  // Next returns S_OK only while it delivers the one item asked for, so the end of the list stops
  // the loop. Each item is the caller's to free.
  while (items->Next(1, &child, &fetched) == S_OK) {
    parsing.push_back(DisplayName(computer, child, SHGDN_FORPARSING));
    CoTaskMemFree(child);
  }
  items->Release();
  // Only T: has to be among the drives, so other mapped drives do not disturb the test. The check
  // on the names below applies to all of them.
  EXPECT_NE(std::find(parsing.begin(), parsing.end(), "T:\\"), parsing.end());
  for (auto& name : parsing) EXPECT_EQ('\\', name.back()) << "a drive's parsing name ends in a backslash";
  // ParseDisplayName takes a writable string, so the path is an array here and not a literal.
  WCHAR root[] = u"T:\\";
  PIDLIST_RELATIVE drive = nullptr;
  ULONG eaten = 0;
  ASSERT_EQ(S_OK, computer->ParseDisplayName(nullptr, nullptr, root, &eaten, &drive, nullptr));
  // The count covers the whole text: the letter, the colon and the backslash.
  EXPECT_EQ(3u, eaten);
  EXPECT_EQ("Local Disk (T:)", DisplayName(computer, drive, SHGDN_INFOLDER));
  CoTaskMemFree(drive);
  computer->Release();
  ILFree(drives);
}

TEST_F(ShellTest, ParsedPathsComeBackInTheirCanonicalForm) {
  MakeFile("Libraries/Source/Orders.qxl", "x");
  struct Case {
    const char16_t* given;
    HRESULT result;
    const char* canonical;
  };
  // The canonical form takes its upper and lower case from the disk, resolves "." and "..", and
  // drops a closing backslash except at the root. The two failures differ: a missing file on the
  // mapped drive is "file not found", while a path on Q: is "path not found".
  const Case cases[] = {
      {u"T:\\libraries\\SOURCE\\orders.QXL", S_OK, "T:\\Libraries\\Source\\Orders.qxl"},
      {u"t:\\Libraries\\.\\Source\\..\\Source\\Orders.qxl", S_OK, "T:\\Libraries\\Source\\Orders.qxl"},
      {u"T:\\Libraries\\", S_OK, "T:\\Libraries"},
      {u"T:\\", S_OK, "T:\\"},
      {u"T:\\Libraries\\missing.qxl", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr},
      {u"Q:\\nowhere", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.given));
    std::u16string given = c.given;
    // The pointer starts as a value that is not null, so the check below proves that a failed
    // parse clears it. Otherwise a caller could free a stale pointer.
    PIDLIST_RELATIVE pidl = reinterpret_cast<PIDLIST_RELATIVE>(1);
    EXPECT_EQ(c.result, m_desktop->ParseDisplayName(nullptr, nullptr, given.data(), nullptr, &pidl, nullptr));
    if (!c.canonical) {
      EXPECT_EQ(nullptr, pidl);
      continue;
    }
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(pidl, path));
    EXPECT_EQ(c.canonical, text::ToUtf8(path));
    EXPECT_EQ(c.canonical, DisplayName(m_desktop, pidl, SHGDN_FORPARSING));
    ILFree(pidl);
  }
}

TEST_F(ShellTest, FoldersListTheirEntriesAsAsked) {
  MakeFile("Work/a.srw", "");
  MakeFile("Work/Sub/b.srw", "");
  MakeFile("Work/.hidden", "");
  WCHAR work[] = u"T:\\Work";
  PIDLIST_RELATIVE pidl = nullptr;
  // The attributes go both ways: the caller passes the bits it asks about and gets back those that
  // hold. SFGAO_STREAM is asked for as well, and must be gone from the answer for a folder.
  ULONG attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_STREAM;
  ASSERT_EQ(S_OK, m_desktop->ParseDisplayName(nullptr, nullptr, work, nullptr, &pidl, &attributes));
  EXPECT_EQ(static_cast<ULONG>(SFGAO_FOLDER | SFGAO_FILESYSTEM), attributes);
  IShellFolder* folder = nullptr;
  ASSERT_EQ(S_OK, m_desktop->BindToObject(pidl, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder)));
  ILFree(pidl);
  struct Case {
    DWORD flags;
    Seq names;
  };
  // Whether a leading dot makes a file hidden is asked of the platform, not assumed, and the
  // expected lists below follow the answer.
  bool hiddenByDot = GetFileAttributesW(u"T:\\Work\\.hidden") & FILE_ATTRIBUTE_HIDDEN;
  // The names stand in the order std::sort gives them, by character code: "." comes before "S",
  // and "S" before "a". The file inside Sub appears in none of the lists, because only direct
  // entries are listed.
  const Case cases[] = {
      {SHCONTF_FOLDERS, {"Sub"}},
      {SHCONTF_NONFOLDERS, hiddenByDot ? Seq{"a.srw"} : Seq{".hidden", "a.srw"}},
      {SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, {".hidden", "a.srw"}},
      {SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, hiddenByDot ? Seq{"Sub", "a.srw"} : Seq{".hidden", "Sub", "a.srw"}},
  };
  for (const auto& c : cases) {
    IEnumIDList* items = nullptr;
    ASSERT_EQ(S_OK, folder->EnumObjects(nullptr, c.flags, &items));
    Seq names;
    PITEMID_CHILD child = nullptr;
    // The count pointer may be null because just one item is asked for at a time.
    while (items->Next(1, &child, nullptr) == S_OK) {
      names.push_back(DisplayName(folder, child, SHGDN_INFOLDER));
      CoTaskMemFree(child);
    }
    items->Release();
    // The order of enumeration is not part of what is tested, so the names are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(c.names, names) << "flags " << c.flags;
  }
  WCHAR relative[] = u"Sub\\b.srw";
  PIDLIST_RELATIVE inner = nullptr;
  // A path relative to the bound folder gives a list of two ids, Sub and b.srw. The parsing name
  // below still shows the full path from the drive, while the normal name shows only the last
  // part.
  ASSERT_EQ(S_OK, folder->ParseDisplayName(nullptr, nullptr, relative, nullptr, &inner, nullptr));
  EXPECT_EQ("T:\\Work\\Sub\\b.srw", DisplayName(folder, inner, SHGDN_FORPARSING));
  EXPECT_EQ("b.srw", DisplayName(folder, inner, SHGDN_NORMAL));
  // Lists combine, compare and lose their last id.
  PIDLIST_ABSOLUTE base = nullptr;
  WCHAR workAgain[] = u"T:\\work";
  m_desktop->ParseDisplayName(nullptr, nullptr, workAgain, nullptr, &base, nullptr);
  // ILCombine makes a new list: T:\Work followed by the two relative ids gives T:\Work\Sub\b.srw.
  // Its two inputs stay as they were and are freed on their own.
  LPITEMIDLIST full = ILCombine(base, inner);
  WCHAR path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(full, path));
  EXPECT_EQ(u"T:\\Work\\Sub\\b.srw", std::u16string(path));
  LPITEMIDLIST copy = ILClone(full);
  EXPECT_TRUE(ILIsEqual(full, copy));
  EXPECT_EQ(ILGetSize(full), ILGetSize(copy));
  // The last id is cut off in place, which is why it is done to a clone: the full list must stay
  // whole for the comparison.
  EXPECT_TRUE(ILRemoveLastID(copy));
  EXPECT_FALSE(ILIsEqual(full, copy));
  ASSERT_TRUE(SHGetPathFromIDListW(copy, path));
  EXPECT_EQ(u"T:\\Work\\Sub", std::u16string(path));
  for (LPITEMIDLIST list : {copy, full, base}) ILFree(list);
  CoTaskMemFree(inner);
  folder->Release();
  // A list this layer did not write is refused, not read past its end.
  BYTE garbage[] = {5, 0, 0x77, 0, 0, 0, 0};
  // The call must return FALSE for foreign bytes, so the content of a list has to be checked
  // before a path is made from it.
  EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(garbage), path));
}

TEST_F(ShellTest, FileInformationNamesTypesAndIcons) {
  MakeFile("Docs/report.txt", "x");
  MakeFile("Docs/orders.qxl", "x");
  HKEY key = nullptr;
  // A type name is found in two steps: the default value of ".txt" names a class, and the default
  // value of that class key is the description. A null value name means the default value.
  RegCreateKeyW(HKEY_CLASSES_ROOT, u".txt", &key);
  const char16_t textClass[] = u"txtfile";
  // The size of a REG_SZ is in bytes with the null included, which sizeof gives for a char16_t
  // array: 8 characters make 16 bytes for "txtfile".
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(textClass), sizeof(textClass));
  RegCloseKey(key);
  RegCreateKeyW(HKEY_CLASSES_ROOT, u"txtfile", &key);
  const char16_t description[] = u"Text Document";
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(description), sizeof(description));
  RegCloseKey(key);
  struct Case {
    const char16_t* path;
    DWORD attributes;
    UINT flags;
    DWORD_PTR result;
    const char* display;
    const char* type;
  };
  // Display names take their case from the disk, so REPORT.TXT comes back as report.txt. An
  // extension with no class registered here gives its upper-case form and "File". A missing file
  // returns 0 and leaves both texts empty, unless SHGFI_USEFILEATTRIBUTES makes the call work from
  // the name and the given attributes alone.
  const Case cases[] = {
      {u"T:\\Docs", 0, SHGFI_DISPLAYNAME | SHGFI_TYPENAME, 1, "Docs", "File folder"},
      {u"t:\\docs\\REPORT.TXT", 0, SHGFI_DISPLAYNAME | SHGFI_TYPENAME, 1, "report.txt", "Text Document"},
      {u"T:\\Docs\\orders.qxl", 0, SHGFI_TYPENAME, 1, "", "QXL File"},
      {u"T:\\", 0, SHGFI_DISPLAYNAME | SHGFI_TYPENAME, 1, "Local Disk (T:)", "Local Disk"},
      {u"T:\\Docs\\missing.qxl", 0, SHGFI_DISPLAYNAME, 0, "", ""},
      {u"T:\\Docs\\missing.qxl", FILE_ATTRIBUTE_NORMAL, SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME | SHGFI_DISPLAYNAME, 1,
       "missing.qxl", "QXL File"},
      {u"\\\\server\\share", 0, SHGFI_DISPLAYNAME, 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    // The structure is zeroed for each row, so a text that was not asked for compares as empty, as
    // the display name does in the row that wants only the type.
    SHFILEINFOW info{};
    EXPECT_EQ(c.result, SHGetFileInfoW(c.path, c.attributes, &info, sizeof(info), c.flags));
    EXPECT_EQ(c.display, text::ToUtf8(info.szDisplayName));
    EXPECT_EQ(c.type, text::ToUtf8(info.szTypeName));
  }
  SHFILEINFOW folder{}, file{};
  // With SHGFI_SYSICONINDEX the return value is the system image list and iIcon an index into it.
  // The list belongs to the system, so it is not destroyed here.
  auto images = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(u"T:\\Docs", 0, &folder, sizeof(folder), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  ASSERT_NE(nullptr, images);
  SHGetFileInfoW(u"T:\\Docs\\report.txt", 0, &file, sizeof(file), SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  EXPECT_NE(folder.iIcon, file.iIcon);
  std::vector<platform::ImageListImage> shown;
  ASSERT_TRUE(platform::DescribeImageList(images, &shown));
  // The index is checked against the size of the list before it is used to read an entry.
  ASSERT_GT(shown.size(), static_cast<size_t>(folder.iIcon));
  EXPECT_EQ(u"icon SHELL_FOLDER", shown[static_cast<size_t>(folder.iIcon)].source);
  EXPECT_EQ(16, shown[0].width);
  SHFILEINFOW withIcon{};
  // SHGFI_ICON hands out an icon that the caller must destroy. Without SHGFI_SMALLICON it is the
  // large one, 32 pixels wide against the 16 of the list above.
  ASSERT_EQ(1u, SHGetFileInfoW(u"T:\\Docs\\report.txt", 0, &withIcon, sizeof(withIcon), SHGFI_ICON));
  platform::ImageInfo icon;
  ASSERT_TRUE(platform::DescribeImage(withIcon.hIcon, &icon));
  EXPECT_EQ(32, icon.width);
  EXPECT_TRUE(DestroyIcon(withIcon.hIcon)) << "the caller's own icon";
}

TEST_F(ShellTest, FileOperationsCopyMoveDeleteAndRename) {
  struct Case {
    const char* name;
    // A name that ends in a slash makes an empty folder, and other names make a file whose text is
    // "content of " and the name.
    std::vector<std::string> files;  // made before, relative to the drive
    UINT function;
    std::u16string from, to;
    FILEOP_FLAGS flags;
    int result;
    std::vector<std::string> present, absent;
  };
  // These flags answer the confirmations, keep errors from being shown and let missing folders be
  // made without asking, so no case waits for a message box.
  const FILEOP_FLAGS quiet = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
  // A single source copied to a missing target takes the target's name, so copying src to copy
  // gives copy/2.txt and not copy/src/2.txt. Into an existing folder it keeps its own name.
  // Several sources make the missing target a folder, parents included. In the wildcard case d.srw
  // matches the pattern but is a folder, so FOF_FILESONLY skips it. A rename target without a
  // folder, like b.txt, lies beside the source, and one in another folder is refused with
  // DE_DIFFDIR.
  const Case cases[] = {
      {"copy into a folder", {"a.txt", "dest/"}, FO_COPY, List({u"T:\\a.txt"}), List({u"T:\\dest"}), quiet, 0,
       {"a.txt", "dest/a.txt"}, {}},
      {"copy to a new name", {"a.txt"}, FO_COPY, List({u"T:\\a.txt"}), List({u"T:\\b.txt"}), quiet, 0,
       {"a.txt", "b.txt"}, {}},
      {"copy several into a new folder", {"a.txt", "b.txt"}, FO_COPY, List({u"T:\\a.txt", u"T:\\b.txt"}),
       List({u"T:\\new\\deep"}), quiet, 0, {"new/deep/a.txt", "new/deep/b.txt"}, {}},
      {"copy a tree", {"src/x/1.txt", "src/2.txt"}, FO_COPY, List({u"T:\\src"}), List({u"T:\\copy"}), quiet, 0,
       {"copy/x/1.txt", "copy/2.txt", "src/x/1.txt"}, {}},
      {"copy with wildcards, files only", {"w/a.srw", "w/b.srw", "w/c.txt", "w/d.srw/inner", "out/"}, FO_COPY,
       List({u"T:\\w\\*.srw"}), List({u"T:\\out"}), quiet | FOF_FILESONLY, 0, {"out/a.srw", "out/b.srw"},
       {"out/c.txt", "out/d.srw"}},
      {"copy beside itself renames", {"a.txt"}, FO_COPY, List({u"T:\\a.txt"}), List({u"T:\\"}),
       quiet | FOF_RENAMEONCOLLISION, 0, {"a.txt", "a - Copy.txt"}, {}},
      {"copy onto itself", {"a.txt"}, FO_COPY, List({u"T:\\a.txt"}), List({u"T:\\"}), quiet, DE_SAMEFILE, {"a.txt"},
       {}},
      {"copy a folder into itself", {"src/a.txt"}, FO_COPY, List({u"T:\\src"}), List({u"T:\\src\\inner"}), quiet,
       DE_DESTSUBTREE, {"src/a.txt"}, {"src/inner"}},
      {"missing source", {}, FO_COPY, List({u"T:\\none.txt"}), List({u"T:\\b.txt"}), quiet, ERROR_FILE_NOT_FOUND, {},
       {"b.txt"}},
      {"move a tree", {"src/x/1.txt"}, FO_MOVE, List({u"T:\\src"}), List({u"T:\\moved"}), quiet, 0,
       {"moved/x/1.txt"}, {"src"}},
      {"move onto an existing file", {"a.txt", "dest/a.txt"}, FO_MOVE, List({u"T:\\a.txt"}), List({u"T:\\dest"}),
       quiet, 0, {"dest/a.txt"}, {"a.txt"}},
      {"delete a tree", {"old/x/1.txt", "keep.txt"}, FO_DELETE, List({u"T:\\old"}), u"", quiet, 0, {"keep.txt"},
       {"old"}},
      {"delete with a wildcard", {"d/a.tmp", "d/b.tmp", "d/c.srw"}, FO_DELETE, List({u"T:\\d\\*.tmp"}), u"", quiet, 0,
       {"d/c.srw"}, {"d/a.tmp", "d/b.tmp"}},
      {"rename", {"a.txt"}, FO_RENAME, List({u"T:\\a.txt"}), List({u"b.txt"}), quiet, 0, {"b.txt"}, {"a.txt"}},
      {"rename onto an existing name", {"a.txt", "b.txt"}, FO_RENAME, List({u"T:\\a.txt"}), List({u"T:\\b.txt"}),
       quiet, ERROR_ALREADY_EXISTS, {"a.txt", "b.txt"}, {}},
      {"rename into another folder", {"a.txt", "dir/"}, FO_RENAME, List({u"T:\\a.txt"}), List({u"T:\\dir\\a.txt"}),
       quiet, DE_DIFFDIR, {"a.txt"}, {"dir/a.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts on an emptied drive with just the temp folder, so what one case leaves
    // behind cannot satisfy or upset the checks of the next.
    fs::remove_all(HostPath());
    fs::create_directories(HostPath() / "temp");
    for (auto& file : c.files) {
      if (file.back() == '/')
        fs::create_directories(HostPath() / file);
      else
        MakeFile(file, "content of " + file);
    }
    SHFILEOPSTRUCTW op{};
    // The operation keeps only pointers into the strings of the case, which live in the table and
    // so outlast the call.
    op.wFunc = c.function;
    op.pFrom = c.from.c_str();
    // A delete has no target, and its empty text is passed as a null pointer.
    op.pTo = c.to.empty() ? nullptr : c.to.c_str();
    op.fFlags = c.flags;
    EXPECT_EQ(c.result, SHFileOperationW(&op));
    for (auto& name : c.present) EXPECT_TRUE(HostExists(name)) << name;
    for (auto& name : c.absent) EXPECT_FALSE(HostExists(name)) << name;
  }
  // The drive still holds what the last case left, the rename refused with DE_DIFFDIR, so the text
  // of a.txt must be the one written before that call.
  EXPECT_EQ("content of a.txt", HostContents("a.txt")) << "a failed rename changes nothing";
}

TEST_F(ShellTest, SymbolicLinksAreCopiedAndDeletedAsLinks) {
  // This folder lies outside the mapped drive, so its file can be reached from the tree only
  // through the link.
  testkit::TempFolder outside;
  std::filesystem::create_directories(outside.Path() / "precious");
  { std::ofstream(outside.Path() / "precious" / "data.txt") << "keep me"; }
  MakeFile("tree/own.txt", "mine");
  fs::create_directory_symlink(outside.Path() / "precious", HostPath() / "tree" / "link");
  SHFILEOPSTRUCTW copy{};
  // The lists are kept in named strings because the structure stores bare pointers; one taken from
  // a temporary would dangle before the call.
  std::u16string from = List({u"T:\\tree"}), to = List({u"T:\\copy"});
  copy.wFunc = FO_COPY;
  copy.pFrom = from.c_str();
  copy.pTo = to.c_str();
  copy.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI;
  ASSERT_EQ(0, SHFileOperationW(&copy));
  EXPECT_TRUE(fs::is_symlink(HostPath() / "copy" / "link")) << "the link itself was copied";
  // The copied link must point to the very same target, so the path inside it is carried over
  // unchanged.
  EXPECT_EQ(fs::read_symlink(HostPath() / "tree" / "link"), fs::read_symlink(HostPath() / "copy" / "link"));
  // Both trees now hold a link to the outside folder. A delete that went through either link would
  // remove data.txt, which the last check would notice.
  SHFILEOPSTRUCTW remove{};
  std::u16string both = List({u"T:\\tree", u"T:\\copy"});
  remove.wFunc = FO_DELETE;
  remove.pFrom = both.c_str();
  remove.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI;
  ASSERT_EQ(0, SHFileOperationW(&remove));
  EXPECT_FALSE(HostExists("tree"));
  EXPECT_FALSE(HostExists("copy"));
  EXPECT_TRUE(fs::exists(outside.Path() / "precious" / "data.txt")) << "nothing outside the trees was touched";
}

TEST_F(ShellTest, ConfirmationsAskAndAnAnswerOfNoKeepsFiles) {
  MakeFile("a.txt", "new");
  MakeFile("dest/a.txt", "old");
  MakeFile("doomed.txt", "x");
  testkit::AutomationGuard guard;
  // Each answer is tied to a piece of the message text: the first to the question about replacing
  // a file, the second to the one about deleting. The operations below leave out
  // FOF_NOCONFIRMATION, so both questions are asked.
  guard.OnMessageBox(u"already contains a file named", IDNO).OnMessageBox(u"permanently delete", IDNO);
  SHFILEOPSTRUCTW copy{};
  std::u16string from = List({u"T:\\a.txt"}), to = List({u"T:\\dest"});
  copy.wFunc = FO_COPY;
  copy.pFrom = from.c_str();
  copy.pTo = to.c_str();
  // Declining to replace a file still returns 0, and only fAnyOperationsAborted tells that
  // something was skipped. A declined delete returns ERROR_CANCELLED as well as setting the flag,
  // so a caller that looks at the return value alone misses the first case.
  EXPECT_EQ(0, SHFileOperationW(&copy));
  EXPECT_TRUE(copy.fAnyOperationsAborted);
  EXPECT_EQ("old", HostContents("dest/a.txt"));
  SHFILEOPSTRUCTW remove{};
  std::u16string doomed = List({u"T:\\doomed.txt"});
  remove.wFunc = FO_DELETE;
  remove.pFrom = doomed.c_str();
  EXPECT_EQ(ERROR_CANCELLED, SHFileOperationW(&remove));
  EXPECT_TRUE(remove.fAnyOperationsAborted);
  EXPECT_TRUE(HostExists("doomed.txt"));
}

TEST_F(ShellTest, ShellExecuteRecordsWhatItOpens) {
  MakeFile("Docs/readme.txt", "x");
  struct Case {
    const char16_t* file;
    const char16_t* parameters;
    intptr_t result;
  };
  // ShellExecuteW reports success as a value above 32, here 42, and failure as a small SE_ERR
  // code. The bare program name and the web address are passed on, while the missing document on
  // the drive is refused.
  const Case cases[] = {
      {u"T:\\Docs\\readme.txt", nullptr, 42},
      {u"explorer.exe", u"/select, T:\\Docs\\readme.txt", 42},
      {u"https://example.org/help", nullptr, 42},
      {u"T:\\Docs\\missing.txt", nullptr, SE_ERR_FNF},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.result, reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", c.file, c.parameters, nullptr,
                                                                  SW_SHOWNORMAL)))
        << text::ToUtf8(c.file);
  // Requests are recorded in the order of the calls, so index 1 is the explorer one. The exact
  // count of 3 also needs the record to be empty when the test starts.
  auto requests = platform::ShellRequests();
  ASSERT_EQ(3u, requests.size()) << "a missing document is not passed on";
  EXPECT_EQ(u"explorer.exe", requests[1].file);
  EXPECT_EQ(u"/select, T:\\Docs\\readme.txt", requests[1].parameters);
  EXPECT_EQ(SW_SHOWNORMAL, requests[1].show);
  // An opener that returns false makes the call report SE_ERR_NOASSOC, although the document
  // exists and opened before.
  platform::SetShellOpener([](const platform::ShellRequest&) { return false; });
  EXPECT_EQ(SE_ERR_NOASSOC, reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", u"T:\\Docs\\readme.txt",
                                                                       nullptr, nullptr, SW_SHOW)));
}

// Builds the memory block of a file drop: a DROPFILES header, the names with a null after each,
// and one more null at the end. The caller owns the block and ends it with DragFinish.
HGLOBAL DropList(const std::vector<std::u16string>& names, bool wide) {
  // Room for the header is set aside first, so the names can simply be appended. The header is
  // copied over these zero bytes at the end.
  std::vector<BYTE> bytes(sizeof(DROPFILES));
  for (auto& name : names) {
    if (wide) {
      auto* data = reinterpret_cast<const BYTE*>(name.c_str());
      // The length counts the closing null, and each UTF-16 unit takes two bytes.
      bytes.insert(bytes.end(), data, data + (name.size() + 1) * 2);
    } else {
      std::string narrow = text::ToAnsi(name);
      bytes.insert(bytes.end(), narrow.begin(), narrow.end());
      bytes.push_back(0);
    }
  }
  // The null that ends the list is one character of the chosen kind: two zero bytes for wide
  // names, one for narrow ones.
  bytes.insert(bytes.end(), wide ? 2 : 1, 0);
  // The first field is the offset of the names from the start of the block, which is the size of
  // the header itself. Then come the drop point (10, 20), the flag for the non-client area and the
  // flag for wide names.
  DROPFILES header{sizeof(DROPFILES), {10, 20}, FALSE, wide ? TRUE : FALSE};
  std::memcpy(bytes.data(), &header, sizeof(header));
  // GHND gives a movable, zeroed block, so it has to be locked to get a pointer and unlocked again
  // before the handle is passed on.
  HGLOBAL block = GlobalAlloc(GHND, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

TEST(DroppedFiles, NamesAreCountedMeasuredAndCopied) {
  // Both forms must give the same counts and lengths, since the W function converts narrow names
  // and measures in characters, not bytes.
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide" : "ansi");
    auto drop = static_cast<HDROP>(DropList({u"T:\\Libraries\\orders.qxl", u"T:\\a.srw"}, wide));
    // The index 0xFFFFFFFF asks for the number of names instead of a name.
    EXPECT_EQ(2u, DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0));
    // The length leaves out the null: 3 for the root, 9 for the folder, 1 for the backslash and 10
    // for the file name make 23. A caller's buffer needs one more.
    EXPECT_EQ(23u, DragQueryFileW(drop, 0, nullptr, 0)) << "a null buffer asks for the length";
    WCHAR name[MAX_PATH];
    EXPECT_EQ(23u, DragQueryFileW(drop, 0, name, MAX_PATH));
    EXPECT_EQ(u"T:\\Libraries\\orders.qxl", std::u16string(name));
    // A buffer of 5 holds four characters and the null, so the name is cut to "T:\a" and the
    // result is the copied length.
    EXPECT_EQ(4u, DragQueryFileW(drop, 1, name, 5)) << "cut to the buffer";
    EXPECT_EQ(u"T:\\a", std::u16string(name));
    // Two names have the indexes 0 and 1, so index 2 is past the end and gives 0.
    EXPECT_EQ(0u, DragQueryFileW(drop, 2, name, MAX_PATH));
    POINT at{};
    EXPECT_TRUE(DragQueryPoint(drop, &at));
    EXPECT_EQ(10, at.x);
    // DragFinish frees the block, so the handle must not be used after it. The next line only asks
    // whether the handle is still valid.
    DragFinish(drop);
    EXPECT_EQ(static_cast<UINT>(GMEM_INVALID_HANDLE), GlobalFlags(drop));
  }
  // A handle that is no memory block counts as a list without names.
  EXPECT_EQ(0u, DragQueryFileW(reinterpret_cast<HDROP>(0x4444), 0xFFFFFFFF, nullptr, 0));
}

TEST(PathHelpers, TextOperations) {
  struct Case {
    const char* name;
    std::function<std::u16string()> run;
    const char16_t* expected;
  };
  // Many of these helpers edit their text in place and may make it longer, so the start text is
  // copied into a MAX_PATH buffer. What the helper returns is dropped and only the changed text is
  // compared.
  auto apply = [](const char16_t* start, auto change) {
    WCHAR buffer[MAX_PATH];
    lstrcpyW(buffer, start);
    change(buffer);
    return std::u16string(buffer);
  };
  // The extension is looked for in the last part of the path only, so the dot in the folder a.b
  // does not count and "T:\a.b\c" gives an empty text. Removing a file name or a backslash stops
  // at the root, which keeps "T:\".
  const Case cases[] = {
      {"file name", [] { return std::u16string(PathFindFileNameW(u"T:\\a\\b.txt")); }, u"b.txt"},
      {"extension", [] { return std::u16string(PathFindExtensionW(u"T:\\a.b\\c.srw")); }, u".srw"},
      {"no extension", [] { return std::u16string(PathFindExtensionW(u"T:\\a.b\\c")); }, u""},
      {"remove the file name", [&] { return apply(u"T:\\a\\b.txt", PathRemoveFileSpecW); }, u"T:\\a"},
      {"remove the file name at the root", [&] { return apply(u"T:\\a", PathRemoveFileSpecW); }, u"T:\\"},
      {"append", [&] { return apply(u"T:\\a", [](LPWSTR p) { PathAppendW(p, u"\\b\\..\\c.txt"); }); }, u"T:\\a\\c.txt"},
      {"combine", [] {
         WCHAR out[MAX_PATH];
         // The ".." takes back b before c is added: T:\a\b with ..\c becomes T:\a\c.
         PathCombineW(out, u"T:\\a\\b", u"..\\c");
         return std::u16string(out);
       }, u"T:\\a\\c"},
      {"combine with a full path", [] {
         WCHAR out[MAX_PATH];
         // A second path that is complete in itself replaces the first one instead of being
         // appended.
         PathCombineW(out, u"T:\\a", u"C:\\x");
         return std::u16string(out);
       }, u"C:\\x"},
      {"add backslash", [&] { return apply(u"T:\\a", [](LPWSTR p) { PathAddBackslashW(p); }); }, u"T:\\a\\"},
      {"remove backslash keeps the root", [&] { return apply(u"T:\\", [](LPWSTR p) { PathRemoveBackslashW(p); }); },
       u"T:\\"},
      {"rename extension", [&] { return apply(u"a\\b.srw", [](LPWSTR p) { PathRenameExtensionW(p, u".bin"); }); },
       u"a\\b.bin"},
      {"strip path", [&] { return apply(u"T:\\a\\b.txt", PathStripPathW); }, u"b.txt"},
      {"canonicalize", [] {
         WCHAR out[MAX_PATH];
         // The "." is dropped, the first ".." removes b and the second removes a, which leaves
         // T:\c.
         PathCanonicalizeW(out, u"T:\\a\\.\\b\\..\\..\\c");
         return std::u16string(out);
       }, u"T:\\c"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::u16string(c.expected), c.run()) << c.name;
  struct Match {
    const char16_t* file;
    const char16_t* patterns;
    BOOL matches;
  };
  // Case is ignored, and one match in a list parted by semicolons is enough. The pattern *.* also
  // accepts a name without a dot. In the last row the folders are left out of the comparison, so
  // "?" has to match only the x.
  const Match matches[] = {{u"a.srw", u"*.srw", TRUE},      {u"A.SRW", u"*.srw", TRUE},
                           {u"a.srw", u"*.txt;*.srw", TRUE}, {u"a.srw", u"*.txt", FALSE},
                           {u"readme", u"*.*", TRUE},        {u"T:\\dir\\x.qxl", u"?.qxl", TRUE}};
  for (const auto& m : matches) EXPECT_EQ(m.matches, PathMatchSpecW(m.file, m.patterns)) << text::ToUtf8(m.file);
  EXPECT_TRUE(PathIsRelativeW(u"a\\b"));
  EXPECT_FALSE(PathIsRelativeW(u"T:\\a"));
  EXPECT_TRUE(PathIsRootW(u"T:\\"));
  // A server with a share counts as a root, just as a drive with its backslash does.
  EXPECT_TRUE(PathIsRootW(u"\\\\server\\share"));
  EXPECT_FALSE(PathIsRootW(u"T:\\a"));
  EXPECT_TRUE(PathIsUNCW(u"\\\\server\\share"));
}

// Path checks need files on the mapped drive but no desktop folder, so this fixture uses the
// sandbox as it is.
class PathExistsTest : public testkit::DriveSandbox {};

TEST_F(PathExistsTest, ExistenceAndFolders) {
  MakeFile("Docs/a.txt", "");
  // The file was made as Docs/a.txt, so finding it under this spelling shows that the lookup
  // ignores case.
  EXPECT_TRUE(PathFileExistsW(u"T:\\docs\\A.TXT"));
  EXPECT_FALSE(PathFileExistsW(u"T:\\docs\\b.txt"));
  EXPECT_TRUE(PathIsDirectoryW(u"T:\\Docs"));
  EXPECT_FALSE(PathIsDirectoryW(u"T:\\Docs\\a.txt"));
  // A null path is answered with FALSE, so callers may pass one without a check of their own.
  EXPECT_FALSE(PathFileExistsW(nullptr));
}

}  // namespace
