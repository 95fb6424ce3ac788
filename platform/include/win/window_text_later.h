// window_text_later.h - a window text that costs much to make (a whole document's plain text) and is made
// only when something reads it.
#pragma once

#include <functional>
#include <string>

#include "win/types.h"

namespace platform {
// The window's text is what `text` answers, asked once when the text is first read (GetWindowTextW, a
// message left to DefWindowProcW, automation). It is asked with the window tables locked: it must not use
// windows. A text stored since (WM_SETTEXT) replaces it; an empty function drops it and leaves the text empty.
PLATFORM_API void SetWindowTextLater(HWND window, std::function<std::u16string()> text);
}  // namespace platform
