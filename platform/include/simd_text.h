// simd_text.h - the text searches that whole documents pass through, a block of characters at a time where the
// machine has SSE2 and one at a time elsewhere. The one-at-a-time forms are always built: they are what any other
// machine runs, what the QX_PORTABLE_SIMD build runs everywhere, and what the tests hold the block forms to.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__) && !defined(QX_PORTABLE_SIMD)
#include <emmintrin.h>
#define QX_SIMD_TEXT_SSE2 1
#endif

namespace simdtext {

// What ends a search of UTF-16 text: any of four units (name one more than once for fewer), every unit below
// `below` (0: none is) and every unit above `above` (0xFFFF: none is).
struct Stops {
  char16_t units[4];
  char16_t below = 0;
  char16_t above = 0xFFFF;
};

constexpr bool IsStop(char16_t c, const Stops& stops) {
  return c == stops.units[0] || c == stops.units[1] || c == stops.units[2] || c == stops.units[3] ||
         c < stops.below || c > stops.above;
}

// Where the first stop at or after `from` stands; the text's size when none does.
inline size_t FindStopPortable(std::u16string_view text, size_t from, const Stops& stops) {
  while (from < text.size() && !IsStop(text[from], stops)) ++from;
  return from;
}

inline size_t FindStop(std::u16string_view text, size_t from, const Stops& stops) {
#ifdef QX_SIMD_TEXT_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_set1_epi16(static_cast<short>(stops.units[0])),
                b = _mm_set1_epi16(static_cast<short>(stops.units[1])),
                c = _mm_set1_epi16(static_cast<short>(stops.units[2])),
                d = _mm_set1_epi16(static_cast<short>(stops.units[3])),
                below = _mm_set1_epi16(static_cast<short>(stops.below)),
                above = _mm_set1_epi16(static_cast<short>(stops.above));
  for (; from + 8 <= text.size(); from += 8) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    const __m128i equal = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, a), _mm_cmpeq_epi16(chars, b)),
                                       _mm_or_si128(_mm_cmpeq_epi16(chars, c), _mm_cmpeq_epi16(chars, d)));
    // Inside the range where neither saturated difference is above 0.
    const __m128i inside = _mm_and_si128(_mm_cmpeq_epi16(_mm_subs_epu16(below, chars), zero),
                                         _mm_cmpeq_epi16(_mm_subs_epu16(chars, above), zero));
    if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(equal) | (_mm_movemask_epi8(inside) ^ 0xFFFF)))
      return from + static_cast<size_t>(std::countr_zero(mask)) / 2;
  }
#endif
  return FindStopPortable(text, from, stops);
}

// Where the first of the bytes one, two and three stands at or after `from`; the text's size when none does.
inline size_t FindBytePortable(std::string_view text, size_t from, char one, char two, char three) {
  while (from < text.size() && text[from] != one && text[from] != two && text[from] != three) ++from;
  return from;
}

inline size_t FindByte(std::string_view text, size_t from, char one, char two, char three) {
#ifdef QX_SIMD_TEXT_SSE2
  const __m128i ones = _mm_set1_epi8(one), twos = _mm_set1_epi8(two), threes = _mm_set1_epi8(three);
  const char* data = text.data();
  auto hits = [&](size_t at) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chars, ones), _mm_cmpeq_epi8(chars, twos)), _mm_cmpeq_epi8(chars, threes))));
  };
  // Two blocks a turn: a picture's megabytes of hex hold none of them.
  for (; from + 32 <= text.size(); from += 32)
    if (const uint32_t mask = hits(from) | hits(from + 16) << 16)
      return from + static_cast<size_t>(std::countr_zero(mask));
  for (; from + 16 <= text.size(); from += 16)
    if (const unsigned mask = hits(from)) return from + static_cast<size_t>(std::countr_zero(mask));
#endif
  return FindBytePortable(text, from, one, two, three);
}

// The value of eight hex digits (either case), the first the most significant; false, value untouched, when one
// of them is not a hex digit.
inline bool DecodeHex8Portable(const char16_t* digits, uint32_t& value) {
  uint32_t decoded = 0;
  for (int at = 0; at < 8; ++at) {
    const char16_t c = digits[at];
    const char16_t letter = static_cast<char16_t>(c | 0x20);
    uint32_t digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (letter >= u'a' && letter <= u'f')
      digit = letter - u'a' + 10u;
    else
      return false;
    decoded = decoded << 4 | digit;
  }
  value = decoded;
  return true;
}

inline bool DecodeHex8(const char16_t* digits, uint32_t& value) {
#ifdef QX_SIMD_TEXT_SSE2
  // Each unit made a byte (one above 0xFF becomes 0xFF, one from 0x8000 on 0: neither a digit), its nibble worked
  // out both as a decimal digit and as a letter, and the two checked together.
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits));
  const __m128i bytes = _mm_packus_epi16(units, units);
  const __m128i decimal = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i isDecimal = _mm_cmpeq_epi8(_mm_max_epu8(decimal, _mm_set1_epi8(9)), _mm_set1_epi8(9));
  const __m128i isLetter = _mm_cmpeq_epi8(_mm_max_epu8(letter, _mm_set1_epi8(5)), _mm_set1_epi8(5));
  if ((_mm_movemask_epi8(_mm_or_si128(isDecimal, isLetter)) & 0xFF) != 0xFF) return false;
  const __m128i nibbles = _mm_or_si128(_mm_and_si128(isDecimal, decimal),
                                       _mm_andnot_si128(isDecimal, _mm_add_epi8(letter, _mm_set1_epi8(10))));
  // The first digit's nibble in the lowest byte: pairs make bytes, the first pair the most significant.
  uint64_t n;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&n), nibbles);
  const uint64_t pairs = ((n << 4) & 0x00F000F000F000F0ULL) | ((n >> 8) & 0x000F000F000F000FULL);
  const uint64_t joined = pairs | (pairs >> 8);
  value = __builtin_bswap32(static_cast<uint32_t>((joined & 0xFFFF) | ((joined >> 16) & 0xFFFF0000)));
  return true;
#else
  return DecodeHex8Portable(digits, value);
#endif
}

}  // namespace simdtext
