// text.cpp - UTF-16 conversion, casing and comparison.
#include "win/text.h"

#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>

#include "kernel/text_buffers.h"

namespace {

// Windows-1252 bytes 0x80-0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E,
    0x0178};

// Initialising the local static is thread-safe, so threads that arrive together share one locale.
locale_t Utf8Locale() {
  // C.UTF-8 knows the case of every character; created once and never freed.
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    // A host without C.UTF-8 gets the plain C locale, so casing still has a locale to work with.
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return loc;
}

}  // namespace

namespace text {

namespace {

// The code point at s[i] and how many units it takes; a lone surrogate cannot be written in UTF-8.
inline uint32_t CodePointAt(std::u16string_view s, size_t i, size_t* units) {
  uint32_t cp = s[i];
  *units = 1;
  // The bound on i + 1 keeps a high surrogate at the very end from reading past the view; it drops
  // to the last line as a lone one.
  if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
    *units = 2;
    // Each half carries ten bits above an offset of 0x10000: D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600.
    return 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
  }
  return cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp;
}

// These limits must match the branches in ToUtf8, or a buffer sized by Utf8Length would not fit
// what is written.
inline size_t Utf8Bytes(uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// The code point of the sequence at s[i] and its length in bytes; 0xFFFFFFFF and one byte when malformed.
constexpr uint32_t kMalformed = 0xFFFFFFFF;
inline uint32_t DecodeAt(std::string_view s, size_t i, size_t* bytes) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  *bytes = 1;
  if (c < 0x80) return c;
  uint32_t cp;
  size_t extra;
  if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F;
    extra = 1;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F;
    extra = 2;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07;
    extra = 3;
  } else {
    // A continuation byte (0x80-0xBF) in lead position or a byte from 0xF8 up starts no sequence.
    return kMalformed;
  }
  // A sequence cut off by the end of the text is malformed. Only its lead byte is consumed, so the
  // bytes after it are decoded again on their own.
  if (i + extra >= s.size()) return kMalformed;
  for (size_t k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return kMalformed;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms and values past U+10FFFF are malformed.
  if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return kMalformed;
  *bytes = extra + 1;
  return cp;
}

}  // namespace

// Counts exactly the bytes ToUtf8 writes, without a terminator. A lone surrogate counts as three,
// the size of U+FFFD.
size_t Utf8Length(std::u16string_view s) {
  size_t n = 0;
  for (size_t i = 0, units = 0; i < s.size(); i += units) {
    if (s[i] < 0x80) {
      units = 1;
      ++n;
      continue;
    }
    n += Utf8Bytes(CodePointAt(s, i, &units));
  }
  return n;
}

// Writes no terminator and checks no bound: out must have room for Utf8Length(s) bytes.
char* ToUtf8(std::u16string_view s, char* out) {
  for (size_t i = 0, units = 0; i < s.size(); i += units) {
    if (s[i] < 0x80) {
      units = 1;
      *out++ = static_cast<char>(s[i]);
      continue;
    }
    uint32_t cp = CodePointAt(s, i, &units);
    // The lead byte's high bits tell the length and every later byte holds six bits under 0x80:
    // U+20AC becomes E2 82 AC.
    if (cp < 0x800) {
      *out++ = static_cast<char>(0xC0 | (cp >> 6));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (cp >> 12));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (cp >> 18));
      *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string ToUtf8(std::u16string_view s) {
  std::string out(Utf8Length(s), '\0');
  ToUtf8(s, out.data());
  return out;
}

// Counts one unit for each malformed byte, because FromUtf8 writes one U+FFFD for each. A text of
// just E2 82 is a cut-off sequence and counts two.
size_t Utf16Length(std::string_view s, bool* malformed) {
  size_t n = 0;
  bool bad = false;
  for (size_t i = 0, bytes = 0; i < s.size(); i += bytes) {
    uint32_t cp = DecodeAt(s, i, &bytes);
    bad = bad || cp == kMalformed;
    // kMalformed is itself above 0x10000, so it has to be ruled out first or it would count as a
    // surrogate pair.
    n += cp != kMalformed && cp >= 0x10000 ? 2 : 1;
  }
  if (malformed) *malformed = bad;
  return n;
}

// Needs room for Utf16Length(s) units and writes no terminator.
char16_t* FromUtf8(std::string_view s, char16_t* out) {
  for (size_t i = 0, bytes = 0; i < s.size(); i += bytes) {
    uint32_t cp = DecodeAt(s, i, &bytes);
    if (cp == kMalformed) {
      *out++ = u'\xFFFD';
    } else if (cp >= 0x10000) {
      // Splits the value into two ten-bit halves: U+1F600 leaves 0xF600, which gives D83D and
      // DE00.
      cp -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::u16string FromUtf8(std::string_view s) {
  std::u16string out(Utf16Length(s), u'\0');
  FromUtf8(s, out.data());
  return out;
}

namespace {

// Writes one byte per UTF-16 unit, so a surrogate pair turns into two replacement characters.
// Returns true when anything was replaced.
bool ToAnsiEach(std::u16string_view s, char* out, char replacement) {
  bool lost = false;
  for (char16_t c : s) {
    // In these ranges the Windows-1252 byte equals the character's value; the rest needs the
    // table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      *out++ = static_cast<char>(c);
      continue;
    }
    char mapped = 0;
    for (int k = 0; k < 32; ++k) {
      // The position in the table gives the byte: U+20AC at 0 becomes 0x80, U+2122 at 25 becomes
      // 0x99. The zero entries cannot match, since c is at least 0x80 here.
      if (kCp1252High[k] == c) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    }
    if (!mapped) {
      mapped = replacement;
      lost = true;
    }
    *out++ = mapped;
  }
  return lost;
}

}  // namespace

bool ToAnsi(std::u16string_view s, char* out, char replacement) {
  bool lost = false;
  // Most text is 7-bit: a block of such characters is narrowed at once, any other one by one.
  constexpr size_t kBlock = 16;
  for (; s.size() >= kBlock; s.remove_prefix(kBlock), out += kBlock) {
    // The OR of the block stays below 0x80 only if every unit does, so one test covers all
    // sixteen.
    char16_t any = 0;
    for (size_t k = 0; k < kBlock; ++k) any |= s[k];
    if (any < 0x80) {
      for (size_t k = 0; k < kBlock; ++k) out[k] = static_cast<char>(s[k]);
    } else {
      // The call stands before the || so that the block is still converted when an earlier one has
      // already lost something.
      lost = ToAnsiEach(s.substr(0, kBlock), out, replacement) || lost;
    }
  }
  // Handles the fewer than sixteen units left over, with the call first for the same reason.
  return ToAnsiEach(s, out, replacement) || lost;
}

std::string ToAnsi(std::u16string_view s, bool* lossy) {
  std::string out(s.size(), '\0');
  bool lost = ToAnsi(s, out.data(), '?');
  if (lossy) *lossy = lost;
  return out;
}

// Needs room for s.size() units. The bytes the code page leaves undefined keep their value, so
// 0x81 becomes U+0081.
void FromAnsi(std::string_view s, char16_t* out) {
  for (char ch : s) {
    // char may be signed; without the cast, bytes from 0x80 up would be negative and miss the
    // table range.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x80 && c < 0xA0)
      *out++ = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : static_cast<char16_t>(c);
    else
      *out++ = static_cast<char16_t>(c);
  }
}

std::u16string FromAnsi(std::string_view s) {
  std::u16string out(s.size(), u'\0');
  FromAnsi(s, out.data());
  return out;
}

// Maps one unit to one unit, which the in-place callers rely on. ASCII is handled without the
// locale, and surrogates pass through because half a pair has no case of its own.
char16_t ToUpper(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  wint_t u = towupper_l(static_cast<wint_t>(c), Utf8Locale());
  // A result that does not fit in one unit leaves the character as it was.
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

char16_t ToLower(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  wint_t l = towlower_l(static_cast<wint_t>(c), Utf8Locale());
  return l <= 0xFFFF ? static_cast<char16_t>(l) : c;
}

std::u16string ToUpper(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = ToUpper(c);
  return out;
}

std::u16string ToLower(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = ToLower(c);
  return out;
}

// Orders by the values of the uppercased units, not by language rules: "a" sorts before "_"
// because 0x41 is below 0x5F. When one text is a prefix of the other, the shorter comes first.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = ToUpper(a[i]), y = ToUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  // Casing never changes the length, so texts of different sizes cannot be equal and need no
  // comparison.
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

}  // namespace text

WINBASEAPI int WINAPI lstrlenW(LPCWSTR s) { return static_cast<int>(text::Length(s)); }

WINBASEAPI LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src) {
  if (!dst) return nullptr;
  size_t n = text::Length(src);
  // memmove allows source and destination to overlap. dst must hold n + 1 units.
  if (n) std::memmove(dst, src, n * sizeof(WCHAR));
  dst[n] = 0;
  return dst;
}

// max counts the terminator: with max 4, "abcdef" is copied as "abc". A null src gives an empty
// string, and max of zero or less writes nothing.
WINBASEAPI LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int max) {
  if (!dst || max <= 0) return dst;
  int i = 0;
  for (; src && i < max - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

WINBASEAPI LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src) {
  if (!dst) return nullptr;
  // Copying starts on the old terminator, so dst must have room for both texts and a new one.
  lstrcpyW(dst + text::Length(dst), src);
  return dst;
}

// Uses the linguistic comparison, so the order can differ from that of CompareNoCase.
WINBASEAPI int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) {
  return text::CompareLinguistic(text::View(a), text::View(b), false);
}

WINBASEAPI int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  return text::CompareLinguistic(text::View(a), text::View(b), true);
}

WINBASEAPI LPWSTR WINAPI CharUpperW(LPWSTR s) {
  // A value below 0x10000 is a single character passed in the pointer's low word.
  if (IS_INTRESOURCE(s)) return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(text::ToUpper(LOWORD(s))));
  // Converts in place up to the terminator, so s must be writable. Null never gets here: it counts
  // as the character 0 above and comes back as null.
  for (LPWSTR p = s; *p; ++p) *p = text::ToUpper(*p);
  return s;
}

WINBASEAPI LPWSTR WINAPI CharLowerW(LPWSTR s) {
  // The same low-word convention as CharUpperW: the value 0x41 comes back as 0x61.
  if (IS_INTRESOURCE(s)) return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(text::ToLower(LOWORD(s))));
  for (LPWSTR p = s; *p; ++p) *p = text::ToLower(*p);
  return s;
}

WINBASEAPI DWORD WINAPI CharUpperBuffW(LPWSTR s, DWORD length) {
  if (!s) return 0;
  // length decides where to stop; a zero character inside the buffer does not end the loop.
  for (DWORD i = 0; i < length; ++i) s[i] = text::ToUpper(s[i]);
  return length;
}

WINBASEAPI DWORD WINAPI CharLowerBuffW(LPWSTR s, DWORD length) {
  if (!s) return 0;
  for (DWORD i = 0; i < length; ++i) s[i] = text::ToLower(s[i]);
  return length;
}

// The classification functions judge one UTF-16 unit at a time, so the halves of a surrogate pair
// are looked at separately.
WINBASEAPI BOOL WINAPI IsCharAlphaW(WCHAR c) { return iswalpha_l(static_cast<wint_t>(c), Utf8Locale()) ? TRUE : FALSE; }
WINBASEAPI BOOL WINAPI IsCharAlphaNumericW(WCHAR c) {
  return iswalnum_l(static_cast<wint_t>(c), Utf8Locale()) ? TRUE : FALSE;
}
WINBASEAPI BOOL WINAPI IsCharUpperW(WCHAR c) { return iswupper_l(static_cast<wint_t>(c), Utf8Locale()) ? TRUE : FALSE; }
WINBASEAPI BOOL WINAPI IsCharLowerW(WCHAR c) { return iswlower_l(static_cast<wint_t>(c), Utf8Locale()) ? TRUE : FALSE; }
