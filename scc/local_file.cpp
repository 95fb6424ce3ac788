// local_file.cpp - writing a file of the local project for the operations: the new text goes into a file
// beside the old one and takes its place by a rename, so a failed or killed write leaves the old file.
#include <qxshr190.h>
#include <win/text.h>

#include <atomic>
#include <string>

#include "framework/module_instance.h"
#include "scc/sms_binding.h"
#include "scc/source_control.h"
#include "scc/source_control_properties.h"

namespace {

constexpr UINT kTextAlreadyExists = 7059;
constexpr UINT kTextCreateFile = 7026;
constexpr UINT kTextWriteFile = 7027;
constexpr UINT kTextDeleteFile = 7028;
constexpr int kMessageCapacity = 512;
constexpr DWORD kLocalFileEncoding = SHR_ENCODING_HEXASCII;

std::atomic<unsigned> g_localFileSerial{0};

// A name beside the file that no other write uses.
std::u16string LocalFileTempName(const std::u16string& path) {
  return path + text::Format(u".~qx%lx-%x", static_cast<unsigned long>(GetCurrentProcessId()), ++g_localFileSerial);
}

// Whether the existing file could be opened for writing as it stands (read-only or locked files cannot);
// nothing in it changes.
bool LocalFileWritable(LPCWSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool LocalFileExists(LPCWSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace

bool CQX_SourceControl::ReplaceNeedsQuestion() const {
  LONG clobber = 0;
  if (m_properties) m_properties->GetClobberFiles(&clobber);
  return !clobber && !IsUnattended();
}

HRESULT CQX_SourceControl::WriteLocalFile(LPCWSTR path, const void* text, LONG size, LONG flags) {
  SMS_Connection* record = ConnectionRecord();
  if (!record) return kSccWriteCancelled;
  if (!path || (!text && size > 0)) return E_FAIL;
  LONG clobber = 0;
  if (m_properties) m_properties->GetClobberFiles(&clobber);
  const DWORD attributes = GetFileAttributesW(path);
  const bool report = (flags & kSccWriteReportErrors) != 0;
  auto fail = [&](HRESULT result, UINT operation) {
    if (report) SMS_ReportFileError(record, operation);
    return result;
  };

  // A file that exists and cannot be written over may be replaced only when the caller allows it, and
  // only after the user agreed (unless the settings or an unattended run say so).
  bool replaced = false;
  if (attributes != INVALID_FILE_ATTRIBUTES && !LocalFileWritable(path)) {
    if (!(flags & kSccWriteMayReplace) || !LocalFileExists(path)) return fail(kSccWriteCannotCreate, kTextCreateFile);
    if (ReplaceNeedsQuestion()) {
      WCHAR format[kMessageCapacity] = {};
      LoadStringW(qxlib::ModuleInstance(), kTextAlreadyExists, format, kMessageCapacity);
      const std::u16string question = text::Format(format, path);
      LPCWSTR caption = record->binding ? record->binding->title : u"";
      if (AskUser(question.c_str(), caption, MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
        return kSccWriteCancelled;
    }
    if (!SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL) || !LocalFileWritable(path))
      return fail(kSccWriteCannotCreate, kTextDeleteFile);
    replaced = true;
  }

  const std::u16string temp = LocalFileTempName(path);
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (replaced) SetFileAttributesW(path, attributes);
    return fail(kSccWriteCannotCreate, kTextCreateFile);
  }
  bool written = true;
  if (size > 0)
    written = ShrFileWriteText(IdePool(), file, static_cast<LPCWSTR>(text), size / static_cast<LONG>(sizeof(WCHAR)),
                               nullptr, 1, kLocalFileEncoding) != 0;
  if (written) written = SetEndOfFile(file) != FALSE;
  DWORD error = written ? 0 : GetLastError();
  CloseHandle(file);
  if (!written) {
    DeleteFileW(temp.c_str());
    if (replaced) SetFileAttributesW(path, attributes);
    SetLastError(error);
    return fail(kSccWriteFailed, kTextWriteFile);
  }
  if (!MoveFileExW(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
    error = GetLastError();
    DeleteFileW(temp.c_str());
    if (replaced) SetFileAttributesW(path, attributes);
    SetLastError(error);
    return fail(kSccWriteCannotCreate, kTextCreateFile);
  }
  if (replaced && !clobber)
    SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY);
  else if (attributes != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesW(path, attributes);
  return replaced ? kSccWriteReplaced : kSccWriteCreated;
}
