// base64.cpp - Base64 conversion between binary data and text.
#include "win/crypt.h"

#include <string>
#include <vector>

#include "win/error.h"
#include "win/text.h"

namespace {

constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr DWORD kLineLength = 64;

// Each three input bytes form a 24-bit block that is cut into four 6-bit indexes into kAlphabet.
// Missing bytes at the end count as zero bits, and their places become '='. The single byte 0x4D
// gives the block 0x4D0000, indexes 19 and 16, and so "TQ==".
std::u16string Encode(const BYTE* data, DWORD size, DWORD flags) {
  std::u16string out;
  const std::u16string_view lineEnd = (flags & CRYPT_STRING_NOCR) ? u"\n" : u"\r\n";
  const bool oneLine = (flags & CRYPT_STRING_NOCRLF) != 0;
  DWORD column = 0;
  for (DWORD i = 0; i < size; i += 3) {
    uint32_t block = static_cast<uint32_t>(data[i]) << 16;
    if (i + 1 < size) block |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (i + 2 < size) block |= data[i + 2];
    char16_t quad[4] = {kAlphabet[(block >> 18) & 63], kAlphabet[(block >> 12) & 63],
                        i + 1 < size ? kAlphabet[(block >> 6) & 63] : u'=', i + 2 < size ? kAlphabet[block & 63] : u'='};
    out.append(quad, 4);
    column += 4;
    // Equality is enough because column grows by 4 and 64 is a multiple of 4. A full line holds 48
    // input bytes.
    if (!oneLine && column == kLineLength) {
      out += lineEnd;
      column = 0;
    }
  }
  // Ends a partly filled last line; a full one was already ended in the loop, and empty input gets
  // no line end.
  if (!oneLine && column != 0) out += lineEnd;
  return out;
}

int DigitOf(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// False for anything but the alphabet, blanks, and at most two '=' that end the text.
bool Decode(std::u16string_view s, std::vector<BYTE>& out) {
  uint32_t block = 0;
  int digits = 0;
  int padding = 0;
  for (char16_t c : s) {
    if (IsBlank(c)) continue;
    if (c == u'=') {
      ++padding;
      continue;
    }
    int digit = DigitOf(c);
    // Once a '=' was seen only blanks and more '=' may follow.
    if (digit < 0 || padding > 0) return false;
    block = (block << 6) | static_cast<uint32_t>(digit);
    if (++digits == 4) {
      out.push_back(static_cast<BYTE>(block >> 16));
      out.push_back(static_cast<BYTE>(block >> 8));
      out.push_back(static_cast<BYTE>(block));
      block = 0;
      digits = 0;
    }
  }
  // One leftover digit carries 6 bits, too few for a byte.
  if (padding > 2 || digits == 1) return false;
  // Two digits hold 12 bits and three hold 18, so the shifts drop the 4 or 2 spare bits without
  // checking them. "TQ" gives 19 * 64 + 16 = 1232, and 1232 >> 4 is 0x4D.
  if (digits == 2) {
    out.push_back(static_cast<BYTE>(block >> 4));
  } else if (digits == 3) {
    out.push_back(static_cast<BYTE>(block >> 10));
    out.push_back(static_cast<BYTE>(block >> 2));
  }
  // Padding must fill the last group exactly, when there is any.
  return padding == 0 || (digits + padding) % 4 == 0;
}

bool SupportedBase64(DWORD format) { return format == CRYPT_STRING_BASE64 || format == CRYPT_STRING_ANY; }

}  // namespace

BOOL WINAPI CryptBinaryToStringW(const BYTE* binary, DWORD size, DWORD flags, LPWSTR string, DWORD* chars) {
  // Only the low 16 bits select the format; the line-end options lie above them and go on to
  // Encode.
  if (!chars || (!binary && size) || (flags & 0xFFFF) != CRYPT_STRING_BASE64) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string encoded = Encode(binary, size, flags);
  // The size reported to the caller counts the terminator, but after a successful write *chars
  // excludes it.
  const DWORD needed = static_cast<DWORD>(encoded.size()) + 1;
  if (!string) {
    *chars = needed;
    return TRUE;
  }
  if (*chars < needed) {
    *chars = needed;
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  encoded.copy(string, encoded.size());
  string[encoded.size()] = 0;
  *chars = needed - 1;
  return TRUE;
}

BOOL WINAPI CryptStringToBinaryW(LPCWSTR string, DWORD length, DWORD flags, BYTE* binary, DWORD* size, DWORD* skip,
                                 DWORD* usedFlags) {
  if (!string || !size || !SupportedBase64(flags)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A zero length means the text ends at its terminator. A terminator counted in a nonzero length
  // makes Decode fail.
  std::u16string_view text = length ? std::u16string_view(string, length) : text::View(string);
  std::vector<BYTE> decoded;
  if (!Decode(text, decoded)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // Set before the size checks, so a size query or a too small buffer fills these in too.
  if (skip) *skip = 0;
  if (usedFlags) *usedFlags = CRYPT_STRING_BASE64;
  const DWORD needed = static_cast<DWORD>(decoded.size());
  if (!binary) {
    *size = needed;
    return TRUE;
  }
  if (*size < needed) {
    *size = needed;
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  std::copy(decoded.begin(), decoded.end(), binary);
  *size = needed;
  return TRUE;
}
