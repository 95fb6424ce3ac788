// The text searches of simd_text.h: the block forms (SSE2 where the build has it) and the one-at-a-time forms
// that other machines run must both find what the text holds.
#include <gtest/gtest.h>
#include <simd_text.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Texts of every length up to a few blocks (8 units, or 16 and 32 bytes), a stop at each place in them, searched
// from several places.
constexpr size_t kLongestUnits = 40, kLongestBytes = 70;
constexpr size_t kFroms[] = {0, 1, 8, 9, 17, 33};

TEST(SimdText, FindStopFindsTheFirstStopAtEveryPlace) {
  struct Case {
    const char* name;
    simdtext::Stops stops;
    std::u16string_view stopping;
    // Units beside the stops: some share a byte with a stop, some are above 7 bits or negative as 16-bit numbers.
    std::u16string_view passing;
  };
  const Case cases[] = {
      {"one unit", {{u'%', u'%', u'%', u'%'}}, u"%", u"a\x2500\x0125\x7F\x80\xFFFF\x8025"},
      {"four units", {{u'\r', u'\n', u'\t', u'"'}}, u"\r\n\t\"", u"a\x0D00\x0A0A\x2222\xFFFF\x0109 "},
      {"units and controls", {{u'"', u'\'', u'/', u'/'}, 0x20}, u"\"'/\x1F\x01\t",
       u"a \x7F\x80\x8000\xFFFF\x2F00\x0127"},
      {"units, NUL and beyond 7 bits",
       {{u'\\', u'{', u'}', u'\\'}, 1, 0x7F},
       std::u16string_view(u"\\{}\x80\xFF\x100\x7FFF\x8000\xFFFF\0", 10),
       u"a\x01\x7F\x7E "},
  };
  for (const Case& c : cases) {
    for (size_t length = 0; length <= kLongestUnits; ++length) {
      for (size_t from : kFroms) {
        if (from > length) continue;
        for (char16_t pass : c.passing) {
          for (char16_t stop : c.stopping) {
            // No stop, then one at each place from `from` on, with one before `from` that must be passed over.
            for (size_t place = from; place <= length; ++place) {
              std::u16string text(length, pass);
              if (place < length) text[place] = stop;
              if (from > 0) text[from - 1] = stop;
              if (place + 1 < length) text.back() = stop;
              const size_t block = simdtext::FindStop(text, from, c.stops);
              const size_t portable = simdtext::FindStopPortable(text, from, c.stops);
              if (block != place || portable != place) {
                ADD_FAILURE() << c.name << ": length " << length << ", from " << from << ", passing U+" << std::hex
                              << unsigned(pass) << ", stop U+" << unsigned(stop) << std::dec << " at " << place
                              << ": block form " << block << ", portable form " << portable;
                return;
              }
            }
          }
        }
      }
    }
  }
}

TEST(SimdText, FindByteFindsTheFirstOfThreeBytesAtEveryPlace) {
  // Beside the stops: bytes above 7 bits, some of them a stop with the top bit set, and NUL.
  const std::string_view passing("a\xFB\xFD\xDC\x80\xFF\0", 7);
  for (size_t length = 0; length <= kLongestBytes; ++length) {
    for (size_t from : kFroms) {
      if (from > length) continue;
      for (char pass : passing) {
        for (char stop : std::string_view("{}\\")) {
          for (size_t place = from; place <= length; ++place) {
            std::string text(length, pass);
            if (place < length) text[place] = stop;
            if (from > 0) text[from - 1] = stop;
            if (place + 1 < length) text.back() = stop;
            const size_t block = simdtext::FindByte(text, from, '{', '}', '\\');
            const size_t portable = simdtext::FindBytePortable(text, from, '{', '}', '\\');
            if (block != place || portable != place) {
              ADD_FAILURE() << "length " << length << ", from " << from << ", passing byte "
                            << unsigned(static_cast<unsigned char>(pass)) << ", stop " << stop << " at " << place
                            << ": block form " << block << ", portable form " << portable;
              return;
            }
          }
        }
      }
    }
  }
}

TEST(SimdText, DecodeHex8ReadsEightDigitsOfEitherCase) {
  struct Case {
    std::u16string_view digits;
    uint32_t value;
  };
  const Case cases[] = {
      {u"00000000", 0},          {u"FFFFFFFF", 0xFFFFFFFF}, {u"ffffffff", 0xFFFFFFFF}, {u"01234567", 0x01234567},
      {u"89abcdef", 0x89ABCDEF}, {u"89ABCDEF", 0x89ABCDEF}, {u"a0B1c2D3", 0xA0B1C2D3}, {u"9fA00000", 0x9FA00000},
  };
  for (const Case& c : cases) {
    uint32_t block = 1, portable = 1;
    EXPECT_TRUE(simdtext::DecodeHex8(c.digits.data(), block));
    EXPECT_TRUE(simdtext::DecodeHex8Portable(c.digits.data(), portable));
    EXPECT_EQ(c.value, block) << std::hex << c.value;
    EXPECT_EQ(c.value, portable) << std::hex << c.value;
  }
}

TEST(SimdText, DecodeHex8RefusesAGroupWithAnyOtherCharacterAnywhere) {
  // Next to the digits and letters, or a digit or letter in the low byte of a wider unit.
  const std::u16string_view others(u"gG/:@`\x7F \0\x130\x141\x166\xFF10\x8030\xFFFF", 15);
  for (char16_t other : others) {
    for (size_t place = 0; place < 8; ++place) {
      std::u16string digits(u"0aF39cE7");
      digits[place] = other;
      uint32_t block = 7, portable = 7;
      const bool blockRead = simdtext::DecodeHex8(digits.data(), block);
      const bool portableRead = simdtext::DecodeHex8Portable(digits.data(), portable);
      if (blockRead || portableRead || block != 7 || portable != 7) {
        ADD_FAILURE() << "U+" << std::hex << unsigned(other) << std::dec << " at " << place << " read as a digit";
        return;
      }
    }
  }
}

}  // namespace
