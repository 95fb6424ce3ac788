// dialog_fonts.h - the fonts dialog templates name (DS_SETFONT): one handle per face and size.
#pragma once

#include <string>
#include <string_view>

#include "win/gdi.h"

namespace platform::gdi {

// A font handle naming a dialog font; the same face and size give the same handle.
HFONT DialogFont(std::u16string_view face, WORD points);
// The face and point size of a dialog font handle; false when the handle is not one.
bool DescribeDialogFont(HFONT font, std::u16string* face, WORD* points);

}  // namespace platform::gdi
