// collation.h - the linguistic order of CompareStringW, lstrcmp/lstrcmpi and the sorted controls.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "win/text.h"
#include "win/types.h"

namespace platform::kernel {

// The answer of the Unicode root collation alone, without the shortcut text::CompareLinguistic takes for plain
// Latin names; hyphen and apostrophe are ignored as word sort does, and only break ties. For tests of the shortcut.
PLATFORM_API int CompareByCollator(std::u16string_view a, std::u16string_view b, bool ignoreCase);

// The primary ranks of a text's first characters, hyphen and apostrophe skipped, up to the first character the
// ranks cannot place. Sorted lists keep one beside each row, so that most comparisons never walk the texts.
struct LinguisticKey {
  static constexpr size_t kCapacity = 24;
  uint8_t ranks[kCapacity] = {};  // zero past length
  uint8_t length = 0;
  bool complete = false;  // the ranks cover the whole text
  bool plain = false;     // complete, and plain ASCII without hyphen or apostrophe: equal ranks, equal texts but case
};

PLATFORM_API LinguisticKey LinguisticKeyOf(std::u16string_view text);

// text::CompareLinguistic(a, b, true), answered from the texts' keys wherever they decide.
inline int CompareLinguisticNoCase(const LinguisticKey& keyA, std::u16string_view a, const LinguisticKey& keyB,
                                   std::u16string_view b) {
  // Eight ranks at a time; the first rank that differs within both keys decides.
  static_assert(std::endian::native == std::endian::little, "the first rank is the lowest byte of a word");
  size_t common = keyA.length < keyB.length ? keyA.length : keyB.length;
  for (size_t at = 0; at < common; at += 8) {
    uint64_t x, y;
    std::memcpy(&x, keyA.ranks + at, 8);
    std::memcpy(&y, keyB.ranks + at, 8);
    if (x == y) continue;
    size_t first = at + static_cast<size_t>(__builtin_ctzll(x ^ y)) / 8;  // ranks are stored lowest first
    if (first >= common) break;
    return keyA.ranks[first] < keyB.ranks[first] ? -1 : 1;
  }
  // A text whose ranks all matched and ended first sorts first when the other has a ranked character more.
  if (keyA.length != keyB.length) {
    if (keyA.length < keyB.length && keyA.complete) return -1;
    if (keyB.length < keyA.length && keyB.complete) return 1;
  } else if (keyA.plain && keyB.plain) {
    return 0;
  }
  return text::CompareLinguistic(a, b, true);
}

}  // namespace platform::kernel
