// entry_compare.cpp - whether a library entry's source and a local file hold the same text: first by their
// lengths, then by their texts with all white space taken out, so that line ends and indentation do not
// count.
#include <qxshr190.h>

#include "entrydialogs/exportfile/export_file.h"
#include "scc/source_control.h"
#include "scc/status_cache.h"

namespace {

constexpr LONG kCompareSizeWindow = 20;
constexpr int kCompareDetectChars = 3;

bool IsCompareWhiteSpace(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0; }

// Copies the text without its white space into the buffer (room for length characters); the length kept.
size_t StripWhiteSpace(const WCHAR* text, size_t length, WCHAR* out) {
  size_t kept = 0;
  for (size_t i = 0; i < length; ++i)
    if (!IsCompareWhiteSpace(text[i])) out[kept++] = text[i];
  return kept;
}

// A file handle closed on every way out.
class CompareFile {
 public:
  explicit CompareFile(LPCWSTR path)
      : m_handle(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr)) {}
  ~CompareFile() {
    if (IsOpen()) CloseHandle(m_handle);
  }
  CompareFile(const CompareFile&) = delete;
  CompareFile& operator=(const CompareFile&) = delete;
  bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return m_handle; }

 private:
  HANDLE m_handle;
};

}  // namespace

// The file's whole text as UTF-16 against the entry's, white space left out, letter case counting.
static HRESULT CompareFileWithEntryText(ShrPool* pool, HANDLE file, DWORD encoding, DWORD fileSize,
                                        LPCWSTR entryText, LONG entryLength, LONG* status) {
  const size_t bufferBytes = static_cast<size_t>(fileSize) * 2 + 200;
  auto* raw = static_cast<WCHAR*>(ShrHeapAlloc(pool, bufferBytes, 0));
  auto* fileStripped = static_cast<WCHAR*>(ShrHeapAlloc(pool, bufferBytes, 0));
  auto* entryStripped =
      static_cast<WCHAR*>(ShrHeapAlloc(pool, static_cast<size_t>(entryLength) * 2 + 2, 0));
  HRESULT result = E_FAIL;
  if (raw && fileStripped && entryStripped) {
    const int capacity = static_cast<int>(encoding == SHR_ENCODING_UNICODE_LE ? fileSize / 2 : fileSize);
    // The reader stops short of a character it cannot finish: it reads on until the end.
    int total = 0;
    bool failed = false;
    while (total < capacity) {
      void* at = raw + total;
      DWORD used = encoding;
      const int read = ShrFileReadText(pool, 0, file, &at, capacity - total, 1, &used, 0);
      if (read <= 0) {
        failed = GetLastError() != ERROR_HANDLE_EOF;
        break;
      }
      total += read;
    }
    if (!failed) {
      const size_t fileKept = StripWhiteSpace(raw, static_cast<size_t>(total), fileStripped);
      const size_t entryKept = StripWhiteSpace(entryText, static_cast<size_t>(entryLength), entryStripped);
      const bool same = fileKept == entryKept &&
                        std::char_traits<char16_t>::compare(fileStripped, entryStripped, fileKept) == 0;
      if (!same) *status |= kSccOutOfDate;
      result = S_OK;
    }
  }
  ShrHeapFree(pool, raw);
  ShrHeapFree(pool, fileStripped);
  ShrHeapFree(pool, entryStripped);
  return result;
}

HRESULT CQX_SourceControl::CompareEntryWithFile(LPCWSTR libraryPath, LPCWSTR entryName, LPCWSTR filePath,
                                                LONG* status) {
  if (!status || !filePath) return E_FAIL;
  ShrPool* pool = IdePool();
  LPWSTR entryText = nullptr;
  int entryBytes = 0;
  if (libraryPath && entryName) {
    // Libraries are read under the cache lock: the status refresh may be writing versions into them.
    qxlib::SccLockGuard guard(&m_stateLock);
    if (HLIBRARY library = ShrLibraryOpen(pool, libraryPath, 1, 0)) {
      if (PL_UtilReadEntrySource(pool, library, entryName, &entryText, &entryBytes, nullptr) != 2) {
        ShrHeapFree(pool, entryText);
        entryText = nullptr;
      }
      ShrLibraryClose(library);
    }
  }
  const LONG entryLength = entryBytes / 2;

  HRESULT result = S_OK;
  CompareFile file(filePath);
  if (!file.IsOpen() || !entryText) {
    result = file.IsOpen() || entryText ? 1 : E_FAIL;
    if (result == 1) *status = kSccOutOfDate;
  } else {
    const DWORD size = GetFileSize(file.Handle(), nullptr);
    *status &= ~kSccOutOfDate;
    void* probe = nullptr;
    DWORD encoding = SHR_ENCODING_DETECT;
    ShrFileReadText(pool, 0, file.Handle(), &probe, kCompareDetectChars, 1, &encoding, 0);
    ShrHeapFree(pool, probe);
    LONG fileLength = -1;
    if (encoding == SHR_ENCODING_ANSI) fileLength = static_cast<LONG>(size);
    if (encoding == SHR_ENCODING_UNICODE_LE) fileLength = static_cast<LONG>(size / 2);
    const LONG apart = fileLength > entryLength ? fileLength - entryLength : entryLength - fileLength;
    if (fileLength >= 0 && apart > kCompareSizeWindow) {
      *status = kSccOutOfDate;
    } else {
      SetFilePointer(file.Handle(), 0, nullptr, FILE_BEGIN);
      result = CompareFileWithEntryText(pool, file.Handle(), encoding, size, entryText, entryLength, status);
    }
  }
  ShrHeapFree(pool, entryText);
  return result;
}
