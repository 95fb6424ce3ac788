// GDI on the null device: fixed text metrics, DrawText measuring, objects of every table, DC state and
// deletion of selected objects.
#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Checks GDI calls against exact numbers, which works because a font here has one fixed cell for
// its characters. A made-up module handle ties the resources registered at startup to the loads in
// the tests. The fixture gives each test its own screen DC and releases it afterwards, so what a
// test selects into it or sets on it need not be undone. Tests that need a surface create memory
// DCs, and they put the original bitmap back before deleting their own.
HINSTANCE GdiModule() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5300)); }
constexpr int kFontDialog = 400;
constexpr int kBitmap = 401;

// Runs while this file's globals are initialized, so the dialog and the bitmap are known before a
// test body loads them. The bool is just a place to hang the calls on.
const bool kGdiRegistered = [] {
  platform::RegisterDialog(GdiModule(), kFontDialog,
                           {WS_POPUP | DS_SETFONT, 0, 0, 0, 100, 50, u"Fonts", u"Tahoma", 10, u"", {}, {}});
  platform::RegisterBitmap(GdiModule(), kBitmap, {112, 16, {}});
  return true;
}();

class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override { m_dc = GetDC(nullptr); }
  void TearDown() override { ReleaseDC(nullptr, m_dc); }
  HDC m_dc = nullptr;
};

// A negative height asks for a character height, and the cell comes out taller: -16 gives 19 and
// -11 gives 13. A positive height is the cell itself, so 20 stays 20. The average width follows
// from the size unless one is given, as with the 4 in the last case.
TEST_F(GdiTest, FontsHaveFixedCellsThatDependOnTheirSize) {
  struct Case {
    const char* name;
    HFONT font;  // null: the DC's default
    LONG height, average;
  };
  LOGFONTW twelve{};
  twelve.lfHeight = -16;  // 12 points
  lstrcpyW(twelve.lfFaceName, u"Segoe UI");
  HFONT created = CreateFontIndirectW(&twelve);
  const Case cases[] = {{"system font", nullptr, 16, 7},
                        {"GUI font", static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), 13, 6},
                        {"12 points", created, 19, 9},
                        {"cell height", CreateFontW(20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial"), 20, 9},
                        {"given width", CreateFontW(-11, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial"), 13, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The null font leaves the DC as GetDC returned it, so that case measures the default font and
    // has nothing to put back.
    HGDIOBJ old = c.font ? SelectObject(m_dc, c.font) : nullptr;
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(m_dc, &tm));
    EXPECT_EQ(c.height, tm.tmHeight);
    EXPECT_EQ(c.average, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(m_dc, u"Library", 7, &size));
    EXPECT_EQ(7 * c.average, size.cx);
    EXPECT_EQ(c.height, size.cy);
    if (old) SelectObject(m_dc, old);
  }
  EXPECT_FALSE(GetTextExtentPoint32W(m_dc, nullptr, 3, nullptr));
  SIZE size{};
  // The last error is read straight after the failing call, before another API call can replace
  // it.
  EXPECT_FALSE(GetTextExtentPoint32W(reinterpret_cast<HDC>(0x1234), u"x", 1, &size));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST_F(GdiTest, DrawTextMeasuresLinesPrefixesAndWrapping) {
  SelectObject(m_dc, GetStockObject(DEFAULT_GUI_FONT));  // 6 by 13
  struct Case {
    const char* name;
    const char16_t* text;
    UINT format;
    LONG width;  // of the rectangle given
    LONG expectedWidth, expectedHeight;
  };
  // With cells of 6 by 13, "one two" takes 7 * 6 = 42 pixels. At a width of 40 each word gets its
  // own line and "three" sets the width, 30; at 42 the pair just fits, so the limit is inclusive
  // and two lines remain. A word wider than the rectangle is not broken but widens it. Under
  // DT_SINGLELINE a line break counts as one more character.
  const Case cases[] = {
      {"one line", u"Modification Date", DT_SINGLELINE, 500, 17 * 6, 13},
      {"prefix hidden", u"&Name", 0, 500, 4 * 6, 13},
      {"doubled prefix", u"A && B", 0, 500, 5 * 6, 13},
      {"no prefix", u"&Name", DT_NOPREFIX, 500, 5 * 6, 13},
      {"line breaks", u"a\r\nbbb\nc", 0, 500, 3 * 6, 3 * 13},
      {"breaks ignored on one line", u"a\nb", DT_SINGLELINE, 500, 3 * 6, 13},
      {"word wrap", u"one two three", DT_WORDBREAK, 40, 5 * 6, 3 * 13},
      {"wrap keeps what fits", u"one two three", DT_WORDBREAK, 42, 7 * 6, 2 * 13},
      {"long word widens", u"documentation", DT_WORDBREAK, 20, 13 * 6, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rectangle starts away from the origin, so a result that held a size instead of edges
    // would fail: "Modification Date" must end at 10 + 102 = 112.
    RECT rect{10, 20, 10 + c.width, 20};
    int height = DrawTextW(m_dc, c.text, -1, &rect, c.format | DT_CALCRECT);
    EXPECT_EQ(c.expectedHeight, height);
    EXPECT_EQ((RECT{10, 20, 10 + c.expectedWidth, 20 + c.expectedHeight}).right, rect.right);
    EXPECT_EQ(20 + c.expectedHeight, rect.bottom);
    // Without DT_CALCRECT the return value is still the full text height, although this rectangle
    // is just 5 high.
    RECT unchanged{0, 0, c.width, 5};
    EXPECT_EQ(c.expectedHeight, DrawTextW(m_dc, c.text, -1, &unchanged, c.format));
    EXPECT_EQ(c.width, unchanged.right) << "without DT_CALCRECT the rectangle stays";
  }
  RECT rect{0, 0, 100, 0};
  EXPECT_EQ(13, DrawTextW(m_dc, u"abcdef", 3, &rect, DT_CALCRECT));
  EXPECT_EQ(18, rect.right) << "only the count given";
}

TEST_F(GdiTest, ObjectsOfOtherTablesDescribeThemselves) {
  HWND dialog = CreateDialogParamW(GdiModule(), MAKEINTRESOURCEW(kFontDialog), nullptr, nullptr, 0);
  ASSERT_NE(nullptr, dialog);
  auto dialogFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  LOGFONTW font{};
  ASSERT_EQ(static_cast<int>(sizeof(LOGFONTW)), GetObjectW(dialogFont, sizeof(font), &font));
  EXPECT_EQ(std::u16string(u"Tahoma"), font.lfFaceName);
  // 10 * 96 / 72 is 13.33, rounded to 13; the minus sign marks a character height.
  EXPECT_EQ(-13, font.lfHeight) << "10 points at 96 pixels per inch";
  EXPECT_EQ(static_cast<DWORD>(OBJ_FONT), GetObjectType(dialogFont));
  // Deleting reports success without removing the font, which the size query on the next line
  // proves: with a null buffer GetObjectW returns the bytes needed.
  EXPECT_TRUE(DeleteObject(dialogFont)) << "shared dialog fonts stay";
  EXPECT_EQ(static_cast<int>(sizeof(LOGFONTW)), GetObjectW(dialogFont, 0, nullptr));
  DestroyWindow(dialog);

  // Win32 accepts a system colour index plus one in place of a brush handle; the one keeps colour
  // 0 apart from a null handle.
  auto windowBrush = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
  LOGBRUSH brush{};
  ASSERT_EQ(static_cast<int>(sizeof(LOGBRUSH)), GetObjectW(windowBrush, sizeof(brush), &brush));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), brush.lbColor);
  EXPECT_EQ(windowBrush, GetSysColorBrush(COLOR_WINDOW));
  RECT area{0, 0, 10, 10};
  EXPECT_EQ(1, FillRect(m_dc, &area, windowBrush));
  EXPECT_EQ(0, FillRect(m_dc, &area, reinterpret_cast<HBRUSH>(0x777777)));

  HBITMAP strip = LoadBitmapW(GdiModule(), MAKEINTRESOURCEW(kBitmap));
  BITMAP bitmap{};
  ASSERT_EQ(static_cast<int>(sizeof(BITMAP)), GetObjectW(strip, sizeof(bitmap), &bitmap));
  EXPECT_EQ(112, bitmap.bmWidth);
  EXPECT_EQ(16, bitmap.bmHeight);
  EXPECT_TRUE(DeleteObject(strip));
  EXPECT_EQ(0, GetObjectW(strip, sizeof(bitmap), &bitmap)) << "the loaded bitmap is gone";

  // A short buffer gets the leading bytes of the structure. lfHeight is the first LONG of
  // LOGFONTW, so four bytes hold exactly that field.
  BYTE partial[4] = {};
  LOGFONTW gui{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(gui), &gui);
  EXPECT_EQ(4, GetObjectW(GetStockObject(DEFAULT_GUI_FONT), 4, partial)) << "only as much as fits";
  EXPECT_EQ(gui.lfHeight, *reinterpret_cast<LONG*>(partial));
}

TEST_F(GdiTest, SelectedObjectsOutliveTheirDeletionUntilDeselected) {
  HDC memory = CreateCompatibleDC(m_dc);
  ASSERT_NE(nullptr, memory);
  EXPECT_EQ(static_cast<DWORD>(OBJ_MEMDC), GetObjectType(memory));
  HBITMAP canvas = CreateCompatibleBitmap(m_dc, 40, 30);
  // The bitmap the DC started with is kept, because selecting it again is how the canvas is
  // released further down.
  HGDIOBJ original = SelectObject(memory, canvas);
  ASSERT_NE(nullptr, original);
  HDC other = CreateCompatibleDC(m_dc);
  EXPECT_EQ(nullptr, SelectObject(other, canvas)) << "a bitmap is in one DC at a time";
  EXPECT_EQ(nullptr, SelectObject(m_dc, canvas)) << "window DCs take no bitmap";
  HPEN pen = CreatePen(PS_DASH, 2, RGB(1, 2, 3));
  HGDIOBJ oldPen = SelectObject(memory, pen);
  // Success here means the deletion is noted; the pen stays readable until oldPen takes its place
  // in the DC.
  EXPECT_TRUE(DeleteObject(pen));
  LOGPEN described{};
  EXPECT_EQ(static_cast<int>(sizeof(LOGPEN)), GetObjectW(pen, sizeof(described), &described)) << "still selected";
  EXPECT_EQ(RGB(1, 2, 3), described.lopnColor);
  SelectObject(memory, oldPen);
  EXPECT_EQ(0, GetObjectW(pen, sizeof(described), &described)) << "gone once deselected";

  EXPECT_EQ(RGB(255, 255, 255), SetBkColor(memory, RGB(9, 9, 9)));
  // Restoring applies the saved colour and mode and also drops the saved state, so the second
  // RestoreDC finds nothing to go back to.
  int saved = SaveDC(memory);
  SetBkColor(memory, RGB(7, 7, 7));
  SetBkMode(memory, TRANSPARENT);
  EXPECT_TRUE(RestoreDC(memory, saved));
  EXPECT_EQ(RGB(9, 9, 9), GetBkColor(memory));
  EXPECT_EQ(OPAQUE, GetBkMode(memory));
  EXPECT_FALSE(RestoreDC(memory, 1)) << "the saved state was used up";
  RECT clip{};
  EXPECT_EQ(SIMPLEREGION, GetClipBox(memory, &clip));
  EXPECT_EQ((RECT{0, 0, 40, 30}).right, clip.right) << "the selected bitmap is the surface";
  SelectObject(memory, original);
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteDC(other));
  EXPECT_FALSE(DeleteDC(memory));
  EXPECT_EQ(static_cast<COLORREF>(CLR_INVALID), SetBkColor(memory, 0)) << "a deleted DC";
  EXPECT_TRUE(DeleteObject(canvas));
  EXPECT_FALSE(DeleteObject(canvas));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_NE(0, GetObjectW(GetStockObject(BLACK_PEN), 0, nullptr)) << "stock objects stay";
}

TEST_F(GdiTest, DeviceCapsAndMulDivOfTheHeadlessScreen) {
  EXPECT_EQ(96, GetDeviceCaps(m_dc, LOGPIXELSY));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), GetDeviceCaps(m_dc, HORZRES));
  EXPECT_EQ(32, GetDeviceCaps(m_dc, BITSPIXEL));
  struct Case {
    int a, b, c, result;
  };
  // Results round to the nearest integer with halves going away from zero: 8 * 96 / 72 = 10.67
  // gives 11, and 3 / -2 = -1.5 gives -2. The product may exceed 32 bits as long as the quotient
  // fits, so 0x7FFFFFFF * 2 / 2 is exact, while a zero divisor or a quotient out of range gives
  // -1.
  const Case cases[] = {{8, 96, 72, 11},  {10, 96, 72, 13}, {-8, 96, 72, -11}, {1, 1, 2, 1},
                        {-1, 1, 2, -1},   {3, 1, -2, -2},   {5, 5, 0, -1},     {0x7FFFFFFF, 2, 1, -1},
                        {0x7FFFFFFF, 2, 2, 0x7FFFFFFF}};
  for (const auto& c : cases) EXPECT_EQ(c.result, MulDiv(c.a, c.b, c.c)) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(GdiTest, ReleasedWindowDcsForgetTheirState) {
  // The test takes a DC of its own, since TearDown still has to release m_dc.
  HDC dc = GetDC(nullptr);
  SetTextColor(dc, RGB(1, 1, 1));
  EXPECT_EQ(RGB(1, 1, 1), GetTextColor(dc));
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(static_cast<COLORREF>(CLR_INVALID), GetTextColor(dc));
  TEXTMETRICW tm;
  EXPECT_FALSE(GetTextMetricsW(dc, &tm));
}

TEST_F(GdiTest, AMemoryBitmapKeepsWhatIsFilledAndReadsBackAsSixteenColours) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 5, 2);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  RECT all{0, 0, 5, 2}, corner{0, 0, 2, 1};
  HBRUSH red = CreateSolidBrush(RGB(250, 10, 10));
  EXPECT_EQ(1, FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  EXPECT_EQ(1, FillRect(memory, &corner, red));
  // GetDIBits requires that the bitmap is not selected into a DC, so it is taken out before the
  // read.
  SelectObject(memory, previous);
  // BITMAPINFO has room for a single colour, whereas a 4-bit image comes with a table of sixteen.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[16];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biHeight = 2;
  info.header.biBitCount = 4;
  // Without bits only the header is filled; rows are padded to 32 bits.
  EXPECT_EQ(2, GetDIBits(memory, bitmap, 0, 2, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS));
  EXPECT_EQ(5, info.header.biWidth);
  // Five pixels of 4 bits are 20 bits, padded to 4 bytes a row; two rows make 8.
  EXPECT_EQ(8u, info.header.biSizeImage);
  BYTE bits[8] = {};
  EXPECT_EQ(2, GetDIBits(memory, bitmap, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS));
  // Bottom-up: the white row first, then the top row with two red pixels (colour 9) before white (15).
  const BYTE expected[8] = {0xFF, 0xFF, 0xF0, 0, 0x99, 0xFF, 0xF0, 0};
  EXPECT_EQ(0, std::memcmp(expected, bits, 8));
  // The brush was 250, 10, 10, so the colour read back is the table's entry for it and not the
  // exact value filled.
  EXPECT_EQ(255, info.colours[9].rgbRed);
  EXPECT_EQ(0, info.colours[9].rgbBlue);
  DeleteObject(red);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

}  // namespace
