// The picture the rich-text document gives an image: the image's own pixels, its transparent ones white, as the
// 16 colours of a 4-bit bitmap read bottom-up.
#include <gtest/gtest.h>
#include <qxshr190.h>
#include <qxshr190/image_lists.h>
#include <win/resources.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "objectbrowser/browser_rtf.h"

namespace {

constexpr UINT kStripBitmap = 9169;
constexpr COLORREF kMask = RGB(255, 0, 255);

// Two 16 by 16 images side by side. The second: a red left half, a blue top-right quarter and the mask colour
// below it; a black diagonal over all of it.
COLORREF StripColour(int x, int y) {
  if (x < 16) return RGB(0, 255, 0);
  int ix = x - 16;
  if (ix == y) return RGB(0, 0, 0);
  if (ix < 8) return RGB(255, 0, 0);
  return y < 8 ? RGB(0, 0, 255) : kMask;
}

// Its index among the 16 colours of the picture; the mask shows the white it was drawn on.
int ExpectedIndex(int x, int y) {
  COLORREF colour = StripColour(16 + x, y);
  return colour == kMask ? 15 : colour == RGB(255, 0, 0) ? 9 : colour == RGB(0, 0, 255) ? 12 : 0;
}

std::vector<BYTE> HexBytes(std::u16string_view digits) {
  std::vector<BYTE> bytes;
  auto value = [](char16_t c) { return c <= u'9' ? c - u'0' : c - u'a' + 10; };
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    bytes.push_back(static_cast<BYTE>(value(digits[i]) * 16 + value(digits[i + 1])));
  return bytes;
}

// A list of the strip's two images.
HIMAGELIST StripList() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  std::vector<BYTE> strip;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      COLORREF colour = StripColour(x, y);
      strip.insert(strip.end(), {GetBValue(colour), GetGValue(colour), GetRValue(colour), 0xFF});
    }
  platform::RegisterBitmap(instance, kStripBitmap, {32, 16, strip});
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
  EXPECT_EQ(0, ShrImageListAddMasked(list, instance, kStripBitmap, kMask));
  return list;
}

std::u16string Picture(ShrPool* pool, HIMAGELIST list, int image) {
  LPWSTR picture = PL_RtfImagePicture(pool, list, image);
  std::u16string text = picture ? picture : u"";
  ShrHeapFree(pool, picture);
  return text;
}

// What a pane's tree writes into a document, as text.
std::u16string Paragraphs(ShrPool* pool, HWND tree) {
  RtfText rtf{};
  PL_AppendRtfTreeParagraphs(pool, tree, &rtf);
  std::u16string text = rtf.text ? rtf.text : u"";
  qxlib::browser::RtfFree(pool, &rtf);
  return text;
}

TEST(RtfPicture, CarriesTheImagesPixels) {
  HIMAGELIST list = StripList();
  ShrPool* pool = ShrHeapCreate(0);
  LPWSTR picture = PL_RtfImagePicture(pool, list, 1);
  ASSERT_NE(nullptr, picture);
  std::u16string_view text(picture);
  const std::u16string_view goal = u"\\picwgoal250\\pichgoal250 \\picbmp\\picbpp4 ";
  size_t hex = text.find(goal);
  ASSERT_NE(std::u16string_view::npos, hex);
  std::u16string_view digits = text.substr(hex + goal.size());
  std::vector<BYTE> bytes = HexBytes(digits.substr(0, digits.find(u'}')));
  ASSERT_EQ(94u + 104u + 128u + 6u, bytes.size());
  const BYTE* pixels = bytes.data() + 94 + 104;
  for (int row = 0; row < 16; ++row) {
    int y = 15 - row;  // bottom-up
    for (int x = 0; x < 16; ++x) {
      BYTE pair = pixels[row * 8 + x / 2];
      int index = x % 2 ? pair & 0x0F : pair >> 4;
      EXPECT_EQ(ExpectedIndex(x, y), index) << "x " << x << " y " << y;
    }
  }
  ShrHeapDestroy(pool);
  ImageList_Destroy(list);
}

// A pane's paragraphs show its lines' images as the list has them when the document is made: a picture made
// for an earlier document is not shown once the list has changed.
TEST(RtfPicture, PaneParagraphsShowTheListAsItIsNow) {
  HIMAGELIST list = StripList();
  HWND parent = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 300, parent, nullptr, nullptr,
                              nullptr);
  TreeView_SetImageList(tree, list, TVSIL_NORMAL);
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE;
  insert.item.pszText = const_cast<LPWSTR>(u"line");
  insert.item.iImage = 0;
  ASSERT_NE(nullptr, TreeView_InsertItem(tree, &insert));
  ShrPool* pool = ShrHeapCreate(0);
  auto paragraphs = [&] { return Paragraphs(pool, tree); };
  const std::u16string green = Picture(pool, list, 0), crossed = Picture(pool, list, 1);
  ASSERT_FALSE(green.empty());
  ASSERT_NE(green, crossed);
  const std::u16string first = paragraphs();
  EXPECT_NE(std::u16string::npos, first.find(green));
  EXPECT_EQ(first, paragraphs()) << "the same list, the same document";
  struct Change {
    const char* name;
    std::function<void()> make;
    const std::u16string& shown;
  };
  const Change changes[] = {
      {"copied over", [&] { ImageList_Copy(list, 0, list, 1, 0); }, crossed},
      {"added again", [&] {
         ImageList_Remove(list, -1);
         ShrImageListAddMasked(list, GetModuleHandleW(nullptr), kStripBitmap, kMask);
       }, green},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    change.make();
    const std::u16string now = paragraphs();
    EXPECT_NE(std::u16string::npos, now.find(change.shown));
    EXPECT_EQ(std::u16string::npos, now.find(&change.shown == &green ? crossed : green));
  }
  ShrHeapDestroy(pool);
  DestroyWindow(parent);
  ImageList_Destroy(list);
}

// A pane's lines as the document writes them: each name escaped whole, however its characters fall, and cut where
// the tree's text is cut for it; open lines' children a tab in. The pane reads the same whether the tree gives
// every text itself or its parent gives one.
std::map<HTREEITEM, std::u16string>& ToldTexts() {
  static std::map<HTREEITEM, std::u16string> texts;
  return texts;
}

LRESULT CALLBACK TellingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TVN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTVDISPINFOW*>(lParam);
    if (info->item.mask & TVIF_TEXT)
      lstrcpynW(info->item.pszText, ToldTexts()[info->item.hItem].c_str(), info->item.cchTextMax);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(RtfPicture, PaneParagraphsEscapeAndCutEachLinesText) {
  const std::u16string x400(400, u'x');
  struct Case {
    std::u16string text;
    std::string written;
  };
  const std::vector<Case> cases = {
      {u"", ""},
      {u"a", "a"},
      {u"u_object_00001", "u_object_00001"},
      {u"abcdefg", "abcdefg"},
      {u"abcdefgh", "abcdefgh"},
      {u"abcdefghi", "abcdefghi"},
      {u"\\abc", "\\\\abc"},
      {u"abcdefg{hij", "abcdefg\\{hij"},
      {u"abcdefgh}ij", "abcdefgh\\}ij"},
      {u"abcdefghijklmno\\", "abcdefghijklmno\\\\"},
      {u"del \u007f stays", "del \x7f stays"},
      {u"caf\u00e9 \u0080\u0416\uffff.", "caf\\u233? \\u128?\\u1046?\\u-1?."},
      {x400, std::string(400, 'x')},
      {x400 + u"y", std::string(400, 'x')},
      {x400 + u"{", std::string(400, 'x')},
      {u"x" + x400 + u"tail", std::string(400, 'x')},
  };
  WNDCLASSEXW parentClass{};
  parentClass.cbSize = sizeof(parentClass);
  parentClass.lpfnWndProc = TellingParentProc;
  parentClass.lpszClassName = u"RtfTellingParent";
  RegisterClassExW(&parentClass);
  HWND parent = CreateWindowExW(0, u"RtfTellingParent", u"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr,
                                nullptr);
  HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 300, parent, nullptr, nullptr,
                              nullptr);
  auto add = [&](HTREEITEM under, const std::u16string& text) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = under;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(text.c_str());
    return TreeView_InsertItem(tree, &insert);
  };
  // The cases at the top level, then each again under an open line; a closed line's child is not shown.
  std::string expected = "\\pard \r\n\\plain \\f1 \\fs16 ";
  for (const Case& one : cases) {
    ASSERT_NE(nullptr, add(TVI_ROOT, one.text));
    expected += " " + one.written + " \r\n\\par \r\n";
  }
  HTREEITEM open = add(TVI_ROOT, u"open");
  expected += " open \r\n\\par \r\n";
  for (const Case& one : cases) {
    add(open, one.text);
    expected += "\\tab  " + one.written + " \r\n\\par \r\n";
  }
  HTREEITEM closed = add(TVI_ROOT, u"closed");
  add(closed, u"hidden");
  expected += " closed \r\n\\par \r\n";
  TreeView_Expand(tree, open, TVE_EXPAND);
  ShrPool* pool = ShrHeapCreate(0);
  auto paragraphs = [&] { return text::ToUtf8(Paragraphs(pool, tree)); };
  EXPECT_EQ(expected, paragraphs());
  // The parent gives an open child's text (the same text): every line is then read by its own messages.
  HTREEITEM told = TreeView_GetChild(tree, open);
  for (int i = 0; i < 7; ++i) told = TreeView_GetNextSibling(tree, told);
  ToldTexts()[told] = cases[7].text;
  TVITEMW callback{};
  callback.mask = TVIF_TEXT;
  callback.hItem = told;
  callback.pszText = LPSTR_TEXTCALLBACKW;
  ASSERT_TRUE(TreeView_SetItem(tree, &callback));
  EXPECT_EQ(expected, paragraphs());
  ShrHeapDestroy(pool);
  DestroyWindow(parent);
  ToldTexts().clear();
}

}  // namespace
