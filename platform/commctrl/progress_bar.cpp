// progress_bar.cpp - the progress bar: a range, a position kept inside it, a step that wraps around.
#include <algorithm>
#include <utility>

#include "user/window_manager.h"
#include "win/commctrl.h"

namespace platform::commctrl {
namespace {

// Hangs off the window and holds all that ProgressProc reads and changes. Position changes go
// through SetPosition, which keeps the value between the two limits. The limits are stored as the
// caller gave them, so low may be above high.
struct ProgressState : user::WindowExtension {
  int low = 0;
  int high = 100;
  int position = 0;
  int step = 10;
  COLORREF bar = CLR_DEFAULT;
  COLORREF background = CLR_DEFAULT;
  UINT state = PBST_NORMAL;
  bool marquee = false;
};

ProgressState* ProgressStateOf(HWND window) { return user::ControlData<ProgressState>(window); }

// Sorts the limits first, because std::clamp is undefined when its lower bound exceeds the upper
// one.
int Clamp(const ProgressState* st, int value) { return std::clamp(value, std::min(st->low, st->high), std::max(st->low, st->high)); }

// Returns the position before the change, which the messages pass on as their result. Repaints
// only when the clamped value differs.
int SetPosition(HWND window, ProgressState* st, int value) {
  int old = std::exchange(st->position, Clamp(st, value));
  if (old != st->position) InvalidateRect(window, nullptr, FALSE);
  return old;
}

LRESULT CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ProgressState* st = ProgressStateOf(window);
  if (!st) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // Validates the update region; without this pair WM_PAINT would keep coming.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      // Taken before the limits are overwritten. Only the low 16 bits of each limit fit: a high of
      // 100000 is reported as 34464.
      LRESULT old = MAKELONG(st->low, st->high);
      if (message == PBM_SETRANGE) {
        st->low = LOWORD(lParam);
        st->high = HIWORD(lParam);
      } else {
        st->low = static_cast<int>(wParam);
        st->high = static_cast<int>(lParam);
      }
      // Sets the same position again to bring it inside the new range: 80 becomes 50 when the
      // range shrinks to 0..50.
      SetPosition(window, st, st->position);
      return old;
    }
    case PBM_GETRANGE: {
      if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) *range = {st->low, st->high};
      return wParam ? st->low : st->high;
    }
    case PBM_SETPOS: return SetPosition(window, st, static_cast<int>(wParam));
    case PBM_GETPOS: return st->position;
    case PBM_DELTAPOS: return SetPosition(window, st, st->position + static_cast<int>(wParam));
    case PBM_SETSTEP: return std::exchange(st->step, static_cast<int>(wParam));
    case PBM_GETSTEP: return st->step;
    case PBM_STEPIT: {
      // Past the end the bar starts over from the beginning, as on Windows.
      int next = st->position + st->step;
      // The overshoot is carried over: in 0..100, position 95 with step 10 gives 105 and restarts
      // at 5.
      if (next > std::max(st->low, st->high)) next = std::min(st->low, st->high) + (next - std::max(st->low, st->high));
      // A negative step that passes the lower limit goes to the upper one, without carrying the
      // rest.
      if (next < std::min(st->low, st->high)) next = std::max(st->low, st->high);
      return SetPosition(window, st, next);
    }
    case PBM_SETBARCOLOR: return static_cast<LRESULT>(std::exchange(st->bar, static_cast<COLORREF>(lParam)));
    case PBM_GETBARCOLOR: return static_cast<LRESULT>(st->bar);
    case PBM_SETBKCOLOR: return static_cast<LRESULT>(std::exchange(st->background, static_cast<COLORREF>(lParam)));
    case PBM_GETBKCOLOR: return static_cast<LRESULT>(st->background);
    case PBM_SETMARQUEE:
      st->marquee = wParam != 0;
      return (GetWindowLongW(window, GWL_STYLE) & PBS_MARQUEE) != 0;
    case PBM_SETSTATE:
      // A value outside the known states changes nothing and answers 0.
      if (wParam < PBST_NORMAL || wParam > PBST_PAUSED) return 0;
      return std::exchange(st->state, static_cast<UINT>(wParam));
    case PBM_GETSTATE: return st->state;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

const user::SystemClassRegistrar kProgressClass({PROGRESS_CLASSW, ProgressProc, CS_GLOBALCLASS, 0, IDC_ARROW, 0});

}  // namespace
}  // namespace platform::commctrl
