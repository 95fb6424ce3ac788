// resource_strings.h - texts of the engine's string table.
#pragma once

#include <windows.h>

#include <string>

namespace SourceControlNS {

// The text of the engine's string table; the empty text for a number the table lacks. The default is the
// text of last resort, for when the engine's own strings cannot be had at all.
std::u16string LoadResourceString(const char16_t* defaultText, UINT id);

}  // namespace SourceControlNS
