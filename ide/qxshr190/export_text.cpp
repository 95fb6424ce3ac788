// export_text.cpp - the export header, the binary section and the comment of export files.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qxshr190/export.h"

namespace {

constexpr char16_t kCommentEscape = u'~';

std::u16string EncodeComment(std::u16string_view comment) {
  std::u16string out;
  for (char16_t c : comment) {
    if (c == u'\r') {
      out += u"~r";
    } else if (c == u'\n') {
      out += u"~n";
    } else {
      if (c == kCommentEscape) out += kCommentEscape;
      out += c;
    }
  }
  return out;
}

std::u16string DecodeComment(std::u16string_view comment) {
  std::u16string out;
  for (size_t i = 0; i < comment.size(); ++i) {
    char16_t c = comment[i];
    if (c == kCommentEscape && i + 1 < comment.size()) {
      char16_t next = comment[i + 1];
      if (next == u'r' || next == u'n' || next == kCommentEscape) {
        out += next == u'r' ? u'\r' : next == u'n' ? u'\n' : kCommentEscape;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

LPWSTR PoolCopy(ShrPool* pool, std::u16string_view text) {
  auto* block = static_cast<LPWSTR>(ShrHeapAlloc(pool, (text.size() + 1) * sizeof(WCHAR), 0));
  if (block) text.copy(block, text.size());
  return block;
}

// Every byte value as its two hexadecimal digits, the high one first.
struct DigitPairs {
  char16_t digits[256][2];
};
constexpr DigitPairs kPairs = [] {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  DigitPairs pairs{};
  for (int value = 0; value < 256; ++value) {
    pairs.digits[value][0] = kDigits[value >> 4];
    pairs.digits[value][1] = kDigits[value & 0xF];
  }
  return pairs;
}();

std::u16string BinarySection(const std::vector<unsigned char>& data) {
  constexpr size_t kGroupsPerLine = (SHR_BINARY_LINE_LENGTH - 4) / 8;
  std::u16string text = SHR_BINARY_MARKER;
  text += u"\r\n";
  text += text::FromUtf8(std::to_string(data.size())) + u" bytes\r\n";
  const size_t groups = (data.size() + 3) / 4;
  const size_t lines = (groups + kGroupsPerLine - 1) / kGroupsPerLine;
  // Sized once and written in place: each line "00" and eight digits a group, a line end after each line.
  const size_t at = text.size();
  text.resize(at + lines * 4 + groups * 8 + (lines ? 0 : 2));
  char16_t* out = text.data() + at;
  const unsigned char* in = data.data();
  for (size_t group = 0, left = kGroupsPerLine; group < groups; ++group, --left) {
    if (left == kGroupsPerLine || left == 0) {
      if (group) {
        *out++ = u'\r';
        *out++ = u'\n';
      }
      *out++ = u'0';
      *out++ = u'0';
      left = kGroupsPerLine;
    }
    // Four bytes, the first the least significant, written most significant first; missing ones are 0.
    unsigned char four[4] = {};
    const size_t first = group * 4;
    if (first + 4 <= data.size())
      std::memcpy(four, in + first, 4);
    else
      std::memcpy(four, in + first, data.size() - first);
    for (int byte = 3; byte >= 0; --byte) {
      std::memcpy(out, kPairs.digits[four[byte]], sizeof kPairs.digits[0]);
      out += 2;
    }
  }
  *out++ = u'\r';
  *out++ = u'\n';
  return text;
}

}  // namespace

SHRAPI int ShrFormatExportHeader(ShrPool*, ShrEntryInfo info, LPWSTR block, int* length) {
  if (length) *length = 0;
  if (!block) return -1;
  try {
    info.name[SHR_ENTRY_NAME_MAX] = 0;
    info.comment[SHR_COMMENT_MAX] = 0;
    std::u16string header = SHR_EXPORT_HEADER_KEYWORD;
    header += info.name;
    header += u"\r\n";
    if (info.comment[0]) {
      header += SHR_EXPORT_COMMENTS_KEYWORD;
      header += EncodeComment(info.comment);
      header += u"\r\n";
    }
    header.copy(block, header.size());
    block[header.size()] = 0;
    if (length) *length = static_cast<int>(header.size());
    return static_cast<int>(header.size());
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

SHRAPI int ShrEntryReadBinaryText(HLIBRARY library, LPCWSTR name, ShrPool* pool, LPWSTR* text, int* length) {
  if (text) *text = nullptr;
  if (length) *length = 0;
  if (!library || !name || !text) return -1;
  try {
    ShrEntryHeader header{};
    if (ShrEntryOpen(library, name, SHR_ENTRY_READ, nullptr) != 0) return -1;
    std::vector<unsigned char> data;
    bool read = ShrEntryReadInfo(library, name, &header) == 0;
    if (read) {
      data.resize(header.size);
      read = header.size == 0 || ShrEntryRead(library, data.data(), header.size) == static_cast<int>(header.size);
    }
    ShrEntryClose(library);
    if (!read || data.empty()) return -1;
    std::u16string section = BinarySection(data);
    *text = PoolCopy(pool, section);
    if (!*text) return -1;
    if (length) *length = static_cast<int>(section.size());
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

SHRAPI LPWSTR ShrDecodeExportComment(ShrPool* pool, LPCWSTR comment) {
  if (!comment) return nullptr;
  try {
    return PoolCopy(pool, DecodeComment(comment));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
