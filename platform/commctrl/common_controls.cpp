// common_controls.cpp - InitCommonControls(Ex): the classes of the common controls exist from the start; and
// the visual theme a control is given.
#include "win/commctrl.h"
#include "win/error.h"
#include "win/uxtheme.h"
#include "win/window.h"

WINBASEAPI void WINAPI InitCommonControls() {}

WINBASEAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;  // the classes register themselves when the layer loads
}

namespace {
constexpr char16_t kThemeProperty[] = u"platform.WindowTheme";
}

WINBASEAPI HRESULT WINAPI SetWindowTheme(HWND window, LPCWSTR subAppName, LPCWSTR /*subIdList*/) {
  if (!IsWindow(window)) return E_INVALIDARG;
  // The name lives as an atom, so the window needs nothing freed when it goes.
  if (auto old = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(RemovePropW(window, kThemeProperty))))
    GlobalDeleteAtom(old);
  if (subAppName && *subAppName) {
    ATOM atom = GlobalAddAtomW(subAppName);
    if (!atom) return E_OUTOFMEMORY;
    SetPropW(window, kThemeProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)));
  }
  return S_OK;
}
