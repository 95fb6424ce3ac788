// resource_strings.h - texts of the engine's string table.
#pragma once

#include <windows.h>

#include <string>

namespace SourceControlNS {

// The text of the engine's string table; the empty text for a number the table lacks. The default is the
// text of last resort, for when the engine's own strings cannot be had at all.
std::u16string LoadResourceString(const char16_t* defaultText, UINT id);

// A number of the engine's string table with the English text the table holds for it, as its default.
struct ResourceText {
  UINT id;
  const char16_t* english;
};
inline std::u16string LoadResourceString(const ResourceText& text) { return LoadResourceString(text.english, text.id); }

}  // namespace SourceControlNS
