// The picture the rich-text document gives an image: the image's own pixels, its transparent ones white, as the
// 16 colours of a 4-bit bitmap read bottom-up.
#include <gtest/gtest.h>
#include <qxshr190.h>
#include <qxshr190/image_lists.h>
#include <win/resources.h>

#include <functional>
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
  auto paragraphs = [&] {
    RtfText rtf{};
    PL_AppendRtfTreeParagraphs(pool, tree, &rtf);
    std::u16string text = rtf.text ? rtf.text : u"";
    qxlib::browser::RtfFree(pool, &rtf);
    return text;
  };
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

}  // namespace
