// window_internal.h - helpers the window functions share across files.
#pragma once

#include <string>
#include <vector>

#include "user/window_manager.h"

namespace platform::user {

// Geometry.
POINT ClientOrigin(HWND window);  // client origin in screen coordinates
MINMAXINFO DefaultMinMaxInfo(HWND window);
// Sends WM_NCCALCSIZE and stores the client rectangle for the window's current rectangle.
void RecalculateClient(HWND window, bool sizing, WINDOWPOS* pos, const RECT& oldRect, const RECT& oldClient);

// Focus and activation (per thread).
HWND FocusWindow();
HWND ActiveWindow();
HWND CaptureWindow();
// Moves activation away from a window that is being hidden or destroyed.
void ActivateOtherWindow(HWND leaving);
// Forgets a window that is gone from the focus, activation and capture state without messages.
void ForgetInputState(HWND window);
// Activates a top-level window; byMouse gives WA_CLICKACTIVE. False when it could not be activated.
bool ActivateWindow(HWND window, bool byMouse, bool takeFocus);

// The default window procedure's non-client size.
LRESULT DefaultNcCalcSize(HWND window, WPARAM wParam, LPARAM lParam);

// Painting.
void InvalidateTree(HWND window);
HDC AcquireDc(HWND window);
bool ReleaseDc(HDC dc);

// Properties and atoms: a window's properties hold references on global atoms of string names.
void ReleaseProperties(std::vector<Property>& properties);
ATOM FindGlobalAtom(std::u16string_view name);

// Menus: the menu bar of a window is destroyed with it.
void DestroyMenuOfWindow(HMENU menu);
HMENU LoadClassMenu(HINSTANCE instance, const std::u16string& name, WORD id);

// Descendants of a window in z-order, each before its own children.
std::vector<HWND> Descendants(HWND window);

}  // namespace platform::user
