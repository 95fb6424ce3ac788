// status_backup.cpp - the status cache's backup file: UTF-16LE lines "name,status[,version]" after a
// byte-order mark, written beside the old file and renamed over it.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <qxshr190/keyed_visit.h>

#include "entrydialogs/log/sms_log.h"
#include "framework/holders/interface_ptr.h"
#include "framework/module_instance.h"
#include "scc/source_control.h"
#include "scc/source_control_properties.h"
#include "scc/status_cache.h"

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr UINT kTextSerializing = 30662;
constexpr UINT kTextEntriesSaved = 30663;
constexpr UINT kTextRestoring = 30664;
constexpr UINT kTextEntriesRestored = 30665;
constexpr UINT kTextCannotRestore = 30666;
constexpr size_t kBackupNameLimit = 261;  // names of this length or longer are skipped
// Lines go out, and bytes come in, in blocks that stay in the processor's caches: a whole file's text at
// once made saving and restoring grow faster than the cache.
constexpr size_t kBackupBlockUnits = 8192;
constexpr DWORD kBackupReadBytes = 32768;

bool HasLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

// The status in decimal with its sign, as "%ld" writes it; the count of units.
size_t FormatSignedDecimal(LONG value, char16_t* out) {
  char16_t digits[12];
  size_t count = 0;
  long long rest = value < 0 ? -static_cast<long long>(value) : value;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
    rest /= 10;
  } while (rest);
  size_t length = 0;
  if (value < 0) out[length++] = u'-';
  while (count) out[length++] = digits[--count];
  return length;
}

bool IsSourceExportName(std::u16string_view name) {
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || name.size() - dot - 1 != 3) return false;
  return text::ToLower(name[dot + 1]) == u's' && text::ToLower(name[dot + 2]) == u'r';
}

// A file written beside its target and renamed over it once whole, so the target holds the old text or the
// new one, never a part; discarded unless committed.
class BesideFile {
 public:
  explicit BesideFile(LPCWSTR target) : m_target(target), m_beside(m_target + u".new") {}
  ~BesideFile() {
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    if (!m_committed) DeleteFileW(m_beside.c_str());
  }
  BesideFile(const BesideFile&) = delete;
  BesideFile& operator=(const BesideFile&) = delete;

  DWORD Create() {
    m_file = CreateFileW(m_beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file != INVALID_HANDLE_VALUE) return 0;
    // A read-only leftover of an earlier attempt.
    SetFileAttributesW(m_beside.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(m_beside.c_str());
    m_file = CreateFileW(m_beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return m_file != INVALID_HANDLE_VALUE ? 0 : GetLastError();
  }
  DWORD Write(const void* data, DWORD size) {
    DWORD written = 0;
    if (WriteFile(m_file, data, size, &written, nullptr) && written == size) return 0;
    DWORD error = GetLastError();
    return error ? error : ERROR_WRITE_FAULT;
  }
  DWORD Commit() {
    CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    SetFileAttributesW(m_target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(m_beside.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING)) return GetLastError();
    m_committed = true;
    return 0;
  }

 private:
  std::u16string m_target;
  std::u16string m_beside;
  HANDLE m_file = INVALID_HANDLE_VALUE;
  bool m_committed = false;
};

// The backup's lines gathered into a block that goes to the file whenever the next line would not fit.
struct BackupBlockWriter {
  BesideFile* file;
  DWORD error = 0;
  LONG lines = 0;
  size_t used = 0;
  char16_t block[kBackupBlockUnits];

  bool Put(const char16_t* units, size_t count) {
    if (used + count > kBackupBlockUnits && !Flush()) return false;
    std::memcpy(block + used, units, count * sizeof(char16_t));
    used += count;
    return true;
  }
  bool Flush() {
    if (used && !error) error = file->Write(block, static_cast<DWORD>(used * sizeof(char16_t)));
    used = 0;
    return error == 0;
  }
};

// The visitor of the cache's walk: formats the entry's line, when it has one, into the block.
BOOL PutStatusBackupLine(void* context, LPCWSTR key, IUnknown* value) {
  auto* writer = static_cast<BackupBlockWriter*>(context);
  std::u16string_view name(key);
  if (name.find(u".qxw") != std::u16string_view::npos) return TRUE;
  InterfacePtr<IQX_RefreshStatusCacheNode> node;
  LONG status = 0;
  // The node writes the version with its terminator: the buffer is not cleared for each of thousands of lines.
  WCHAR version[MAX_PATH];
  version[0] = 0;
  if (!value || FAILED(value->QueryInterface(IID_IQX_RefreshStatusCacheNode, reinterpret_cast<void**>(node.Out()))) ||
      FAILED(node->GetNodeStatus(&status, version)))
    return TRUE;
  std::u16string_view versionText(version);
  if (name.empty() || name.find(u',') != std::u16string_view::npos || HasLineBreak(name) || HasLineBreak(versionText))
    return TRUE;
  // The line and its terminator must fit the line buffer; a longer line is left out whole, never cut.
  char16_t line[qxlib::kStatusBackupLineLimit];
  if (name.size() >= qxlib::kStatusBackupLineLimit) return TRUE;
  size_t length = name.copy(line, name.size());
  line[length++] = u',';
  char16_t digits[12];
  size_t digitCount = FormatSignedDecimal(status, digits);
  size_t versionPart = versionText.empty() ? 0 : 1 + versionText.size();
  if (length + digitCount + versionPart + 2 >= qxlib::kStatusBackupLineLimit) return TRUE;
  length += std::u16string_view(digits, digitCount).copy(line + length, digitCount);
  if (versionPart) {
    line[length++] = u',';
    length += versionText.copy(line + length, versionText.size());
  }
  line[length++] = u'\r';
  line[length++] = u'\n';
  if (!writer->Put(line, length)) return FALSE;
  ++writer->lines;
  return TRUE;
}

}  // namespace

namespace qxlib {

DWORD WriteStatusBackup(IKeyedCollectionObject* cache, LPCWSTR path, LONG* lines) {
  *lines = 0;
  if (!cache) return ERROR_INVALID_PARAMETER;
  BesideFile file(path);
  if (DWORD error = file.Create()) return error;
  auto writer = std::make_unique_for_overwrite<BackupBlockWriter>();
  writer->file = &file;
  writer->Put(&kByteOrderMark, 1);
  HRESULT walked = ShrKeyedCollectionVisit(cache, PutStatusBackupLine, writer.get());
  if (FAILED(walked)) return ERROR_INVALID_PARAMETER;
  if (!writer->Flush()) return writer->error;
  if (DWORD error = file.Commit()) return error;
  *lines = writer->lines;
  return 0;
}

bool StatusBackupParser::IsUtf16Text(std::string_view firstBytes, unsigned long long fileBytes) {
  if (fileBytes % 2 != 0) return false;
  size_t count = firstBytes.size() / 2;
  auto unitAt = [&](size_t index) {
    return static_cast<char16_t>(static_cast<unsigned char>(firstBytes[2 * index]) |
                                 (static_cast<unsigned char>(firstBytes[2 * index + 1]) << 8));
  };
  if (count > 0 && unitAt(0) == kByteOrderMark) return true;
  for (size_t i = 0; i < 3 && i < count; ++i)
    if ((unitAt(i) & 0xFF) == 0 || (unitAt(i) >> 8) != 0) return false;
  return true;
}

bool StatusBackupParser::ParseRaw() {
  std::u16string_view raw(m_raw);
  size_t at = std::min(raw.find(u','), raw.size());
  m_line.name.assign(raw.substr(0, at));
  m_line.hasVersion = false;
  m_line.version.clear();
  bool tooLarge = false;
  unsigned long long status = 0;
  if (at < raw.size()) {
    ++at;
    while (at < raw.size() && raw[at] >= u'0' && raw[at] <= u'9') {
      status = status * 10 + (raw[at++] - u'0');
      if (status > 0xFFFFFFFFull) tooLarge = true, status = 0xFFFFFFFFull + 1;
    }
    // Whatever else the line holds after the status and no "," is not read.
    if (at < raw.size() && raw[at] == u',') {
      m_line.hasVersion = true;
      m_line.version.assign(raw.substr(at + 1));
    }
  }
  if (m_line.name.empty() || m_line.name.size() >= kBackupNameLimit || tooLarge) return false;
  m_line.status = static_cast<LONG>(static_cast<DWORD>(status));
  if (m_line.hasVersion && !m_keepSourceVersions && IsSourceExportName(m_line.name)) {
    m_line.hasVersion = false;
    m_line.version.clear();
  }
  return true;
}

bool ParseStatusBackup(std::string_view bytes, bool keepSourceVersions, std::vector<StatusBackupLine>* lines) {
  if (!StatusBackupParser::IsUtf16Text(bytes, bytes.size())) return false;
  StatusBackupParser parser(keepSourceVersions);
  auto keep = [lines](const StatusBackupLine& line) { lines->push_back(line); };
  parser.Feed(bytes, keep);
  parser.Finish(keep);
  return true;
}

bool ApplyStatusBackupLine(IKeyedCollectionObject* cache, const StatusBackupLine& line, bool withVersions) {
  LPCWSTR version = withVersions && line.hasVersion ? line.version.c_str() : nullptr;
  // One key for the look-up and, when the file is not cached yet, the insertion.
  InterfacePtr<IStringObject> key;
  if (FAILED(ShrStringCreate(line.name.c_str(), key.Out()))) return false;
  InterfacePtr<IUnknown> value;
  InterfacePtr<IQX_RefreshStatusCacheNode> node;
  if (SUCCEEDED(cache->Lookup(key.Get(), value.Out())) && value &&
      SUCCEEDED(value->QueryInterface(IID_IQX_RefreshStatusCacheNode, reinterpret_cast<void**>(node.Out())))) {
    if (version)
      node->SetNodeStatusAndVersion(line.status, version);
    else
      node->SetNodeStatus(line.status);
    node->MarkStale();
    return true;
  }
  if (FAILED(CreateStatusNode(line.status, version, node.Out()))) return false;
  node->MarkStale();
  return SUCCEEDED(cache->Insert(key.Get(), node.Get()));
}

}  // namespace qxlib

namespace {

// Reads up to `size` bytes, fewer only at the end of the file; false with the Win32 error.
bool ReadBackupBlock(HANDLE file, char* buffer, DWORD size, DWORD* got, DWORD* error) {
  *got = 0;
  while (*got < size) {
    DWORD read = 0;
    if (!ReadFile(file, buffer + *got, size - *got, &read, nullptr)) {
      *error = GetLastError() ? GetLastError() : ERROR_READ_FAULT;
      return false;
    }
    if (read == 0) break;
    *got += read;
  }
  return true;
}

// Moves a backup that could not be read out of the way, under a name no file has yet
// ("<backup>.corrupt-<seconds>-<process>[-n]"), so the next save does not write over what it held.
void SetStatusBackupAside(LPCWSTR path) {
  std::u16string base = std::u16string(path) + u".corrupt-" + text::FromUtf8(std::to_string(std::time(nullptr))) +
                        u"-" + text::FromUtf8(std::to_string(GetCurrentProcessId()));
  std::u16string aside = base;
  for (int n = 1; GetFileAttributesW(aside.c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
    aside = base + u"-" + text::FromUtf8(std::to_string(n));
  MoveFileExW(path, aside.c_str(), 0);
}

// Closes the handle when the scope ends.
struct BackupHandle {
  HANDLE handle;
  ~BackupHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

}  // namespace

HRESULT CQX_SourceControl::UpdateOfflineStatusCache(LONG openingMode, LONG closingMode) {
  if (!ConnectionRecord() || !m_backupPath) return S_OK;
  DWORD started = GetTickCount();
  PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, openingMode, kTextSerializing);
  LONG lines = 0;
  {
    // The walk streams the lines to the file, so the cache stays locked until they are written.
    qxlib::SccLockGuard guard(&m_stateLock);
    if (DWORD error = qxlib::WriteStatusBackup(m_statusCache, m_backupPath, &lines)) return HRESULT_FROM_WIN32(error);
  }
  PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, closingMode, kTextEntriesSaved, static_cast<long>(lines),
                      m_backupPath);
  if (LogLevel() > 2) {
    std::u16string line = u"UpdateOfflineStatusCache() Duration: ";
    line += text::FromUtf8(std::to_string(GetTickCount() - started));
    line += u" milliseconds";
    PL_UtilWriteSmsLog(line.c_str(), 3, 3);
  }
  return S_OK;
}

HRESULT CQX_SourceControl::RestoreStatusCache(LPCWSTR path, LONG versionsAllowed) {
  if (!path || !path[0] || !m_statusCache) return S_OK;
  bool offline = State() == kSccStateOffline;
  if (offline) PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kTextRestoring);
  BackupHandle file{CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr)};
  DWORD error = file.handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  DWORD high = 0;
  DWORD size = error ? 0 : GetFileSize(file.handle, &high);
  if (!error && (size == INVALID_FILE_SIZE || high != 0)) error = GetLastError() ? GetLastError() : ERROR_READ_FAULT;
  auto block = std::make_unique_for_overwrite<char[]>(kBackupReadBytes);
  DWORD got = 0;
  if (!error) ReadBackupBlock(file.handle, block.get(), kBackupReadBytes, &got, &error);
  auto cannotRead = [&] {
    LONG changed = 0;
    if (m_properties) m_properties->GetConnectionChanged(&changed);
    if (!changed) PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kTextCannotRestore, path);
    return HRESULT_FROM_WIN32(error);
  };
  if (error) return cannotRead();
  // The first block shows whether the file is text at all: a rejected one restores nothing.
  if (!qxlib::StatusBackupParser::IsUtf16Text(std::string_view(block.get(), got), size)) {
    CloseHandle(std::exchange(file.handle, INVALID_HANDLE_VALUE));
    SetStatusBackupAside(path);
    PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kTextCannotRestore, path);
    return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  }
  qxlib::StatusBackupParser parser(offline);
  LONG restored = 0;
  auto apply = [&](const qxlib::StatusBackupLine& line) {
    if (qxlib::ApplyStatusBackupLine(m_statusCache, line, versionsAllowed != 0)) ++restored;
  };
  // Each block is applied under the state lock, and read without it. A read failing halfway leaves the lines
  // before it restored, marked stale as all restored lines are.
  for (;;) {
    bool last = got < kBackupReadBytes;
    {
      qxlib::SccLockGuard guard(&m_stateLock);
      parser.Feed(std::string_view(block.get(), got), apply);
      if (last) parser.Finish(apply);
    }
    if (last) break;
    if (!ReadBackupBlock(file.handle, block.get(), kBackupReadBytes, &got, &error)) return cannotRead();
  }
  if (offline) PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kTextEntriesRestored, static_cast<long>(restored));
  return S_OK;
}
