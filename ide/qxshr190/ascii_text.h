// ascii_text.h - UTF-8 texts of ASCII only, whose bytes stand for the same UTF-16 units: the listings test
// and widen one or two short ones per entry, so the test takes eight bytes at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace shr {

inline bool IsAscii(std::string_view utf8) {
  const char* bytes = utf8.data();
  const size_t size = utf8.size();
  uint64_t seen = 0;
  auto take = [&](size_t at, size_t width) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + at, width);
    seen |= word;
  };
  if (size >= 8) {
    for (size_t at = 0; at + 8 <= size; at += 8) take(at, 8);
    take(size - 8, 8);  // the last bytes, overlapping those already seen
  } else {
    if (size & 4) take(0, 4);
    if (size & 2) take(size & 4, 2);
    if (size & 1) take(size - 1, 1);
  }
  return (seen & 0x8080808080808080ULL) == 0;
}

// out holds the ASCII text's units, in the room it already has.
inline void WidenAscii(std::string_view ascii, std::u16string& out) {
  out.resize(ascii.size());
  char16_t* units = out.data();
  for (size_t i = 0; i < ascii.size(); ++i) units[i] = static_cast<unsigned char>(ascii[i]);
}

}  // namespace shr
