// export_text.cpp - the export header, the binary section and the comment of export files.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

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

constexpr size_t kGroupsPerLine = (SHR_BINARY_LINE_LENGTH - 4) / 8;
constexpr std::u16string_view kBinaryMarker = SHR_BINARY_MARKER;
constexpr std::u16string_view kBytesLineEnd = u" bytes\r\n";

// The decimal digits of value, in the buffer.
std::u16string_view DecimalText(uint64_t value, char16_t (&buffer)[20]) {
  char16_t* end = buffer + std::size(buffer);
  char16_t* at = end;
  do {
    *--at = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value);
  return {at, static_cast<size_t>(end - at)};
}

// Characters of the binary section of size bytes (at least one).
size_t BinarySectionChars(size_t size, size_t sizeDigits) {
  const size_t groups = (size + 3) / 4;
  const size_t lines = (groups + kGroupsPerLine - 1) / kGroupsPerLine;
  return kBinaryMarker.size() + 2 + sizeDigits + kBytesLineEnd.size() + lines * 4 + groups * 8;
}

// Writes the digits of a group: its value, most significant byte first.
char16_t* PutGroup(char16_t* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    std::memcpy(out, kPairs.digits[(value >> shift) & 0xFF], sizeof kPairs.digits[0]);
    out += 2;
  }
  return out;
}

// The value of a group, its first byte the least significant.
uint32_t GroupValue(const unsigned char* four) {
  return uint32_t{four[0]} | uint32_t{four[1]} << 8 | uint32_t{four[2]} << 16 | uint32_t{four[3]} << 24;
}

// Writes the section of size bytes (at least one) at out, which has BinarySectionChars of room.
void PutBinarySection(const unsigned char* in, size_t size, std::u16string_view sizeText, char16_t* out) {
  out = std::copy(kBinaryMarker.begin(), kBinaryMarker.end(), out);
  *out++ = u'\r';
  *out++ = u'\n';
  out = std::copy(sizeText.begin(), sizeText.end(), out);
  out = std::copy(kBytesLineEnd.begin(), kBytesLineEnd.end(), out);
  // Each line is the tag "00", its groups and a line end; the last group is padded with zero bytes.
  const size_t groups = (size + 3) / 4, whole = size / 4;
  for (size_t group = 0; group < groups;) {
    *out++ = u'0';
    *out++ = u'0';
    const size_t lineEnd = std::min(groups, group + kGroupsPerLine);
    for (; group < std::min(lineEnd, whole); ++group) out = PutGroup(out, GroupValue(in + group * 4));
    if (group < lineEnd) {
      unsigned char four[4] = {};
      std::memcpy(four, in + group * 4, size - group * 4);
      out = PutGroup(out, GroupValue(four));
      ++group;
    }
    *out++ = u'\r';
    *out++ = u'\n';
  }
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
    // Not cleared first: the read fills every byte.
    std::unique_ptr<unsigned char[]> data;
    bool read = ShrEntryReadInfo(library, name, &header) == 0 && header.size > 0;
    if (read) {
      data = std::make_unique_for_overwrite<unsigned char[]>(header.size);
      read = ShrEntryRead(library, data.get(), header.size) == static_cast<int>(header.size);
    }
    ShrEntryClose(library);
    if (!read) return -1;
    // The section is written straight into its block, sized first.
    char16_t digits[20];
    const std::u16string_view sizeText = DecimalText(header.size, digits);
    const size_t chars = BinarySectionChars(header.size, sizeText.size());
    if (chars > static_cast<size_t>(INT_MAX)) return -1;
    auto* block = static_cast<LPWSTR>(ShrHeapAlloc(pool, (chars + 1) * sizeof(WCHAR), 0));
    if (!block) return -1;
    PutBinarySection(data.get(), header.size, sizeText, block);
    *text = block;
    if (length) *length = static_cast<int>(chars);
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
