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

// A person's input, queued as the hardware's is: after the messages posted to the thread, with the pointer's
// position and the time. A key goes to the window of this thread that has the focus when it is taken; a mouse
// message to the window given (the pointer should be moved there first). The key and button state changes when
// the thread takes the message, so GetKeyState answers for the message being handled.
bool PostKeyInput(UINT message, WPARAM virtualKey, LPARAM lParam);
bool PostMouseInput(HWND window, UINT message, WPARAM keys, POINT client);
// Called as the thread takes an input message from its queue.
void NoteInputTaken(const MSG& msg);

}  // namespace platform::user
