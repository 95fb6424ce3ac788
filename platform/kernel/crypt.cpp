// crypt.cpp - Base64 encoding and decoding.
#include "win/crypt.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/text.h"

namespace {

// Converts bytes to Base64 text and back, all in memory. Both exported functions check their
// arguments, run Encode or Decode into a temporary, and only then compare its size with the
// caller's buffer, so a refused call leaves that buffer untouched. DigitOf must stay the inverse
// of this table: a digit's value is its index here.
constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineLength = 64;
// These bits only choose the line break; the encoder masks them out before it checks the format.
constexpr DWORD kLineFlags = CRYPT_STRING_NOCRLF | CRYPT_STRING_NOCR;

int DigitOf(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}

bool IsSkipped(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Takes three bytes as 24 bits and emits four 6-bit digits. With n bytes left, digits 0 to n are
// real and the rest become '='. The single byte 0x4D gives group 0x4D0000, digits 19 and 16, so
// "TQ==".
std::u16string Encode(const BYTE* data, size_t size, std::u16string_view lineBreak) {
  std::u16string out;
  size_t onLine = 0;
  for (size_t i = 0; i < size; i += 3) {
    uint32_t group = uint32_t(data[i]) << 16;
    if (i + 1 < size) group |= uint32_t(data[i + 1]) << 8;
    if (i + 2 < size) group |= data[i + 2];
    for (size_t k = 0; k < 4; ++k) {
      out += k <= size - i ? kAlphabet[(group >> (18 - 6 * k)) & 63] : u'=';
      if (++onLine == kLineLength) {
        out += lineBreak;
        onLine = 0;
      }
    }
  }
  // Ends a partial last line; a full one already got its break in the loop, and empty input gets
  // none.
  if (onLine > 0) out += lineBreak;
  return out;
}

// The bytes, or nothing when the text is not Base64: whole groups of four, padding only at the end.
std::optional<std::vector<BYTE>> Decode(std::u16string_view text) {
  std::vector<BYTE> out;
  uint32_t group = 0;
  size_t digits = 0;   // of the current group, padding included
  size_t padding = 0;  // once seen, only more padding may follow
  for (char16_t c : text) {
    if (IsSkipped(c)) continue;
    if (c == u'=') {
      // At most two, and only in the last two places of a group.
      if (digits < 2 || ++padding > 2) return std::nullopt;
    } else {
      int digit = DigitOf(c);
      if (digit < 0 || padding > 0) return std::nullopt;
      group = group << 6 | uint32_t(digit);
    }
    if (++digits < 4) continue;
    // Moves the digits up to where a full group has them: "TQ==" leaves 0x4D0, shifted by 12 to
    // 0x4D0000, and yields one byte, 0x4D.
    group <<= 6 * padding;
    for (size_t k = 0; k < 3 - padding; ++k) out.push_back(BYTE(group >> (16 - 8 * k)));
    group = 0;
    digits = 0;
    if (padding > 0) padding = 3;  // the text must end here
  }
  if (digits != 0) return std::nullopt;
  return out;
}

BOOL FailConversion(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

WINBASEAPI BOOL WINAPI CryptBinaryToStringW(const BYTE* binary, DWORD binarySize, DWORD flags, LPWSTR text,
                                            DWORD* textSize) {
  if (!textSize || (!binary && binarySize > 0) || (flags & ~kLineFlags) != CRYPT_STRING_BASE64)
    return FailConversion(ERROR_INVALID_PARAMETER);
  // NOCRLF wins when both flags are set.
  std::u16string_view lineBreak = (flags & CRYPT_STRING_NOCRLF) ? u"" : (flags & CRYPT_STRING_NOCR) ? u"\n" : u"\r\n";
  std::u16string encoded = Encode(binary, binarySize, lineBreak);
  // Counts the terminator, as do the sizes reported for a null or short buffer; success reports
  // the length without it. One byte with CRLF breaks needs 7 and then reports 6.
  DWORD needed = static_cast<DWORD>(encoded.size() + 1);
  if (!text) {
    *textSize = needed;
    return TRUE;
  }
  if (*textSize < needed) {
    *textSize = needed;
    return FailConversion(ERROR_MORE_DATA);
  }
  std::memcpy(text, encoded.c_str(), needed * sizeof(WCHAR));
  *textSize = needed - 1;
  return TRUE;
}

WINBASEAPI BOOL WINAPI CryptStringToBinaryW(LPCWSTR text, DWORD textLength, DWORD flags, BYTE* binary,
                                            DWORD* binarySize, DWORD* skipped, DWORD* usedFlags) {
  if (!text || !binarySize || flags != CRYPT_STRING_BASE64) return FailConversion(ERROR_INVALID_PARAMETER);
  std::u16string_view input = textLength ? std::u16string_view(text, textLength) : text::View(text);
  auto decoded = Decode(input);
  if (!decoded) return FailConversion(ERROR_INVALID_DATA);
  if (skipped) *skipped = 0;
  if (usedFlags) *usedFlags = CRYPT_STRING_BASE64;
  DWORD needed = static_cast<DWORD>(decoded->size());
  if (binary && *binarySize < needed) {
    *binarySize = needed;
    return FailConversion(ERROR_MORE_DATA);
  }
  // A null buffer only asks for the size. Blank text decodes to zero bytes and succeeds.
  if (binary && needed) std::memcpy(binary, decoded->data(), needed);
  *binarySize = needed;
  return TRUE;
}
