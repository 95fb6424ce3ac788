// text_file.cpp - reading and writing text files in the export encodings.
#include <algorithm>
#include <cstring>
#include <string>

#include "host_file.h"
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

// At the start of the file: finds the encoding out when asked, and skips the mark of the encoding.
bool ReadMark(shr::HostFile& file, DWORD& encoding) {
  bool atStart = file.Position() == 0;
  if (!atStart && encoding != SHR_ENCODING_DETECT) return true;
  std::string start(kSniffBytes, '\0');
  long got = file.Read(start.data(), start.size());
  if (got < 0) return false;
  start.resize(static_cast<size_t>(got));
  size_t markLength = 0;
  DWORD found = shr::DetectEncoding(start, start.size() < kSniffBytes, markLength);
  if (encoding == SHR_ENCODING_DETECT) encoding = found;
  size_t skip = atStart && found == encoding ? markLength : 0;
  return file.Seek(static_cast<long long>(skip) - got) >= 0;
}

}  // namespace

SHRAPI int ShrFileReadText(ShrPool* pool, DWORD, HANDLE handle, void** block, int maxChars, int wide,
                           DWORD* encoding, DWORD) {
  if (!block || !encoding || maxChars <= 0 || wide != 1 ||
      (*encoding != SHR_ENCODING_DETECT && !shr::IsKnownEncoding(*encoding))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    auto file = shr::LookupHostFile(handle);
    if (!file) return 0;
    DWORD code = *encoding;
    if (!ReadMark(*file, code)) return 0;
    *encoding = code;
    std::string bytes(BytesFor(code, static_cast<size_t>(maxChars)), '\0');
    long got = file->Read(bytes.data(), bytes.size());
    if (got < 0) return 0;
    bool atEnd = static_cast<size_t>(got) < bytes.size();
    bytes.resize(static_cast<size_t>(got));
    shr::DecodedText decoded = shr::DecodeText(bytes, code, static_cast<size_t>(maxChars), atEnd);
    if (file->Seek(static_cast<long long>(decoded.consumed) - got) < 0) return 0;
    if (decoded.text.empty()) {
      // Only a character that needs more room than the caller gave can leave text unread here.
      SetLastError(decoded.consumed < bytes.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_HANDLE_EOF);
      return 0;
    }
    if (!*block) *block = ShrHeapAlloc(pool, (static_cast<size_t>(maxChars) + 1) * sizeof(WCHAR), 0);
    if (!*block) {
      file->Seek(-static_cast<long long>(decoded.consumed));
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

SHRAPI int ShrFileWriteText(ShrPool*, HANDLE handle, LPCWSTR text, int length, const int*, int, DWORD encoding) {
  if ((!text && length > 0) || length < 0 || !shr::IsKnownEncoding(encoding)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    auto file = shr::LookupHostFile(handle);
    if (!file) return 0;
    std::string bytes;
    if (!shr::EncodeText(std::u16string_view(text ? text : u"", static_cast<size_t>(length)), encoding, bytes)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    if (file->Position() == 0) bytes.insert(0, shr::EncodingMark(encoding));
    return file->Write(bytes.data(), bytes.size()) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}
