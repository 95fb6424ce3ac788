// drag.cpp - a script's answer to a running drag: what it carries, where it goes and the drop.
#include "automation.h"
#include "automation/gestures.h"
#include "ole/drag_state.h"
#include "win/window.h"

namespace automation {
namespace {

DWORD Deliver(HWND window, POINT client, DWORD keyState, bool drop) {
  auto* session = platform::ole::CurrentDragSession();
  if (!session || !session->deliver || !IsWindow(window)) return DROPEFFECT_NONE;
  gestures::Modifiers held((keyState & MK_SHIFT) != 0, (keyState & MK_CONTROL) != 0);
  POINT screen = client;
  ClientToScreen(window, &screen);
  SetCursorPos(screen.x, screen.y);
  // While the drag moves its button is down; the drop releases it.
  DWORD keys = (keyState & (MK_SHIFT | MK_CONTROL)) | (drop ? 0 : session->buttons);
  DWORD effect = session->deliver(window, screen, keys, drop);
  if (drop) {
    session->dropped = true;
    session->onTarget = true;
    session->effect = effect;
  }
  return effect;
}

}  // namespace

bool CurrentDrag(DragInfo* info) {
  auto* session = platform::ole::CurrentDragSession();
  if (!session) return false;
  if (info) *info = {session->data, session->allowedEffects};
  return true;
}

bool Drop(DWORD effect) {
  auto* session = platform::ole::CurrentDragSession();
  if (!session || effect == DROPEFFECT_NONE || (effect & ~session->allowedEffects)) return false;
  session->dropped = true;
  session->effect = effect;
  return true;
}

DWORD DragOver(HWND window, POINT client, DWORD keyState) { return Deliver(window, client, keyState, false); }

DWORD DropOn(HWND window, POINT client, DWORD keyState) { return Deliver(window, client, keyState, true); }

}  // namespace automation
