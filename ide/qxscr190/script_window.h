// script_window.h - read-only script windows, one per object.
#pragma once

#include <windows.h>

#include <string>

namespace qxscr {

// The window already showing the object's script, or null.
HWND FindScriptWindow(const std::u16string& library, const std::u16string& object);
// A new visible window showing the text; null when it could not be made (last error set).
HWND OpenScriptWindow(HWND owner, const std::u16string& library, const std::u16string& object,
                      const std::u16string& text);
// How many script windows are open.
size_t OpenScriptWindowCount();

}  // namespace qxscr
