// static.cpp - static text, icons, bitmaps and frames.
#include "controls/control_common.h"

namespace platform::controls {
namespace {

// Holds the image shown by an SS_ICON or SS_BITMAP control. Icons are not released here, because
// they are loaded as shared or belong to the caller.
struct StaticState : user::WindowExtension {
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
  bool ownsBitmap = false;  // loaded from the template's resource name, so it goes with the control
  FontSlot font;
};

UINT TypeOf(HWND control) { return StyleOf(control) & SS_TYPEMASK; }

// An icon or bitmap named by the control's text: the creating module's resource, or the system's.
HANDLE LoadNamedImage(HINSTANCE instance, LPCWSTR name, UINT type) {
  // Resource ids must be recognised before the text is read, since such a pointer is just a small
  // number.
  if (!name || (!IS_INTRESOURCE(name) && !name[0])) return nullptr;
  // A leading 0xFFFF means that the next character is a resource number: the pair 0xFFFF, 101
  // loads resource 101.
  if (!IS_INTRESOURCE(name) && name[0] == 0xFFFF) name = MAKEINTRESOURCEW(name[1]);
  // Bitmaps are loaded as private copies because the control releases them itself; shared images
  // must not be destroyed.
  UINT flags = type == IMAGE_BITMAP ? 0 : LR_SHARED;
  HANDLE image = LoadImageW(instance, name, type, 0, 0, flags);
  // Only icons and cursors fall back to the system's own images.
  if (!image && type != IMAGE_BITMAP) image = LoadImageW(nullptr, name, type, 0, 0, LR_SHARED);
  return image;
}

// Returns the previous icon without destroying it. A control of another type ignores the request
// and answers 0.
LRESULT SetIcon(HWND control, HICON icon) {
  if (TypeOf(control) != SS_ICON) return 0;
  auto* st = ControlData<StaticState>(control);
  HICON old = st->icon;
  st->icon = icon;
  InvalidateRect(control, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(old);
}

LRESULT SetImage(HWND control, WPARAM type, LPARAM image) {
  auto* st = ControlData<StaticState>(control);
  if (type == IMAGE_BITMAP) {
    if (TypeOf(control) != SS_BITMAP) return 0;
    HBITMAP old = st->bitmap;
    st->bitmap = reinterpret_cast<HBITMAP>(image);
    // Without this, WM_NCDESTROY would release the caller's new bitmap.
    st->ownsBitmap = false;  // the old one is the caller's now
    InvalidateRect(control, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
  }
  if (type == IMAGE_ICON || type == IMAGE_CURSOR) return SetIcon(control, reinterpret_cast<HICON>(image));
  return 0;
}

LRESULT CALLBACK StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* st = ControlData<StaticState>(control);
  if (!st) return DefWindowProcW(control, message, wParam, lParam);
  LRESULT result;
  if (st->font.Handle(control, message, wParam, lParam, &result)) return result;
  bool notify = (StyleOf(control) & SS_NOTIFY) != 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The type comes from the creation data, and the image is loaded before the default
      // procedure continues the creation.
      UINT type = static_cast<UINT>(cs->style) & SS_TYPEMASK;
      if (type == SS_ICON) st->icon = static_cast<HICON>(LoadNamedImage(cs->hInstance, cs->lpszName, IMAGE_ICON));
      if (type == SS_BITMAP) {
        st->bitmap = static_cast<HBITMAP>(LoadNamedImage(cs->hInstance, cs->lpszName, IMAGE_BITMAP));
        // Stays false when loading failed, so there is nothing to release later.
        st->ownsBitmap = st->bitmap != nullptr;
      }
      return DefWindowProcW(control, message, wParam, lParam);
    }
    case WM_NCDESTROY:
      // A bitmap the control loaded itself goes with it.
      if (st->ownsBitmap) ReleaseImage(st->bitmap);
      return DefWindowProcW(control, message, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Without SS_NOTIFY the control is transparent to the mouse, and clicks go to the window
      // beneath it.
      return notify ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (notify) Notify(control, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (notify) Notify(control, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (notify) Notify(control, wParam ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(control, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      UINT type = TypeOf(control);
      if (type == SS_ICON) {
        auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(control, GWLP_HINSTANCE));
        // For an icon control the new text names the icon to load. The default procedure below
        // still receives the text itself.
        SetIcon(control, static_cast<HICON>(LoadNamedImage(instance, reinterpret_cast<LPCWSTR>(lParam), IMAGE_ICON)));
      }
      LRESULT answer = DefWindowProcW(control, message, wParam, lParam);
      InvalidateRect(control, nullptr, TRUE);
      return answer;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(control, WM_CTLCOLORSTATIC, [&](HDC dc, const RECT& r) {
        // Only owner-drawn controls add drawing of their own here, by asking the owner to do it.
        if (TypeOf(control) == SS_OWNERDRAW)
          DrawItem(OwnerOf(control),
                   {ODT_STATIC, static_cast<UINT>(GetDlgCtrlID(control)), 0, ODA_DRAWENTIRE, 0, control, dc, r, 0});
      });
      return 0;
    case STM_SETICON:
      return SetIcon(control, reinterpret_cast<HICON>(wParam));
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(st->icon);
    case STM_SETIMAGE:
      return SetImage(control, wParam, lParam);
    case STM_GETIMAGE:
      if (wParam == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(st->bitmap);
      if (wParam == IMAGE_ICON || wParam == IMAGE_CURSOR) return reinterpret_cast<LRESULT>(st->icon);
      return 0;
    default:
      return DefWindowProcW(control, message, wParam, lParam);
  }
}

// CS_DBLCLKS makes double clicks arrive as WM_LBUTTONDBLCLK, which STN_DBLCLK depends on.
const user::SystemClassRegistrar kStaticClass({u"Static", StaticProc, CS_DBLCLKS, 0, IDC_ARROW, 0});

}  // namespace
}  // namespace platform::controls
