// input.cpp - keyboard state, the virtual pointer and the cursor shape.
#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "user/input_state.h"
#include "user/metrics.h"
#include "user/window_manager.h"
#include "win/input.h"

namespace platform::user {
namespace {

// Answers the keyboard, cursor and pointer calls from one shared state guarded by the window
// manager's lock. Input messages reach NoteInputTaken as a thread takes them, and SetKeyDown turns
// them into key bytes, where bit 0x80 means down and bit 0x01 is the toggle. The query functions
// read those bytes, so they reflect messages already taken and not those still queued. The pointer
// position and the cursor handle are plain stored values beside the keys.
struct InputState {
  std::array<BYTE, 256> keys{};
  POINT cursorPos{kDefaultX, kDefaultY};
  HCURSOR cursor = nullptr;
  int showCount = 0;
  static constexpr LONG kDefaultX = 0;
  static constexpr LONG kDefaultY = 0;
};

// Call with the lock held. The object is never deleted, so calls made during static destruction
// still find it.
InputState& State() {
  static auto* state = new InputState;
  return *state;
}

}  // namespace

POINT CursorPosition() {
  Lock lock(Mutex());
  return State().cursorPos;
}

bool IsKeyDown(int virtualKey) {
  Lock lock(Mutex());
  return (State().keys[static_cast<BYTE>(virtualKey)] & 0x80) != 0;
}

// From 0x00 a press gives 0x81, the release 0x01, the next press 0x80 and its release 0x00. An
// auto-repeated key-down leaves the toggle alone because 0x80 is already set.
void SetKeyDown(int virtualKey, bool down) {
  Lock lock(Mutex());
  auto& keys = State().keys;
  BYTE& key = keys[static_cast<BYTE>(virtualKey)];
  if (down && !(key & 0x80)) key ^= 0x01;  // toggle state flips on each press
  key = down ? (key | 0x80) : (key & ~0x80);
  // The generic modifier follows its left and right keys.
  auto generic = [&](int vk, int left, int right) {
    // With both Shift keys held, releasing the left one keeps VK_SHIFT down, because the right one
    // still counts.
    bool any = (keys[left] & 0x80) || (keys[right] & 0x80);
    if (virtualKey == left || virtualKey == right) keys[vk] = any ? (keys[vk] | 0x80) : (keys[vk] & ~0x80);
  };
  generic(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
  generic(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
  generic(VK_MENU, VK_LMENU, VK_RMENU);
}

char16_t CharacterOfKey(UINT vk) {
  bool shift = IsKeyDown(VK_SHIFT);
  bool control = IsKeyDown(VK_CONTROL);
  if (vk >= 'A' && vk <= 'Z') {
    // Control is tested before case, so Ctrl+C gives 3 with or without Shift.
    if (control) return static_cast<char16_t>(vk - 'A' + 1);
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    // Shift and Caps Lock cancel each other, so both together give a lowercase letter.
    return static_cast<char16_t>((shift != caps) ? vk : vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9' && !shift) return static_cast<char16_t>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char16_t>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return 8;
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return 27;
    default: return 0;
  }
}

void NoteInputTaken(const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // VK_PACKET carries a character and not a physical key, so it must not mark one as down.
      if (msg.wParam != VK_PACKET)
        SetKeyDown(static_cast<int>(msg.wParam), msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN);
      break;
    case WM_LBUTTONDOWN:
    // A double-click message arrives in place of the second button-down, so it has to count as a
    // press.
    case WM_LBUTTONDBLCLK: SetKeyDown(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetKeyDown(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: SetKeyDown(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetKeyDown(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: SetKeyDown(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetKeyDown(VK_MBUTTON, false); break;
    default: break;
  }
}

WPARAM MouseKeyFlags() {
  WPARAM flags = 0;
  if (IsKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (IsKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

}  // namespace platform::user

using namespace platform::user;

WINBASEAPI SHORT WINAPI GetKeyState(int virtualKey) {
  Lock lock(Mutex());
  BYTE key = State().keys[static_cast<BYTE>(virtualKey)];
  // As a SHORT, 0x8000 is negative, so callers may test the result with "< 0".
  return static_cast<SHORT>(((key & 0x80) ? 0x8000 : 0) | (key & 0x01));
}

WINBASEAPI SHORT WINAPI GetAsyncKeyState(int virtualKey) {
  return static_cast<SHORT>(GetKeyState(virtualKey) & 0x8000);
}

WINBASEAPI BOOL WINAPI GetKeyboardState(PBYTE state) {
  if (!state) return FALSE;
  Lock lock(Mutex());
  std::copy(State().keys.begin(), State().keys.end(), state);
  return TRUE;
}

WINBASEAPI BOOL WINAPI SetKeyboardState(PBYTE state) {
  if (!state) return FALSE;
  Lock lock(Mutex());
  // Reads exactly 256 bytes, which the caller must supply.
  std::copy(state, state + 256, State().keys.begin());
  return TRUE;
}

WINBASEAPI HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  Lock lock(Mutex());
  HCURSOR old = State().cursor;
  State().cursor = cursor;
  return old;
}

WINBASEAPI HCURSOR WINAPI GetCursor() {
  Lock lock(Mutex());
  return State().cursor;
}

WINBASEAPI int WINAPI ShowCursor(BOOL show) {
  Lock lock(Mutex());
  // Returns the count after the change: the first hide from 0 gives -1.
  return show ? ++State().showCount : --State().showCount;
}

WINBASEAPI BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = CursorPosition();
  return TRUE;
}

WINBASEAPI BOOL WINAPI SetCursorPos(int x, int y) {
  Lock lock(Mutex());
  // The last valid pixel is one less than the size, so x = kScreenWidth is stored as kScreenWidth
  // - 1 and x = -5 as 0.
  State().cursorPos = {std::clamp(x, 0, kScreenWidth - 1), std::clamp(y, 0, kScreenHeight - 1)};
  return TRUE;
}

namespace {
std::atomic<LONG> g_beeps{0};
}

WINBASEAPI BOOL WINAPI MessageBeep(UINT) {
  // Atomic, so neither this nor BeepCount needs the lock.
  ++g_beeps;
  return TRUE;
}

namespace platform {
PLATFORM_API LONG BeepCount() { return g_beeps.load(); }
}  // namespace platform
WINBASEAPI UINT WINAPI GetDoubleClickTime() { return 500; }
