// text_codec.cpp - text to bytes and back in the four export encodings.
#include "text_codec.h"

#include <bit>
#include <cstring>
#include <vector>

#include "qxshr190/files.h"

namespace shr {
namespace {

// Turns UTF-16 text into bytes and back, and tells a file's encoding from its first bytes.
// EncodeText takes a text whole and adds no mark; callers put EncodingMark's bytes in front, or
// skip them before decoding. DecodeText works in pieces: it reports how many bytes it took, and
// the caller offers the remainder again together with what follows. DetectEncoding looks for a
// mark first and then uses the UTF-8 decoder as a validity test. No state is kept between calls,
// so the consumed count is all that links one piece to the next.
constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kHexAsciiMark = "`HEXASCII`";
constexpr char kEscape = '`';

// Accepts lower case as well, though EncodeText writes upper case only. DecodeHexAscii relies on
// the negative answer to spot a broken escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The escape character is left out so that a literal one is written as `0060 and cannot be taken
// for the start of an escape.
bool WrittenPlain(char16_t c) {
  return (c >= 0x20 && c < 0x7F && c != kEscape) || c == u'\r' || c == u'\n' || c == u'\t';
}

// Length of the UTF-8 sequence a lead byte starts and the UTF-16 units it decodes to; a byte that starts
// nothing stands alone (the conversion makes it a replacement character).
void Utf8Sequence(unsigned char lead, size_t& bytes, size_t& units) {
  units = 1;
  // These decode to a surrogate pair: F0 9F 98 80 is four bytes and two units.
  if (lead >= 0xF0 && lead <= 0xF7) {
    bytes = 4;
    units = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    bytes = 3;
  } else if (lead >= 0xC0 && lead <= 0xDF) {
    bytes = 2;
  } else {
    bytes = 1;
  }
}

// Works in two passes: lead bytes alone are used to measure how much fits, then that stretch is
// converted at once. For "a" followed by E2 82 AC and maxChars 1, it returns "a" with 1 byte
// consumed.
DecodedText DecodeUtf8(std::string_view bytes, size_t maxChars, bool atEnd) {
  // Where each counted sequence ends, so the loop below can step back to a sequence boundary.
  std::vector<size_t> ends;
  size_t position = 0, units = 0;
  while (position < bytes.size()) {
    size_t length, count;
    Utf8Sequence(static_cast<unsigned char>(bytes[position]), length, count);
    if (position + length > bytes.size()) {
      // With more to come, the cut sequence stays unconsumed. At the end nothing can complete it,
      // so its bytes are taken as they are.
      if (!atEnd) break;
      length = bytes.size() - position;
    }
    // Stops before a pair that would only half fit; with maxChars 1 a leading four-byte sequence
    // leaves consumed at 0.
    if (units + count > maxChars) break;
    position += length;
    units += count;
    ends.push_back(position);
  }
  DecodedText out;
  // Malformed input may decode to more units than counted: give back whole sequences until it fits.
  for (;;) {
    out.text = text::FromUtf8(bytes.substr(0, position));
    if (out.text.size() <= maxChars || ends.empty()) break;
    ends.pop_back();
    position = ends.empty() ? 0 : ends.back();
  }
  out.consumed = position;
  return out;
}

// An escape is the mark character and four hex digits, so `20AC takes 5 bytes and gives U+20AC.
// Each round adds exactly one unit, which keeps the text within maxChars.
DecodedText DecodeHexAscii(std::string_view bytes, size_t maxChars, bool atEnd) {
  DecodedText out;
  size_t position = 0;
  while (position < bytes.size() && out.text.size() < maxChars) {
    char c = bytes[position];
    if (c == kEscape) {
      if (position + 5 > bytes.size() && !atEnd) break;  // the escape may go on in the next read
      // An escape cut short by the end of the file, or one with a wrong digit, is not dropped: its
      // first character is read as plain text below and the following ones in later rounds.
      if (position + 5 <= bytes.size()) {
        int value = 0;
        bool valid = true;
        for (size_t i = 1; i <= 4; ++i) {
          int digit = HexValue(bytes[position + i]);
          valid = valid && digit >= 0;
          // A wrong digit adds -1 here, so value counts only while valid holds.
          value = value * 16 + digit;
        }
        if (valid) {
          out.text += static_cast<char16_t>(value);
          position += 5;
          continue;
        }
      }
    }
    // A plain byte; one outside ASCII came from another program and is read as ANSI.
    out.text +=
        static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : text::FromAnsi(bytes.substr(position, 1))[0];
    ++position;
  }
  out.consumed = position;
  return out;
}

}  // namespace

std::string_view EncodingMark(DWORD encoding) {
  switch (encoding) {
    case SHR_ENCODING_UNICODE_LE:
      return kUtf16Mark;
    case SHR_ENCODING_UTF8:
      return kUtf8Mark;
    case SHR_ENCODING_HEXASCII:
      return kHexAsciiMark;
    // ANSI has no mark, and an unknown value gets the same empty answer.
    default:
      return {};
  }
}

// Callers need this check before decoding, because DecodeText reads an unknown value as ANSI
// instead of refusing it.
bool IsKnownEncoding(DWORD encoding) {
  return encoding == SHR_ENCODING_ANSI || encoding == SHR_ENCODING_UTF8 || encoding == SHR_ENCODING_UNICODE_LE ||
         encoding == SHR_ENCODING_HEXASCII;
}

bool EncodeText(std::u16string_view text, DWORD encoding, std::string& bytes) {
  bytes.clear();
  switch (encoding) {
    case SHR_ENCODING_ANSI: {
      bool lossy = false;
      bytes = text::ToAnsi(text, &lossy);
      // On false, bytes still holds the lossy conversion, so the result decides whether it may be
      // used.
      return !lossy;
    }
    case SHR_ENCODING_UTF8:
      bytes = text::ToUtf8(text);
      return true;
    case SHR_ENCODING_UNICODE_LE: {
      // A whole export file goes through here, with room for the mark a file's start puts before it.
      bytes.reserve(text.size() * 2 + kUtf16Mark.size());
      if constexpr (std::endian::native == std::endian::little) {
        bytes.assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);  // the units are the bytes
        return true;
      }
      bytes.resize(text.size() * 2);
      char* out = bytes.data();
      for (size_t i = 0; i < text.size(); ++i) {
        // Low byte first, whatever the machine's own order: U+20AC becomes AC 20.
        out[2 * i] = static_cast<char>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<char>(text[i] >> 8);
      }
      return true;
    }
    case SHR_ENCODING_HEXASCII: {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      // Only a lower bound, since an escaped character takes five bytes.
      bytes.reserve(text.size());
      for (char16_t c : text) {
        if (WrittenPlain(c)) {
          bytes += static_cast<char>(c);
          continue;
        }
        bytes += kEscape;
        // Highest four bits first, so U+00E9 is written `00E9.
        for (int shift = 12; shift >= 0; shift -= 4) bytes += kDigits[(c >> shift) & 0xF];
      }
      return true;
    }
    default:
      return false;
  }
}

DecodedText DecodeText(std::string_view bytes, DWORD encoding, size_t maxChars, bool atEnd) {
  DecodedText out;
  switch (encoding) {
    case SHR_ENCODING_UNICODE_LE: {
      // An odd last byte is left unconsumed: 7 bytes give at most 3 units and 6 bytes taken.
      size_t units = std::min(bytes.size() / 2, maxChars);
      out.consumed = units * 2;
      out.text.resize(units);
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out.text.data(), bytes.data(), units * 2);  // the bytes are the units
        return out;
      }
      for (size_t i = 0; i < units; ++i)
        out.text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                            static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
      return out;
    }
    case SHR_ENCODING_UTF8:
      return DecodeUtf8(bytes, maxChars, atEnd);
    case SHR_ENCODING_HEXASCII:
      return DecodeHexAscii(bytes, maxChars, atEnd);
    default: {
      // Counts one byte per character, so maxChars limits the bytes directly.
      std::string_view taken = bytes.substr(0, maxChars);
      out.text = text::FromAnsi(taken);
      out.consumed = taken.size();
      return out;
    }
  }
}

DWORD DetectEncoding(std::string_view start, bool wholeFile, size_t& markLength) {
  for (DWORD encoding : {SHR_ENCODING_UNICODE_LE, SHR_ENCODING_UTF8, SHR_ENCODING_HEXASCII}) {
    std::string_view mark = EncodingMark(encoding);
    // A start shorter than the mark cannot match, as substr then gives fewer characters.
    if (start.substr(0, mark.size()) == mark) {
      markLength = mark.size();
      return encoding;
    }
  }
  markLength = 0;
  bool beyondAscii = false;
  for (char c : start) beyondAscii = beyondAscii || static_cast<unsigned char>(c) >= 0x80;
  // Plain ASCII reads the same as ANSI or UTF-8, so the bytes cannot decide and ANSI is chosen.
  if (!beyondAscii) return SHR_ENCODING_ANSI;
  // Valid UTF-8 decodes without replacement characters, unless it holds one itself.
  DecodedText decoded = DecodeUtf8(start, start.size(), wholeFile);
  std::u16string_view text = std::u16string_view(decoded.text);
  bool replaced = text.find(u'\uFFFD') != std::u16string_view::npos;
  bool heldOne = start.find("\xEF\xBF\xBD") != std::string_view::npos;
  // Text that itself holds EF BF BD decodes to U+FFFD without being malformed, so that replacement
  // character does not count against UTF-8.
  return !replaced || heldOne ? SHR_ENCODING_UTF8 : SHR_ENCODING_ANSI;
}

}  // namespace shr
