// file_provider_file_item_test.cpp - the file item: label, facts, icons from the file types of the registry
// and the shell-icon service, and its source-control state image and menu over a fake SCC client.
#include "fakes/painter_fakes.h"
#include "fakes/scc_fakes.h"
#include "fakes/workspace_fakes.h"
#include "file_provider_fixture.h"
#include "providers/file_items.h"

namespace providerstest {
namespace {

using Texts = std::vector<std::u16string>;

InterfacePtr<IUB_ProviderItem> MakeFileItem(IQX_ServiceContainer* services, const std::u16string& path,
                                            LONG icon = -1) {
  InterfacePtr<IUB_ProviderItem> item;
  std::u16string url = u"file://" + path + u"?type=File";
  EXPECT_EQ(S_OK, FP_CreateFileItem(services, Str(url.c_str()).Get(), icon, IID_IUB_ProviderItem,
                                    reinterpret_cast<void**>(item.Out())));
  return item;
}

TEST_F(FileProviderTest, FileLabelsFollowTheirPath) {
  StartFileHost(0x1);
  struct Case {
    const char16_t* path;
    std::u16string label;
  };
  // The two paths without an extension expect the whole path as their label, the others just the
  // file name. "Report (copy).txt" shows that the parentheses alone do not bring out the full
  // path.
  const Case cases[] = {
      {u"C:\\x\\notes.txt", u"notes.txt"},
      {u"C:\\x\\Report (copy)", u"C:\\x\\Report (copy)"},
      {u"C:\\x\\Report (copy)s", u"C:\\x\\Report (copy)s"},
      {u"C:\\x\\Report (copy).txt", u"Report (copy).txt"},
      {u"notes.txt", u"notes.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    auto item = MakeFileItem(Services(), c.path, 7);
    EXPECT_EQ(c.label, Property(item.Get(), u"Label"));
    EXPECT_EQ(u"File", Property(item.Get(), u"Type"));
    EXPECT_EQ(7, LongProperty(item.Get(), u"ImageIndex")) << "an icon given is kept";
    EXPECT_EQ(7, LongProperty(item.Get(), u"SelectedImageIndex"));
    // Starts at -1 so that a call that never writes the answer cannot pass for "no children".
    LONG has = -1;
    item->HasChildren(&has);
    EXPECT_EQ(0, has);
  }
}

TEST_F(FileProviderTest, FileSizeDateAndReadOnly) {
  StartFileHost(0x1);
  MakeFile("facts/five.txt", "12345");
  MakeFile("facts/locked.txt", "");
  SetLocalTime("facts/five.txt", 2023, 11, 30, 8, 5, 0);
  ASSERT_TRUE(SetFileAttributesW(Path(u"facts\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  struct Case {
    const char16_t* name;
    std::u16string size;
    std::u16string attributes;
    std::u16string date;
  };
  // A question mark stands for a date that is not known beforehand, because the file is written
  // during the run. The missing file expects three empty texts, while the empty one expects "0
  // bytes".
  const Case cases[] = {
      {u"facts\\five.txt", u"5 bytes", u"", u"2023-11-30 08:05:00"},
      {u"facts\\locked.txt", u"0 bytes", u"Read Only", u"?"},
      {u"facts\\missing.txt", u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    auto item = MakeFileItem(Services(), Path(c.name));
    EXPECT_EQ(c.size, Property(item.Get(), u"Size"));
    EXPECT_EQ(c.attributes, Property(item.Get(), u"Attributes"));
    const std::u16string date = Property(item.Get(), u"Modification Date");
    // For an unknown date just the length is checked: 10 characters of date, a space and 8 of time
    // make 19.
    EXPECT_EQ(c.date == u"?" ? 19u : c.date.size(), date.size());
    if (c.date != u"?") {
      EXPECT_EQ(c.date, date);
    }
  }
  // Windows does not delete a read-only file, so the attribute is taken off again before the test
  // ends.
  SetFileAttributesW(Path(u"facts\\locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Writes the default value of a key under HKEY_CLASSES_ROOT, which is what a null value name
// means, and creates the key if needed. The size is in bytes and includes the terminator:
// "cmdfile" takes (7 + 1) * 2 = 16. A failed ASSERT leaves just this helper, and the calling test
// goes on.
void SetClassesText(const std::u16string& key, const std::u16string& value) {
  HKEY opened = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened,
                                           nullptr));
  RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(opened);
}

// Finds the place of a shared image by its GUID, passed as raw bytes. The container must already
// offer the image list service; -1 is left when FindKey writes no index.
LONG KeyIndex(IQX_ServiceContainer* services, const GUID& key) {
  InterfacePtr<IQX_ImageListService> images;
  services->QueryService(IID_IQX_ImageListService, reinterpret_cast<void**>(images.Out()));
  LONG index = -1;
  images->FindKey(reinterpret_cast<const BYTE*>(&key), &index);
  return index;
}

TEST_F(FileProviderTest, FileIconsFromTheFileTypesOrTheSharedFallbacks) {
  StartFileHost(0x1);
  // The icon file: a module with an icon of the test's own.
  HMODULE iconFile = LoadLibraryW(u"QXLIB190.dll");
  ASSERT_TRUE(iconFile);
  // Gives the module an icon with resource number 8003. In a DefaultIcon text a negative number
  // after the comma means a resource number, not a position, so "-8003" leads here.
  platform::RegisterIcon(iconFile, 8003, {16, 16});
  // Three file types with less and less to go on: .cmd leads to a type with icon file and number,
  // .bat to one with a file but no number, and .nfo to a type without a DefaultIcon key.
  SetClassesText(u".cmd", u"cmdfile");
  SetClassesText(u"cmdfile\\DefaultIcon", u"QXLIB190.dll,-8003");
  SetClassesText(u".bat", u"batfile");
  SetClassesText(u"batfile\\DefaultIcon", u"QXLIB190.dll");
  SetClassesText(u".nfo", u"nfofile");
  InterfacePtr<IQX_ShellIconService> shell;
  ASSERT_EQ(S_OK, Services()->QueryService(IID_IQX_ShellIconService, reinterpret_cast<void**>(shell.Out())));
  // The index the shell-icon service gives for the same file and number; the .cmd item must arrive
  // at exactly this one.
  LONG typeIcon = -1;
  ASSERT_EQ(S_OK, shell->GetIconImage(u"QXLIB190.dll", -8003, &typeIcon));

  Items items;
  for (const char16_t* name : {u"a.txt", u"b.TXT", u"c", u"d.jsp", u"e.JSP", u"f.cmd", u"g.bat", u"h.nfo"})
    items.push_back(MakeFileItem(Services(), Path(name)));
  // Looked up once the items exist but before their ImageIndex is read, so the shared images must
  // already be in the list by then.
  const LONG file = KeyIndex(Services(), {0xB6932FF1, 0x0F6E, 0x11D3, {0x80, 0xF7, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xD8}});
  const LONG page = KeyIndex(Services(), {0xDAE75590, 0x65B4, 0x4B73, {0x9A, 0x49, 0x78, 0x39, 0x3D, 0xE9, 0x42, 0x31}});
  ASSERT_GE(file, 0);
  ASSERT_GE(page, 0);
  EXPECT_NE(file, page);
  EXPECT_NE(typeIcon, file);
  // In the order of the names above: .txt in either case and the name without extension share the
  // file image, .jsp in either case the page image. Only .cmd gets its type's icon; .bat and .nfo
  // fall back to the file image.
  const std::vector<LONG> expected = {file, file, file, page, page, typeIcon, file, file};
  std::vector<LONG> images;
  for (const auto& item : items) images.push_back(LongProperty(item.Get(), u"ImageIndex"));
  EXPECT_EQ(expected, images);
  // Each fallback took one place in the list: later files find it again.
  HIMAGELIST list = nullptr;
  InterfacePtr<IQX_ImageListService> imageList;
  Services()->QueryService(IID_IQX_ImageListService, reinterpret_cast<void**>(imageList.Out()));
  imageList->GetSmallImageList(reinterpret_cast<void**>(&list));
  const int count = ImageList_GetImageCount(list);
  auto more = MakeFileItem(Services(), Path(u"later.txt"));
  auto morePage = MakeFileItem(Services(), Path(u"later.jsp"));
  EXPECT_EQ(count, ImageList_GetImageCount(list));
  FreeLibrary(iconFile);
}

// One answer of the fake client, as status word and multiple-checkout setting, with the state
// image and menu it must lead to. An empty scc means that the row checks the image alone.
struct SccCase {
  const char* name;
  LONG status;
  LONG multiple;
  LONG stateImage;
  std::vector<MenuLine> scc;  // the source-control entries, in order
};

TEST_F(FileProviderTest, FileStateImagesAndMenusUnderSourceControl) {
  StartFileHost(0x1);
  MakeFile("proj/one/a.txt", "x");
  const std::u16string path = Path(u"proj\\one\\a.txt");
  fakes::PainterRegistration painter(Services());
  // The target is bound to the folder that holds a.txt, which places the file inside the
  // workspace.
  fakes::FakeWorkspace workspace(Services(), {{u"T:\\work\\one.qxt", u"T:\\proj\\one", false, nullptr}});
  fakes::Scc().workspaceHasClient = true;
  const MenuLine properties = {u"P&roperties...", 20025};
  const std::vector<MenuLine> mine = {{u"Get Latest Version...", 20104, false, false},
                                      {u"Check &Out...", 1624, false, false},
                                      {u"Check &In...", 1622},
                                      {u"Undo Check Out...", 20023, true},
                                      {u"Remove from Source Control...", 20030, true, false},
                                      {u"Show Di&fferences...", 1632},
                                      {u"Show History...", 20036},
                                      {u"SCC Properties...", 20110, false, false},
                                      {u"Refresh Status", 20058, true}};
  // The menu for a file that another user has out. Just the last field of Check Out differs
  // between rows: it is true for 0x5 with multiple checkout on, and false for 0xD, where the other
  // user's checkout is exclusive.
  auto other = [](bool checkOut) {
    return std::vector<MenuLine>{{u"Get Latest Version...", 20104},
                                 {u"Check &Out...", 1624, false, checkOut},
                                 {u"Check &In...", 1622, false, false},
                                 {u"Undo Check Out...", 20023, true, false},
                                 {u"Remove from Source Control...", 20030, true, false},
                                 {u"Show Di&fferences...", 1632},
                                 {u"Show History...", 20036},
                                 {u"SCC Properties...", 20110, false, false},
                                 {u"Refresh Status", 20058, true}};
  };
  const std::vector<MenuLine> add = {{u"Add to Source Control...", 20028}, {u"Refresh Status", 20058, true}};
  // Neighbouring rows differ in little, to show what tips the choice: 0x5 moves from image 2 to 12
  // when multiple checkout is on, but 0xD stays at 2. The deleted row, 0x41, still has the
  // controlled bit 0x1 and yet expects the same image and menu as a file that is not controlled.
  const SccCase cases[] = {
      {"checked out by me", 0x1001, 0, 1, mine},
      {"checked out by me, out of date kept", 0x5001, 0, 8, mine},
      {"by another user, single", 0x5, 0, 2, other(false)},
      {"by another user, multiple", 0x5, 1, 12, other(true)},
      {"by another user exclusively", 0xD, 1, 2, other(false)},
      {"by me and another, multiple", 0x1005, 1, 11, {}},
      {"controlled", 0x1, 0, 4, {}},
      {"controlled, out of date", 0x21, 0, 5, {}},
      {"not controlled", 0, 0, 3, add},
      {"deleted", 0x41, 0, 3, add},
  };
  for (const SccCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both answers are in place before the item is made, so it does not matter whether the item
    // asks for them at once or later.
    fakes::Scc().status = c.status;
    fakes::Scc().multipleCheckout = c.multiple;
    auto item = MakeFileItem(Services(), path);
    EXPECT_EQ(c.stateImage, LongProperty(item.Get(), u"StateImageIndex"));
    if (c.scc.empty()) continue;
    // Gives true for 0x5 and false for both 0 and 0x41. Rename and Delete carry the opposite in
    // their last field.
    const bool controlled = c.status != 0 && !(c.status & 0x40);
    std::vector<MenuLine> expected;
    // Asks SysOpenFile for the real answer instead of assuming one; when it returns zero, no Edit
    // line is expected.
    if (SysOpenFile(path.c_str(), 0)) expected.push_back({u"&Edit", 20103, true});
    expected.push_back({u"Rena&me", 20101, false, !controlled});
    expected.push_back({u"&Delete", 20105, true, !controlled});
    expected.push_back({u"&Build", 20102});
    expected.push_back({u"De&ploy", 20092, true});
    expected.insert(expected.end(), c.scc.begin(), c.scc.end());
    expected.push_back(properties);
    EXPECT_EQ(expected, Commands(item.Get()));
  }
}

TEST_F(FileProviderTest, FileMenusWithoutSourceControlAndFlagged) {
  StartFileHost(0x1);
  MakeFile("loose/a.txt", "x");
  const std::u16string path = Path(u"loose\\a.txt");
  auto item = MakeFileItem(Services(), path);
  // Starts as S_OK, so the E_FAIL expected below can only come from reading the property.
  HRESULT result = S_OK;
  LongProperty(item.Get(), u"StateImageIndex", &result);
  EXPECT_EQ(E_FAIL, result) << "no painter, no state image";
  // Compared with a file inside a target, Build, Deploy and all source-control lines are gone.
  std::vector<MenuLine> expected;
  if (SysOpenFile(path.c_str(), 0)) expected.push_back({u"&Edit", 20103, true});
  expected.push_back({u"Rena&me", 20101});
  expected.push_back({u"&Delete", 20105, true});
  expected.push_back({u"P&roperties...", 20025});
  EXPECT_EQ(expected, Commands(item.Get()));
  InterfacePtr<IQxFolderQuilletExt> flag;
  ASSERT_EQ(S_OK, item->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(flag.Out())));
  // The same item has just shown its normal menu, so the flag must take effect when the commands
  // are asked for; it replaces the whole menu with two entries.
  flag->SetFlag(1);
  EXPECT_EQ((std::vector<MenuLine>{{u"View/Edit in Quillet", 6026, true}, {u"Open Containing Folder", 6007}}),
            Commands(item.Get()));
}

}  // namespace
}  // namespace providerstest
