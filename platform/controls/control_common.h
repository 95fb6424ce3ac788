// control_common.h - what the standard controls share: notifications, colours and painting on the null device.
#pragma once

#include <functional>

#include "user/window_manager.h"
#include "win/controls.h"
#include "win/error.h"
#include "win/user.h"

namespace platform::controls {

using user::ControlData;
using user::StyleOf;

// The window that gets a control's notifications: its parent.
HWND OwnerOf(HWND control);
// WM_COMMAND with the control's id and a notification code, to its parent.
void Notify(HWND control, WORD code);
// Asks the parent for the control's colours (WM_CTLCOLOR*), as painting does.
void AskColors(HWND control, UINT message, HDC dc);
// WM_PAINT of a control: the parent is asked for colours, then draw runs (owner-drawn parts).
void Paint(HWND control, UINT colorMessage, const std::function<void(HDC, const RECT&)>& draw = {});
// Sends WM_DRAWITEM to the owner.
void DrawItem(HWND owner, DRAWITEMSTRUCT item);
// Stores the font of WM_SETFONT; controls answer WM_GETFONT with it.
struct FontSlot {
  HFONT font = nullptr;
  bool Handle(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
};

}  // namespace platform::controls
