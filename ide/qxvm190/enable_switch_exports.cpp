// enable_switch_exports.cpp - long work (downloads, pushes) disables the IDE's frame so the user cannot
// start a second command meanwhile; the frame's own enabled state is the switch.
#include "qxvm190.h"

#include <qxsys190/context.h>

#include <atomic>

namespace {

// The state when there is no frame window to carry it (a headless IDE).
std::atomic<bool> g_ideEnabledWithoutFrame{true};

HWND IdeFrameWindow() {
  IdeContext* context = SysGetContext();
  return context && context->frameWindow && IsWindow(context->frameWindow) ? context->frameWindow : nullptr;
}

}  // namespace

QXVMAPI LONG QX_EnableIDE(LONG flag) {
  bool enable = flag != 0;
  g_ideEnabledWithoutFrame = enable;
  if (HWND frame = IdeFrameWindow()) EnableWindow(frame, enable ? TRUE : FALSE);
  return 1;
}

QXVMAPI LONG QX_IsEnableIDE() {
  if (HWND frame = IdeFrameWindow()) return IsWindowEnabled(frame) ? 1 : 0;
  return g_ideEnabledWithoutFrame ? 1 : 0;
}
