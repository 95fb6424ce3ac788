// format.cpp - the wsprintf formatter: %s %S %c %d %i %u %x %X %p %%, l/h/I64/ll sizes, width, precision, '-',
// '0' and '#' flags. No floating point, as on Windows.
#include <cstring>
#include <string>

#include "win/text.h"

namespace {

// wvsprintfW never learns how large the caller's buffer is, so a buffer must have room for this
// many characters unless the caller knows that its text is shorter.
constexpr size_t kWsprintfLimit = 1024;  // characters, terminator included

// What one % directive asked for, fresh for each directive. A precision of -1 means none was
// given, which differs from 0, the result of a bare '.'.
struct Directive {
  bool left = false;
  bool zero = false;
  bool alt = false;
  int width = 0;
  int precision = -1;
};

// Widens body to the directive's width and never cuts it. '-' wins over '0', and callers pass
// numeric as false to have the '0' flag ignored.
void Pad(std::u16string& out, std::u16string_view body, const Directive& directive, bool numeric) {
  size_t width = directive.width > 0 ? static_cast<size_t>(directive.width) : 0;
  if (body.size() >= width) {
    out += body;
    return;
  }
  size_t fill = width - body.size();
  if (directive.left) {
    out += body;
    out.append(fill, u' ');
  } else if (directive.zero && numeric) {
    // Zeros go after the sign.
    if (!body.empty() && body[0] == u'-') {
      // "-42" in a width of 6 has a fill of 3 and becomes "-00042".
      out += u'-';
      out.append(fill, u'0');
      out += body.substr(1);
    } else {
      out.append(fill, u'0');
      out += body;
    }
  } else {
    out.append(fill, u' ');
    out += body;
  }
}

std::u16string Digits(unsigned long long value, unsigned base, bool upper) {
  const char16_t* digits = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
  std::u16string s;
  // The body runs once even for 0, which therefore gives "0" and not an empty string. The lowest
  // digit comes out first, hence the insertion at the front.
  do {
    s.insert(s.begin(), digits[value % base]);
    value /= base;
  } while (value);
  return s;
}

}  // namespace

namespace text {

// Walks the format once, taking arguments from args in order. The size and conversion letters
// alone decide the type read, so they must match what the caller passed. A null format gives an
// empty string.
std::u16string FormatV(const char16_t* format, va_list args) {
  std::u16string out;
  if (!format) return out;
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') {
      out += *p;
      continue;
    }
    // Kept so that an unknown or unfinished directive can be copied out whole.
    const char16_t* start = p;
    ++p;
    if (*p == u'%') {
      out += u'%';
      continue;
    }
    Directive directive;
    // Flags may come in any order. A leading 0 is taken here, so "%08x" sets zero and then reads a
    // width of 8.
    for (;; ++p) {
      if (*p == u'-') directive.left = true;
      else if (*p == u'0') directive.zero = true;
      else if (*p == u'#') directive.alt = true;
      else break;
    }
    while (*p >= u'0' && *p <= u'9') directive.width = directive.width * 10 + (*p++ - u'0');
    if (*p == u'.') {
      ++p;
      directive.precision = 0;
      while (*p >= u'0' && *p <= u'9') directive.precision = directive.precision * 10 + (*p++ - u'0');
    }
    enum { kInt, kLong, kLongLong, kShort, kWide, kNarrow } size = kInt;
    if (*p == u'l') {
      ++p;
      if (*p == u'l') {
        ++p;
        size = kLongLong;
      } else {
        size = kLong;
      }
    } else if (*p == u'h') {
      ++p;
      size = kShort;
    } else if (*p == u'w') {
      ++p;
      size = kWide;
    } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
      p += 3;
      size = kLongLong;
    } else if (*p == u'z' || *p == u'I') {
      ++p;
      size = kLongLong;  // pointer-sized on a 64-bit build
    }
    char16_t conv = *p;
    switch (conv) {
      case u'd':
      case u'i': {
        // Only kLongLong reads 64 bits. %ld reads an int, because a Windows long has 32 bits.
        long long v = size == kLongLong ? va_arg(args, long long) : static_cast<long long>(va_arg(args, int));
        // A short is promoted to int when passed, so only the low 16 bits count: 65535 under %hd
        // prints -1.
        if (size == kShort) v = static_cast<short>(v);
        // Negating as unsigned also works for the smallest long long, whose magnitude does not fit
        // the signed type.
        std::u16string body = Digits(v < 0 ? 0ULL - static_cast<unsigned long long>(v) : v, 10, false);
        if (directive.precision >= 0 && body.size() < static_cast<size_t>(directive.precision))
          body.insert(0, directive.precision - body.size(), u'0');
        // The sign goes on after the precision zeros, which count digits only: -5 under "%.3d"
        // gives "-005".
        if (v < 0) body.insert(body.begin(), u'-');
        // A given precision switches off zero padding: 5 under "%06.3d" gives "005" after three
        // spaces.
        Pad(out, body, directive, directive.precision < 0);
        break;
      }
      case u'u':
      case u'x':
      case u'X': {
        unsigned long long v =
            size == kLongLong ? va_arg(args, unsigned long long) : static_cast<unsigned long long>(va_arg(args, unsigned));
        if (size == kShort) v = static_cast<unsigned short>(v);
        unsigned base = conv == u'u' ? 10 : 16;
        std::u16string body = Digits(v, base, conv == u'X');
        if (directive.precision >= 0 && body.size() < static_cast<size_t>(directive.precision))
          body.insert(0, directive.precision - body.size(), u'0');
        // Added after the precision zeros, so 31 under "%#.4x" gives "0x001f". Zero gets no
        // prefix.
        if (directive.alt && base == 16 && v) body.insert(0, conv == u'X' ? u"0X" : u"0x");
        Pad(out, body, directive, directive.precision < 0);
        break;
      }
      case u'p': {
        auto v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        std::u16string body = Digits(v, 16, true);
        // Always the full pointer width, 16 digits on a 64-bit build.
        body.insert(0, sizeof(void*) * 2 - std::min(body.size(), sizeof(void*) * 2), u'0');
        Pad(out, body, directive, false);
        break;
      }
      case u'c':
      case u'C': {
        // %c is a wide character in wsprintfW, %C and %hc a narrow one.
        int v = va_arg(args, int);
        char16_t c = (conv == u'C' || size == kShort) ? FromAnsi(std::string(1, static_cast<char>(v)))[0]
                                                      : static_cast<char16_t>(v);
        Pad(out, std::u16string(1, c), directive, false);
        break;
      }
      case u's':
      case u'S': {
        std::u16string body;
        // %s is wide unless h precedes it, and %S is narrow unless l or w does.
        bool narrow = (conv == u'S' && size != kLong && size != kWide) || size == kShort;
        if (narrow) {
          const char* s = va_arg(args, const char*);
          body = s ? FromAnsi(s) : u"(null)";
        } else {
          const char16_t* s = va_arg(args, const char16_t*);
          body = s ? std::u16string(s) : u"(null)";
        }
        // The cut comes after the whole string was read, so the argument needs its terminator even
        // with a precision: "folder" under "%.3s" gives "fol".
        if (directive.precision >= 0 && body.size() > static_cast<size_t>(directive.precision)) body.resize(directive.precision);
        Pad(out, body, directive, false);
        break;
      }
      case 0:
        // A lone '%' at the end is written as it stands.
        out.append(start, p);
        // Returning here matters: p is on the terminator, and the loop's ++p would step past it.
        return out;
      default:
        // Unknown directive: written as it stands, like Windows.
        out.append(start, p + 1);
        break;
    }
  }
  return out;
}

std::u16string Format(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string s = FormatV(format, args);
  va_end(args);
  return s;
}

}  // namespace text

WINBASEAPI int WINAPI wvsprintfW(LPWSTR buf, LPCWSTR format, va_list args) {
  if (!buf) return 0;
  std::u16string s = text::FormatV(format, args);
  // Leaves room for the terminator that the copy below includes, so at most 1023 characters are
  // returned as the count.
  if (s.size() > kWsprintfLimit - 1) s.resize(kWsprintfLimit - 1);
  std::memcpy(buf, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
  return static_cast<int>(s.size());
}

WINBASEAPI int WINAPI wsprintfW(LPWSTR buf, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfW(buf, format, args);
  va_end(args);
  return n;
}
