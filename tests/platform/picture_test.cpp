// Pictures and the pixels of memory DCs: OleLoadPicture on GIF and BMP data, rendering into a memory DC,
// copies between DCs and onto windows as automation reads them; themes and window sizing by automation.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <automation.h>
#include <win/picture.h>
#include <win/uxtheme.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Canvas::Rows compares pixels with these exact values, so the test pictures use no shades in
// between.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Output callback for giflib: UserData is the vector handed to EGifOpen. It returns the full count
// because giflib takes anything less as a failed write.
int Append(GifFileType* gif, const GifByteType* data, int count) {
  auto* out = static_cast<std::vector<BYTE>*>(gif->UserData);
  out->insert(out->end(), data, data + count);
  return count;
}

// One image of 4 x 2 with a white, red, green, blue table: rows "RGBW" and "WTTB" (T the transparent index 0
// when asked for), placed at (1, 1) on a 6 x 4 screen.
std::vector<BYTE> SmallGif(bool transparent, bool interlaced = false) {
  std::vector<BYTE> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Append, &error);
  // Selects GIF89a, the version that knows the graphics control extension used for transparency
  // below.
  EGifSetGifVersion(gif, true);
  const GifColorType colours[] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  // The screen descriptor keeps its own copy of the colour table, so the map can be freed right
  // after.
  EGifPutScreenDesc(gif, 6, 4, 2, 0, map);
  GifFreeMapObject(map);
  // The graphics control block applies to the image that follows it, so it has to be written
  // before the image descriptor.
  if (transparent) {
    GraphicsControlBlock control{};
    control.TransparentColor = 0;
    GifByteType bytes[4];
    EGifGCBToExtension(&control, bytes);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, bytes);
  }
  // The null colour map makes the image use the screen's table, where index 0 is white, 1 red, 2
  // green and 3 blue.
  EGifPutImageDesc(gif, 1, 1, 4, 2, interlaced, nullptr);
  // Interlaced files store row 0 in the first pass and row 1 in the last.
  GifPixelType rows[2][4] = {{1, 2, 3, 0}, {0, 0, 0, 3}};
  EGifPutLine(gif, rows[0], 4);
  EGifPutLine(gif, rows[1], 4);
  // Closing writes the end of the file and frees the encoder, so the bytes are complete only after
  // this call.
  EGifCloseFile(gif, &error);
  return out;
}

// A bitmap file of the given bit count, 3 x 2: top row red, green, blue; bottom row white.
std::vector<BYTE> SmallBmp(int bits, bool topDown) {
  const COLORREF rows[2][3] = {{kRed, kGreen, kBlue}, {kWhite, kWhite, kWhite}};
  // The position in this array is the pixel value that the 4-bit and 8-bit files store, so red is
  // 1 and blue is 3.
  const COLORREF palette[] = {kWhite, kRed, kGreen, kBlue};
  int colours = bits <= 8 ? 4 : 0;
  // Rows are padded to whole groups of 4 bytes. Three pixels of 24 bits are 72 bits, (72 + 31) /
  // 32 = 3 groups, so 12 bytes; at 4 bits they are 12 bits and take one group.
  int stride = ((3 * bits + 31) / 32) * 4;
  // The pixels follow the 14-byte file header, the 40-byte info header and 4 bytes per palette
  // entry: offset 54 without a palette, 70 with one.
  size_t offset = 54 + static_cast<size_t>(colours) * 4;
  std::vector<BYTE> out(offset + static_cast<size_t>(stride) * 2, 0);
  // Writes the lowest n bytes of v, lowest first, as bitmap headers need whatever the host's byte
  // order.
  auto put = [&](size_t at, DWORD v, int n) {
    for (int i = 0; i < n; ++i) out[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  // Fields not written here stay zero from the vector's fill, among them the compression field,
  // where zero means plain uncompressed rows.
  put(2, static_cast<DWORD>(out.size()), 4);
  put(10, static_cast<DWORD>(offset), 4);
  put(14, 40, 4);
  put(18, 3, 4);
  // A negative height marks rows stored from the top down; a positive one means the bottom row
  // comes first.
  put(22, static_cast<DWORD>(topDown ? -2 : 2), 4);
  put(26, 1, 2);
  put(28, static_cast<DWORD>(bits), 2);
  put(46, static_cast<DWORD>(colours), 4);
  // A palette entry is stored blue, green, red, while a COLORREF has red in its lowest byte, so
  // the two ends are swapped.
  for (int i = 0; i < colours; ++i)
    put(54 + i * 4, GetBValue(palette[i]) | (GetGValue(palette[i]) << 8) | (GetRValue(palette[i]) << 16), 4);
  for (int row = 0; row < 2; ++row) {
    BYTE* line = out.data() + offset + static_cast<size_t>(stride) * (topDown ? row : 1 - row);
    for (int x = 0; x < 3; ++x) {
      COLORREF c = rows[row][x];
      if (bits <= 8) {
        int index = static_cast<int>(std::find(std::begin(palette), std::end(palette), c) - std::begin(palette));
        int bit = x * bits;
        // The leftmost pixel goes into the high bits. At 4 bits red (1) is shifted by 4 and green
        // (2) by 0, making the first byte 0x12; blue starts the next byte as 0x30. At 8 bits the
        // shift is 0.
        line[bit / 8] |= static_cast<BYTE>(index << (8 - bits - bit % 8));
      } else {
        // A 32-bit pixel has a fourth byte, which stays zero.
        BYTE* p = line + x * (bits / 8);
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
      }
    }
  }
  return out;
}

// Loads a picture from bytes through a memory stream. A negative size stands for the length of the
// data; the block is one byte longer, so that size and not the end of the block marks where the
// picture stops.
HRESULT Load(const std::vector<BYTE>& bytes, IPicture** picture, LONG size = -1) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, which frees it on its last release, so nothing here calls
  // GlobalFree.
  EXPECT_EQ(S_OK, CreateStreamOnHGlobal(block, TRUE, &stream));
  if (size < 0) size = static_cast<LONG>(bytes.size());
  HRESULT hr = OleLoadPicture(stream, size, FALSE, IID_IPicture, reinterpret_cast<void**>(picture));
  stream->Release();
  return hr;
}

// A memory DC with a 32-bit bitmap filled with a colour.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill) {
    HDC screen = GetDC(nullptr);
    m_dc = CreateCompatibleDC(screen);
    // Made from the screen DC: a new memory DC holds a one-pixel monochrome bitmap, and a bitmap
    // compatible with it would have no colours.
    m_bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    m_previous = SelectObject(m_dc, m_bitmap);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(m_dc, &all, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    // The old bitmap is selected back first because a bitmap should not be deleted while a DC
    // still holds it.
    SelectObject(m_dc, m_previous);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  // A copy would delete the same DC and bitmap a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC Dc() const { return m_dc; }
  // The canvas's rows, one letter a pixel: W, R, G, B or '?'.
  std::string Rows(int width, int height) const {
    std::string out;
    for (int y = 0; y < height; ++y) {
      if (y) out += '|';
      for (int x = 0; x < width; ++x) {
        COLORREF c = GetPixel(m_dc, x, y);
        // Black comes out as 'K', which lets tests on a black canvas see pixels that were not
        // drawn. A position outside the bitmap reads as CLR_INVALID and gives '?'.
        out += c == kWhite ? 'W' : c == kRed ? 'R' : c == kGreen ? 'G' : c == kBlue ? 'B' : c == 0 ? 'K' : '?';
      }
    }
    return out;
  }

 private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_previous;
};

// Renders the whole picture right way up at (x, y) with its own size in pixels.
void RenderWhole(IPicture* picture, HDC dc, int x, int y, int cx, int cy) {
  OLE_XSIZE_HIMETRIC width = 0;
  OLE_YSIZE_HIMETRIC height = 0;
  picture->get_Width(&width);
  picture->get_Height(&height);
  // Picture coordinates grow upwards, so the source starts at the top edge, height, and runs down
  // by -height. A positive height from 0 would draw it upside down.
  EXPECT_EQ(S_OK, picture->Render(dc, x, y, cx, cy, 0, height, width, -height, nullptr));
}

TEST(Pictures, GifAndBmpDecodeToTheirPixels) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    int width, height;
    const char* rows;  // rendered on black
  };
  // On the black canvas a transparent pixel stays 'K', so "RGBW" becomes "RGBK". The interlaced
  // and the top-down file must give the same rows as their plain forms, which shows that the
  // stored row order is undone.
  const Case kCases[] = {
      {"GIF", SmallGif(false), 4, 2, "RGBW|WWWB"},
      {"GIF, transparent index kept", SmallGif(true), 4, 2, "RGBK|KKKB"},
      {"interlaced GIF", SmallGif(false, true), 4, 2, "RGBW|WWWB"},
      {"24-bit bitmap", SmallBmp(24, false), 3, 2, "RGB|WWW"},
      {"32-bit bitmap, top-down", SmallBmp(32, true), 3, 2, "RGB|WWW"},
      {"8-bit bitmap", SmallBmp(8, false), 3, 2, "RGB|WWW"},
      {"4-bit bitmap", SmallBmp(4, false), 3, 2, "RGB|WWW"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    IPicture* picture = nullptr;
    ASSERT_EQ(S_OK, Load(c.bytes, &picture));
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    EXPECT_EQ(S_OK, picture->get_Width(&width));
    EXPECT_EQ(S_OK, picture->get_Height(&height));
    // Hundredths of a millimetre at 96 pixels an inch.
    EXPECT_EQ(MulDiv(c.width, 2540, 96), width);
    EXPECT_EQ(MulDiv(c.height, 2540, 96), height);
    SHORT type = 0;
    EXPECT_EQ(S_OK, picture->get_Type(&type));
    EXPECT_EQ(PICTYPE_BITMAP, type);
    Canvas canvas(c.width, c.height, RGB(0, 0, 0));
    RenderWhole(picture, canvas.Dc(), 0, 0, c.width, c.height);
    EXPECT_EQ(c.rows, canvas.Rows(c.width, c.height));
    // A count of 0 shows that the test held the last reference and that rendering kept none.
    EXPECT_EQ(0u, picture->Release());
  }
}

TEST(Pictures, OtherDataIsRefused) {
  auto cut = SmallGif(false);
  cut.resize(cut.size() - 6);
  auto rle = SmallBmp(8, false);
  rle[30] = 1;  // BI_RLE8
  auto bmpCut = SmallBmp(24, false);
  // The whole file is 54 + 2 * 12 = 78 bytes, so 60 leaves 6 bytes of pixels, half of the first
  // stored row.
  bmpCut.resize(60);
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  };
  // The 25-byte GIF is the 6-byte signature, the 7-byte screen descriptor and four colours of 3
  // bytes, so it ends just before the image.
  const Case kCases[] = {
      {"no picture at all", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"GIF cut inside its image", cut},
      {"GIF screen without image", std::vector<BYTE>(cut.begin(), cut.begin() + 25)},
      {"compressed bitmap", rle},
      {"bitmap cut inside its rows", bmpCut},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Starts as a non-null value that is never used as an object, so the check below proves that a
    // failed load clears it.
    IPicture* picture = reinterpret_cast<IPicture*>(1);
    EXPECT_EQ(E_FAIL, Load(c.bytes, &picture));
    EXPECT_EQ(nullptr, picture);
  }
  IPicture* picture = nullptr;
  auto gif = SmallGif(false);
  // This block has no spare byte, because size 0 below reads to the end of the stream.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, gif.size());
  std::memcpy(GlobalLock(block), gif.data(), gif.size());
  GlobalUnlock(block);
  IStream* stream = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(block, TRUE, &stream));
  // Asking for the wrong interface must leave the stream usable, since the next call loads from it
  // without a seek.
  EXPECT_EQ(E_NOINTERFACE, OleLoadPicture(stream, 0, FALSE, IID_IStream, reinterpret_cast<void**>(&picture)));
  EXPECT_EQ(S_OK, OleLoadPicture(stream, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture)))
      << "size 0 reads the whole stream";
  ASSERT_NE(nullptr, picture);
  picture->Release();
  stream->Release();
}

TEST(Pictures, RenderingScalesFlipsAndLeavesTransparentPixels) {
  IPicture* picture = nullptr;
  ASSERT_EQ(S_OK, Load(SmallGif(true), &picture));
  OLE_XSIZE_HIMETRIC width = 0;
  OLE_YSIZE_HIMETRIC height = 0;
  picture->get_Width(&width);
  picture->get_Height(&height);
  {
    // Each source pixel covers a 2 x 2 square. The transparent ones leave the canvas white, which
    // is why the end of the top rows and the start of the lower rows read 'W'.
    Canvas canvas(8, 4, kWhite);
    RenderWhole(picture, canvas.Dc(), 0, 0, 8, 4);
    EXPECT_EQ("RRGGBBWW|RRGGBBWW|WWWWWWBB|WWWWWWBB", canvas.Rows(8, 4)) << "twice the size";
  }
  {
    // The flipped picture starts at (2, 1). Its lower row, three transparent pixels and a blue
    // one, comes first and changes just the last column; its upper row follows as red, green, blue
    // and a transparent pixel that leaves the green canvas.
    Canvas canvas(6, 3, kGreen);
    // A positive source height turns the picture upside down.
    EXPECT_EQ(S_OK, picture->Render(canvas.Dc(), 2, 1, 4, 2, 0, 0, width, height, nullptr));
    EXPECT_EQ("GGGGGG|GGGGGB|GGRGBG", canvas.Rows(6, 3));
  }
  Canvas canvas(2, 2, kWhite);
  EXPECT_EQ(E_INVALIDARG, picture->Render(nullptr, 0, 0, 4, 2, 0, height, width, -height, nullptr));
  // A target width of 0 is refused as an argument error, not treated as nothing to draw.
  EXPECT_EQ(E_INVALIDARG, picture->Render(canvas.Dc(), 0, 0, 0, 2, 0, height, width, -height, nullptr));
  picture->Release();
}

TEST(Pictures, PixelsAreCopiedBetweenMemoryDcs) {
  Canvas source(4, 4, kRed);
  RECT corner{0, 0, 2, 2};
  HBRUSH blue = CreateSolidBrush(kBlue);
  FillRect(source.Dc(), &corner, blue);
  DeleteObject(blue);
  Canvas target(5, 5, kWhite);
  // The source corner is blue for x and y of 0 and 1, so copying from (1, 1) brings over a single
  // blue pixel, which lands at (2, 2). Of the 4 x 4 asked for, 3 x 3 fits in the target.
  EXPECT_TRUE(BitBlt(target.Dc(), 2, 2, 4, 4, source.Dc(), 1, 1, SRCCOPY));
  EXPECT_EQ("WWWWW|WWWWW|WWBRR|WWRRR|WWRRR", target.Rows(5, 5)) << "cut at the target's edge";
  // The target is 5 wide, so x = 5 is the first column outside it.
  EXPECT_EQ(static_cast<COLORREF>(CLR_INVALID), GetPixel(target.Dc(), 5, 0));
  EXPECT_EQ(static_cast<COLORREF>(CLR_INVALID), GetPixel(target.Dc(), -1, 0));
  EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, source.Dc(), 0, 0, SRCCOPY));
}

class WindowPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window = CreateWindowExW(0, u"STATIC", u"canvas", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, m_window);
  }
  // Runs after a failed test as well, and destroying the window takes any child still on it along.
  void TearDown() override { DestroyWindow(m_window); }
  HWND m_window = nullptr;
};

TEST_F(WindowPictures, AutomationReadsWhatWasCopiedOntoAWindow) {
  automation::WindowCanvas shown;
  EXPECT_FALSE(automation::ReadWindowCanvas(m_window, &shown)) << "nothing copied yet";
  Canvas red(3, 3, kRed), blue(3, 3, kBlue);
  // The child is one pixel larger each way than the pictures copied to it, so the pixel at (3, 3)
  // shows what an uncopied place reads as.
  HWND child = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 10, 10, 4, 4, m_window, nullptr, nullptr,
                               nullptr);
  HDC dc = GetDC(child);
  // Taken before the copy, so the recorded paint time cannot be earlier than this.
  DWORD before = GetTickCount();
  BitBlt(dc, 0, 0, 3, 3, red.Dc(), 0, 0, SRCCOPY);
  ASSERT_TRUE(automation::ReadWindowCanvas(child, &shown));
  EXPECT_EQ(4, shown.width);
  EXPECT_EQ(4, shown.height);
  EXPECT_EQ(kRed, shown.PixelAt(2, 2));
  EXPECT_EQ(kWhite, shown.PixelAt(3, 3)) << "not copied";
  ASSERT_EQ(1u, shown.paintTimes.size());
  EXPECT_GE(shown.paintTimes[0], before);
  auto redDigest = shown.digest;
  BitBlt(dc, 0, 0, 3, 3, blue.Dc(), 0, 0, SRCCOPY);
  ASSERT_TRUE(automation::ReadWindowCanvas(child, &shown));
  EXPECT_EQ(kBlue, shown.PixelAt(0, 0));
  EXPECT_NE(redDigest, shown.digest);
  EXPECT_EQ(2u, shown.paintTimes.size());
  // Covers the same 3 x 3 pixels as the first copy, so the content is back to what it was. The
  // digest must depend on the pixels and not on the number or times of the copies.
  BitBlt(dc, 0, 0, 3, 3, red.Dc(), 0, 0, SRCCOPY);
  ASSERT_TRUE(automation::ReadWindowCanvas(child, &shown));
  EXPECT_EQ(redDigest, shown.digest) << "the same picture, the same digest";
  ReleaseDC(child, dc);
  DestroyWindow(child);
  EXPECT_FALSE(automation::ReadWindowCanvas(child, &shown)) << "gone with its window";
}

TEST_F(WindowPictures, ThemesAndSizesAsAPersonSetsThem) {
  EXPECT_EQ(u"", automation::WindowTheme(m_window));
  EXPECT_EQ(S_OK, SetWindowTheme(m_window, u"Explorer", nullptr));
  EXPECT_EQ(u"Explorer", automation::WindowTheme(m_window));
  // A null name takes the theme off again, so the window reads as it did before the first call.
  EXPECT_EQ(S_OK, SetWindowTheme(m_window, nullptr, nullptr));
  EXPECT_EQ(u"", automation::WindowTheme(m_window));
  EXPECT_EQ(E_INVALIDARG, SetWindowTheme(nullptr, u"Explorer", nullptr));

  ASSERT_TRUE(automation::ResizeWindow(m_window, 320, 240));
  // Measured with the frame, so ResizeWindow sets the outer size of the window and not that of its
  // client area.
  RECT rect{};
  GetWindowRect(m_window, &rect);
  EXPECT_EQ(320, rect.right - rect.left);
  EXPECT_EQ(240, rect.bottom - rect.top);
  ASSERT_TRUE(automation::MaximizeWindow(m_window));
  EXPECT_TRUE(IsZoomed(m_window));
  EXPECT_FALSE(automation::ResizeWindow(nullptr, 10, 10));
}

}  // namespace
