// compiler_strings.h - the compiler's string table, registered once for its module.
#pragma once

#include <windows.h>

#include <string>

namespace qxcmp {

void RegisterCompilerStrings(HINSTANCE instance);

// The text of a string of this module's table; false when it has none of that number.
bool LoadCompilerText(UINT id, std::u16string* text);

}  // namespace qxcmp
