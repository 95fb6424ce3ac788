// export_reader.cpp - reading an export file back: its header, its source in pieces, and the binary section.
#include <simd_text.h>
#include <win/text.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "entrydialogs/exportfile/export_file.h"
#include "framework/module_instance.h"

namespace {

constexpr UINT kHeaderKeywordId = 30094;
constexpr UINT kCommentsKeywordId = 30152;
constexpr int kHeaderSearchChars = 268;
constexpr int kHeaderNameCapacity = MAX_PATH;
constexpr size_t kStoredCommentMax = 255;
// Two characters of a comments line make at most one of the comment: what is read of the line for it.
constexpr size_t kCommentCharsRead = 2 * kStoredCommentMax + 2;
constexpr std::u16string_view kBinaryMarker = SHR_BINARY_MARKER;
constexpr std::u16string_view kKindLetters = u"adfjmpqsuwx";

std::u16string LoadExportKeyword(UINT id) {
  WCHAR buffer[128] = {};
  int length = LoadStringW(qxlib::ModuleInstance(), id, buffer, 128);
  return std::u16string(buffer, static_cast<size_t>(std::max(length, 0)));
}

// Text that grows at its end and drops what was taken at its start. New room is not cleared: the file's
// text is decoded straight into it.
class TextBuffer {
 public:
  size_t size() const { return m_size; }
  std::u16string_view View() const { return std::u16string_view(m_data.get(), m_size); }
  // Appends up to count characters read from the file; the number appended, 0 at its end.
  int Append(HANDLE file, int count, DWORD* encoding) {
    Reserve(m_size + static_cast<size_t>(count) + 1);
    void* address = m_data.get() + m_size;
    int read = std::max(ShrFileReadText(nullptr, 0, file, &address, count, 1, encoding, 0), 0);
    m_size += static_cast<size_t>(read);
    return read;
  }
  void DropFront(size_t count) {
    std::memmove(m_data.get(), m_data.get() + count, (m_size - count) * sizeof(char16_t));
    m_size -= count;
  }

 private:
  void Reserve(size_t room) {
    if (room <= m_capacity) return;
    size_t capacity = std::max(room, m_capacity * 2);
    std::unique_ptr<char16_t[]> grown(new char16_t[capacity]);
    if (m_size) std::memcpy(grown.get(), m_data.get(), m_size * sizeof(char16_t));
    m_data = std::move(grown);
    m_capacity = capacity;
  }

  std::unique_ptr<char16_t[]> m_data;
  size_t m_size = 0;
  size_t m_capacity = 0;
};

bool IsExportLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

// The value of each hex digit by its code, -1 for any other character below 128: one look-up a digit.
constexpr auto kHexValues = [] {
  std::array<int8_t, 128> values{};
  values.fill(-1);
  for (int digit = 0; digit < 10; ++digit) values['0' + digit] = static_cast<int8_t>(digit);
  for (int digit = 0; digit < 6; ++digit) {
    values['A' + digit] = static_cast<int8_t>(10 + digit);
    values['a' + digit] = static_cast<int8_t>(10 + digit);
  }
  return values;
}();

int ExportHexValue(char16_t c) { return c < kHexValues.size() ? kHexValues[c] : -1; }

// The value of a group's `length` hex digits, the first the most significant. The digits are looked up without
// a test each; what they were is told once the group is done. False when one is not a hex digit.
bool DecodeHexDigits(const char16_t* digits, int length, uint32_t& value) {
  int notDigit = 0;          // negative once a character below 128 is not a hex digit
  unsigned beyondAscii = 0;  // above 127 once a character is
  uint32_t decoded = 0;
  for (int at = 0; at < length; ++at) {
    const char16_t c = digits[at];
    const int8_t digit = kHexValues[c & 0x7F];
    notDigit |= digit;
    beyondAscii |= c;
    decoded = (decoded << 4) | static_cast<uint8_t>(digit);
  }
  value = decoded;
  return notDigit >= 0 && beyondAscii <= 0x7F;
}

// The same for a whole group of eight digits, all eight at once where the machine can.
bool DecodeHexGroup(const char16_t* digits, uint32_t& value) { return simdtext::DecodeHex8(digits, value); }

// Where the first unit that is `one` or `other` stands in text from `from` on, npos when none does.
size_t FindEither(std::u16string_view text, size_t from, char16_t one, char16_t other) {
  const size_t at = simdtext::FindStop(text, std::min(from, text.size()), {{one, other, one, other}});
  return at == text.size() ? std::u16string_view::npos : at;
}

// Where the next CR or LF stands in text from `from` on, npos when none does.
size_t LineEndFrom(std::u16string_view text, size_t from) { return FindEither(text, from, u'\r', u'\n'); }

// The decoded text of an export file, read from the file as the scanners need it. A scan resumes where the
// last one stopped, so a line of any length is looked at once, and what was taken is dropped before the text
// grows, so the text stays about one piece (or one line) long.
class ExportTextReader {
 public:
  // A file of up to a megabyte is read at once; a longer one in pieces of that size, so that a line of any
  // length never takes more room than that.
  ExportTextReader(HANDLE file, DWORD* encoding) : m_file(file), m_encoding(encoding) {
    DWORD size = GetFileSize(file, nullptr);
    if (size != INVALID_FILE_SIZE)
      m_piece = static_cast<int>(std::clamp<DWORD>(size, qxlib::kSourcePieceChars, qxlib::kLargestPieceChars));
  }

  // Appends at least count characters from the file, unless it ends first; false at its end.
  bool Read(int count) {
    if (m_ended) return false;
    Compact();
    m_ended = m_text.Append(m_file, std::max(count, m_piece), m_encoding) == 0;
    return !m_ended;
  }
  // Reads until at least count characters follow the position, or the file ends.
  void Ensure(size_t count) {
    while (m_text.size() - m_at < count && Read(qxlib::kSourcePieceChars)) {
    }
  }
  bool Ended() const { return m_ended; }
  // The text from the position on; valid until the next read.
  std::u16string_view Rest() const { return m_text.View().substr(m_at); }
  void Skip(size_t count) {
    m_at = std::min(m_at + count, m_text.size());
    m_scanned = std::max(m_scanned, m_at);
  }

  // The next line without its end (CR LF, or CR or LF alone), valid until the next read; false at the end of
  // the text and the file.
  bool NextLine(std::u16string_view* line) {
    for (;;) {
      size_t end = LineEndFrom(m_text.View(), m_scanned);
      // A CR at the end of the text may be the first half of CR LF: read on to see.
      if (end != std::u16string::npos && (end + 1 < m_text.size() || m_ended)) {
        *line = m_text.View().substr(m_at, end - m_at);
        std::u16string_view text = m_text.View();
        bool pair = text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n';
        m_at = m_scanned = end + (pair ? 2 : 1);
        return true;
      }
      if (m_ended) {
        if (m_at >= m_text.size()) return false;
        *line = Rest();
        m_at = m_scanned = m_text.size();
        return true;
      }
      m_scanned = end == std::u16string::npos ? m_text.size() : end;
      Read(qxlib::kSourcePieceChars);
    }
  }

  // The first `keep` characters of the next line; the rest of the line is read and dropped as it is scanned,
  // so a line of any length takes no more room than a piece. False at the end of the text and the file.
  bool NextLineStart(size_t keep, std::u16string* start) {
    bool cut = false;
    for (;;) {
      size_t end = LineEndFrom(m_text.View(), m_scanned);
      if (end != std::u16string::npos && (end + 1 < m_text.size() || m_ended)) {
        if (!cut) start->assign(m_text.View().substr(m_at, std::min(keep, end - m_at)));
        std::u16string_view text = m_text.View();
        bool pair = text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n';
        m_at = m_scanned = end + (pair ? 2 : 1);
        return true;
      }
      if (m_ended) {
        if (m_at >= m_text.size() && !cut) return false;
        if (!cut) start->assign(m_text.View().substr(m_at, keep));
        m_at = m_scanned = m_text.size();
        return true;
      }
      m_scanned = end == std::u16string::npos ? m_text.size() : end;
      if (m_scanned - m_at > keep) {
        if (!cut) start->assign(m_text.View().substr(m_at, keep));
        cut = true;
        m_at = m_scanned;  // dropped at the next read
      }
      Read(qxlib::kSourcePieceChars);
    }
  }

 private:
  void Compact() {
    if (m_at == 0) return;
    m_text.DropFront(m_at);
    m_scanned -= m_at;
    m_at = 0;
  }

  HANDLE m_file;
  DWORD* m_encoding;
  int m_piece = qxlib::kSourcePieceChars;
  TextBuffer m_text;
  size_t m_at = 0;       // where the next line or piece begins
  size_t m_scanned = 0;  // where the search for the line's end goes on
  bool m_ended = false;
};

// The byte count of the line that follows the marker line ("<digits> bytes"); false for any other line.
bool ParseSizeLine(std::u16string_view line, size_t* size) {
  size_t digits = 0;
  size_t value = 0;
  while (digits < line.size() && line[digits] >= u'0' && line[digits] <= u'9' && digits < 12)
    value = value * 10 + (line[digits++] - u'0');
  if (digits == 0 || line.substr(digits) != u" bytes") return false;
  *size = value;
  return true;
}

// The comment to store from its text on the comments line.
std::u16string CommentOfLine(std::u16string_view encoded) {
  encoded = encoded.substr(0, kCommentCharsRead);
  // The decoder takes the text up to a NUL; one without an escape character is its own comment.
  encoded = encoded.substr(0, encoded.find(u'\0'));
  if (encoded.find(u'~') == std::u16string_view::npos) return std::u16string(encoded.substr(0, kStoredCommentMax));
  LPWSTR decoded = ShrDecodeExportComment(nullptr, std::u16string(encoded).c_str());
  std::u16string comment = decoded ? decoded : u"";
  ShrHeapFree(nullptr, decoded);
  if (comment.size() > kStoredCommentMax) comment.resize(kStoredCommentMax);
  return comment;
}

// Where the binary marker begins in text, npos when it is not there: only where its first character stands is
// the rest compared.
size_t FindBinaryMarker(std::u16string_view text) {
  for (size_t at = 0; (at = FindEither(text, at, kBinaryMarker[0], kBinaryMarker[0])) != std::u16string_view::npos;
       ++at)
    if (text.substr(at).starts_with(kBinaryMarker)) return at;
  return std::u16string_view::npos;
}

// Takes the source up to the binary marker, or all of the text when there is none. With the marker, *marked
// is set and the reader stands after its line.
void TakeSource(ExportTextReader& reader, std::u16string& source, bool* marked) {
  *marked = false;
  // A marker cut off at the end of the text, and the line end before it, wait for the next piece.
  const size_t keep = kBinaryMarker.size() + 1;
  for (;;) {
    std::u16string_view rest = reader.Rest();
    if (size_t marker = FindBinaryMarker(rest); marker != std::u16string_view::npos) {
      reader.Ensure(marker + kBinaryMarker.size() + 2);
      rest = reader.Rest();
      size_t after = marker + kBinaryMarker.size();
      // The line end before the marker is taken to be as long as the marker line's own.
      size_t lineEnd = after + 1 < rest.size() && IsExportLineEnd(rest[after + 1]) ? 2 : 1;
      source += rest.substr(0, marker >= lineEnd ? marker - lineEnd : 0);
      reader.Skip(std::min(after + lineEnd, rest.size()));
      *marked = true;
      return;
    }
    if (reader.Ended()) {
      source += rest;
      return;
    }
    if (rest.size() > keep) {
      source += rest.substr(0, rest.size() - keep);
      reader.Skip(rest.size() - keep);
    }
    reader.Read(qxlib::kSourcePieceChars);
  }
}

// Decodes one data line behind the bytes of binary: the number of hex digits it held, 0 when it is no data
// line (binary then as before).
int AppendDataLine(std::u16string_view line, std::string& binary) {
  const size_t had = binary.size();
  binary.resize(had + (line.size() / 8 + 1) * 4);
  int digits = qxlib::DecodeBinaryLine(line.data(), reinterpret_cast<BYTE*>(binary.data() + had),
                                       static_cast<int>(line.size()));
  binary.resize(had + static_cast<size_t>(digits) / 2);
  return digits;
}

// Decodes the binary entry from the lines after the marker line. The writer puts the byte count first, then
// exactly the groups that hold that many bytes: a count that is not a well-formed size line, data short of it,
// data beyond it or a line cut inside a group fail the read. A file of the older format has no size line; its
// first line is data, and whole groups are taken up to the first line that does not decode. False when damaged.
bool TakeBinarySection(ExportTextReader& reader, std::string& binary) {
  std::u16string_view line;
  bool have = reader.NextLine(&line);
  while (have && line.empty()) have = reader.NextLine(&line);
  // A marker with nothing behind it is a cut file.
  if (!have) return false;
  size_t size = 0;
  if (!ParseSizeLine(line, &size)) {
    // Without a size line the section must begin with data, or its first line was a damaged count.
    if (AppendDataLine(line, binary) == 0) return false;
    while (reader.NextLine(&line) && AppendDataLine(line, binary) != 0) {
    }
    return true;
  }

  while (binary.size() < size) {
    if (!reader.NextLine(&line)) return false;
    const size_t had = binary.size();
    int digits = AppendDataLine(line, binary);
    // The writer puts whole groups only, and no more of them than the count needs.
    if (digits == 0 || (line.size() - 2) % 8 != 0 || binary.size() - had >= size - had + 4) return false;
    binary.resize(std::min(binary.size(), size));
  }
  // Data after the counted bytes means the count was changed.
  while ((have = reader.NextLine(&line)) && line.empty()) {
  }
  return !have || AppendDataLine(line, binary) == 0;
}

// Writes one entry whole; false when it was not stored.
bool StoreEntry(HLIBRARY library, LPCWSTR name, LPCWSTR comment, const void* data, size_t bytes) {
  if (bytes > INT32_MAX || ShrEntryOpen(library, name, SHR_ENTRY_WRITE, comment) != 0) return false;
  bool written = bytes == 0 || ShrEntryWrite(library, data, static_cast<DWORD>(bytes)) == static_cast<int>(bytes);
  return ShrEntryClose(library) == 0 && written;
}

}  // namespace

namespace qxlib {

int ReadExportHeader(PainterRecord*, HANDLE file, BOOL keepExtension, LPWSTR name) {
  if (name) name[0] = 0;
  if (!file || file == INVALID_HANDLE_VALUE || !name) return 0;
  try {
    std::u16string keyword = LoadExportKeyword(kHeaderKeywordId);
    if (keyword.empty() || SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return 0;
    DWORD encoding = SHR_ENCODING_DETECT;
    TextBuffer read;
    read.Append(file, static_cast<int>(keyword.size()) + kHeaderSearchChars, &encoding);
    const std::u16string_view text = read.View();
    if (!text.starts_with(keyword)) return 0;
    size_t dot = text.find(u'.', keyword.size());
    if (dot == std::u16string::npos || dot == keyword.size()) return 0;
    // Only "<object>.sr<letter>" of a kind names an entry; anything else must not reach the library.
    std::u16string_view extension = text.substr(dot + 1, 3);
    if (extension.size() < 3 || (extension[0] | 0x20) != u's' || (extension[1] | 0x20) != u'r' ||
        kKindLetters.find(static_cast<char16_t>(extension[2] | 0x20)) == std::u16string_view::npos)
      return 0;
    if (dot + 4 < text.size() && !IsExportLineEnd(text[dot + 4])) return 0;
    // The name ends at the line's end, and no entry name holds a control character or a lone surrogate.
    for (size_t at = keyword.size(); at < dot; ++at) {
      char16_t c = text[at];
      if (c < u' ') return 0;
      bool high = c >= 0xD800 && c <= 0xDBFF;
      if (high && at + 1 < dot && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF)
        ++at;
      else if (high || (c >= 0xDC00 && c <= 0xDFFF))
        return 0;
    }
    size_t end = keepExtension ? dot + 4 : dot;
    // A cut name would lose its extension: no header either.
    if (dot + 4 - keyword.size() > kHeaderNameCapacity - 1) return 0;
    std::u16string_view found = text.substr(keyword.size(), end - keyword.size());
    found.copy(name, found.size());
    name[found.size()] = 0;
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int DecodeBinaryLine(LPCWSTR text, BYTE* bytes, int count) {
  if (!text || count <= 0) return 0;
  int first = ExportHexValue(text[0]);
  if (first < 0 || first == 1) return 0;
  while (count > 0 && IsExportLineEnd(text[count - 1])) --count;
  if (count < 2 || ExportHexValue(text[1]) < 0) return 0;
  // Checked and decoded in one pass: a line that is not all hex leaves the bytes of no use to the caller.
  const int digits = count - 2;
  const int groups = (digits + 7) / 8;
  const char16_t* in = text + 2;
  for (int group = 0; group < groups; ++group, in += 8) {
    uint32_t value = 0;
    const bool whole = group * 8 + 8 <= digits;
    if (!(whole ? DecodeHexGroup(in, value) : DecodeHexDigits(in, digits - group * 8, value))) return 0;
    // Least significant byte first, in one store.
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
    std::memcpy(bytes + group * 4, &value, sizeof value);
  }
  return groups * 8;
}

BOOL ReadExportFileIntoLibrary(HLIBRARY library, HANDLE file, LPCWSTR sourceName, LPCWSTR binaryName,
                               bool headerOptional) {
  if (!library || !file || !sourceName || !binaryName) return FALSE;
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return FALSE;
  try {
    // The whole file is read before the library is touched: a damaged one changes nothing, also within a
    // batch of the caller's.
    DWORD encoding = SHR_ENCODING_DETECT;
    ExportTextReader reader(file, &encoding);
    reader.Read(kSourcePieceChars);
    std::u16string line;
    // A file without the header keyword is all source when the caller allows it.
    if (!headerOptional || reader.Rest().starts_with(LoadExportKeyword(kHeaderKeywordId)))
      reader.NextLineStart(0, &line);
    std::u16string comment = u" ";
    std::u16string keyword = LoadExportKeyword(kCommentsKeywordId);
    reader.Ensure(keyword.size());
    // Only the comment's first characters are kept: a long comments line is read past, not held.
    if (!keyword.empty() && reader.Rest().starts_with(keyword) &&
        reader.NextLineStart(keyword.size() + kCommentCharsRead, &line))
      comment = CommentOfLine(std::u16string_view(line).substr(keyword.size()));

    std::u16string source;
    bool marked = false;
    TakeSource(reader, source, &marked);
    std::string binary;
    if (marked && !TakeBinarySection(reader, binary)) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }

    // Both entries go in one batch; a handle that holds one already has them join it, and its owner ends it.
    bool joined = false;
    if (ShrLibraryBeginBatch(library) != 0) {
      if (GetLastError() != ERROR_INVALID_FUNCTION) return FALSE;
      joined = true;
    }
    bool written = StoreEntry(library, sourceName, comment.c_str(), source.data(), source.size() * sizeof(WCHAR));
    if (written && marked) {
      written = StoreEntry(library, binaryName, nullptr, binary.data(), binary.size());
    } else if (written && ShrEntryFind(library, binaryName) == 0) {
      // A binary entry left from before would come back with the next export as if it were this one's.
      written = ShrEntryDelete(library, binaryName) == 0;
    }
    if (joined) return written ? TRUE : FALSE;
    if (ShrLibraryEndBatch(library, written ? TRUE : FALSE) != 0) return FALSE;
    return written ? TRUE : FALSE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

}  // namespace qxlib
