// The picture the rich-text document gives an image: the image's own pixels, its transparent ones white, as the
// 16 colours of a 4-bit bitmap read bottom-up.
#include <gtest/gtest.h>
#include <qxshr190.h>
#include <qxshr190/image_lists.h>
#include <win/resources.h>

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

TEST(RtfPicture, CarriesTheImagesPixels) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  std::vector<BYTE> strip;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      COLORREF colour = StripColour(x, y);
      strip.insert(strip.end(), {GetBValue(colour), GetGValue(colour), GetRValue(colour), 0xFF});
    }
  platform::RegisterBitmap(instance, kStripBitmap, {32, 16, strip});
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
  ASSERT_EQ(0, ShrImageListAddMasked(list, instance, kStripBitmap, kMask));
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

}  // namespace
