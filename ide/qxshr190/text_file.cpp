// text_file.cpp - reading and writing text files in the export encodings, through the platform's file
// handles.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "qxshr190/files.h"
#include "text_codec.h"

#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif

namespace {

constexpr size_t kSniffBytes = 4096;
// Room for a byte-order mark (UTF-8's, the longest).
constexpr size_t kByteOrderMarkMost = 3;

// Bytes needed at most for maxChars characters.
size_t BytesFor(DWORD encoding, size_t maxChars) {
  switch (encoding) {
    case SHR_ENCODING_UNICODE_LE:
      return maxChars * 2;
    case SHR_ENCODING_UTF8:
      return maxChars * 3 + 3;
    case SHR_ENCODING_HEXASCII:
      return maxChars * 5;
    default:
      return maxChars;
  }
}

bool Position(HANDLE file, LONGLONG& at) {
  LARGE_INTEGER zero{}, now{};
  if (!SetFilePointerEx(file, zero, &now, FILE_CURRENT)) return false;
  at = now.QuadPart;
  return true;
}

// Puts the pointer at a byte of the file; one call, where a relative move asks where it is first.
bool MoveTo(HANDLE file, LONGLONG at) {
  LARGE_INTEGER to{};
  to.QuadPart = at;
  return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

// Reads up to count bytes, fewer only at the end of the file; -1 on failure. A file's read takes all it is
// asked for unless the file ends first, so a short one is the end: it is not asked again.
long ReadSome(HANDLE file, char* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!ReadFile(file, bytes + done, want, &got, nullptr)) return -1;
    done += got;
    if (got < want) break;
  }
  return static_cast<long>(done);
}

// The bytes of one read, kept for the thread's next: a reader that reads a file in pieces then allocates
// nothing per piece. A block much larger than usual is given back after its read.
class ReadBuffer {
 public:
  ReadBuffer() = default;
  ~ReadBuffer() {
    if (Kept().size() > kKeptMost) std::string().swap(Kept());
  }
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;
  // Room for count bytes; what the block held stays.
  char* Room(size_t count) {
    if (Kept().size() < count) Kept().resize(count);
    return Kept().data();
  }

 private:
  static constexpr size_t kKeptMost = 4u << 20;
  static std::string& Kept() {
    thread_local std::string kept;
    return kept;
  }
};

// One read of a file's text, in the buffer.
struct Piece {
  std::string_view bytes;  // what follows the mark, at most the bytes the characters asked for may take
  size_t skipped = 0;      // the mark's bytes before them
  bool atEnd = false;      // the file ended within the piece
};

// Reads the next piece of the file from where the pointer stands (at); got is all that was read. The mark
// of the encoding, when it may be there, comes with the text in the same read and is skipped. At the start
// of the file, or when asked, the first bytes tell the encoding. False on a failed read.
bool ReadPiece(HANDLE file, LONGLONG at, DWORD& encoding, size_t maxChars, ReadBuffer& buffer, Piece& piece,
               long& got) {
  const bool atStart = at == 0;
  const bool sniff = atStart || encoding == SHR_ENCODING_DETECT;
  size_t total = 0;
  if (sniff) {
    // A known encoding's bytes are read with the sniffed ones at once. One to be found is guessed to take two
    // bytes a character, as an export's default does, after a byte-order mark: a wider one reads the rest
    // once it is known, a narrower one leaves the pointer back where its text stops.
    size_t first = encoding == SHR_ENCODING_DETECT
                       ? BytesFor(SHR_ENCODING_UNICODE_LE, maxChars) + kByteOrderMarkMost
                       : BytesFor(encoding, maxChars) + shr::EncodingMark(encoding).size();
    first = std::max(first, kSniffBytes);
    long sniffed = ReadSome(file, buffer.Room(first), first);
    if (sniffed < 0) return false;
    total = static_cast<size_t>(sniffed);
    size_t markLength = 0;
    size_t looked = std::min(total, kSniffBytes);
    DWORD found = shr::DetectEncoding(std::string_view(buffer.Room(0), looked), looked < kSniffBytes, markLength);
    if (encoding == SHR_ENCODING_DETECT) encoding = found;
    piece.skipped = atStart && found == encoding ? markLength : 0;
    size_t need = piece.skipped + BytesFor(encoding, maxChars);
    // Only a read that took all it asked for can have more behind it.
    if (need > total && total == first) {
      long more = ReadSome(file, buffer.Room(need) + total, need - total);
      if (more < 0) return false;
      total += static_cast<size_t>(more);
    }
  } else {
    size_t wanted = BytesFor(encoding, maxChars);
    long read = ReadSome(file, buffer.Room(wanted), wanted);
    if (read < 0) return false;
    total = static_cast<size_t>(read);
  }
  size_t wanted = BytesFor(encoding, maxChars);
  size_t available = total - std::min(piece.skipped, total);
  piece.skipped = std::min(piece.skipped, total);
  piece.bytes = std::string_view(buffer.Room(0) + piece.skipped, std::min(available, wanted));
  piece.atEnd = available < wanted;
  got = static_cast<long>(total);
  return true;
}

}  // namespace

SHRAPI int ShrFileReadText(ShrPool* pool, DWORD, HANDLE file, void** block, int maxChars, int wide, DWORD* encoding,
                           DWORD) {
  if (!block || !encoding || maxChars <= 0 || wide != 1 ||
      (*encoding != SHR_ENCODING_DETECT && !shr::IsKnownEncoding(*encoding))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    LONGLONG at = 0;
    if (!Position(file, at)) return 0;
    DWORD code = *encoding;
    ReadBuffer buffer;
    Piece piece;
    long got = 0;
    if (!ReadPiece(file, at, code, static_cast<size_t>(maxChars), buffer, piece, got)) return 0;
    *encoding = code;
    // UTF-16 LE on a little-endian machine is the file's own bytes: they go into the block as they were read,
    // without a decoded copy in between.
    shr::DecodedText decoded;
    const char* units = nullptr;
    size_t count = 0;
    if (code == SHR_ENCODING_UNICODE_LE && std::endian::native == std::endian::little) {
      count = std::min(piece.bytes.size() / 2, static_cast<size_t>(maxChars));
      units = piece.bytes.data();
      decoded.consumed = count * 2;
    } else {
      decoded = shr::DecodeText(piece.bytes, code, static_cast<size_t>(maxChars), piece.atEnd);
      units = reinterpret_cast<const char*>(decoded.text.data());
      count = decoded.text.size();
    }
    // The pointer goes to the first byte not taken; it stands after all that was read.
    const LONGLONG next = at + static_cast<LONGLONG>(piece.skipped + decoded.consumed);
    if (next != at + got && !MoveTo(file, next)) return 0;
    if (count == 0) {
      // Only a character that needs more room than the caller gave can leave text unread here.
      SetLastError(decoded.consumed < piece.bytes.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_HANDLE_EOF);
      return 0;
    }
    if (!*block) *block = ShrHeapAlloc(pool, (static_cast<size_t>(maxChars) + 1) * sizeof(WCHAR), 0);
    if (!*block) {
      MoveTo(file, at + static_cast<LONGLONG>(piece.skipped));
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    std::memcpy(*block, units, count * sizeof(WCHAR));
    return static_cast<int>(count);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

SHRAPI int ShrFileWriteText(ShrPool*, HANDLE file, LPCWSTR text, int length, const int*, int, DWORD encoding) {
  if ((!text && length > 0) || length < 0 || !shr::IsKnownEncoding(encoding)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    std::string bytes;
    if (!shr::EncodeText(std::u16string_view(text ? text : u"", static_cast<size_t>(length)), encoding, bytes)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    LONGLONG at = 0;
    if (!Position(file, at)) return 0;
    if (at == 0) bytes.insert(0, shr::EncodingMark(encoding));
    for (size_t done = 0; done < bytes.size();) {
      DWORD written = 0;
      DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
      if (!WriteFile(file, bytes.data() + done, piece, &written, nullptr) || written == 0) return 0;
      done += written;
    }
    return 1;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}
