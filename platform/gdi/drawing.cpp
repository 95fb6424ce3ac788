// drawing.cpp - drawing calls of the null device: arguments are checked, nothing is drawn on screens; a
// memory DC's bitmap keeps the rectangles filled on it.
#include <algorithm>

#include "gdi/gdi_table.h"
#include "win/error.h"
#include "win/resources.h"
#include "win/window.h"

using namespace platform::gdi;

namespace {

// Returning false lets checks be written as "condition || Fails(error)": the last error is set
// only when the condition does not hold.
bool Fails(DWORD error) {
  SetLastError(error);
  return false;
}


bool CheckBrush(HBRUSH brush) {
  // Describe also knows the small system colour values (COLOR_* + 1), so these pass as brushes
  // here. A null brush does not.
  auto o = Describe(brush);
  return (o && o->kind == Kind::Brush) || Fails(ERROR_INVALID_HANDLE);
}

bool CheckIcon(HICON icon) {
  platform::ImageInfo info;
  return (platform::DescribeImage(icon, &info) && info.type != IMAGE_BITMAP) || Fails(ERROR_INVALID_CURSOR_HANDLE);
}

}  // namespace

namespace {

// The colour a solid brush paints with: its own, or the system colour a colour brush (COLOR_* + 1) stands for.
bool SolidColour(HBRUSH brush, COLORREF* colour) {
  // Colour brushes are plain numbers, not table handles: COLOR_WINDOW + 1 is 6 and gives
  // GetSysColor(5). Zero is left out, so a null brush falls through to Describe and fails.
  auto value = reinterpret_cast<uintptr_t>(brush);
  if (value > 0 && value <= COLOR_MENUBAR + 1) {
    *colour = GetSysColor(static_cast<int>(value - 1));
    return true;
  }
  auto o = Describe(brush);
  // Hollow and patterned brushes have no single colour; FillRect then paints nothing but still
  // reports success.
  if (!o || o->kind != Kind::Brush || o->brush.lbStyle != BS_SOLID) return false;
  *colour = o->brush.lbColor;
  return true;
}

// A memory DC's bitmap keeps what is painted on it, so that its pixels can be read back.
void PaintBitmapOf(HDC dc, const RECT& rect, COLORREF colour) {
  // Callers must not hold the lock. The DC is looked up with FindDc alone, so it must have passed
  // CheckDc before.
  std::lock_guard lock(Mutex());
  DeviceContext* context = FindDc(dc);
  if (!context || !context->memory || !context->state.bitmap) return;
  Object* bitmap = FindObject(context->state.bitmap);
  // A fresh memory DC still holds the default bitmap of one bit per pixel, which is passed over
  // here.
  if (!bitmap || bitmap->bitsPerPixel != 32) return;
  // The rectangle is cut to the bitmap: {-5, -5, 10, 10} on an 8 by 8 bitmap paints columns and
  // rows 0 to 7. An inverted or outlying rectangle leaves the loops nothing to do.
  int left = std::max<int>(0, rect.left), top = std::max<int>(0, rect.top);
  int right = std::min<int>(bitmap->width, rect.right), bottom = std::min<int>(bitmap->height, rect.bottom);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      // Rows run from the top without padding, four bytes a pixel: in a bitmap 10 wide, pixel (3,
      // 2) starts at (2 * 10 + 3) * 4 = 92. The cast to size_t comes first so that large bitmaps
      // do not overflow int.
      BYTE* pixel = bitmap->bits.data() + (static_cast<size_t>(y) * bitmap->width + x) * 4;
      pixel[0] = GetBValue(colour);
      pixel[1] = GetGValue(colour);
      pixel[2] = GetRValue(colour);
      // The fourth byte stays 0 in stored bitmaps; CopyPixelsOf and BitmapPixels put in the opaque
      // value when they hand pixels out.
      pixel[3] = 0;
    }
}

}  // namespace

WINBASEAPI int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  // A null rectangle fails without touching the last error, while a bad DC or brush sets it.
  if (!rect || !CheckDc(dc) || !CheckBrush(brush)) return 0;
  COLORREF colour = 0;
  if (SolidColour(brush, &colour)) PaintBitmapOf(dc, *rect, colour);
  return 1;
}

WINBASEAPI int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  return rect && CheckDc(dc) && CheckBrush(brush) ? 1 : 0;
}

WINBASEAPI BOOL WINAPI InvertRect(HDC dc, const RECT* rect) { return rect && CheckDc(dc); }
WINBASEAPI BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect) { return rect && CheckDc(dc); }

WINBASEAPI BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  if (!rect || !CheckDc(dc)) return FALSE;
  if (flags & BF_ADJUST) {
    // Each border of the edge takes one pixel from the sides it is drawn on.
    int width = ((edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) ? 1 : 0) +
                ((edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) ? 1 : 0);
    // EDGE_RAISED has an outer and an inner border, so width is 2, and with BF_RECT the rectangle
    // {0, 0, 20, 10} becomes {2, 2, 18, 8}. A single border such as BDR_SUNKENOUTER takes 1.
    if (flags & BF_LEFT) rect->left += width;
    if (flags & BF_TOP) rect->top += width;
    if (flags & BF_RIGHT) rect->right -= width;
    if (flags & BF_BOTTOM) rect->bottom -= width;
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI Rectangle(HDC dc, int, int, int, int) { return CheckDc(dc); }
WINBASEAPI BOOL WINAPI Ellipse(HDC dc, int, int, int, int) { return CheckDc(dc); }
WINBASEAPI BOOL WINAPI Polyline(HDC dc, const POINT* points, int count) {
  // The points are checked before the DC, so when both are bad the error is
  // ERROR_INVALID_PARAMETER.
  return (points && count >= 2 ? CheckDc(dc) : Fails(ERROR_INVALID_PARAMETER));
}
WINBASEAPI BOOL WINAPI Polygon(HDC dc, const POINT* points, int count) {
  return (points && count >= 2 ? CheckDc(dc) : Fails(ERROR_INVALID_PARAMETER));
}

WINBASEAPI COLORREF WINAPI SetPixel(HDC dc, int, int, COLORREF color) { return CheckDc(dc) ? color : CLR_INVALID; }

namespace {

// The bitmap selected into a memory DC, when it holds pixels. With the lock held.
Object* PixelBitmapOf(HDC dc) {
  DeviceContext* context = FindDc(dc);
  if (!context || !context->memory || !context->state.bitmap) return nullptr;
  Object* bitmap = FindObject(context->state.bitmap);
  // The result points into the object table and holds only while the caller keeps the lock.
  // Callers index the bytes directly, hence the test for empty bits.
  return bitmap && bitmap->bitsPerPixel == 32 && !bitmap->bits.empty() ? bitmap : nullptr;
}

// A rectangle of a memory DC's pixels, opaque, cut at the bitmap's edges (what lies outside stays
// transparent); false when the DC's bitmap holds none.
bool CopyPixelsOf(HDC dc, int x, int y, int width, int height, Pixels* out) {
  std::lock_guard lock(Mutex());
  Object* bitmap = PixelBitmapOf(dc);
  // Negative sizes, which ask for mirroring, copy nothing.
  if (!bitmap || width <= 0 || height <= 0) return false;
  out->width = width;
  out->height = height;
  // All pixels start with alpha 0, which PaintPixels skips. With x = -1, column 0 falls outside
  // and stays transparent, and column 1 reads source pixel 0.
  out->bgra.assign(static_cast<size_t>(width) * height * 4, 0);
  for (int row = 0; row < height; ++row) {
    int sy = y + row;
    if (sy < 0 || sy >= bitmap->height) continue;
    for (int column = 0; column < width; ++column) {
      int sx = x + column;
      if (sx < 0 || sx >= bitmap->width) continue;
      BYTE* to = out->bgra.data() + (static_cast<size_t>(row) * width + column) * 4;
      std::copy_n(bitmap->bits.data() + (static_cast<size_t>(sy) * bitmap->width + sx) * 4, 3, to);
      to[3] = 0xFF;
    }
  }
  return true;
}

}  // namespace

WINBASEAPI COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
  if (!CheckDc(dc)) return CLR_INVALID;
  {
    // The inner block releases the lock before GetClipBox and GetBkColor, which take it
    // themselves.
    std::lock_guard lock(Mutex());
    if (Object* bitmap = PixelBitmapOf(dc)) {
      if (x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) return CLR_INVALID;
      const BYTE* pixel = bitmap->bits.data() + (static_cast<size_t>(y) * bitmap->width + x) * 4;
      // The bytes are stored blue, green, red, while RGB takes red first.
      return RGB(pixel[2], pixel[1], pixel[0]);
    }
  }
  RECT box;
  if (GetClipBox(dc, &box) == RGN_ERROR || !PtInRect(&box, POINT{x, y})) return CLR_INVALID;
  return GetBkColor(dc);  // nothing was ever drawn: every pixel shows the background
}

WINBASEAPI BOOL WINAPI BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  // The source may be null, as for raster operations that use none.
  if (!CheckDc(dst) || (src && !CheckDc(src))) return FALSE;
  // Copies between bitmaps that hold pixels; other devices show nothing.
  Pixels pixels;
  // The pixels pass through a buffer of their own, so source and destination may be the same
  // bitmap with overlapping areas. It also lets each helper take the lock in turn. Other raster
  // operations succeed without copying.
  if (src && rop == SRCCOPY && CopyPixelsOf(src, srcX, srcY, width, height, &pixels)) {
    // PaintPixels does nothing unless the destination is a memory DC.
    PaintPixels(dst, x, y, pixels);
    platform::gdi::NoteWindowCopy(dst, x, y, pixels);
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI StretchBlt(HDC dst, int, int, int, int, HDC src, int, int, int, int, DWORD) {
  return CheckDc(dst) && (!src || CheckDc(src));
}

WINBASEAPI BOOL WINAPI PatBlt(HDC dc, int, int, int, int, DWORD) { return CheckDc(dc); }

WINBASEAPI BOOL WINAPI DrawIcon(HDC dc, int, int, HICON icon) { return CheckDc(dc) && CheckIcon(icon); }

WINBASEAPI BOOL WINAPI DrawIconEx(HDC dc, int, int, HICON icon, int, int, UINT, HBRUSH, UINT) {
  return CheckDc(dc) && CheckIcon(icon);
}

WINBASEAPI BOOL WINAPI GdiFlush() { return TRUE; }

namespace platform::gdi {

bool BitmapPixels(HBITMAP bitmap, Pixels* out) {
  if (!out) return false;
  platform::ImageInfo info;
  // The user layer is asked first, and without the lock; only handles it does not know are looked
  // up in the GDI table.
  if (platform::DescribeImage(bitmap, &info)) {
    if (info.type != IMAGE_BITMAP || !info.pixels || info.width <= 0 || info.height <= 0 ||
        info.pixels->size() < static_cast<size_t>(info.width) * info.height * 4)
      return false;
    out->width = info.width;
    out->height = info.height;
    // Exactly width * height * 4 bytes are taken, since the test above lets a longer buffer
    // through.
    out->bgra.assign(info.pixels->begin(), info.pixels->begin() + static_cast<ptrdiff_t>(info.width) * info.height * 4);
  } else {
    std::lock_guard lock(Mutex());
    Object* o = FindObject(bitmap);
    if (!o || o->kind != Kind::Bitmap || o->bitsPerPixel != 32 || o->bits.empty()) return false;
    out->width = o->width;
    out->height = o->height;
    out->bgra = o->bits;
  }
  // Offsets 3, 7, 11 and so on are the alpha bytes. Stored bitmaps keep 0 there, and PaintPixels
  // would skip every such pixel.
  for (size_t at = 3; at < out->bgra.size(); at += 4) out->bgra[at] = 0xFF;
  return true;
}

void PaintPixels(HDC dc, int x, int y, const Pixels& pixels) {
  std::lock_guard lock(Mutex());
  DeviceContext* context = FindDc(dc);
  if (!context || !context->memory || !context->state.bitmap) return;
  Object* bitmap = FindObject(context->state.bitmap);
  if (!bitmap || bitmap->bitsPerPixel != 32) return;
  for (int row = 0; row < pixels.height; ++row) {
    // Rows and columns outside the bitmap are skipped one by one, so x and y may be negative and
    // the picture may be larger than its target.
    int ty = y + row;
    if (ty < 0 || ty >= bitmap->height) continue;
    for (int column = 0; column < pixels.width; ++column) {
      int tx = x + column;
      if (tx < 0 || tx >= bitmap->width) continue;
      const BYTE* from = pixels.bgra.data() + (static_cast<size_t>(row) * pixels.width + column) * 4;
      // Alpha is only a switch: 0 keeps what is there, and any other value replaces the colour
      // without blending.
      if (from[3] == 0) continue;
      BYTE* to = bitmap->bits.data() + (static_cast<size_t>(ty) * bitmap->width + tx) * 4;
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
      to[3] = 0;
    }
  }
}

}  // namespace platform::gdi
