// gestures.h - what the automation actions do with the mouse and the keyboard, and read as a person reads.
#pragma once

#include <string>

#include "user/input_state.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace automation::gestures {

// Can a person reach it: there, visible and enabled all the way up.
bool Reachable(HWND window);
// Moves the pointer to a point of the window and queues the mouse message there, as the hardware does; nothing
// is handled until the queue is pumped.
void Mouse(HWND window, UINT message, WPARAM keys, POINT at);
// Queues a key's press and release for the window with the focus; TranslateMessage makes its character. A
// character no key gives alone is typed as a VK_PACKET key, as an input method does.
void Key(UINT virtualKey);
void Character(char16_t c);
// Handles what the input made happen, until the thread's queue is idle.
void Settle();
// Down and up at a point, with the modifier keys of mouseKeys held, then handled.
void Click(HWND window, POINT at, UINT button, UINT mouseKeys = 0);
void DoubleClick(HWND window, POINT at);
// A button pressed at a point and let go after the pointer moved well past the drag distance, then handled.
void Drag(HWND window, POINT at, bool rightButton);

// The text a person reads on a window, as the window stores it: read without messages, so that no procedure
// sees automation looking (a combo box keeps its text in its edit, so it is asked).
std::u16string ShownText(HWND window);
// The label a person reads on a tree item.
std::u16string TreeItemText(HWND tree, HTREEITEM item);

// Holds modifier keys down for the length of an action.
class Modifiers {
 public:
  Modifiers(bool shift, bool control) : m_shift(shift), m_control(control) {
    if (m_shift) platform::user::SetKeyDown(VK_SHIFT, true);
    if (m_control) platform::user::SetKeyDown(VK_CONTROL, true);
  }
  ~Modifiers() {
    if (m_shift) platform::user::SetKeyDown(VK_SHIFT, false);
    if (m_control) platform::user::SetKeyDown(VK_CONTROL, false);
  }
  Modifiers(const Modifiers&) = delete;
  Modifiers& operator=(const Modifiers&) = delete;

 private:
  bool m_shift;
  bool m_control;
};

}  // namespace automation::gestures
