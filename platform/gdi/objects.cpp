// objects.cpp - creating, describing and deleting fonts, brushes, pens, bitmaps and regions.
#include <algorithm>
#include <cstring>
#include <limits>

#include "gdi/gdi_table.h"
#include "win/error.h"
#include "win/resources.h"
#include "win/text.h"

using namespace platform::gdi;

namespace {

// Implements the creating, describing and deleting calls for GDI objects on top of the shared
// object table. The creators fill an Object record and hand it to Add, which returns the table's
// handle or sets the error. The queries mostly start from Describe, so they also answer for
// handles of other tables, whereas GetDIBits reads stored pixels in place and finds only objects
// of this table. Describe, IsDc and Add are called with the table lock free; FindObject, FindDc
// and RemoveObject with it held.
template <typename Record>
int CopyRecord(const Record& record, int size, LPVOID buffer) {
  // A null buffer asks how much room the record needs; a short buffer gets a cut record. With a
  // size of 4, a LOGPEN yields its first 4 bytes, the style, and the result is 4.
  if (!buffer) return static_cast<int>(sizeof(Record));
  if (size <= 0) return 0;
  int count = std::min(size, static_cast<int>(sizeof(Record)));
  std::memcpy(buffer, &record, static_cast<size_t>(count));
  return count;
}

HGDIOBJ Add(Object object) {
  HGDIOBJ handle = AddObject(std::move(object));
  if (!handle) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return handle;
}

Object BitmapObject(int width, int height, int bitsPerPixel) {
  Object o;
  o.kind = Kind::Bitmap;
  o.width = width;
  o.height = height;
  o.bitsPerPixel = bitsPerPixel;
  return o;
}

// Rows of a bitmap are padded to 16 bits, as CreateBitmap expects its bits.
size_t BitmapBytes(int width, int height, int bitsPerPixel) {
  // Rounds the row's bits up to whole 16-bit words, then converts to bytes: 17 pixels at 1 bit
  // give (17 + 15) / 16 = 2 words, 4 bytes. The casts keep the product out of int arithmetic.
  size_t row = ((static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) + 15) / 16) * 2;
  return row * static_cast<size_t>(height);
}

}  // namespace

WINBASEAPI HGDIOBJ WINAPI GetStockObject(int index) { return StockObject(index); }

WINBASEAPI DWORD WINAPI GetObjectType(HGDIOBJ handle) {
  // IsDc must run before the lock is taken, while FindDc needs it held. A DC that goes away in
  // between gives null and is reported as OBJ_DC.
  if (IsDc(static_cast<HDC>(handle))) {
    std::lock_guard lock(Mutex());
    DeviceContext* dc = FindDc(static_cast<HDC>(handle));
    return dc && dc->memory ? OBJ_MEMDC : OBJ_DC;
  }
  auto o = Describe(handle);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (o->kind) {
    case Kind::Font: return OBJ_FONT;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Pen: return OBJ_PEN;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
    case Kind::Palette: return OBJ_PAL;
    case Kind::None: break;
  }
  return 0;
}

WINBASEAPI int WINAPI GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
  auto o = Describe(handle);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (o->kind) {
    case Kind::Font: return CopyRecord(o->font, size, buffer);
    case Kind::Brush: return CopyRecord(o->brush, size, buffer);
    case Kind::Pen: return CopyRecord(o->pen, size, buffer);
    case Kind::Bitmap: {
      // Same 16-bit row padding as BitmapBytes: 3 pixels at 24 bits are 72 bits, (72 + 15) / 16 =
      // 5 words, 10 bytes. The bits pointer in the record stays null, so this call does not expose
      // the pixels.
      LONG widthBytes = static_cast<LONG>(((o->width * o->bitsPerPixel + 15) / 16) * 2);
      BITMAP bitmap{0, o->width, o->height, widthBytes, 1, static_cast<WORD>(o->bitsPerPixel), nullptr};
      return CopyRecord(bitmap, size, buffer);
    }
    case Kind::Palette: {
      WORD entries = 20;
      return CopyRecord(entries, size, buffer);
    }
    default: return 0;
  }
}

WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  if (!handle) return FALSE;
  {
    // The lock covers both lookup and removal, and its block ends before Describe, which must be
    // called without it: std::mutex is not recursive.
    std::lock_guard lock(Mutex());
    if (FindObject(handle)) {
      RemoveObject(handle);  // stock objects stay; selected ones go when deselected
      return TRUE;
    }
  }
  auto foreign = Describe(handle);
  if (!foreign) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A bitmap the user layer loaded is freed there; shared images and colour brushes live on.
  if (foreign->kind == Kind::Bitmap) platform::ReleaseImage(handle);
  return TRUE;
}

WINBASEAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Object o;
  o.kind = Kind::Font;
  o.font = *font;
  // The caller's array may lack a terminator, and GetTextFaceW runs lstrlenW over the font's name,
  // so the last character is forced to zero.
  o.font.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(Add(std::move(o)));
}

WINBASEAPI HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                    DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW font{height,
                width,
                escapement,
                orientation,
                weight,
                static_cast<BYTE>(italic),
                static_cast<BYTE>(underline),
                static_cast<BYTE>(strikeOut),
                static_cast<BYTE>(charSet),
                static_cast<BYTE>(outPrecision),
                static_cast<BYTE>(clipPrecision),
                static_cast<BYTE>(quality),
                static_cast<BYTE>(pitchAndFamily),
                {}};
  text::View(face).substr(0, LF_FACESIZE - 1).copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

WINBASEAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Object o;
  o.kind = Kind::Brush;
  o.brush = *brush;
  return static_cast<HBRUSH>(Add(std::move(o)));
}

WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  LOGBRUSH brush{BS_SOLID, color, 0};
  return CreateBrushIndirect(&brush);
}

WINBASEAPI HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color) {
  LOGBRUSH brush{BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)};
  return CreateBrushIndirect(&brush);
}

WINBASEAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
  auto o = Describe(bitmap);
  if (!o || o->kind != Kind::Bitmap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  LOGBRUSH brush{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bitmap)};
  return CreateBrushIndirect(&brush);
}

WINBASEAPI HBRUSH WINAPI GetSysColorBrush(int index) {
  // The class-background convention of the layer: a colour index plus one stands for its brush.
  if (index < 0 || index > COLOR_MENUBAR) return nullptr;
  // The handle is just a number with no entry in the object table: index 0 gives 1, which keeps it
  // distinct from null. DeleteObject therefore reaches its foreign branch for it and removes
  // nothing.
  return reinterpret_cast<HBRUSH>(static_cast<intptr_t>(index + 1));
}

WINBASEAPI HPEN WINAPI CreatePenIndirect(const LOGPEN* pen) {
  // lopnStyle is unsigned, so a negative style given to CreatePen arrives as a large number and
  // fails this one comparison.
  if (!pen || pen->lopnStyle > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Object o;
  o.kind = Kind::Pen;
  o.pen = *pen;
  return static_cast<HPEN>(Add(std::move(o)));
}

WINBASEAPI HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  LOGPEN pen{static_cast<UINT>(style), {width, 0}, color};
  return CreatePenIndirect(&pen);
}

WINBASEAPI HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  UINT depth = planes * bitsPerPixel;
  // The pixel count is multiplied in 64 bits and held to a quarter of INT_MAX, so at 4 bytes a
  // pixel the total still fits an int: 536870911 pixels take 2147483644 bytes.
  if (width < 0 || height < 0 || planes > 32 || bitsPerPixel > 32 ||
      static_cast<long long>(width) * height > std::numeric_limits<int>::max() / 4) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (width == 0 || height == 0) {  // as Windows: the 1 by 1 monochrome bitmap
    width = height = 1;
    depth = 1;
  }
  Object o = BitmapObject(width, height, static_cast<int>(depth ? depth : 1));
  o.bits.assign(BitmapBytes(width, height, o.bitsPerPixel), 0);
  // Reads the whole computed size, so the caller's buffer must hold all rows padded to 16 bits.
  // Without bits the pixels stay zero.
  if (bits) std::memcpy(o.bits.data(), bits, o.bits.size());
  return static_cast<HBITMAP>(Add(std::move(o)));
}

WINBASEAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (!IsDc(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return CreateBitmap(width, height, 1, 32, nullptr);
}

WINBASEAPI HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
  // Cleared before the checks so that every failure leaves the caller a null pointer.
  if (bits) *bits = nullptr;
  if (!info || info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0 || info->bmiHeader.biBitCount == 0 ||
      info->bmiHeader.biBitCount > 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int width = info->bmiHeader.biWidth;
  int height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  if (static_cast<long long>(width) * height > std::numeric_limits<int>::max() / 4) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Object o = BitmapObject(width, height, info->bmiHeader.biBitCount);
  // DIB rows are padded to 32 bits.
  size_t row = ((static_cast<size_t>(width) * info->bmiHeader.biBitCount + 31) / 32) * 4;
  // For 3 pixels at 24 bits a row is (72 + 31) / 32 = 3 units of 4 bytes, 12 bytes, where
  // BitmapBytes would give 10.
  o.bits.assign(row * static_cast<size_t>(height), 0);
  HGDIOBJ handle = Add(std::move(o));
  // The object was moved into the table, so the address is taken from the table's own entry, under
  // the lock. It is valid only as long as that object lives.
  if (bits && handle) {
    std::lock_guard lock(Mutex());
    *bits = FindObject(handle)->bits.data();  // the vector never grows again, so the address holds
  }
  return static_cast<HBITMAP>(handle);
}

WINBASEAPI HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
  Object o;
  o.kind = Kind::Region;
  // Sorted so that left <= right and top <= bottom: corners (10, 20) and (5, 8) become 5, 8, 10,
  // 20. GetRgnBox can then test for emptiness by equality alone.
  o.region = {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  return static_cast<HRGN>(Add(std::move(o)));
}

WINBASEAPI HRGN WINAPI CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

WINBASEAPI int WINAPI GetRgnBox(HRGN region, LPRECT rect) {
  auto o = Describe(region);
  if (!o || o->kind != Kind::Region || !rect) return RGN_ERROR;
  *rect = o->region;
  return (rect->left == rect->right || rect->top == rect->bottom) ? NULLREGION : SIMPLEREGION;
}

// Multiplies in 64 bits so that the product cannot overflow, and returns -1 for a zero divisor or
// a result outside int. MulDiv(5, 1, 2) gives (5 + 1) / 2 = 3, and MulDiv(-5, 1, 2) gives -3.
WINBASEAPI int WINAPI MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long numerator = static_cast<long long>(a) * b;
  long long denominator = c;
  // Moves the sign to the numerator, because the rounding below adds half of a positive
  // denominator.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // Rounds half away from zero, as Windows does.
  long long result = numerator >= 0 ? (numerator + denominator / 2) / denominator
                                    : -((-numerator + denominator / 2) / denominator);
  if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(result);
}

namespace {

// The 16 colours of a 4-bit bitmap, in the order Windows gives them.
constexpr COLORREF kSixteenColours[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),   RGB(128, 0, 128),
    RGB(0, 128, 128),   RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

// Compares squared distances over the three channels; the lowest index wins a tie because only a
// strictly smaller distance replaces it. Grey 160 is equally far from entry 7 (192) and entry 8
// (128), 3 * 32 * 32 = 3072, and gives 7.
BYTE NearestOfSixteen(BYTE blue, BYTE green, BYTE red) {
  BYTE best = 0;
  long bestDistance = -1;
  for (BYTE i = 0; i < 16; ++i) {
    long dr = long{GetRValue(kSixteenColours[i])} - red, dg = long{GetGValue(kSixteenColours[i])} - green,
         db = long{GetBValue(kSixteenColours[i])} - blue;
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

WINBASEAPI int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
                                UINT) {
  if (!info || !IsDc(dc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Held to the end because o points into the table and its pixels are read in place. IsDc had to
  // be asked before this.
  std::lock_guard lock(Mutex());
  Object* o = FindObject(bitmap);
  if (!o || o->kind != Kind::Bitmap || o->bitsPerPixel != 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& header = info->bmiHeader;
  WORD depth = header.biBitCount ? header.biBitCount : 32;
  if (depth != 4 && depth != 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int width = o->width, height = o->height;
  size_t row = ((static_cast<size_t>(width) * depth + 31) / 32) * 4;
  header.biWidth = width;
  header.biHeight = header.biHeight < 0 ? -height : height;
  header.biPlanes = 1;
  header.biBitCount = depth;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(row * static_cast<size_t>(height));
  if (depth == 4) {
    header.biClrUsed = 0;
    RGBQUAD* colours = info->bmiColors;  // the caller's room holds 16
    for (int i = 0; i < 16; ++i)
      colours[i] = {GetBValue(kSixteenColours[i]), GetGValue(kSixteenColours[i]),
                            GetRValue(kSixteenColours[i]), 0};
  }
  if (!bits) return height;
  bool bottomUp = header.biHeight > 0;
  UINT last = std::min<UINT>(start + lines, static_cast<UINT>(height));
  auto* out = static_cast<BYTE*>(bits);
  // Pictures come in runs of one colour: the last colour's nearest is kept rather than searched again.
  DWORD lastColour = 0;
  // Must match the initial lastColour of 0, or a picture that starts with black would take a wrong
  // index.
  BYTE lastIndex = NearestOfSixteen(0, 0, 0);
  // Source rows are top-down, 4 bytes a pixel (blue, green, red, unused).
  for (UINT line = start; line < last; ++line) {
    int source = bottomUp ? height - 1 - static_cast<int>(line) : static_cast<int>(line);
    const BYTE* in = o->bits.data() + static_cast<size_t>(source) * static_cast<size_t>(width) * 4;
    BYTE* target = out + static_cast<size_t>(line - start) * row;
    // The |= below needs zeroed bytes, and the padding is cleared too: at 4 bits, 5 pixels use 3
    // bytes of a 4-byte row.
    std::memset(target, 0, row);
    for (int x = 0; x < width; ++x) {
      const BYTE* pixel = in + static_cast<size_t>(x) * 4;
      if (depth == 32) {
        std::memcpy(target + static_cast<size_t>(x) * 4, pixel, 4);
        continue;
      }
      const DWORD colour = DWORD{pixel[0]} | DWORD{pixel[1]} << 8 | DWORD{pixel[2]} << 16;
      if (colour != lastColour) {
        lastColour = colour;
        lastIndex = NearestOfSixteen(pixel[0], pixel[1], pixel[2]);
      }
      BYTE index = lastIndex;
      // Two pixels share a byte, the even one in the high half: indexes 9 and 12 give 0x9C.
      target[x / 2] |= static_cast<BYTE>(x % 2 ? index : index << 4);
    }
  }
  return static_cast<int>(last > start ? last - start : 0);
}
