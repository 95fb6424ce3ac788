// Global memory blocks and the clipboard: ownership of data, text conversions, registered formats and
// delayed rendering.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "message_recorder.h"

namespace {

// Checks global memory blocks and then the clipboard that passes them around. TextBlock and
// AnsiBlock make movable blocks holding terminated text; a successful SetClipboardData hands such
// a block over, after which the test must not free it. UnicodeOf copies text out of a block under
// a short lock. Data can be set while the clipboard is open, and emptying it makes the window it
// was opened with the owner, the one asked later for delayed formats.
HGLOBAL TextBlock(std::u16string_view text) {
  // One unit more than the text for the null, and the size is in bytes: "first" takes (5 + 1) * 2
  // = 12.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  auto* target = static_cast<char16_t*>(GlobalLock(block));
  text.copy(target, text.size());
  // string_view::copy adds no terminator, and readers of text formats look for one.
  target[text.size()] = 0;
  GlobalUnlock(block);
  return block;
}

HGLOBAL AnsiBlock(const char* text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  // Copies the null along with the text.
  std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
  GlobalUnlock(block);
  return block;
}

std::u16string UnicodeOf(HANDLE block) {
  // Copies up to the first null before unlocking, so the result stays valid after the block moves
  // or is freed. The block still belongs to whoever held it.
  std::u16string text(static_cast<const char16_t*>(GlobalLock(block)));
  GlobalUnlock(block);
  return text;
}

TEST(GlobalMemory, MovableBlocksLockAndMoveFixedBlocksAreTheirAddress) {
  // GPTR asks for a fixed, zero-filled block, whose handle can be used as a pointer directly.
  HGLOBAL fixed = GlobalAlloc(GPTR, 16);
  ASSERT_NE(nullptr, fixed);
  EXPECT_EQ(fixed, GlobalLock(fixed)) << "a fixed block is its own address";
  EXPECT_EQ(0, static_cast<const char*>(fixed)[15]) << "zero-filled";
  EXPECT_EQ(fixed, GlobalHandle(fixed));

  HGLOBAL movable = GlobalAlloc(GHND, 8);
  ASSERT_NE(nullptr, movable);
  void* address = GlobalLock(movable);
  ASSERT_NE(nullptr, address);
  EXPECT_NE(movable, address);
  EXPECT_EQ(movable, GlobalHandle(address));
  // Locks nest: this second one raises the count to 2, so two unlocks are needed before the block
  // may move.
  EXPECT_NE(nullptr, GlobalLock(movable));
  EXPECT_EQ(2u, GlobalFlags(movable) & GMEM_LOCKCOUNT);
  EXPECT_EQ(nullptr, GlobalReAlloc(movable, 4096, GMEM_MOVEABLE)) << "locked blocks do not move";
  EXPECT_TRUE(GlobalUnlock(movable)) << "still locked once";
  // The last unlock returns FALSE although it worked; NO_ERROR tells it from the unlock after it,
  // which fails with ERROR_NOT_LOCKED.
  EXPECT_FALSE(GlobalUnlock(movable));
  EXPECT_EQ(static_cast<DWORD>(NO_ERROR), GetLastError());
  EXPECT_FALSE(GlobalUnlock(movable));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_LOCKED), GetLastError());
  // Growing from 8 to 4096 bytes may move the memory, so the old address must not be used again;
  // the added part is zeroed, as its last byte shows.
  EXPECT_EQ(movable, GlobalReAlloc(movable, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT)) << "the handle stays";
  EXPECT_EQ(4096u, GlobalSize(movable));
  EXPECT_EQ(0, static_cast<const char*>(GlobalLock(movable))[4095]);
  GlobalUnlock(movable);

  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  EXPECT_EQ(nullptr, GlobalLock(empty)) << "a movable block of no size is discarded";
  EXPECT_TRUE(GlobalFlags(empty) & GMEM_DISCARDED);

  // GlobalFree returns null on success and hands the handle back on failure.
  for (HGLOBAL block : {fixed, movable, empty}) EXPECT_EQ(nullptr, GlobalFree(block));
  for (HGLOBAL stale : {fixed, movable}) {
    EXPECT_EQ(stale, GlobalFree(stale)) << "a stale handle is refused, not freed twice";
    EXPECT_EQ(nullptr, GlobalLock(stale));
    EXPECT_EQ(0u, GlobalSize(stale));
    // Goes with the GlobalSize call just above, whose 0 alone would not say why it failed.
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  }
}

class ClipboardTest : public recorder::Recorder {
 protected:
  void TearDown() override {
    // Emptying also frees the blocks a test left on the clipboard, so the next test starts without
    // them. It can message the owner window, so it comes before the base class's teardown.
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    Recorder::TearDown();
  }
};

TEST_F(ClipboardTest, TextFormatsAreMadeFromEachOther) {
  struct Case {
    const char* name;
    UINT setFormat;
    UINT getFormat;
  };
  const Case cases[] = {{"unicode as ansi", CF_UNICODETEXT, CF_TEXT},
                        {"ansi as unicode", CF_TEXT, CF_UNICODETEXT},
                        {"ansi as oem", CF_TEXT, CF_OEMTEXT},
                        {"unicode as unicode", CF_UNICODETEXT, CF_UNICODETEXT}};
  HWND window = Create(WS_POPUP);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenClipboard(window));
    ASSERT_TRUE(EmptyClipboard());
    // The same text both ways: the accented letter is U+00E9 in UTF-16 and the single byte E9 in
    // the ANSI block.
    HGLOBAL data = c.setFormat == CF_UNICODETEXT ? TextBlock(u"caf\u00e9 list") : AnsiBlock("caf\xe9 list");
    // Success returns the handle passed in, and from here on the clipboard owns the block.
    EXPECT_EQ(data, SetClipboardData(c.setFormat, data));
    ASSERT_TRUE(CloseClipboard());
    // Needs no open clipboard, and counts formats that can be converted from the one set.
    EXPECT_TRUE(IsClipboardFormatAvailable(c.getFormat));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
    ASSERT_TRUE(OpenClipboard(window));
    // The handle stays the clipboard's property: it is locked and read here, never freed.
    HANDLE got = GetClipboardData(c.getFormat);
    ASSERT_NE(nullptr, got);
    if (c.getFormat == CF_UNICODETEXT) {
      EXPECT_EQ(u"caf\u00e9 list", UnicodeOf(got));
    } else {
      EXPECT_STREQ("caf\xe9 list", static_cast<const char*>(GlobalLock(got)));
      GlobalUnlock(got);
    }
    EXPECT_EQ(got, GetClipboardData(c.getFormat)) << "the clipboard keeps what it made";
    CloseClipboard();
  }
  // Closing does not give up ownership, which came from opening with this window and then
  // emptying.
  EXPECT_EQ(window, GetClipboardOwner());
}

TEST_F(ClipboardTest, DataBelongsToTheClipboardUntilEmptied) {
  HWND window = Create(WS_POPUP);
  EXPECT_EQ(nullptr, SetClipboardData(CF_UNICODETEXT, nullptr)) << "closed";
  EXPECT_EQ(static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN), GetLastError());
  EXPECT_FALSE(CloseClipboard());
  ASSERT_TRUE(OpenClipboard(window));
  EmptyClipboard();
  HGLOBAL first = TextBlock(u"first");
  HGLOBAL second = TextBlock(u"second");
  SetClipboardData(CF_UNICODETEXT, first);
  // Setting a format again replaces its data and frees the earlier block, so first is a stale
  // handle from here on.
  SetClipboardData(CF_UNICODETEXT, second);
  EXPECT_EQ(static_cast<UINT>(GMEM_INVALID_HANDLE), GlobalFlags(first)) << "replaced data is freed";
  UINT custom = RegisterClipboardFormatW(u"Orvanta Gridlet Object");
  // Registered formats lie from 0xC000 up, apart from the standard ones.
  EXPECT_GE(custom, 0xC000u);
  EXPECT_EQ(custom, RegisterClipboardFormatW(u"orvanta gridlet OBJECT")) << "names ignore case";
  WCHAR name[64];
  EXPECT_EQ(22, GetClipboardFormatNameW(custom, name, 64));
  EXPECT_EQ(std::u16string(u"Orvanta Gridlet Object"), name);
  EXPECT_EQ(0, GetClipboardFormatNameW(CF_TEXT, name, 64)) << "standard formats have no registered name";
  HGLOBAL url = TextBlock(u"qx://item");
  SetClipboardData(custom, url);
  std::vector<UINT> formats;
  // Starts from 0 and passes in the format returned last, until 0 marks the end; the clipboard
  // must be open for this.
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) formats.push_back(f);
  EXPECT_EQ((std::vector<UINT>{CF_UNICODETEXT, custom, CF_TEXT, CF_OEMTEXT}), formats)
      << "set formats in order, then the converted text formats";
  EXPECT_EQ(4, CountClipboardFormats());
  EXPECT_EQ(u"qx://item", UnicodeOf(GetClipboardData(custom)));
  EmptyClipboard();
  EXPECT_EQ(static_cast<UINT>(GMEM_INVALID_HANDLE), GlobalFlags(second));
  EXPECT_EQ(static_cast<UINT>(GMEM_INVALID_HANDLE), GlobalFlags(url));
  EXPECT_EQ(0, CountClipboardFormats());
  CloseClipboard();
}

TEST_F(ClipboardTest, AnotherThreadCannotOpenItMeanwhile) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Starts as TRUE so that the check fails unless the thread really was refused.
  BOOL opened = TRUE;
  DWORD error = 0;
  std::thread other([&] {
    opened = OpenClipboard(nullptr);
    // The last error is kept per thread, so it has to be read on the thread that failed.
    error = GetLastError();
  });
  other.join();
  EXPECT_FALSE(opened);
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), error);
  EXPECT_TRUE(OpenClipboard(nullptr)) << "the same thread may open it again";
  CloseClipboard();
}

TEST_F(ClipboardTest, DelayedFormatsAreRenderedByTheOwnerWhenAsked) {
  HWND owner = Create(WS_POPUP);
  int renders = 0;
  SetHook([&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message != WM_RENDERFORMAT) return false;
    ++renders;
    // The owner does not open the clipboard here, since the reader that asked for the data holds
    // it open.
    SetClipboardData(static_cast<UINT>(wParam), TextBlock(u"rendered late"));
    *result = 0;
    return true;
  });
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  // Null data promises the format: it counts as available, and the owner is asked for it on first
  // read.
  SetClipboardData(CF_UNICODETEXT, nullptr);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  // Opening without emptying leaves the owner in place, so it can still be asked to render.
  OpenClipboard(nullptr);
  EXPECT_EQ(u"rendered late", UnicodeOf(GetClipboardData(CF_UNICODETEXT)));
  GetClipboardData(CF_UNICODETEXT);
  EXPECT_EQ(1, renders) << "rendered once, then kept";
  CloseClipboard();
  // Drops what was recorded so far, so the count below covers the emptying that follows.
  Clear();
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
  auto lost = std::count_if(Log().begin(), Log().end(),
                            [&](const recorder::Received& r) { return r.hwnd == owner && r.message == WM_DESTROYCLIPBOARD; });
  EXPECT_EQ(1, lost) << "the old owner learns it lost the clipboard";
}

}  // namespace
