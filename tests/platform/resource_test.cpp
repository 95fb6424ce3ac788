// Module resources: string tables, raw data, icons, cursors, bitmaps and the binary dialog template.
#include <windows.h>

#include <gtest/gtest.h>
#include <win/built_resources.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// These tests register resources under made-up module handles through the platform calls, then
// read them back with the ordinary Win32 functions and check texts, bytes, handles and error
// codes. The common entries are registered once, before any test runs, under 0x5300. Tests that
// need a module of their own use 0x5301 or 0x5302, while the build-on-first-use test adds id 14 to
// the common module. Nothing is registered under 0x5399, so lookups there end in the error for a
// module without resources.
HINSTANCE ResourceModule() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5300)); }
HINSTANCE Unknown() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5399)); }

// The lambda is called at once, during static initialization, so the entries exist before main
// starts the tests. The registry behind these calls must therefore be usable that early. The value
// true only gives the constant something to hold.
const bool kResourceRegistered = [] {
  platform::RegisterStrings(ResourceModule(), {{3300, u"Browser options"}, {3301, u"Set root"}, {17, u""}});
  platform::RegisterData(ResourceModule(), RT_RCDATA, 12, {1, 2, 3, 4});
  platform::RegisterData(ResourceModule(), u"TEMPLATES", u"Script", {'a', 'b'});
  // 16 * 16 pixels of 4 bytes make 1024 bytes, the size the image test expects back from
  // DescribeImage.
  platform::RegisterIcon(ResourceModule(), 101, {16, 16, std::vector<BYTE>(16 * 16 * 4, 0xFF)});
  platform::RegisterCursor(ResourceModule(), u"DRAGCOPY", {32, 32, {}});
  platform::RegisterBitmap(ResourceModule(), 201, {64, 16, {}});
  return true;
}();

TEST(Strings, LoadStringCopiesTruncatesOrPoints) {
  WCHAR buffer[32];
  // The result counts characters without the closing null: 7 + 1 + 7 = 15.
  EXPECT_EQ(15, LoadStringW(ResourceModule(), 3300, buffer, 32));
  EXPECT_EQ(std::u16string(u"Browser options"), buffer);
  // A buffer of 5 leaves room for four characters and the null, and the result is the cut length,
  // not the full 15.
  EXPECT_EQ(4, LoadStringW(ResourceModule(), 3300, buffer, 5));
  EXPECT_EQ(std::u16string(u"Brow"), buffer);
  const WCHAR* readOnly = nullptr;
  // With a size of 0 the buffer argument is taken as the address of a pointer, which receives the
  // stored text itself. Stored strings need not end in a null, so the next check builds its copy
  // from the returned length of 8.
  EXPECT_EQ(8, LoadStringW(ResourceModule(), 3301, reinterpret_cast<LPWSTR>(&readOnly), 0));
  EXPECT_EQ(std::u16string(u"Set root"), std::u16string(readOnly, 8));

  struct Missing {
    HINSTANCE module;
    UINT id;
    DWORD error;
  };
  for (auto m : {Missing{ResourceModule(), 9999, ERROR_RESOURCE_NAME_NOT_FOUND}, Missing{Unknown(), 3300, ERROR_RESOURCE_DATA_NOT_FOUND}}) {
    SCOPED_TRACE(m.id);
    // The buffer and the last error are set to other values first, so the checks prove that the
    // failing call itself wrote the null and the error code.
    buffer[0] = u'x';
    SetLastError(0);
    EXPECT_EQ(0, LoadStringW(m.module, m.id, buffer, 32));
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ(m.error, GetLastError());
  }
  // Zero is also the length of a registered empty text, so the return value alone does not tell it
  // from a missing id.
  EXPECT_EQ(0, LoadStringW(ResourceModule(), 17, buffer, 32)) << "an empty string";
}

TEST(RawResources, FindLoadLockAndSize) {
  struct Case {
    LPCWSTR name;
    LPCWSTR type;
    std::vector<BYTE> bytes;
  };
  // The text "#12" means the same as the number 12, and names and types match without regard to
  // case: "script" finds the entry registered as "Script".
  const Case cases[] = {{MAKEINTRESOURCEW(12), RT_RCDATA, {1, 2, 3, 4}},
                        {u"#12", RT_RCDATA, {1, 2, 3, 4}},
                        {u"script", u"templates", {'a', 'b'}}};
  for (const auto& c : cases) {
    HRSRC found = FindResourceW(ResourceModule(), c.name, c.type);
    ASSERT_TRUE(found);
    // The size is asserted before the bytes are read, because the comparison below reads exactly
    // this many from the data pointer.
    ASSERT_EQ(c.bytes.size(), SizeofResource(ResourceModule(), found));
    auto* data = static_cast<const BYTE*>(LockResource(LoadResource(ResourceModule(), found)));
    ASSERT_TRUE(data);
    EXPECT_EQ(c.bytes, std::vector<BYTE>(data, data + c.bytes.size()));
  }
  struct Missing {
    HINSTANCE module;
    LPCWSTR name;
    LPCWSTR type;
    DWORD error;
  };
  // The error tells which level of the lookup failed: the name within a known type, the type
  // within a known module, or the module as a whole.
  const Missing missing[] = {{ResourceModule(), MAKEINTRESOURCEW(13), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
                             {ResourceModule(), MAKEINTRESOURCEW(12), RT_HTML, ERROR_RESOURCE_TYPE_NOT_FOUND},
                             {Unknown(), MAKEINTRESOURCEW(12), RT_RCDATA, ERROR_RESOURCE_DATA_NOT_FOUND}};
  for (const auto& m : missing) {
    SetLastError(0);
    EXPECT_EQ(nullptr, FindResourceW(m.module, m.name, m.type));
    EXPECT_EQ(m.error, GetLastError());
  }
  EXPECT_EQ(nullptr, LoadResource(ResourceModule(), reinterpret_cast<HRSRC>(0x1234))) << "not a resource handle";
  EXPECT_EQ(0u, SizeofResource(ResourceModule(), reinterpret_cast<HRSRC>(0x1234)));
}

TEST(RawResources, DataBuiltOnFirstUseIsBuiltOnceAndReadsLikeStoredData) {
  int built = 0;
  // The builder holds a reference to the local counter, so it must not run after this test
  // returns. The plain registration under the same id further down replaces it.
  platform::RegisterData(ResourceModule(), RT_RCDATA, 14, std::function<std::vector<BYTE>()>([&built] {
                           ++built;
                           return std::vector<BYTE>{5, 6, 7};
                         }));
  HRSRC found = FindResourceW(ResourceModule(), MAKEINTRESOURCEW(14), RT_RCDATA);
  ASSERT_TRUE(found);
  EXPECT_EQ(0, built) << "finding the resource does not build it";
  // The size cannot be known without the bytes, so this call may already run the builder. The
  // count is checked after the size query and both loads, which together must build once.
  EXPECT_EQ(3u, SizeofResource(ResourceModule(), found));
  auto* data = static_cast<const BYTE*>(LockResource(LoadResource(ResourceModule(), found)));
  ASSERT_TRUE(data);
  EXPECT_EQ((std::vector<BYTE>{5, 6, 7}), std::vector<BYTE>(data, data + 3));
  EXPECT_EQ(data, LockResource(LoadResource(ResourceModule(), found))) << "the data stays put";
  EXPECT_EQ(1, built);
  // Registered again as plain data, the entry holds those bytes and is never built.
  platform::RegisterData(ResourceModule(), RT_RCDATA, 14, std::vector<BYTE>{8});
  // The handle found before the second registration stays valid and now reads the new entry: one
  // byte, 8.
  EXPECT_EQ(1u, SizeofResource(ResourceModule(), found));
  EXPECT_EQ(8, *static_cast<const BYTE*>(LockResource(LoadResource(ResourceModule(), found))));
  EXPECT_EQ(1, built);
}

TEST(RawResources, StringTablesAreStoredInBlocksOfSixteen) {
  // 3300 / 16 + 1 = block 207, where 3300 is the fifth string.
  HRSRC block = FindResourceW(ResourceModule(), MAKEINTRESOURCEW(207), RT_STRING);
  ASSERT_TRUE(block);
  auto* words = static_cast<const WORD*>(LockResource(LoadResource(ResourceModule(), block)));
  size_t at = 0;
  // A block is a run of 16 entries, each a length word followed by that many characters with no
  // null. Block 207 covers ids 3296 to 3311. The four ids before 3300 are unregistered and hold
  // just a zero length, so each step adds 1 + 0 and the text starts at word 4.
  for (int skipped = 0; skipped < 4; ++skipped) at += 1 + words[at];
  ASSERT_EQ(15, words[at]);
  EXPECT_EQ(std::u16string(u"Browser options"), std::u16string(reinterpret_cast<const char16_t*>(words + at + 1), 15));
}

TEST(RawResources, BlocksAndDialogsReadAfterLaterRegistrationsShowThem) {
  // A module of its own: the strings and the dialog change under it as modules register again.
  HINSTANCE module = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5302));
  // The block is found and loaded afresh on each call, so the result shows the registrations made
  // so far. A missing block gives an empty vector, on which at(1) throws instead of reading past
  // the end.
  auto block = [&] {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(101), RT_STRING);  // ids 1600 to 1615
    auto* words = found ? static_cast<const WORD*>(LockResource(LoadResource(module, found))) : nullptr;
    std::vector<std::u16string> texts;
    for (size_t at = 0; words && texts.size() < 16; at += 1 + words[at])
      texts.emplace_back(reinterpret_cast<const char16_t*>(words + at + 1), words[at]);
    return texts;
  };
  auto caption = [&] {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(40), RT_DIALOG);
    auto* bytes = found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
    if (!bytes) return std::u16string(u"(none)");
    // Extended form: 26 bytes of header, then menu, class and caption, each a word 0 when empty.
    auto* words = reinterpret_cast<const char16_t*>(bytes + 26);
    // The two skipped words are the menu and the class, which is right only while both are empty,
    // as in the dialogs registered here. The caption is then read up to its null.
    return std::u16string(words + 2);
  };
  platform::RegisterStrings(module, {{1601, u"first"}});
  platform::RegisterDialog(module, 40, {WS_POPUP | WS_CAPTION, 0, 0, 0, 50, 20, u"Before"});
  EXPECT_EQ(u"first", block().at(1));
  EXPECT_EQ(u"Before", caption());
  platform::RegisterStrings(module, {{1603, u"third"}});
  // Registering strings merges by id: 1601 gets a new text while 1603 from the call before stays.
  // 1615 is the last id of the block and lands at index 15.
  platform::RegisterStrings(module, {{1601, u"again"}, {1615, u"last"}});
  platform::RegisterDialog(module, 40, {WS_POPUP | WS_CAPTION, 0, 0, 0, 50, 20, u"After"});
  std::vector<std::u16string> texts = block();
  ASSERT_EQ(16u, texts.size());
  EXPECT_EQ(u"again", texts[1]);
  EXPECT_EQ(u"third", texts[3]);
  EXPECT_EQ(u"last", texts[15]);
  EXPECT_EQ(u"", texts[0]);
  EXPECT_EQ(u"After", caption());
  platform::UnregisterResources(module);
}

TEST(Images, IconsCursorsAndBitmaps) {
  HICON icon = LoadIconW(ResourceModule(), MAKEINTRESOURCEW(101));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon, LoadIconW(ResourceModule(), u"#101")) << "icons from resources are shared";
  platform::ImageInfo info;
  ASSERT_TRUE(platform::DescribeImage(icon, &info));
  EXPECT_EQ(static_cast<UINT>(IMAGE_ICON), info.type);
  EXPECT_EQ(16, info.width);
  EXPECT_EQ(1024u, info.pixels->size());
  EXPECT_TRUE(DestroyIcon(icon)) << "destroying a shared icon is harmless";
  EXPECT_TRUE(platform::DescribeImage(icon, nullptr));

  // The stored icon is 16 pixels wide. Asked for at 48 without LR_SHARED, it comes back as a
  // separate handle that belongs to the caller, so destroying it really ends it, unlike the shared
  // one above.
  HANDLE large = LoadImageW(ResourceModule(), MAKEINTRESOURCEW(101), IMAGE_ICON, 48, 48, 0);
  ASSERT_TRUE(large);
  EXPECT_NE(large, icon);
  platform::DescribeImage(large, &info);
  EXPECT_EQ(48, info.width);
  EXPECT_TRUE(DestroyIcon(static_cast<HICON>(large)));
  EXPECT_FALSE(platform::DescribeImage(large, nullptr));
  // Destroying the same handle twice fails the second time, and the error is the cursor one even
  // for an icon.
  SetLastError(0);
  EXPECT_FALSE(DestroyIcon(static_cast<HICON>(large)));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE), GetLastError());

  EXPECT_TRUE(LoadCursorW(ResourceModule(), u"dragcopy"));
  EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), LoadCursorW(nullptr, IDC_WAIT));
  EXPECT_NE(LoadCursorW(nullptr, IDC_WAIT), LoadCursorW(nullptr, IDC_ARROW));
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  SetCursor(wait);
  // SetCursor returns the cursor it replaces, so this call reads back the one just set and also
  // clears it.
  EXPECT_EQ(wait, SetCursor(nullptr));
  // A system image is one shared handle however it is asked for, and an icon and a cursor of one number differ.
  EXPECT_EQ(wait, LoadImageW(nullptr, u"#32514", IMAGE_CURSOR, 0, 0, 0));
  EXPECT_EQ(wait, LoadImageW(nullptr, IDC_WAIT, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
  EXPECT_EQ(LoadIconW(nullptr, IDI_APPLICATION), LoadIconW(nullptr, IDI_APPLICATION));
  // IDI_APPLICATION and IDC_ARROW are both number 32512, so the image type has to be part of what
  // identifies a shared image.
  EXPECT_NE(static_cast<HANDLE>(LoadIconW(nullptr, IDI_APPLICATION)), LoadCursorW(nullptr, IDC_ARROW));
  // This fails only if the destroy reports success and the handle is gone afterwards. Refusing the
  // destroy and accepting it without effect both pass.
  EXPECT_FALSE(DestroyCursor(wait) && !platform::DescribeImage(wait, nullptr)) << "a shared cursor outlives its destroy";
  EXPECT_EQ(wait, LoadCursorW(nullptr, IDC_WAIT));

  HBITMAP a = LoadBitmapW(ResourceModule(), MAKEINTRESOURCEW(201));
  HBITMAP b = LoadBitmapW(ResourceModule(), MAKEINTRESOURCEW(201));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b) << "each bitmap load is the caller's own";
  EXPECT_TRUE(platform::ReleaseImage(a));
  EXPECT_TRUE(platform::ReleaseImage(b));

  struct Missing {
    HINSTANCE module;
    LPCWSTR name;
    UINT type;
    UINT flags;
    DWORD error;
  };
  // In the third row LR_LOADFROMFILE makes the name a file path instead of a resource name. In the
  // last row icon 101 exists, so the error comes from the image type 7 alone.
  const Missing missing[] = {{ResourceModule(), MAKEINTRESOURCEW(999), IMAGE_ICON, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
                             {Unknown(), MAKEINTRESOURCEW(101), IMAGE_ICON, 0, ERROR_RESOURCE_DATA_NOT_FOUND},
                             {ResourceModule(), u"C:\\icons\\a.ico", IMAGE_ICON, LR_LOADFROMFILE, ERROR_FILE_NOT_FOUND},
                             {ResourceModule(), MAKEINTRESOURCEW(101), 7, 0, ERROR_INVALID_PARAMETER}};
  for (const auto& m : missing) {
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadImageW(m.module, m.name, m.type, 0, 0, m.flags));
    EXPECT_EQ(m.error, GetLastError());
  }
}

TEST(DialogTemplates, BinaryFormRoundTrips) {
  platform::DialogTemplate dialog{WS_POPUP | WS_CAPTION | DS_SETFONT, WS_EX_CONTROLPARENT, 1, 2, 150, 90,
                                  u"Select Directory", u"MS Shell Dlg", 9, u"", 33,
                                  {{u"Static", -1, u"#101", SS_ICON, 5, 5, 20, 20},
                                   {u"SysTreeView32", 1001, u"", WS_BORDER, 5, 30, 140, 50, WS_EX_CLIENTEDGE},
                                   {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON, 95, 5, 50, 14}}};
  HINSTANCE module = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5301));
  platform::RegisterDialog(module, 3302, dialog);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(3302), RT_DIALOG);
  ASSERT_TRUE(found);
  auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  WORD version, signature;
  // Copying with memcpy reads the words without assuming how the byte pointer is aligned.
  std::memcpy(&version, bytes, 2);
  std::memcpy(&signature, bytes + 2, 2);
  EXPECT_EQ(1, version);
  EXPECT_EQ(0xFFFF, signature) << "the extended form";
  // The classic form, written by hand, is read too: one Edit control, no font.
  std::vector<WORD> classic;
  // A DWORD goes in low word first, which is its little-endian layout in memory.
  auto put32 = [&](DWORD v) {
    classic.push_back(LOWORD(v));
    classic.push_back(HIWORD(v));
  };
  put32(WS_POPUP | WS_VISIBLE);
  put32(0);
  // In order: one control, x, y, width 100, height 40, no menu, the default class, then the
  // caption "T" with its null. DS_SETFONT is not in the style, so no font fields follow.
  for (WORD w : {WORD(1), WORD(0), WORD(0), WORD(100), WORD(40), WORD(0), WORD(0), WORD('T'), WORD(0)})
    classic.push_back(w);
  // Each control must start on a DWORD boundary. The header has 4 + 9 = 13 words, so one zero word
  // is added and the control begins at word 14.
  if (classic.size() % 2) classic.push_back(0);
  put32(WS_CHILD | WS_TABSTOP);
  put32(0);
  // Position, size and id 77 come first. 0xFFFF says that the class is given as a number, and 0x81
  // is the one for Edit. Then come the text "x" with its null and a zero for no creation data.
  for (WORD w : {WORD(4), WORD(4), WORD(60), WORD(12), WORD(77), WORD(0xFFFF), WORD(0x81), WORD('x'), WORD(0), WORD(0)})
    classic.push_back(w);
  HWND made = CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(classic.data()), nullptr,
                                         [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_TRUE(made);
  HWND edit = GetDlgItem(made, 77);
  ASSERT_TRUE(edit);
  WCHAR name[16];
  GetClassNameW(edit, name, 16);
  EXPECT_EQ(std::u16string(u"Edit"), name);
  GetWindowTextW(edit, name, 16);
  EXPECT_EQ(std::u16string(u"x"), name);
  GetWindowTextW(made, name, 16);
  EXPECT_EQ(std::u16string(u"T"), name);
  // The window is visible because the template's own style has WS_VISIBLE; creating a modeless
  // dialog does not show it otherwise.
  EXPECT_TRUE(IsWindowVisible(made));
  DestroyWindow(made);
}

}  // namespace
