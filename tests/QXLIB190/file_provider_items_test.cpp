// file_provider_items_test.cpp - the file provider's item creation, the computer and its drives, and folder
// items with their "Folders" node and menus, on the test's drive through the provider manager.
#include <memory>

#include "file_provider_fixture.h"
#include "fakes/painter_fakes.h"
#include "fakes/workspace_fakes.h"
#include "framework/providers/provider_interfaces.h"
#include "providers/file_items.h"

namespace providerstest {
namespace {

using Texts = std::vector<std::u16string>;

// The tables below check one decision: which kind of item a URL becomes. The Type and Label read
// back from the item identify the kind, since the manager hands out the same interface for all of
// them.
TEST_F(FileProviderTest, CreateItemDecidesTheKindFromTypeAndPath) {
  StartFileHost(0x1);
  MakeFolder("Docs");
  MakeFile("notes.txt", "hello");
  MakeLibrary(u"app.qxl", {});
  MapTestShare(u"\\\\srv\\docs");
  struct Case {
    const char* name;
    std::u16string url;
    std::u16string type;
    std::u16string label;
  };
  // The type in the URL does not settle the kind alone. "type=Folder" on app.qxl still gives a
  // Library and on "T:" a Drive, because the path has its say. app.QXD is not made on the drive,
  // so its extension, compared without regard to case, is enough to make it a Library.
  const Case cases[] = {
      {"library list by type", u"file://?type=Library List", u"Library List", u"Library List"},
      {"parent of a listed library", u"file://T:\\app.qxl?type=^Parents&parentType=Library List", u"Library List",
       u"Library List"},
      {"library", u"file://T:\\app.qxl?type=Folder", u"Library", u"app.qxl"},
      {"runtime library in other case", u"file://T:\\app.QXD", u"Library", u"app.QXD"},
      {"folder", u"file://T:\\Docs", u"Folders", u"Docs"},
      {"drive root", u"file://T:\\", u"Drive", u"Local Disk (T:)"},
      {"drive without backslash", u"file://T:?type=Folder", u"Drive", u"Local Disk (T:)"},
      {"other file", u"file://T:\\notes.txt", u"File", u"notes.txt"},
      {"network share", u"file://\\\\srv\\docs", u"Drive", u"docs (\\\\srv)"},
      {"network host", u"file://?host=srv", u"Drive", u" "},
      {"no path", u"file://", u"Computer", u"Computer"},
      {"computer", u"file://?type=Computer", u"Computer", u"Computer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HRESULT result = E_FAIL;
    auto item = FileItem(c.url, &result);
    ASSERT_EQ(S_OK, result);
    ASSERT_TRUE(item);
    EXPECT_EQ(c.type, Property(item.Get(), u"Type"));
    EXPECT_EQ(c.label, Property(item.Get(), u"Label"));
  }
}

TEST_F(FileProviderTest, CreateItemRefusesWhatIsNoFileUrl) {
  StartFileHost(0x1);
  InterfacePtr<IUB_Provider> provider;
  // The provider is created directly and not through the manager, so the codes checked below are
  // the provider's own answers.
  ASSERT_EQ(S_OK, PL_CreateFileProvider(Services(), IID_IUB_Provider, reinterpret_cast<void**>(provider.Out())));
  InterfacePtr<IUnknown> registered;
  EXPECT_EQ(S_OK, Services()->QueryService(kFileProviderService, reinterpret_cast<void**>(registered.Out())))
      << "the provider registers itself";
  struct Case {
    const char16_t* url;
    HRESULT result;
  };
  // Three refusals with three codes: a null URL is E_INVALIDARG, a bare path without a scheme is
  // E_FAIL, and a URL of another scheme is E_UNEXPECTED.
  const Case cases[] = {{nullptr, E_INVALIDARG},
                        {u"T:\\notes.txt", E_FAIL},
                        {u"qxl://T:\\app.qxl?object=w_main&type=Window", E_UNEXPECTED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url ? text::ToUtf8(c.url) : "null");
    InterfacePtr<IUB_ProviderItem> item;
    EXPECT_EQ(c.result, provider->CreateItem(c.url ? Str(c.url).Get() : nullptr, item.Out()));
    // A refusal must also leave the out pointer empty, so that a caller who looks only at the item
    // is not misled.
    EXPECT_FALSE(item);
  }
}

// The computer's label is the shell's name for "My Computer".
std::u16string ShellComputerName() {
  InterfacePtr<IShellFolder> desktop;
  SHGetDesktopFolder(desktop.Out());
  LPITEMIDLIST drives = nullptr;
  SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives);
  STRRET name = {};
  WCHAR text[MAX_PATH] = {};
  // SHGDN_INFOLDER asks for the name as shown inside the parent folder, without a path. The shell
  // may return it in several forms within STRRET, which StrRetToBufW turns into plain text.
  desktop->GetDisplayNameOf(drives, SHGDN_INFOLDER, &name);
  StrRetToBufW(&name, drives, text, MAX_PATH);
  // The item list from SHGetSpecialFolderLocation belongs to the caller. It is freed only here
  // because StrRetToBufW still needs it to resolve the name.
  CoTaskMemFree(drives);
  return text;
}

TEST_F(FileProviderTest, TheComputerHoldsTheMappedDrives) {
  StartFileHost(0x1);
  // The second drive makes the comparison of the list below meaningful: with the test's own drive
  // alone, neither the order nor the completeness would be tested.
  MapExtraDrive(u'R', DRIVE_REMOVABLE);
  auto computer = FileItem(u"file://?type=Computer");
  ASSERT_TRUE(computer);
  EXPECT_EQ(ShellComputerName(), Property(computer.Get(), u"Label"));
  EXPECT_EQ((std::vector<MenuLine>{{u"S&how", 20108, false, true}}), Commands(computer.Get()));
  // The computer does not hold the drives directly. Its one child is a "Drives" node, and the
  // drives are that node's children.
  Items children = Children(computer.Get());
  ASSERT_EQ(1u, children.size());
  EXPECT_EQ(u"Drives", Property(children[0].Get(), u"Type"));
  // The expected paths are built from the layer's current mappings, not written down, so the test
  // holds whatever else is mapped. A letter T becomes "T:\", and the order must agree too.
  Texts expected;
  for (char16_t letter : platform::MappedDrives()) expected.push_back(std::u16string{letter, u':', u'\\'});
  Items drives = Children(children[0].Get());
  EXPECT_EQ(expected, Paths(drives));
  // The column is as long as the list found, whose length the line before has already compared
  // with the mapped drives.
  EXPECT_EQ(Texts(drives.size(), u"Drive"), Column(drives, u"Type"));
}

TEST_F(FileProviderTest, DriveLabelSortOnAndTypeFromTheShell) {
  StartFileHost(0x1);
  MapExtraDrive(u'Q', DRIVE_CDROM, u"Setup");
  struct Case {
    const char16_t* url;
    std::u16string label;
    std::u16string sortOn;
    LONG entryType;
  };
  // "T:" and "T:\" must give the same answers. A volume name takes the place of "Local Disk":
  // drive Q named "Setup" is labelled "Setup (Q:)". For the host without a path the expected entry
  // type is what GetDriveTypeW answers for null, which stands for the root of the current
  // directory. A property that cannot be read is expected as the text of its error.
  const Case cases[] = {
      {u"file://T:", u"Local Disk (T:)", u"(T:)", DRIVE_FIXED},
      {u"file://T:\\", u"Local Disk (T:)", u"(T:)", DRIVE_FIXED},
      {u"file://Q:\\", u"Setup (Q:)", u"(Q:)", DRIVE_CDROM},
      // A network host without a path keeps the items' blank label and has no SortOn.
      {u"file://?host=srv", u" ", u"<E_FAIL>", static_cast<LONG>(GetDriveTypeW(nullptr))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.url));
    auto drive = FileItem(c.url);
    ASSERT_TRUE(drive);
    EXPECT_EQ(c.label, Property(drive.Get(), u"Label"));
    EXPECT_EQ(c.sortOn, Property(drive.Get(), u"SortOn"));
    EXPECT_EQ(c.entryType, LongProperty(drive.Get(), u"EntryType"));
  }
}

// The image of each kind of drive: the four icons in one row of the image list, found again through the
// key in a later use, also after another image list took them at other places.
TEST_F(FileProviderTest, DriveImagesByTypeInEveryImageList) {
  MapExtraDrive(u'R', DRIVE_REMOVABLE);
  MapExtraDrive(u'N', DRIVE_REMOTE);
  MapExtraDrive(u'Q', DRIVE_CDROM);
  MapTestShare(u"\\\\srv\\docs");
  struct Case {
    const char16_t* url;
    int offset;  // from the fixed drive's image
  };
  // The images follow one another from the fixed drive's: removable 1, remote 2, CD-ROM 3. The
  // share takes the remote drive's image, so it repeats offset 2.
  const Case cases[] = {{u"file://T:\\", 0}, {u"file://R:\\", 1}, {u"file://N:\\", 2},
                        {u"file://Q:\\", 3}, {u"file://\\\\srv\\docs", 2}};
  auto check = [&](const char* round) {
    SCOPED_TRACE(round);
    Items drives;
    for (const Case& c : cases) drives.push_back(FileItem(c.url));
    // The first case is the fixed drive, and its image is the base for the others. Its own index
    // is not written down, because it depends on what the image list already held.
    const LONG fixed = LongProperty(drives[0].Get(), u"ImageIndex");
    EXPECT_GE(fixed, 0);
    // The drives have the same image whether collapsed or expanded, so both properties are
    // compared with the same sum, for example fixed + 3 for Q.
    for (size_t i = 0; i < drives.size(); ++i) {
      SCOPED_TRACE(text::ToUtf8(cases[i].url));
      EXPECT_EQ(fixed + cases[i].offset, LongProperty(drives[i].Get(), u"ImageIndex"));
      EXPECT_EQ(fixed + cases[i].offset, LongProperty(drives[i].Get(), u"ExpandedImageIndex"));
    }
  };
  StartFileHost(0x1);
  // Other images in the first list first, so that the two lists place the drive icons differently.
  InterfacePtr<IQX_ImageService> images;
  ASSERT_EQ(S_OK, Services()->QueryService(IID_IQX_ImageService, reinterpret_cast<void**>(images.Out())));
  // Only the side effect counts here: asking for an image puts it into the list. The indexes
  // themselves are not used.
  for (LONG id : {1, 2, 3}) {
    LONG index = -1;
    images->GetImageIndex(id, &index);
  }
  check("first list, icons added");
  // The same check on the same list again: the indexes must still fit the offsets when the icons
  // are already there.
  check("first list, found by the key");
  // Moving the host out keeps the first one and its image list alive while StartFileHost fills
  // m_host with a second.
  auto first = std::move(m_host);
  // The second host has not loaded the three extra images, so an index remembered from the first
  // list would be wrong in it.
  StartFileHost(0x1);
  check("second list, icons added");
  // The second host is gone before the first one moves back into its place.
  m_host.reset();
  m_host = std::move(first);
  // The first host's context has to be made the current one again, since another host was started
  // and dropped in the meantime.
  SysSetContext(Context());
  check("first list again, found by the key");
}

TEST_F(FileProviderTest, ANetworkShareIsLabelledByTheShell) {
  StartFileHost(0x1);
  MapTestShare(u"\\\\srv\\docs");
  // The expected label comes from the shell for the same path, so the test compares the two
  // answers and does not depend on how the shell words a share's name.
  SHFILEINFOW info = {};
  ASSERT_NE(0u, SHGetFileInfoW(u"\\\\srv\\docs", 0, &info, sizeof(info), SHGFI_DISPLAYNAME));
  auto share = FileItem(u"file://\\\\srv\\docs");
  ASSERT_TRUE(share);
  EXPECT_EQ(std::u16string(info.szDisplayName), Property(share.Get(), u"Label"));
  // A share sorts by its full path, whereas a drive with a letter sorts by "(T:)".
  EXPECT_EQ(u"\\\\srv\\docs", Property(share.Get(), u"SortOn"));
  EXPECT_EQ(LONG{DRIVE_REMOTE}, LongProperty(share.Get(), u"EntryType"));
  auto fixed = FileItem(u"file://T:\\");
  // The share's image lies two places after the fixed drive's, which is where the remote drive's
  // icon is.
  EXPECT_EQ(LongProperty(fixed.Get(), u"ImageIndex") + 2, LongProperty(share.Get(), u"ImageIndex"));
}

TEST_F(FileProviderTest, DriveAndFolderChildrenFollowTheContextFlags) {
  MakeFolder("Docs");
  struct Case {
    DWORD flags;
    Texts types;
  };
  // Flags 0x1 and 0x20 give the full six nodes, while 0x2 and 0x8 leave out "Workspaces" and
  // "Targets". The order of the nodes is part of the expectation.
  const Case cases[] = {
      {0x1, {u"^Parents", u"Folders", u"Workspaces", u"Targets", u"Files", u"Libraries"}},
      {0x20, {u"^Parents", u"Folders", u"Workspaces", u"Targets", u"Files", u"Libraries"}},
      {0x2, {u"^Parents", u"Folders", u"Files", u"Libraries"}},
      {0x8, {u"^Parents", u"Folders", u"Files", u"Libraries"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    StartFileHost(c.flags);
    // A drive and a folder must list the same nodes, so one expected column serves both URLs.
    for (const char16_t* url : {u"file://T:\\", u"file://T:\\Docs"}) {
      SCOPED_TRACE(text::ToUtf8(url));
      auto item = FileItem(url);
      ASSERT_TRUE(item);
      HRESULT result = E_FAIL;
      Items children = Children(item.Get(), &result);
      EXPECT_EQ(S_OK, result);
      EXPECT_EQ(c.types, Column(children, u"Type"));
    }
    // The host is dropped inside the loop so that the next round starts from none and gets a host
    // with its own flags.
    m_host.reset();
  }
}

TEST_F(FileProviderTest, FolderLabelAttributesAndDate) {
  StartFileHost(0x1);
  MakeFolder("Work/Proj");
  MakeFolder("Work/Locked");
  // The time is set after all the folders are made, since creating an entry inside a folder would
  // move that folder's last-write time on.
  SetLocalTime("Work/Proj", 2024, 3, 5, 14, 7, 9);
  // The layer reads a folder as read-only when its owner may not write it; its attribute setter keeps
  // folders writable, so the folder is made so on the host.
  std::filesystem::permissions(HostPath() / "Work" / "Locked", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // Makes sure the layer really reports the folder as read-only. Otherwise a wrong "Read Only"
  // answer below could not be told from a failed setup.
  ASSERT_NE(0u, GetFileAttributesW(Path(u"Work\\Locked").c_str()) & FILE_ATTRIBUTE_READONLY);
  struct Case {
    const char16_t* url;
    std::u16string label;
    std::u16string attributes;
    std::u16string date;  // empty: only that there is one
  };
  // The missing folder still becomes an item of type "Folders". Only its properties show that
  // nothing is there: the label and attributes are empty and the date cannot be read.
  const Case cases[] = {
      {u"file://T:\\Work\\Proj", u"Proj", u"", u"2024-03-05 14:07:09"},
      {u"file://T:\\Work\\Locked", u"Locked", u"Read Only", u""},
      {u"file://T:\\Work\\Missing\\", u"", u"", u"<E_FAIL>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.url));
    InterfacePtr<IUB_ProviderItem> folder;
    ASSERT_EQ(S_OK, FP_CreateFolderItem(Services(), c.url, IID_IUB_ProviderItem, reinterpret_cast<void**>(folder.Out())));
    EXPECT_EQ(u"Folders", Property(folder.Get(), u"Type"));
    EXPECT_EQ(c.label, Property(folder.Get(), u"Label"));
    EXPECT_EQ(c.attributes, Property(folder.Get(), u"Attributes"));
    const std::u16string date = Property(folder.Get(), u"Modification Date");
    // The date of Locked is the moment the test made it, so only its length is checked:
    // "2024-03-05 14:07:09" has 19 characters.
    EXPECT_EQ(c.date.empty() ? 19u : c.date.size(), date.size());
    if (!c.date.empty()) {
      EXPECT_EQ(c.date, date);
    }
    // Unlike a drive, a folder has two images: the expanded one directly follows the collapsed
    // one.
    EXPECT_EQ(LongProperty(folder.Get(), u"ImageIndex") + 1, LongProperty(folder.Get(), u"ExpandedImageIndex"));
  }
  std::filesystem::permissions(HostPath() / "Work" / "Locked", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

TEST_F(FileProviderTest, TheFoldersNodeAnswersWhetherThereIsAnythingToExpand) {
  StartFileHost(0x1);
  MakeFolder("empty");
  MakeFolder("withsub/inner");
  MakeFolder("onlylib");
  MakeLibrary(u"onlylib\\a.qxl", {});
  MakeFolder("onlytext");
  MakeFile("onlytext/a.txt", "x");
  struct Case {
    const char16_t* path;
    LONG answer;
  };
  // A sub-folder or a library is something to expand, while a text file is not. The path
  // "T:\onlylib\" ends in a backslash to show that the node copes with both spellings.
  const Case cases[] = {{u"T:\\empty", 0}, {u"T:\\withsub", 1}, {u"T:\\onlylib\\", 1}, {u"T:\\onlytext", 0}};
  // HasChildren has to look into the folder, and it must leave the process's current directory as
  // it was. The directory is therefore compared again after each call.
  const std::u16string before = platform::CurrentDirectory();
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    InterfacePtr<IUB_ProviderItem> node;
    std::u16string url = std::u16string(u"file://") + c.path + u"?type=Folder";
    ASSERT_EQ(S_OK, FP_CreateFolderExpansions(Services(), Str(url.c_str()).Get(), IID_IUB_ProviderItem,
                                              reinterpret_cast<void**>(node.Out())));
    EXPECT_EQ(u"Folders", Property(node.Get(), u"Label"));
    // -1 is neither of the two answers, so it shows up if HasChildren succeeds without writing a
    // value.
    LONG answer = -1;
    EXPECT_EQ(S_OK, node->HasChildren(&answer));
    EXPECT_EQ(c.answer, answer);
    EXPECT_EQ(E_INVALIDARG, node->HasChildren(nullptr));
    EXPECT_EQ(before, platform::CurrentDirectory());
    HRESULT result = S_OK;
    Children(node.Get(), &result);
    EXPECT_EQ(E_FAIL, result) << "the node lists nothing itself";
  }
}

// The folder menus: outside any target, in a target found by its folder, in one found only through the
// item's target, and the flagged folders of a C# solution.
TEST_F(FileProviderTest, FolderMenus) {
  StartFileHost(0x1);
  MakeFolder("proj/one/sub");
  MakeFolder("deploy/site");
  MakeFolder("sol/App");
  MakeFolder("plain");
  // The painter and the workspace are held by pointer so that they can be taken down in the middle
  // of the test, before the host they were registered with.
  auto painter = std::make_unique<fakes::PainterRegistration>(Services());
  // Two targets: the first covers T:\proj\one, the second, with its flag set, T:\deploy. The
  // folders T:\plain and T:\sol lie in neither.
  auto workspace = std::make_unique<fakes::FakeWorkspace>(
      Services(), std::vector<fakes::FakeTargetSetup>{{u"T:\\work\\one.qxt", u"T:\\proj\\one", false, nullptr},
                                                      {u"T:\\work\\deploy.qxt", u"T:\\deploy", true, nullptr}});
  const std::vector<MenuLine> outside = {{u"New Fo&lder", 20111, true},      {u"Rena&me", 20101},
                                         {u"&Delete", 1266, true},           {u"S&how", 20108, true},
                                         {u"P&roperties...", 20025}};
  // The longest menu. Compared with a folder outside any target it adds New, the two imports,
  // Build and Deploy.
  const std::vector<MenuLine> targetFolder = {
      {u"&New...", 20097},          {u"New Fo&lder", 20111, true}, {u"Rena&me", 20101},
      {u"&Delete", 1266, true},     {u"I&mport Files...", 1616},   {u"Imp&ort Folder...", 20112, true},
      {u"&Build", 20102},           {u"De&ploy", 20092, true},     {u"S&how", 20108, true},
      {u"P&roperties...", 20025}};
  // The same as the menu above but without Build and Deploy, for a folder that belongs to a target
  // only through the target named in its URL.
  const std::vector<MenuLine> inTarget = {
      {u"&New...", 20097},      {u"New Fo&lder", 20111, true}, {u"Rena&me", 20101},
      {u"&Delete", 1266, true}, {u"I&mport Files...", 1616},   {u"Imp&ort Folder...", 20112, true},
      {u"S&how", 20108, true},  {u"P&roperties...", 20025}};
  const std::vector<MenuLine> solution = {{u"Remove C# Solution...", 6001, true},
                                          {u"Open Containing Folder", 6007, true},
                                          {u"Refresh", 6002}};
  // Only the solution's own folder offers to remove the solution, so the folders below it keep
  // just the last two entries.
  const std::vector<MenuLine> belowSolution = {{u"Open Containing Folder", 6007, true}, {u"Refresh", 6002}};
  struct Case {
    const char* name;
    const char16_t* url;
    bool flagged;
    const std::vector<MenuLine>* menu;
  };
  // "T:\SOL" is compared with the folder path "t:\sol" set in the loop, so the match must ignore
  // case. T:\deploy\site lies below a target's folder but gets the shorter menu, with its target
  // given in the URL.
  const Case cases[] = {
      {"outside any target", u"file://T:\\plain?type=Folders", false, &outside},
      {"a target's folder", u"file://T:\\proj\\one\\sub?type=Folders", false, &targetFolder},
      {"below a deploy folder, shown under its target",
       u"file://T:\\deploy\\site?type=Folders&target=T:\\work\\deploy.qxt", false, &inTarget},
      {"the solution folder in other case", u"file://T:\\SOL?type=Folders", true, &solution},
      {"below the solution", u"file://T:\\sol\\App?type=Folders", true, &belowSolution},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IUB_ProviderItem> folder;
    ASSERT_EQ(S_OK, FP_CreateFolderItem(Services(), c.url, IID_IUB_ProviderItem, reinterpret_cast<void**>(folder.Out())));
    InterfacePtr<IQxFolderQuilletExt> flag;
    ASSERT_EQ(S_OK, folder->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(flag.Out())));
    // The folder path is set for the unflagged items as well, so that their ordinary menus show
    // that the path alone changes nothing and the flag is what counts.
    flag->SetFolderPath(u"t:\\sol");
    if (c.flagged) flag->SetFlag(1);
    EXPECT_EQ(*c.menu, Commands(folder.Get()));
    // The folder path does not outlast its case: it is emptied before the item is released.
    flag->SetFolderPath(u"");
  }
  // Outside the full environment no folder is in a target.
  workspace.reset();
  // The order matters: the workspace and the painter were made from this host's services, so both
  // go before the host does.
  painter.reset();
  m_host.reset();
  StartFileHost(0x2);
  fakes::PainterRegistration reducedPainter(Services());
  // The same target over the same folder as in the full environment. With flags 0x2 the folder
  // below it must nevertheless get the menu for folders outside any target.
  fakes::FakeWorkspace reducedWorkspace(Services(), {{u"T:\\work\\one.qxt", u"T:\\proj\\one", false, nullptr}});
  InterfacePtr<IUB_ProviderItem> folder;
  ASSERT_EQ(S_OK, FP_CreateFolderItem(Services(), u"file://T:\\proj\\one\\sub", IID_IUB_ProviderItem,
                                      reinterpret_cast<void**>(folder.Out())));
  EXPECT_EQ(outside, Commands(folder.Get()));
}

TEST_F(FileProviderTest, AFlaggedFolderFlagsItsFilesNode) {
  StartFileHost(0x1);
  MakeFolder("sol/App");
  InterfacePtr<IUB_ProviderItem> folder;
  ASSERT_EQ(S_OK, FP_CreateFolderItem(Services(), u"file://T:\\sol", IID_IUB_ProviderItem,
                                      reinterpret_cast<void**>(folder.Out())));
  // Both values run on one folder item, with 0 first, so the 1 found in the second round must come
  // from the folder.
  for (BYTE flag : {BYTE{0}, BYTE{1}}) {
    SCOPED_TRACE(flag);
    InterfacePtr<IQxFolderQuilletExt> ext;
    folder->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(ext.Out()));
    ext->SetFlag(flag);
    // The "Files" node is fetched anew in each round, after SetFlag, so that it is made from a
    // folder that already has the flag.
    auto files = ChildOfType(folder.Get(), u"Files");
    ASSERT_TRUE(files);
    InterfacePtr<IQxFolderQuilletExt> filesFlag;
    files->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(filesFlag.Out()));
    // 9 is neither of the flags tested, so an answer that GetFlag did not write is noticed.
    BYTE answer = 9;
    filesFlag->GetFlag(&answer);
    EXPECT_EQ(flag, answer);
  }
}

}  // namespace
}  // namespace providerstest
