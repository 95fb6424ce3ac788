// status_backup.cpp - the status cache's backup file: UTF-16LE lines "name,status[,version]" after a
// byte-order mark, written beside the old file and renamed over it.
#include <cstring>
#include <ctime>
#include <string>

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

bool HasLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

// The line of one entry, or empty when it is left out.
std::u16string StatusBackupLineOf(std::u16string_view name, LONG status, std::u16string_view version) {
  if (name.empty() || name.find(u',') != std::u16string_view::npos || HasLineBreak(name) || HasLineBreak(version))
    return {};
  std::u16string line(name);
  line += u',';
  line += text::FromUtf8(std::to_string(status));
  if (!version.empty()) {
    line += u',';
    line += version;
  }
  line += u"\r\n";
  // The line and its terminator must fit the line buffer; a longer line is left out whole, never cut.
  return line.size() < qxlib::kStatusBackupLineLimit ? line : std::u16string();
}

char16_t UnitAt(std::string_view bytes, size_t index) {
  return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * index]) |
                               (static_cast<unsigned char>(bytes[2 * index + 1]) << 8));
}

bool IsSourceExportName(std::u16string_view name) {
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || name.size() - dot - 1 != 3) return false;
  return text::ToLower(name[dot + 1]) == u's' && text::ToLower(name[dot + 2]) == u'r';
}

}  // namespace

namespace qxlib {

std::u16string FormatStatusBackup(IKeyedCollectionObject* cache, LONG* lines) {
  *lines = 0;
  std::u16string file(1, kByteOrderMark);
  InterfacePtr<IEnumObjects> keys;
  if (!cache || FAILED(cache->EnumerateKeys(keys.Out())) || !keys) return file;
  ULONG entries = 0;
  cache->Count(&entries);
  // Lines are mostly short paths: one reservation spares the text its regrowth.
  file.reserve(1 + static_cast<size_t>(entries) * 64);
  for (;;) {
    InterfacePtr<IUnknown> item;
    ULONG fetched = 0;
    if (keys->Next(1, item.Out(), &fetched) != S_OK || !item) break;
    InterfacePtr<IStringObject> key;
    LPCWSTR name = nullptr;
    if (FAILED(item->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(key.Out()))) ||
        FAILED(key->GetBuffer(&name)) || !name)
      continue;
    if (std::u16string_view(name).find(u".qxw") != std::u16string_view::npos) continue;
    LONG status = 0;
    WCHAR version[MAX_PATH] = {};
    if (FAILED(ReadCachedStatus(cache, name, &status, version))) continue;
    std::u16string line = StatusBackupLineOf(name, status, version);
    if (line.empty()) continue;
    file += line;
    ++*lines;
  }
  return file;
}

bool ParseStatusBackup(std::string_view bytes, bool keepSourceVersions, std::vector<StatusBackupLine>* lines) {
  if (bytes.size() % 2 != 0) return false;
  size_t count = bytes.size() / 2;
  size_t at = 0;
  if (count > 0 && UnitAt(bytes, 0) == kByteOrderMark) {
    at = 1;
  } else {
    for (size_t i = 0; i < 3 && i < count; ++i)
      if ((UnitAt(bytes, i) & 0xFF) == 0 || (UnitAt(bytes, i) >> 8) != 0) return false;
  }
  while (at < count) {
    while (at < count && (UnitAt(bytes, at) == u'\r' || UnitAt(bytes, at) == u'\n')) ++at;
    if (at >= count) break;
    StatusBackupLine line;
    while (at < count && UnitAt(bytes, at) != u',' && UnitAt(bytes, at) != u'\r' && UnitAt(bytes, at) != u'\n')
      line.name += UnitAt(bytes, at++);
    bool tooLarge = false;
    unsigned long long status = 0;
    if (at < count && UnitAt(bytes, at) == u',') {
      ++at;
      while (at < count && UnitAt(bytes, at) >= u'0' && UnitAt(bytes, at) <= u'9') {
        status = status * 10 + (UnitAt(bytes, at++) - u'0');
        if (status > 0xFFFFFFFFull) tooLarge = true, status = 0xFFFFFFFFull + 1;
      }
      if (at < count && UnitAt(bytes, at) == u',') {
        ++at;
        line.hasVersion = true;
        while (at < count && UnitAt(bytes, at) != u'\r' && UnitAt(bytes, at) != u'\n') line.version += UnitAt(bytes, at++);
      }
    }
    // Whatever else the line holds up to its end is not read.
    while (at < count && UnitAt(bytes, at) != u'\r' && UnitAt(bytes, at) != u'\n') ++at;
    if (line.name.empty() || line.name.size() >= kBackupNameLimit || tooLarge) continue;
    line.status = static_cast<LONG>(static_cast<DWORD>(status));
    if (line.hasVersion && !keepSourceVersions && IsSourceExportName(line.name)) {
      line.hasVersion = false;
      line.version.clear();
    }
    lines->push_back(std::move(line));
  }
  return true;
}

LONG ApplyStatusBackup(IKeyedCollectionObject* cache, const std::vector<StatusBackupLine>& lines, bool withVersions) {
  LONG applied = 0;
  for (const StatusBackupLine& line : lines) {
    LPCWSTR version = withVersions && line.hasVersion ? line.version.c_str() : nullptr;
    InterfacePtr<IQX_RefreshStatusCacheNode> node;
    if (SUCCEEDED(LookupStatusNode(cache, line.name.c_str(), node.Out()))) {
      if (version)
        node->SetNodeStatusAndVersion(line.status, version);
      else
        node->SetNodeStatus(line.status);
      node->MarkStale();
    } else {
      InterfacePtr<IStringObject> key;
      if (FAILED(ShrStringCreate(line.name.c_str(), key.Out())) || FAILED(CreateStatusNode(line.status, version, node.Out())))
        continue;
      node->MarkStale();
      if (FAILED(cache->Insert(key.Get(), node.Get()))) continue;
    }
    ++applied;
  }
  return applied;
}

DWORD ReplaceFileWithText(LPCWSTR path, const std::u16string& text) {
  std::u16string beside = std::u16string(path) + u".new";
  HANDLE file = CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A read-only leftover of an earlier attempt.
    SetFileAttributesW(beside.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(beside.c_str());
    file = CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
  }
  DWORD size = static_cast<DWORD>(text.size() * sizeof(char16_t));
  DWORD written = 0;
  BOOL wrote = WriteFile(file, text.data(), size, &written, nullptr) && written == size;
  DWORD error = wrote ? 0 : GetLastError();
  if (!wrote && error == 0) error = ERROR_WRITE_FAULT;
  CloseHandle(file);
  if (wrote) {
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(beside.c_str(), path, MOVEFILE_REPLACE_EXISTING)) error = GetLastError();
  }
  if (error) DeleteFileW(beside.c_str());
  return error;
}

}  // namespace qxlib

namespace {

// The whole file, or false with the Win32 error.
bool ReadStatusBackupFile(LPCWSTR path, std::string* bytes, DWORD* error) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return false;
  }
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  bool read = size != INVALID_FILE_SIZE && high == 0;
  if (read) {
    bytes->resize(size);
    DWORD got = 0;
    read = size == 0 || (ReadFile(file, bytes->data(), size, &got, nullptr) && got == size);
  }
  *error = read ? 0 : (GetLastError() ? GetLastError() : ERROR_READ_FAULT);
  CloseHandle(file);
  return read;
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

}  // namespace

HRESULT CQX_SourceControl::UpdateOfflineStatusCache(LONG openingMode, LONG closingMode) {
  if (!ConnectionRecord() || !m_backupPath) return S_OK;
  DWORD started = GetTickCount();
  PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, openingMode, kTextSerializing);
  LONG lines = 0;
  std::u16string file;
  {
    qxlib::SccLockGuard guard(&m_stateLock);
    file = qxlib::FormatStatusBackup(m_statusCache, &lines);
  }
  if (DWORD error = qxlib::ReplaceFileWithText(m_backupPath, file)) return HRESULT_FROM_WIN32(error);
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
  std::string bytes;
  DWORD error = 0;
  if (!ReadStatusBackupFile(path, &bytes, &error)) {
    LONG changed = 0;
    if (m_properties) m_properties->GetConnectionChanged(&changed);
    if (!changed) PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kTextCannotRestore, path);
    return HRESULT_FROM_WIN32(error);
  }
  std::vector<qxlib::StatusBackupLine> lines;
  if (!qxlib::ParseStatusBackup(bytes, offline, &lines)) {
    SetStatusBackupAside(path);
    PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kTextCannotRestore, path);
    return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  }
  LONG restored = 0;
  {
    qxlib::SccLockGuard guard(&m_stateLock);
    restored = qxlib::ApplyStatusBackup(m_statusCache, lines, versionsAllowed != 0);
  }
  if (offline) PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kTextEntriesRestored, static_cast<long>(restored));
  return S_OK;
}
