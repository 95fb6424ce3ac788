// crt_files.cpp - _wfopen and fgetws: text files read as UTF-16 the way the runtime library reads them.
#include "win/crt_files.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "win/error.h"
#include "win/paths.h"
#include "win/text.h"

namespace {

// A text-mode stream: the host file's bytes decoded to UTF-16 code units, handed out as little-endian bytes.
struct CrtTextStream {
  FILE* raw = nullptr;
  std::string ahead;   // bytes taken from the file but not decoded yet
  std::u16string out;  // decoded units not handed out yet
  size_t outByte = 0;  // bytes of out already handed out
};

int NextCrtByte(CrtTextStream& s) {
  if (s.ahead.empty()) return std::getc(s.raw);
  const int b = static_cast<unsigned char>(s.ahead.front());
  s.ahead.erase(0, 1);
  return b;
}

size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes the next character into s.out; false at the end of the file.
bool DecodeNextCrtChar(CrtTextStream& s) {
  const int first = NextCrtByte(s);
  if (first == EOF) return false;
  if (first == '\r') {
    const int next = NextCrtByte(s);
    if (next == '\n') {
      s.out.push_back(u'\n');
      return true;
    }
    if (next != EOF) s.ahead.insert(s.ahead.begin(), static_cast<char>(next));
    s.out.push_back(u'\r');
    return true;
  }
  if (first < 0x80) {
    s.out.push_back(static_cast<char16_t>(first));
    return true;
  }
  std::string sequence(1, static_cast<char>(first));
  const size_t length = Utf8SequenceLength(static_cast<unsigned char>(first));
  while (sequence.size() < length) {
    const int b = NextCrtByte(s);
    if (b == EOF) break;
    sequence.push_back(static_cast<char>(b));
    if ((b & 0xC0) != 0x80) break;
  }
  if (length != 0 && sequence.size() == length) {
    const std::u16string decoded = text::FromUtf8(sequence);
    // Overlong forms and surrogates do not survive the round trip.
    if (decoded.find(u'\xFFFD') == std::u16string::npos && text::ToUtf8(decoded) == sequence) {
      s.out += decoded;
      return true;
    }
  }
  // Not UTF-8: the lead byte is a character of the ANSI code page; what followed it is read again.
  s.ahead.insert(0, sequence.substr(1));
  s.out += text::FromAnsi(sequence.substr(0, 1));
  return true;
}

ssize_t ReadCrtText(void* cookie, char* buffer, size_t size) {
  auto& s = *static_cast<CrtTextStream*>(cookie);
  size_t given = 0;
  while (given < size) {
    if (s.outByte == s.out.size() * 2) {
      s.out.clear();
      s.outByte = 0;
      if (!DecodeNextCrtChar(s)) break;
    }
    const char16_t unit = s.out[s.outByte / 2];
    buffer[given++] = static_cast<char>(s.outByte % 2 == 0 ? unit & 0xFF : unit >> 8);
    ++s.outByte;
  }
  return static_cast<ssize_t>(given);
}

int CloseCrtText(void* cookie) {
  auto* s = static_cast<CrtTextStream*>(cookie);
  const int result = std::fclose(s->raw);
  delete s;
  return result;
}

FILE* FailCrtOpen(int error) {
  errno = error;
  platform::SetLastErrorFromErrno(error);
  return nullptr;
}

}  // namespace

WINBASEAPI FILE* _wfopen(LPCWSTR path, LPCWSTR mode) {
  if (!path || !mode) return FailCrtOpen(EINVAL);
  const std::u16string_view m(mode);
  const bool binary = m == u"rb";
  if (!binary && m != u"r" && m != u"rt") return FailCrtOpen(EINVAL);
  std::string host;
  if (!platform::ToHostPath(path, host)) return FailCrtOpen(ENOENT);
  FILE* raw = std::fopen(host.c_str(), "rb");
  if (!raw) return FailCrtOpen(errno);
  // Reading a folder fails only at the first read on Linux; the runtime refuses it at the open.
  if (std::fgetc(raw) == EOF && std::ferror(raw)) {
    std::fclose(raw);
    return FailCrtOpen(EACCES);
  }
  std::rewind(raw);
  if (binary) return raw;
  auto* stream = new CrtTextStream{raw, {}, {}, 0};
  FILE* text = fopencookie(stream, "r", cookie_io_functions_t{&ReadCrtText, nullptr, nullptr, &CloseCrtText});
  if (!text) {
    CloseCrtText(stream);
    return FailCrtOpen(ENOMEM);
  }
  return text;
}

PLATFORM_API LPWSTR fgetws(LPWSTR buffer, int count, FILE* stream) {
  if (!buffer || count <= 0 || !stream) return nullptr;
  int length = 0;
  while (length < count - 1) {
    const int low = std::getc(stream);
    if (low == EOF) break;
    const int high = std::getc(stream);
    if (high == EOF) break;
    const auto unit = static_cast<char16_t>(low | (high << 8));
    buffer[length++] = unit;
    if (unit == u'\n') break;
  }
  buffer[length] = 0;
  return length == 0 ? nullptr : buffer;
}
