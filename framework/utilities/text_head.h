// text_head.h - the first characters of a text packed into two numbers, so that a sort of many texts mostly
// compares numbers side by side and reads the texts only when their heads tie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qxlib {

struct TextHead {
  static constexpr size_t kCharacters = 8;

  // Texts hold no NUL, so the zeros after a short text put it before every longer one it begins.
  static TextHead Of(std::u16string_view text) {
    TextHead head;
    for (size_t at = 0; at < kCharacters && at < text.size(); ++at)
      head.words[at / 4] |= static_cast<uint64_t>(text[at]) << (16 * (3 - at % 4));
    return head;
  }
  // As the texts' first characters compare, character by character.
  int Compare(const TextHead& other) const {
    if (words[0] != other.words[0]) return words[0] < other.words[0] ? -1 : 1;
    if (words[1] != other.words[1]) return words[1] < other.words[1] ? -1 : 1;
    return 0;
  }

  uint64_t words[2] = {0, 0};
};

}  // namespace qxlib
