// status_refresh.cpp - the status refresh: files' status words from the status cache, the request queue or
// the provider (in chunks, with version texts through the extended query), compared by version or handed
// to the difference check, and written back into the status cache.
#include <qxshr190.h>
#include <scc_api.h>
#include <win/text.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "entrydialogs/log/sms_log.h"
#include "framework/holders/interface_ptr.h"
#include "scc/extended_calls.h"
#include "scc/request_queue.h"
#include "scc/sms_binding.h"
#include "scc/source_control.h"
#include "scc/source_control_properties.h"
#include "scc/status_cache.h"

namespace {

// RefreshStatus and RefreshStatusList flags.
constexpr LONG kRefreshAskProvider = 0x01;
constexpr LONG kRefreshUpdateCache = 0x04;
constexpr LONG kRefreshClearOutOfDate = 0x08;
constexpr LONG kRefreshWithVersions = 0x10;
constexpr LONG kRefreshEvenWhileQueued = 0x20;
// Difference mode bits.
constexpr LONG kDiffModeUseStrategy = 0x01;
constexpr LONG kDiffModeVersionNumber = 0x02;
constexpr LONG kDiffModeQuick = 0x20;

constexpr size_t kVersionCapacity = MAX_PATH;  // characters with the terminator
constexpr HRESULT kRefreshNotAnswered = static_cast<HRESULT>(0x80000002);
constexpr char16_t kSpecialProviderTitle[] = u"SCC - Jalindi Igloo";

// Copies at most 259 characters and ends the text; null or empty gives "".
void CopyVersion(LPWSTR buffer, LPCWSTR text) {
  if (!buffer) return;
  size_t length = text ? std::min(text::Length(text), kVersionCapacity - 1) : 0;
  if (length) std::memcpy(buffer, text, length * sizeof(WCHAR));
  buffer[length] = 0;
}

bool Empty(LPCWSTR text) { return !text || !*text; }

// A file on disk that is read-only: what the provider leaves of a file it checked in.
bool IsLeftoverExport(LPCWSTR path) {
  const DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_READONLY);
}

void RefreshLog(const std::u16string& line, LONG level, LONG mode) { PL_UtilWriteSmsLog(line.c_str(), level, mode); }

std::u16string Decimal(long value) { return text::Format(u"%ld", value); }

// Runs a store or insert of the status cache under its lock; a failure is logged after the caller's words
// and the file. True when it succeeded.
template <typename Store>
bool StoreUnderLock(CRITICAL_SECTION* lock, Store store, const char16_t* failure, LPCWSTR path) {
  HRESULT result;
  {
    qxlib::SccLockGuard guard(lock);
    result = store();
  }
  if (FAILED(result)) RefreshLog(failure + std::u16string(path ? path : u""), 1, 1);
  return SUCCEEDED(result);
}

// A refresh's span on the client: its mark, and its end however the refresh returns.
class RefreshSpan {
 public:
  explicit RefreshSpan(CQX_SourceControl& client) : m_client(client), m_mark(client.BeginStatusRefresh()) {}
  ~RefreshSpan() { m_client.EndStatusRefresh(); }
  RefreshSpan(const RefreshSpan&) = delete;
  RefreshSpan& operator=(const RefreshSpan&) = delete;
  // Whether a command gave the file a status after the refresh began: the refresh's answer is older.
  bool Superseded(LPCWSTR path) const { return m_client.CommandWroteSince(path, m_mark); }

 private:
  CQX_SourceControl& m_client;
  unsigned long long m_mark;
};

}  // namespace

unsigned long long CQX_SourceControl::BeginStatusRefresh() {
  qxlib::SccLockGuard guard(&m_stateLock);
  return m_statusWrites.Begin();
}

void CQX_SourceControl::EndStatusRefresh() {
  qxlib::SccLockGuard guard(&m_stateLock);
  m_statusWrites.End();
}

// The cache changes under the state lock (a command's status may come in during a drain): so is it read.
HRESULT CQX_SourceControl::LookupCachedNode(LPCWSTR path, IQX_RefreshStatusCacheNode** node) {
  qxlib::SccLockGuard guard(&m_stateLock);
  return qxlib::LookupStatusNode(m_statusCache, path, node);
}

// The caller holds the state lock when the answer must stay true until its store.
bool CQX_SourceControl::CommandWroteSince(LPCWSTR path, unsigned long long mark) {
  qxlib::SccLockGuard guard(&m_stateLock);
  return m_statusWrites.WrittenSince(path, mark);
}

// The cache-only answer of the offline state (and of the queued state for what it queues): a failed read
// leaves 0, and only a single file's failure is the result.
static HRESULT AnswerFromCache(CQX_SourceControl& client, LONG count, LPCWSTR* paths, LONG* statuses,
                               LPWSTR* versions, LPCWSTR* libraries, LPCWSTR* entries, bool queue) {
  HRESULT result = S_OK;
  for (LONG i = 0; i < count; ++i) {
    LPWSTR version = versions ? versions[i] : nullptr;
    if (queue && client.GetStatus(paths[i], &statuses[i], version) == S_OK) continue;
    HRESULT cached = client.GetCachedStatus(paths[i], &statuses[i], version);
    if (FAILED(cached)) {
      statuses[i] = 0;
      if (count == 1) result = cached;
    }
    if (!queue || !paths[i]) continue;
    if (RequestQueue* requests = client.EnsureRequestQueue())
      requests->Add(paths[i], libraries && libraries[i] ? libraries[i] : nullptr,
                    entries && entries[i] ? entries[i] : nullptr);
  }
  return result;
}

HRESULT CQX_SourceControl::RefreshStatus(LONG count, LPCWSTR* paths, LONG mode, LONG* statuses, LPWSTR* versions,
                                         LPWSTR* sccVersions) {
  const LONG state = m_connection ? State() : kSccStateNotConnected;
  if (state == kSccStateNotConnected) return E_FAIL;
  if (count < 0 || (count > 0 && (!paths || !statuses))) return E_FAIL;
  if (count == 0) return S_OK;
  if (state == kSccStateOffline)
    return AnswerFromCache(*this, count, paths, statuses, versions, nullptr, nullptr, false);
  if (state == kSccStateRefreshing && !(mode & kRefreshEvenWhileQueued))
    return AnswerFromCache(*this, count, paths, statuses, versions, nullptr, nullptr, true);

  if (!(mode & kRefreshAskProvider)) {
    for (LONG i = 0; i < count; ++i) {
      if (GetStatus(paths[i], &statuses[i], versions ? versions[i] : nullptr) >= 0) continue;
      RefreshStatus(1, &paths[i], mode | kRefreshAskProvider, &statuses[i], versions ? &versions[i] : nullptr,
                    sccVersions ? &sccVersions[i] : nullptr);
    }
    return S_OK;
  }

  SMS_Connection* record = ConnectionRecord();
  if (!record) return S_OK;
  SMS_Binding* binding = record->binding;
  auto queryInfo = qxlib::SmsProviderFunction<decltype(&SccQueryInfo)>(binding, kSccQueryInfo);
  if (!binding || !queryInfo || !binding->projectOpen) return E_FAIL;
  const RefreshSpan span(*this);

  char** files = nullptr;
  BuildFileArray(count, paths, &files);
  // A name the provider cannot be given: nothing is asked, and nothing cached is changed.
  if (!files) return E_FAIL;
  LONG extended = 0;
  if ((mode & kRefreshWithVersions) && FAILED(IsQueryInfoExSupported(&extended))) extended = 0;
  auto queryInfoEx = qxlib::SmsProviderFunction<decltype(&SccQueryInfoEx)>(binding, kSccQueryInfoEx);
  if (!queryInfoEx) extended = 0;
  const LONG chunk = MaxArraySize();

  ShrPool* pool = IdePool();
  std::vector<LPWSTR> revisions;
  if (extended) {
    revisions.assign(static_cast<size_t>(count), nullptr);
    std::vector<LONG> answered(static_cast<size_t>(count), 0);
    QueryInfoExCallbackRecord request{};
    request.pool = pool;
    request.textChoice = 0;
    for (LONG done = 0; done < count;) {
      const LONG n = std::min(count - done, chunk);
      request.count = n;
      request.processed = 0;
      request.answered = answered.data() + done;
      request.files = files + done;
      request.versions = revisions.data() + done;
      request.format = CallbackFormat();
      long code = queryInfoEx(binding->providerContext, n, const_cast<LPCSTR*>(files) + done, statuses + done,
                              QueryInfoExCallback, &request);
      SetCallbackFormat(request.format);
      if (code != SCC_OK) RefreshLog(u"Unexpected RC. Srcctl::Status(). SccQueryInfoEx RC=" + Decimal(code), 1, 1);
      done += n;
    }
  } else {
    for (LONG done = 0; done < count;) {
      const LONG n = std::min(count - done, chunk);
      long code = queryInfo(binding->providerContext, n, const_cast<LPCSTR*>(files) + done, statuses + done);
      if (code != SCC_OK) RefreshLog(u"Unexpected RC. Srcctl::Status(). SccQueryInfo RC=" + Decimal(code), 1, 1);
      done += n;
    }
  }
  FreeFileArray(count, files);

  const LONG logLevel = LogLevel();
  for (LONG i = 0; i < count; ++i) {
    LONG& status = statuses[i];
    if (mode & kRefreshClearOutOfDate)
      status &= ~kSccOutOfDate;
    else if (status != 0 && !(status & kSccOutOfDate))
      status |= kSccDiffNotDone;
    if (!versions && !(mode & (kRefreshUpdateCache | kRefreshWithVersions))) continue;
    LPCWSTR revision = extended ? revisions[i] : nullptr;
    if (sccVersions && sccVersions[i]) CopyVersion(sccVersions[i], revision);

    WCHAR cached[kVersionCapacity] = {};
    bool updated = false;
    InterfacePtr<IQX_RefreshStatusCacheNode> node;
    if (SUCCEEDED(LookupCachedNode(paths[i], node.Out()))) {
      LONG cachedStatus = 0;
      node->GetNodeStatus(&cachedStatus, cached);
      if (versions && versions[i]) CopyVersion(versions[i], cached);
      if ((mode & kRefreshWithVersions) && extended && (status & kSccDiffNotDone) && *cached && !Empty(revision)) {
        // NOTE: the provider's text stays in sccVersions: the caller asked for it, not for the cached one.
        if (text::EqualNoCase(text::View(cached), text::View(revision)))
          status &= ~kSccOutOfDate;
        else
          status |= kSccOutOfDate;
        if (logLevel > 2)
          RefreshLog(u"STAT_DiffByVersion: " + std::u16string(paths[i]) + u"  Scc Version=" + revision +
                         u"  Qxl Version=" + cached,
                     2, 3);
        status &= ~kSccDiffNotDone;
      }
      if (mode & kRefreshUpdateCache)
        updated = StoreUnderLock(
            &m_stateLock,
            [&] {
              if (span.Superseded(paths[i])) return S_FALSE;
              if (status == 0 || status == kSccDeleted) return node->SetNodeStatusAndVersion(status, nullptr);
              if (*cached && !(status & kSccOutOfDate)) return node->SetNodeStatusAndVersion(status, cached);
              return node->SetNodeStatus(status);
            },
            u"ERROR Srcctl::Status(). Unable to set status cache for ", paths[i]);
    } else if (mode & kRefreshUpdateCache) {
      const HRESULT made = CreateStatusNode(status, nullptr, node.Out());
      updated = StoreUnderLock(
          &m_stateLock,
          [&] {
            if (span.Superseded(paths[i])) return S_FALSE;
            return SUCCEEDED(made) ? qxlib::InsertStatusNode(m_statusCache, paths[i], node.Get()) : made;
          },
          u"ERROR Srcctl::Status(). Unable to create new status cache node for ", paths[i]);
    }
    if (logLevel > 2) {
      WCHAR statusText[256] = {};
      FormatStatusText(status, statusText, 256);
      std::u16string line = u"Srcctl::Status(): ";
      if (updated) line += u"Cache Updated. ";
      line += paths[i] ? paths[i] : u"";
      line += statusText;
      if (*cached && !(status & kSccOutOfDate)) line += u"  QxlVer: " + std::u16string(cached);
      RefreshLog(line, 3, 3);
    }
  }
  for (LPWSTR revision : revisions)
    if (revision) ShrHeapFree(pool, revision);
  return S_OK;
}

HRESULT CQX_SourceControl::RefreshStatusList(LONG count, LPCWSTR* paths, LPCWSTR* libraryPaths, LPCWSTR* objectNames,
                                             LONG mode, LONG diffMode, LONG* statuses, LPWSTR* versions) {
  const LONG state = m_connection ? State() : kSccStateNotConnected;
  if (state == kSccStateNotConnected) return E_FAIL;
  if (count < 0 || (count > 0 && (!paths || !statuses))) return E_FAIL;
  if (count == 0) return S_OK;
  if (state == kSccStateOffline)
    return AnswerFromCache(*this, count, paths, statuses, versions, nullptr, nullptr, false);
  if (state == kSccStateRefreshing && !(mode & kRefreshEvenWhileQueued))
    return AnswerFromCache(*this, count, paths, statuses, versions, libraryPaths, objectNames, true);

  const RefreshSpan span(*this);
  LONG logLevel = 0;
  if (m_properties) m_properties->GetLogLevel(&logLevel);
  if ((diffMode & kDiffModeUseStrategy) && m_properties) m_properties->GetDiffStrategy(&diffMode);
  SMS_Connection* record = ConnectionRecord();
  const bool special = record && text::EqualNoCase(text::View(record->displayText), kSpecialProviderTitle);
  const bool byVersion = (diffMode & kDiffModeVersionNumber) != 0;
  LONG refreshMode = (mode & kRefreshEvenWhileQueued) ? kRefreshAskProvider | kRefreshEvenWhileQueued
                                                      : kRefreshAskProvider;
  // One 260-character buffer per file, each starting empty. Only the first unit is cleared: every writer
  // ends its text, and zeroing them all wrote half a kilobyte per file of each batch.
  std::unique_ptr<WCHAR[]> versionTexts;
  std::vector<LPWSTR> buffers;
  if (byVersion) {
    refreshMode |= kRefreshWithVersions;
    versionTexts.reset(new (std::nothrow) WCHAR[static_cast<size_t>(count) * kVersionCapacity]);
    if (!versionTexts) return E_OUTOFMEMORY;
    buffers.reserve(static_cast<size_t>(count));
    for (LONG i = 0; i < count; ++i) {
      LPWSTR text = versionTexts.get() + static_cast<size_t>(i) * kVersionCapacity;
      text[0] = 0;
      buffers.push_back(text);
    }
  }
  auto buffer = [&](LONG i) -> LPWSTR { return byVersion ? buffers[static_cast<size_t>(i)] : nullptr; };
  auto library = [&](LONG i) -> LPCWSTR { return libraryPaths ? libraryPaths[i] : nullptr; };
  auto entry = [&](LONG i) -> LPCWSTR { return objectNames ? objectNames[i] : nullptr; };

  std::vector<HRESULT> results(static_cast<size_t>(count), S_OK);
  if (!(mode & kRefreshAskProvider)) {
    for (LONG i = 0; i < count; ++i) {
      results[i] = GetStatus(paths[i], &statuses[i], versions ? versions[i] : nullptr);
      if (results[i] == S_OK) continue;
      LPWSTR ownBuffer = buffer(i);
      RefreshStatus(1, &paths[i], refreshMode, &statuses[i], versions && versions[i] ? &versions[i] : nullptr,
                    byVersion ? &ownBuffer : nullptr);
      if (special && (statuses[i] & kSccOutByUser))
        results[i] = GetCachedStatus(paths[i], &statuses[i], versions ? versions[i] : nullptr);
    }
  } else {
    RefreshStatus(count, paths, refreshMode, statuses, versions, byVersion ? buffers.data() : nullptr);
    for (LONG i = 0; i < count; ++i)
      results[i] = special && (statuses[i] & kSccOutByUser)
                       ? GetCachedStatus(paths[i], &statuses[i], versions ? versions[i] : nullptr)
                       : kRefreshNotAnswered;
  }
  // An entry whose export lies read-only beside its library holding the entry's text, with another version than
  // the library records, was checked in by a command killed before it recorded the new version: the archive's
  // text, not the version number, says whether it is out of date, and a match records the version after all.
  if (byVersion)
    for (LONG i = 0; i < count; ++i)
      if (results[i] != S_OK && library(i) && entry(i) && (statuses[i] & kSccOutOfDate) &&
          !(statuses[i] & (kSccOutByUser | kSccDeleted)) && IsLeftoverExport(paths[i])) {
        LONG compared = 0;
        if (CompareEntryWithFile(library(i), entry(i), paths[i], &compared) == S_OK && !(compared & kSccOutOfDate))
          statuses[i] = (statuses[i] & ~kSccOutOfDate) | kSccDiffNotDone;
      }

  std::vector<HRESULT> differences(static_cast<size_t>(count), 1);
  for (LONG i = 0; i < count && !StopRequested(); ++i) {
    LONG& status = statuses[i];
    if (results[i] == S_OK || !(status & kSccDiffNotDone)) continue;
    // A command's status came after this answer: the comparison would judge files the command just wrote.
    if (span.Superseded(paths[i])) continue;
    status &= ~kSccDiffNotDone;
    if (status == 0 || status == kSccStatusInvalid || (status & (kSccOutByUser | kSccDeleted))) continue;
    if (mode & kRefreshClearOutOfDate) {
      status &= ~kSccOutOfDate;
      continue;
    }
    differences[i] =
        DiffEntries(paths[i], library(i), entry(i), (diffMode & ~kDiffModeVersionNumber) | kDiffModeQuick, &status, nullptr);
  }

  if (!(mode & kRefreshUpdateCache)) return S_OK;
  ShrPool* pool = IdePool();
  for (LONG i = 0; i < count && !StopRequested(); ++i) {
    if (results[i] == S_OK) continue;
    const LONG status = statuses[i];
    LPCWSTR own = buffer(i);
    const bool keepsVersion = byVersion && !(status & kSccOutOfDate);
    const bool recordsVersion = keepsVersion && differences[i] == S_OK && !Empty(own);
    bool updated = false;
    bool superseded = false;
    InterfacePtr<IQX_RefreshStatusCacheNode> node;
    if (keepsVersion && versions && versions[i]) CopyVersion(versions[i], own);
    if (paths[i] && SUCCEEDED(LookupCachedNode(paths[i], node.Out()))) {
      updated = StoreUnderLock(
          &m_stateLock,
          [&] {
            if ((superseded = span.Superseded(paths[i]))) return S_FALSE;
            if (recordsVersion) return node->SetNodeStatusAndVersion(status, own);
            if (!byVersion && (status == 0 || (status & kSccDeleted))) return node->SetNodeStatusAndVersion(status, nullptr);
            return node->SetNodeStatus(status);
          },
          u"ERROR Srcctl::StatusAndDiff(). Unable to set status cache node for ", paths[i]);
    } else {
      const HRESULT made = CreateStatusNode(status, keepsVersion ? own : nullptr, node.Out());
      updated = StoreUnderLock(
          &m_stateLock,
          [&] {
            if ((superseded = span.Superseded(paths[i]))) return S_FALSE;
            return SUCCEEDED(made) ? qxlib::InsertStatusNode(m_statusCache, paths[i], node.Get()) : made;
          },
          u"ERROR Srcctl::StatusAndDiff(). Unable to create new status cache node for ", paths[i]);
    }
    if (superseded) continue;
    if (recordsVersion && library(i) && entry(i)) ShrEntrySetSccVersion(pool, library(i), entry(i), own);
    if (updated && logLevel > 2) {
      WCHAR statusText[256] = {};
      FormatStatusText(status, statusText, 256);
      std::u16string line = u"Srcctl::StatusAndDiff(): Cache Updated. " + std::u16string(paths[i]) + statusText;
      if (recordsVersion) line += u"  Ver: " + std::u16string(own);
      RefreshLog(line, 3, 3);
    }
  }
  return S_OK;
}
