// build_state.cpp - the cancel state of builds. Everything runs on the user-interface thread, where builds
// run; the state is atomic all the same, as a worker may ask for it.
#include "build_state.h"

#include <qxsys190.h>

#include <atomic>

namespace qxapl {

namespace {

std::atomic<int> g_buildDepth{0};
std::atomic<LONG> g_cancelled{0};

// The IDE's frame window while it is subclassed, and its procedure before.
HWND g_watchedFrame = nullptr;
WNDPROC g_framePrevious = nullptr;

LRESULT CALLBACK WatchFrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = g_framePrevious;
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE && g_buildDepth > 0) CancelBuild();
  if (message == WM_NCDESTROY && window == g_watchedFrame) {
    // The frame goes with its procedures: nothing is left to restore.
    g_watchedFrame = nullptr;
    g_framePrevious = nullptr;
  }
  return CallWindowProcW(previous, window, message, wParam, lParam);
}

void UnwatchFrame() {
  if (!g_watchedFrame) return;
  // Someone who subclassed the frame after us keeps our procedure in their chain: it stays, doing nothing
  // between builds.
  if (GetWindowLongPtrW(g_watchedFrame, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&WatchFrameProcedure)) return;
  SetWindowLongPtrW(g_watchedFrame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_framePrevious));
  g_watchedFrame = nullptr;
  g_framePrevious = nullptr;
}

void WatchFrame() {
  IdeContext* context = SysGetContext();
  HWND frame = context ? context->frameWindow : nullptr;
  if (g_watchedFrame == frame || !frame || !IsWindow(frame)) return;
  UnwatchFrame();
  if (g_watchedFrame) return;  // still in the chain of the frame before
  g_framePrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchFrameProcedure)));
  if (g_framePrevious) g_watchedFrame = frame;
}

}  // namespace

void StartBuild() {
  if (g_buildDepth++ > 0) return;
  g_cancelled = 0;
  WatchFrame();
}

void FinishBuild() {
  if (g_buildDepth <= 0) return;
  if (--g_buildDepth == 0) UnwatchFrame();
}

void CancelBuild() { g_cancelled = 1; }

LONG ExecutableState() {
  if (g_buildDepth > 0) return g_cancelled;
  // The caller of a finished build learns of its cancel once; a later build or check starts clean.
  return g_cancelled.exchange(0);
}

}  // namespace qxapl
