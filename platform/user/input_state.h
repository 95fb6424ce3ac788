// input_state.h - the keyboard state and the pointer position that automation drives.
#pragma once

#include "win/window.h"

namespace platform::user {

POINT CursorPosition();
bool IsKeyDown(int virtualKey);
void SetKeyDown(int virtualKey, bool down);
// The character a key gives with the current shift and control state, or 0.
char16_t CharacterOfKey(UINT virtualKey);
// MK_* flags of the current keyboard state, for mouse messages.
WPARAM MouseKeyFlags();

}  // namespace platform::user
