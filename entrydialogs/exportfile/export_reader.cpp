// export_reader.cpp - reading an export file back: its header, its source in pieces, and the binary section.
#include <win/text.h>

#include <string>
#include <vector>

#include "entrydialogs/exportfile/export_file.h"
#include "framework/module_instance.h"

namespace {

constexpr UINT kHeaderKeywordId = 30094;
constexpr UINT kCommentsKeywordId = 30152;
constexpr int kHeaderSearchChars = 268;
constexpr int kHeaderNameCapacity = MAX_PATH;
constexpr size_t kStoredCommentMax = 255;
constexpr std::u16string_view kBinaryMarker = SHR_BINARY_MARKER;
constexpr std::u16string_view kKindLetters = u"adfjmpqsuwx";

std::u16string LoadExportKeyword(UINT id) {
  WCHAR buffer[128] = {};
  int length = LoadStringW(qxlib::ModuleInstance(), id, buffer, 128);
  return std::u16string(buffer, static_cast<size_t>(std::max(length, 0)));
}

// Appends up to count characters read from the file; the number appended, 0 at its end.
int AppendExportText(std::u16string& into, HANDLE file, int count, DWORD* encoding) {
  std::vector<WCHAR> block(static_cast<size_t>(count) + 1);
  void* address = block.data();
  int read = ShrFileReadText(nullptr, 0, file, &address, count, 1, encoding, 0);
  if (read > 0) into.append(block.data(), static_cast<size_t>(read));
  return std::max(read, 0);
}

bool IsExportLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

int ExportHexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Lines of the text after the marker, topped up from the file as they are taken; CR LF or LF alone ends one.
class BinaryLines {
 public:
  BinaryLines(std::u16string_view start, HANDLE file, DWORD* encoding)
      : m_text(start), m_file(file), m_encoding(encoding) {}

  // False at the end of the text and the file.
  bool Next(std::u16string& line) {
    for (;;) {
      size_t end = m_text.find(u'\n', m_at);
      if (end != std::u16string::npos || m_ended) {
        if (end == std::u16string::npos) {
          if (m_at >= m_text.size()) return false;
          end = m_text.size();
        }
        line.assign(m_text, m_at, end - m_at);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        m_at = std::min(end + 1, m_text.size());
        return true;
      }
      // Drop what was taken before growing, so the text stays about one line long.
      m_text.erase(0, m_at);
      m_at = 0;
      m_ended = AppendExportText(m_text, m_file, SHR_BINARY_LINE_LENGTH, m_encoding) == 0;
    }
  }

 private:
  std::u16string m_text;
  size_t m_at = 0;
  HANDLE m_file;
  DWORD* m_encoding;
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

// Writes the source text in CR LF pieces; false when a write fails.
bool WriteSource(HLIBRARY library, std::u16string_view text) {
  if (text.empty()) return true;
  auto bytes = static_cast<DWORD>(text.size() * sizeof(WCHAR));
  return ShrEntryWrite(library, text.data(), bytes) == static_cast<int>(bytes);
}

// The end of the line that starts at position: where the next line begins, and where its text ends.
bool FindLineEnd(std::u16string& piece, size_t from, HANDLE file, DWORD* encoding, size_t* textEnd, size_t* next) {
  for (;;) {
    size_t end = piece.find_first_of(u"\r\n", from);
    if (end != std::u16string::npos && end + 1 < piece.size()) {
      *textEnd = end;
      *next = end + (piece[end] == u'\r' && piece[end + 1] == u'\n' ? 2 : 1);
      return true;
    }
    if (AppendExportText(piece, file, qxlib::kSourcePieceChars, encoding) == 0) {
      if (end == std::u16string::npos) {
        *textEnd = *next = piece.size();
        return false;
      }
      *textEnd = end;
      *next = end + (piece[end] == u'\r' && end + 1 < piece.size() && piece[end + 1] == u'\n' ? 2 : 1);
      return true;
    }
  }
}

std::u16string CommentOfLine(std::u16string_view encoded) {
  LPWSTR decoded = ShrDecodeExportComment(nullptr, std::u16string(encoded).c_str());
  std::u16string comment = decoded ? decoded : u"";
  ShrHeapFree(nullptr, decoded);
  if (comment.size() > kStoredCommentMax) comment.resize(kStoredCommentMax);
  return comment;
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
    std::u16string text;
    AppendExportText(text, file, static_cast<int>(keyword.size()) + kHeaderSearchChars, &encoding);
    if (!text.starts_with(keyword)) return 0;
    size_t dot = text.find(u'.', keyword.size());
    if (dot == std::u16string::npos || dot == keyword.size()) return 0;
    // Only "<object>.sr<letter>" of a kind names an entry; anything else must not reach the library.
    std::u16string_view extension = std::u16string_view(text).substr(dot + 1, 3);
    if (extension.size() < 3 || (extension[0] | 0x20) != u's' || (extension[1] | 0x20) != u'r' ||
        kKindLetters.find(static_cast<char16_t>(extension[2] | 0x20)) == std::u16string_view::npos)
      return 0;
    if (dot + 4 < text.size() && !IsExportLineEnd(text[dot + 4])) return 0;
    // The name ends at the line's end, and no entry name holds a control character.
    for (size_t at = keyword.size(); at < dot; ++at)
      if (text[at] < u' ') return 0;
    size_t end = keepExtension ? dot + 4 : dot;
    // A cut name would lose its extension: no header either.
    if (dot + 4 - keyword.size() > kHeaderNameCapacity - 1) return 0;
    std::u16string_view found = std::u16string_view(text).substr(keyword.size(), end - keyword.size());
    found.copy(name, found.size());
    name[found.size()] = 0;
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

size_t FindBinaryMarker(std::u16string& piece, HANDLE file, DWORD* encoding) {
  if (size_t at = piece.find(kBinaryMarker); at != std::u16string::npos) return at;
  // A cut-off start: a tail after a line end that begins the marker.
  size_t from = piece.size() > kBinaryMarker.size() ? piece.size() - kBinaryMarker.size() + 1 : 0;
  for (size_t at = from; at < piece.size(); ++at) {
    if (piece[at] != kBinaryMarker[0] || at == 0 || !IsExportLineEnd(piece[at - 1])) continue;
    std::u16string_view tail = std::u16string_view(piece).substr(at);
    if (!kBinaryMarker.starts_with(tail)) continue;
    while (piece.size() - at < kBinaryMarker.size()) {
      if (AppendExportText(piece, file, 2, encoding) == 0) return std::u16string::npos;
      size_t have = std::min(piece.size() - at, kBinaryMarker.size());
      if (std::u16string_view(piece).substr(at, have) != kBinaryMarker.substr(0, have)) return std::u16string::npos;
    }
    AppendExportText(piece, file, 2, encoding);
    return at;
  }
  return std::u16string::npos;
}

int DecodeBinaryLine(LPCWSTR text, BYTE* bytes, int count) {
  if (!text || count <= 0) return 0;
  int first = ExportHexValue(text[0]);
  if (first < 0 || first == 1) return 0;
  while (count > 0 && IsExportLineEnd(text[count - 1])) --count;
  if (count < 2 || ExportHexValue(text[1]) < 0) return 0;
  for (int at = 2; at < count; ++at)
    if (ExportHexValue(text[at]) < 0) return 0;
  int digits = count - 2;
  int groups = (digits + 7) / 8;
  for (int group = 0; group < groups; ++group) {
    uint32_t value = 0;
    for (int at = 2 + group * 8; at < std::min(count, 2 + group * 8 + 8); ++at)
      value = (value << 4) | static_cast<uint32_t>(ExportHexValue(text[at]));
    for (int byte = 0; byte < 4; ++byte) bytes[group * 4 + byte] = static_cast<BYTE>(value >> (8 * byte));
  }
  return groups * 8;
}

int ImportBinarySection(HLIBRARY library, HANDLE file, std::u16string_view afterMarker, LPCWSTR binaryName,
                        DWORD* encoding) {
  try {
    BinaryLines lines(afterMarker, file, encoding);
    std::u16string line;
    bool have = lines.Next(line);
    while (have && line.empty()) have = lines.Next(line);
    // The byte count the writer put after the marker; without it whole groups are stored.
    size_t size = 0;
    bool sized = have && ParseSizeLine(line, &size);
    if (sized) have = lines.Next(line);

    int opened = ShrEntryOpen(library, binaryName, SHR_ENTRY_WRITE, nullptr);
    if (opened != 0) return opened;
    std::vector<BYTE> bytes;
    size_t stored = 0;
    for (; have; have = lines.Next(line)) {
      bytes.assign((line.size() / 8 + 1) * 4, 0);
      int digits = DecodeBinaryLine(line.c_str(), bytes.data(), static_cast<int>(line.size()));
      if (digits == 0) break;
      size_t count = static_cast<size_t>(digits) / 2;
      if (sized) count = std::min(count, size - stored);
      if (count == 0) break;
      if (ShrEntryWrite(library, bytes.data(), static_cast<DWORD>(count)) != static_cast<int>(count)) {
        ShrEntryClose(library);
        return -1;
      }
      stored += count;
    }
    return ShrEntryClose(library);
  } catch (const std::bad_alloc&) {
    ShrEntryClose(library);
    return -1;
  }
}

BOOL ReadExportFileIntoLibrary(HLIBRARY library, HANDLE file, LPCWSTR sourceName, LPCWSTR binaryName,
                               bool headerOptional) {
  if (!library || !file || !sourceName || !binaryName) return FALSE;
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return FALSE;
  if (ShrLibraryBeginBatch(library) != 0) return FALSE;
  bool complete = false;
  try {
    DWORD encoding = SHR_ENCODING_DETECT;
    std::u16string piece;
    AppendExportText(piece, file, kSourcePieceChars, &encoding);
    size_t textEnd = 0, at = 0;
    // A file without the header keyword is all source when the caller allows it.
    if (headerOptional && !piece.starts_with(LoadExportKeyword(kHeaderKeywordId))) {
      at = 0;
    } else if (!FindLineEnd(piece, 0, file, &encoding, &textEnd, &at)) {
      at = piece.size();
    }
    std::u16string comment = u" ";
    std::u16string keyword = LoadExportKeyword(kCommentsKeywordId);
    if (!keyword.empty() && std::u16string_view(piece).substr(at).starts_with(keyword)) {
      size_t next = 0;
      FindLineEnd(piece, at, file, &encoding, &textEnd, &next);
      comment = CommentOfLine(std::u16string_view(piece).substr(at + keyword.size(), textEnd - at - keyword.size()));
      at = next;
    }
    piece.erase(0, at);

    bool written = ShrEntryOpen(library, sourceName, SHR_ENTRY_WRITE, comment.c_str()) == 0;
    bool marked = false;
    size_t binaryStart = 0;
    while (written) {
      size_t marker = FindBinaryMarker(piece, file, &encoding);
      if (marker != std::u16string::npos) {
        while (piece.size() < marker + kBinaryMarker.size() + 2 && AppendExportText(piece, file, 2, &encoding) > 0) {
        }
        size_t afterMarker = marker + kBinaryMarker.size();
        bool crlf = afterMarker + 1 < piece.size() && IsExportLineEnd(piece[afterMarker + 1]);
        size_t lineEnd = crlf ? 2 : 1;
        written = WriteSource(library, std::u16string_view(piece).substr(0, marker >= lineEnd ? marker - lineEnd : 0));
        binaryStart = std::min(afterMarker + lineEnd, piece.size());
        marked = true;
        break;
      }
      // Two characters stay behind: the line end before a marker that begins the next piece.
      size_t keep = std::min<size_t>(piece.size(), 2);
      std::u16string carry = piece.substr(piece.size() - keep);
      std::u16string next = carry;
      if (AppendExportText(next, file, kSourcePieceChars, &encoding) == 0) {
        written = WriteSource(library, piece);
        break;
      }
      written = WriteSource(library, std::u16string_view(piece).substr(0, piece.size() - keep));
      piece = std::move(next);
    }
    written = ShrEntryClose(library) == 0 && written;
    if (written && marked) {
      written = ImportBinarySection(library, file, std::u16string_view(piece).substr(binaryStart), binaryName,
                                    &encoding) >= 0;
    } else if (written && ShrEntryFind(library, binaryName) == 0) {
      // A binary entry left from before would come back with the next export as if it were this one's.
      written = ShrEntryDelete(library, binaryName) == 0;
    }
    complete = written;
  } catch (const std::bad_alloc&) {
    complete = false;
  }
  if (!complete) ShrEntryClose(library);
  if (ShrLibraryEndBatch(library, complete ? TRUE : FALSE) != 0) return FALSE;
  return complete ? TRUE : FALSE;
}

}  // namespace qxlib
