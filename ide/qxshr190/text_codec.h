// text_codec.h - text to bytes and back in the four export encodings.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace shr {

// The mark an encoding writes at the start of a file (byte-order mark, or the HEXASCII mark); empty for ANSI.
std::string_view EncodingMark(DWORD encoding);
bool IsKnownEncoding(DWORD encoding);

// The bytes of a text; false when the encoding cannot hold it (ANSI and a character outside Windows-1252).
bool EncodeText(std::u16string_view text, DWORD encoding, std::string& bytes);

struct DecodedText {
  std::u16string text;
  size_t consumed = 0;  // bytes that made the text; the rest waits for the next read
};
// Decodes at most maxChars UTF-16 units from the start of bytes, never splitting a character. When
// atEnd is false, a character cut off at the end of bytes is left undecoded.
DecodedText DecodeText(std::string_view bytes, DWORD encoding, size_t maxChars, bool atEnd);

// The encoding of a file that begins with these bytes, and the length of its mark.
DWORD DetectEncoding(std::string_view start, bool wholeFile, size_t& markLength);

}  // namespace shr
