// text_file.cpp - reading and writing text files in the export encodings, through the platform's file
// handles.
#include <cstring>
#include <string>

#include "qxshr190/files.h"
#include "text_codec.h"

#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif

namespace {

constexpr size_t kSniffBytes = 4096;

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

bool Move(HANDLE file, LONGLONG distance) {
  if (distance == 0) return true;
  LARGE_INTEGER by{};
  by.QuadPart = distance;
  return SetFilePointerEx(file, by, nullptr, FILE_CURRENT) != 0;
}

// Reads up to count bytes, fewer only at the end of the file; -1 on failure.
long ReadSome(HANDLE file, char* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!ReadFile(file, bytes + done, want, &got, nullptr)) return -1;
    if (got == 0) break;
    done += got;
  }
  return static_cast<long>(done);
}

// The bytes of one read, kept for the thread's next: a reader that reads a file in pieces then allocates
// nothing per piece. A block much larger than usual is given back after its read.
class ReadBuffer {
 public:
  explicit ReadBuffer(size_t count) {
    if (Kept().size() < count) Kept().resize(count);
  }
  ~ReadBuffer() {
    if (Kept().size() > kKeptMost) std::string().swap(Kept());
  }
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;
  char* data() { return Kept().data(); }

 private:
  static constexpr size_t kKeptMost = 4u << 20;
  static std::string& Kept() {
    thread_local std::string kept;
    return kept;
  }
};

// At the start of the file: finds the encoding out when asked, and skips the mark of the encoding.
bool ReadMark(HANDLE file, DWORD& encoding) {
  LONGLONG at = 0;
  if (!Position(file, at)) return false;
  bool atStart = at == 0;
  if (!atStart && encoding != SHR_ENCODING_DETECT) return true;
  char start[kSniffBytes];
  long got = ReadSome(file, start, kSniffBytes);
  if (got < 0) return false;
  size_t markLength = 0;
  auto sniffed = static_cast<size_t>(got);
  DWORD found = shr::DetectEncoding(std::string_view(start, sniffed), sniffed < kSniffBytes, markLength);
  if (encoding == SHR_ENCODING_DETECT) encoding = found;
  size_t skip = atStart && found == encoding ? markLength : 0;
  return Move(file, static_cast<LONGLONG>(skip) - got);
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
    DWORD code = *encoding;
    if (!ReadMark(file, code)) return 0;
    *encoding = code;
    size_t wanted = BytesFor(code, static_cast<size_t>(maxChars));
    ReadBuffer buffer(wanted);
    long got = ReadSome(file, buffer.data(), wanted);
    if (got < 0) return 0;
    std::string_view bytes(buffer.data(), static_cast<size_t>(got));
    shr::DecodedText decoded = shr::DecodeText(bytes, code, static_cast<size_t>(maxChars), bytes.size() < wanted);
    if (!Move(file, static_cast<LONGLONG>(decoded.consumed) - got)) return 0;
    if (decoded.text.empty()) {
      // Only a character that needs more room than the caller gave can leave text unread here.
      SetLastError(decoded.consumed < bytes.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_HANDLE_EOF);
      return 0;
    }
    if (!*block) *block = ShrHeapAlloc(pool, (static_cast<size_t>(maxChars) + 1) * sizeof(WCHAR), 0);
    if (!*block) {
      Move(file, -static_cast<LONGLONG>(decoded.consumed));
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    std::memcpy(*block, decoded.text.data(), decoded.text.size() * sizeof(WCHAR));
    return static_cast<int>(decoded.text.size());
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
