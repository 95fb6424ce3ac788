// script_window.h - script windows, one per object: the script is edited there, and File Save writes it
// into the library and compiles it.
#pragma once

#include <windows.h>

#include <string>

namespace qxscr {

// The window already showing the object's script, or null.
HWND FindScriptWindow(const std::u16string& library, const std::u16string& object);
// A new visible window showing the text of the object's source entry "<object>.sr<letter>"; null when it
// could not be made (last error set).
HWND OpenScriptWindow(HWND owner, const std::u16string& library, const std::u16string& object, char16_t letter,
                      const std::u16string& text);
// How many script windows are open.
size_t OpenScriptWindowCount();

}  // namespace qxscr
