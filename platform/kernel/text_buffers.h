// text_buffers.h - the code-page conversions straight into a caller's buffer, for MultiByteToWideChar and
// WideCharToMultiByte: each sized first by its length function (Windows-1252 is one unit for one).
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

size_t Utf8Length(std::u16string_view s);
char* ToUtf8(std::u16string_view s, char* out);  // returns the end
size_t Utf16Length(std::string_view utf8, bool* malformed = nullptr);
char16_t* FromUtf8(std::string_view utf8, char16_t* out);  // returns the end
bool ToAnsi(std::u16string_view s, char* out, char replacement);  // true when a character was replaced
void FromAnsi(std::string_view s, char16_t* out);

}  // namespace text
