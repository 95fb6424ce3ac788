// drawing_record.h - what was drawn on a window, as text: the null device keeps no pixels.
//
// Drawing whose result a person would look at (a picture drawn by name) is recorded as one line per drawing
// on the window its device context belongs to, for tests and the host to read. A window keeps its last 256
// lines. Drawing into a memory DC is checked and not kept, as its pixels are not.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace platform {

// Records a line for the window of the DC. False (ERROR_INVALID_HANDLE) when the DC is not one of the layer.
PLATFORM_API bool RecordDrawing(HDC dc, std::u16string_view line);
// The lines recorded on a window, oldest first.
PLATFORM_API std::vector<std::u16string> DrawingsOn(HWND window);
PLATFORM_API void ForgetDrawings(HWND window);

}  // namespace platform
