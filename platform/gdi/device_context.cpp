// device_context.cpp - device contexts of the null device: memory DCs, selected objects, colours, modes,
// saved states and clipping. Window DCs come from the user layer; their state lives here until released.
#include <algorithm>
#include <utility>

#include "gdi/gdi_table.h"
#include "win/error.h"
#include "win/window.h"

using namespace platform::gdi;

namespace {

// Runs change on the DC's state under the lock; failure when the DC is unknown.
template <typename Result, typename Change>
Result WithDc(HDC dc, Result failure, Change change) {
  // IsDc comes before the lock because it takes the same mutex, which is not recursive. It also
  // enters a window DC into the table on first sight, so that FindDc below can find it.
  if (!IsDc(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failure;
  }
  std::lock_guard lock(Mutex());
  DeviceContext* context = FindDc(dc);
  // Between IsDc and this lock another thread may have released the DC, so the lookup is checked
  // again.
  if (!context) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failure;
  }
  // The change runs with the lock held: it may use FindObject, SelectedElsewhere or
  // CollectPending, but a call to Describe, IsDc or WithDc in it would deadlock.
  return change(*context);
}

// Moves one of a context's points, handing back where it was.
BOOL MovePoint(HDC dc, POINT DcState::*point, int x, int y, LPPOINT old) {
  return WithDc<BOOL>(dc, FALSE, [&](DeviceContext& c) {
    // An unknown DC never gets here, so on failure the caller's old point keeps its value.
    if (old) *old = c.state.*point;
    c.state.*point = {x, y};
    return TRUE;
  });
}

// No value removes the clip, while an empty rectangle is kept as a clip that lets nothing through;
// only the latter answers NULLREGION. Callers hold the lock.
int SetClip(DeviceContext& dc, std::optional<RECT> clip) {
  dc.state.clip = clip;
  if (!clip) return SIMPLEREGION;
  return IsRectEmpty(&*clip) ? NULLREGION : SIMPLEREGION;
}

// The area a DC draws on: the window's client area or the selected bitmap.
RECT SurfaceOf(HDC dc) {
  // This must run without the lock, since GetCurrentObject and Describe both take it. A fresh
  // memory DC gives {0, 0, 1, 1} from its default bitmap, and an unknown DC gives an empty
  // rectangle.
  HWND window = WindowFromDC(dc);
  RECT area{};
  if (window) {
    GetClientRect(window, &area);
    return area;
  }
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  if (auto o = Describe(bitmap); o && o->kind == Kind::Bitmap) area = {0, 0, o->width, o->height};
  return area;
}

}  // namespace

WINBASEAPI HDC WINAPI CreateCompatibleDC(HDC dc) {
  // A null DC is accepted. A given one is only checked: the new DC takes none of its state.
  if (dc && !IsDc(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return NewMemoryDc();
}

WINBASEAPI BOOL WINAPI DeleteDC(HDC dc) {
  // DeleteMemoryDc refuses window DCs and unknown handles alike, so both go on to the checks
  // below.
  if (DeleteMemoryDc(dc)) return TRUE;
  // A window DC handed to DeleteDC is released, as Windows tolerates.
  if (WindowFromDC(dc)) return ReleaseDC(WindowFromDC(dc), dc) ? TRUE : FALSE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

WINBASEAPI HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  // The object is copied out before WithDc, because Describe takes the lock itself.
  auto described = Describe(object);
  if (!described) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A region's box is copied into the clip, so its handle is not held and the region may be
  // deleted afterwards. The answer is the kind of clip cast to a handle, such as 2 for
  // SIMPLEREGION, not a previous object.
  if (described->kind == Kind::Region) {
    RECT box = described->region;
    return WithDc<HGDIOBJ>(dc, HGDI_ERROR, [&](DeviceContext& context) {
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SetClip(context, box)));
    });
  }
  return WithDc<HGDIOBJ>(dc, nullptr, [&](DeviceContext& context) -> HGDIOBJ {
    HGDIOBJ* slot = nullptr;
    switch (described->kind) {
      case Kind::Font: slot = &context.state.font; break;
      case Kind::Brush: slot = &context.state.brush; break;
      case Kind::Pen: slot = &context.state.pen; break;
      case Kind::Bitmap:
        // A bitmap goes only into a memory DC, and into one at a time. The stock bitmap is exempt
        // because each fresh memory DC starts with it. Selecting the bitmap this DC already holds
        // is allowed.
        if (!context.memory || (!described->stock && SelectedElsewhere(dc, object))) return nullptr;
        slot = &context.state.bitmap;
        break;
      default: return nullptr;
    }
    HGDIOBJ old = *slot;
    *slot = object;
    // The new object must be in the slot first. If the old one was waiting for deletion and no DC
    // or saved state holds it any more, it is erased here, and the returned handle no longer names
    // a table object.
    CollectPending();
    return old;
  });
}

WINBASEAPI HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type) {
  return WithDc<HGDIOBJ>(dc, nullptr, [type](DeviceContext& context) -> HGDIOBJ {
    switch (type) {
      case OBJ_FONT: return context.state.font;
      case OBJ_BRUSH: return context.state.brush;
      case OBJ_PEN: return context.state.pen;
      case OBJ_BITMAP: return context.state.bitmap;
      default: return nullptr;
    }
  });
}

WINBASEAPI int WINAPI GetDeviceCaps(HDC dc, int index) {
  if (!IsDc(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // MulDiv rounds to the nearest whole number: a screen 1024 pixels wide gives 1024 * 254 / 960
    // = 270.9, so 271.
    case HORZSIZE: return MulDiv(width, 254, 960);  // millimetres at 96 pixels per inch
    case VERTSIZE: return MulDiv(height, 254, 960);
    case HORZRES: case DESKTOPHORZRES: return width;
    case VERTRES: case DESKTOPVERTRES: return height;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: case NUMCOLORS: return -1;
    case NUMFONTS: case NUMMARKERS: case SIZEPALETTE: case NUMRESERVED: return 0;
    case ASPECTX: case ASPECTY: return 36;
    // The diagonal of the 36 by 36 aspect above: 50.9, rounded up.
    case ASPECTXY: return 51;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case COLORRES: return 24;
    case VREFRESH: return 60;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    default: return 0;
  }
}

WINBASEAPI COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
  return WithDc<COLORREF>(dc, CLR_INVALID, [color](DeviceContext& c) { return std::exchange(c.state.background, color); });
}

WINBASEAPI COLORREF WINAPI GetBkColor(HDC dc) {
  return WithDc<COLORREF>(dc, CLR_INVALID, [](DeviceContext& c) { return c.state.background; });
}

WINBASEAPI COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
  return WithDc<COLORREF>(dc, CLR_INVALID, [color](DeviceContext& c) { return std::exchange(c.state.textColor, color); });
}

WINBASEAPI COLORREF WINAPI GetTextColor(HDC dc) {
  return WithDc<COLORREF>(dc, CLR_INVALID, [](DeviceContext& c) { return c.state.textColor; });
}

WINBASEAPI int WINAPI SetBkMode(HDC dc, int mode) {
  // The mode is checked before the DC, so a bad mode reports ERROR_INVALID_PARAMETER even when the
  // DC is unknown too.
  if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return WithDc<int>(dc, 0, [mode](DeviceContext& c) { return std::exchange(c.state.backgroundMode, mode); });
}

WINBASEAPI int WINAPI GetBkMode(HDC dc) {
  return WithDc<int>(dc, 0, [](DeviceContext& c) { return c.state.backgroundMode; });
}

WINBASEAPI int WINAPI SetMapMode(HDC dc, int mode) {
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return WithDc<int>(dc, 0, [mode](DeviceContext& c) { return std::exchange(c.state.mapMode, mode); });
}

WINBASEAPI int WINAPI GetMapMode(HDC dc) {
  return WithDc<int>(dc, 0, [](DeviceContext& c) { return c.state.mapMode; });
}

WINBASEAPI UINT WINAPI SetTextAlign(HDC dc, UINT align) {
  return WithDc<UINT>(dc, GDI_ERROR, [align](DeviceContext& c) { return std::exchange(c.state.textAlign, align); });
}

WINBASEAPI UINT WINAPI GetTextAlign(HDC dc) {
  return WithDc<UINT>(dc, GDI_ERROR, [](DeviceContext& c) { return c.state.textAlign; });
}

WINBASEAPI int WINAPI SetROP2(HDC dc, int mode) {
  return WithDc<int>(dc, 0, [mode](DeviceContext& c) { return std::exchange(c.state.rop2, mode); });
}

WINBASEAPI COLORREF WINAPI SetDCBrushColor(HDC dc, COLORREF color) {
  return WithDc<COLORREF>(dc, CLR_INVALID, [color](DeviceContext& c) { return std::exchange(c.state.dcBrush, color); });
}

WINBASEAPI COLORREF WINAPI SetDCPenColor(HDC dc, COLORREF color) {
  return WithDc<COLORREF>(dc, CLR_INVALID, [color](DeviceContext& c) { return std::exchange(c.state.dcPen, color); });
}

WINBASEAPI int WINAPI SaveDC(HDC dc) {
  return WithDc<int>(dc, 0, [](DeviceContext& c) {
    // The copy includes the selected handles, which HeldByAnyDc counts as in use, so an object
    // deleted in the meantime is still there for RestoreDC. Levels start at 1, which leaves 0 for
    // failure.
    c.saved.push_back(c.state);
    return static_cast<int>(c.saved.size());
  });
}

WINBASEAPI BOOL WINAPI RestoreDC(HDC dc, int saved) {
  return WithDc<BOOL>(dc, FALSE, [saved](DeviceContext& c) -> BOOL {
    int count = static_cast<int>(c.saved.size());
    // With three saved states, -1 gives 3 - 1 + 1 = 3 and -3 gives 1. Both 0 and -4 give level 0,
    // which is refused with the state unchanged.
    int level = saved < 0 ? count + saved + 1 : saved;  // -1 is the latest
    if (level < 1 || level > count) return FALSE;
    c.state = c.saved[static_cast<size_t>(level - 1)];
    // The restored level is dropped along with those saved after it: restoring level 2 of 3 leaves
    // one saved state.
    c.saved.resize(static_cast<size_t>(level - 1));
    CollectPending();
    return TRUE;
  });
}

WINBASEAPI int WINAPI SelectClipRgn(HDC dc, HRGN region) {
  std::optional<RECT> clip;
  // A null region removes the clip. Otherwise the rectangle is copied, so later changes to the
  // region do not reach the DC.
  if (region) {
    auto o = Describe(region);
    if (!o || o->kind != Kind::Region) return RGN_ERROR;
    clip = o->region;
  }
  return WithDc<int>(dc, RGN_ERROR, [&](DeviceContext& c) { return SetClip(c, clip); });
}

WINBASEAPI int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  RECT surface = SurfaceOf(dc);
  return WithDc<int>(dc, RGN_ERROR, [&](DeviceContext& c) {
    // Without a clip the whole surface is the start. On a 100 by 50 surface, (90, 40, 200, 200)
    // leaves {90, 40, 100, 50}; no overlap leaves an empty clip and NULLREGION.
    RECT current = c.state.clip.value_or(surface), wanted{left, top, right, bottom}, result{};
    IntersectRect(&result, &current, &wanted);
    return SetClip(c, result);
  });
}

WINBASEAPI int WINAPI ExcludeClipRect(HDC dc, int, int, int, int) {
  // A rectangular clip cannot hold a hole; what is left stays as it was.
  return WithDc<int>(dc, RGN_ERROR, [](DeviceContext&) { return SIMPLEREGION; });
}

WINBASEAPI int WINAPI GetClipBox(HDC dc, LPRECT rect) {
  if (!rect) return RGN_ERROR;
  RECT surface = SurfaceOf(dc);
  return WithDc<int>(dc, RGN_ERROR, [&](DeviceContext& c) {
    RECT box = surface;
    // The clip is cut to the surface on reading, since SelectClipRgn stores a region as given and
    // a window can change size afterwards.
    if (c.state.clip) IntersectRect(&box, &surface, &*c.state.clip);
    *rect = box;
    return IsRectEmpty(&box) ? NULLREGION : SIMPLEREGION;
  });
}

WINBASEAPI BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return MovePoint(dc, &DcState::viewportOrigin, x, y, old);
}

WINBASEAPI BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return MovePoint(dc, &DcState::windowOrigin, x, y, old);
}

WINBASEAPI BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return MovePoint(dc, &DcState::brushOrigin, x, y, old);
}

WINBASEAPI BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT old) {
  return MovePoint(dc, &DcState::position, x, y, old);
}

WINBASEAPI BOOL WINAPI LineTo(HDC dc, int x, int y) {
  return WithDc<BOOL>(dc, FALSE, [&](DeviceContext& c) {
    // Only the current position moves to the end point, so the next MoveToEx hands it back as the
    // old point.
    c.state.position = {x, y};
    return TRUE;
  });
}
