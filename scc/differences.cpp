// differences.cpp - whether a file differs from its archive (the quick answer from the status cache, the
// strategies of a status refresh), and the provider's history, properties, status query and own tool.
#include <qxshr190.h>
#include <scc_api.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/log/sms_log.h"
#include "framework/module_instance.h"
#include "scc/extended_calls.h"
#include "scc/sms_binding.h"
#include "scc/source_control.h"
#include "scc/source_control_properties.h"
#include "scc/status_cache.h"

namespace {

constexpr LONG kDiffUseConfigured = 0x1;
constexpr LONG kDiffVersionNumber = 0x2;
constexpr LONG kDiffOutOfDateFlag = 0x4;
constexpr LONG kDiffTempVsLocal = 0x8;
constexpr LONG kDiffProviderDiff = 0x10;
constexpr LONG kDiffCallerKnows = 0x20;
constexpr LONG kDiffConfiguredBits = kDiffVersionNumber | kDiffOutOfDateFlag | kDiffTempVsLocal | kDiffProviderDiff;

constexpr LONG kSmsDiffSame = 1;
constexpr LONG kSmsDiffDiffers = 2;
constexpr HRESULT kProviderCancelled = 1;
constexpr HRESULT kProviderReload = 4;
constexpr size_t kDiffVersionBuffer = 260;

constexpr UINT kProviderNotAuthorized = 7013;
constexpr UINT kProviderNonspecific = 7014;
constexpr UINT kProviderAccessFailed = 7030;
constexpr UINT kProviderCanceled = 7031;
constexpr UINT kProviderNotControlled = 7034;

SMS_Binding* BindingOf(CQX_SourceControl& client) {
  SMS_Connection* connection = client.ConnectionRecord();
  return connection ? connection->binding : nullptr;
}

// The answer of a provider call that opens a window of the provider's: history and properties.
HRESULT ProviderWindowResult(long code, LPCWSTR operation) {
  if (code == SCC_OK) return S_OK;
  if (code == SCC_I_RELOADFILE) return kProviderReload;
  UINT id = kProviderNonspecific;
  if (code == SCC_I_OPERATIONCANCELED) id = kProviderCanceled;
  if (code == SCC_E_NOTAUTHORIZED) id = kProviderNotAuthorized;
  if (code == SCC_E_FILENOTCONTROLLED) id = kProviderNotControlled;
  if (code == SCC_E_ACCESSFAILURE) id = kProviderAccessFailed;
  PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, id, operation);
  return code == SCC_I_OPERATIONCANCELED ? kProviderCancelled : E_FAIL;
}

void SetOutOfDate(LONG* status, bool differs) {
  if (differs)
    *status |= kSccOutOfDate;
  else
    *status &= ~kSccOutOfDate;
}

// A file that exists and cannot be written as it stands: writing the export there would ask first.
bool ExistsUnwritable(LPCWSTR path) {
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return false;
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  CloseHandle(file);
  return false;
}

void LogDiffFailure(const char16_t* what, LPCWSTR library, LPCWSTR entry) {
  const std::u16string line = std::u16string(u"Srcctl::Diff() SccDiff error.  ") + what + library + u"(" + entry + u")";
  PL_UtilWriteSmsLog(line.c_str(), 0, 3);
}

}  // namespace

HRESULT CQX_SourceControl::Diff(LPCWSTR path, LONG deleteAfter, LONG mode) {
  SMS_Connection* connection = ConnectionRecord();
  if (!connection || !path) return E_FAIL;
  LONG status = 0;
  bool updateCache = false;
  if (mode == 1 && deleteAfter == 0 && GetStatus(path, &status, nullptr) == S_OK) {
    if (!(status & kSccDiffNotDone)) return (status & kSccOutOfDate) ? 1 : 0;
    updateCache = true;
  }
  const LONG answer = SMS_Diff(connection, path, deleteAfter, mode);
  // An undecided answer leaves the cache as it was, so that a later refresh tries again.
  if (answer != kSmsDiffSame && answer != kSmsDiffDiffers) return E_FAIL;
  if (updateCache) {
    // A match clears what an earlier difference left, as the status refresh does.
    SetOutOfDate(&status, answer == kSmsDiffDiffers);
    SetRefreshStatus(path, status & ~kSccDiffNotDone, nullptr);
  }
  return answer == kSmsDiffDiffers ? 1 : 0;
}

HRESULT CQX_SourceControl::DiffEntries(LPCWSTR exportPath, LPCWSTR libraryPath, LPCWSTR exportName, LONG flags,
                                       LONG* status, LPCWSTR version) {
  if (!exportPath || !status) return E_FAIL;
  LONG extended = 0;
  if (FAILED(IsQueryInfoExSupported(&extended))) extended = 0;
  LONG strategy = flags;
  if (flags & kDiffUseConfigured) {
    LONG configured = 0;
    if (m_properties) m_properties->GetDiffStrategy(&configured);
    strategy = (flags & ~kDiffConfiguredBits) | (configured & kDiffConfiguredBits);
  }
  const bool callerKnows = (strategy & kDiffCallerKnows) != 0;
  const bool withEntry = libraryPath && exportName;
  bool decided = false;

  if (strategy & kDiffOutOfDateFlag) {
    LONG word = *status;
    if (!callerKnows) {
      word = kSccStatusInvalid;
      if (FAILED(RefreshStatus(1, &exportPath, 2, &word, nullptr, nullptr))) word = kSccStatusInvalid;
    }
    decided = word != kSccStatusInvalid && (word & kSccOutOfDate);
    // The verdict goes to the caller's word too: a caller that reads the word alone must not take an
    // out-of-date file for a current one.
    if (decided) SetOutOfDate(status, true);
  }

  if (!decided && (strategy & kDiffVersionNumber) && extended) {
    LONG cached = 0;
    WCHAR local[kDiffVersionBuffer] = {};
    if (GetCachedStatus(exportPath, &cached, local) == S_OK && local[0]) {
      if (callerKnows && version && *version) {
        SetOutOfDate(status, lstrcmpiW(local, version) != 0);
        decided = true;
      } else {
        LONG answered = 0;
        LPWSTR revision = nullptr;
        QueryInfoExCallbackRecord record{};
        record.pool = IdePool();
        record.count = 1;
        record.answered = &answered;
        record.versions = &revision;
        QueryInfoEx(1, &exportPath, status, &record);
        if (revision && *revision) {
          SetOutOfDate(status, lstrcmpiW(local, revision) != 0);
          decided = true;
        }
        ShrHeapFree(record.pool, revision);
      }
    }
  }

  bool tryProvider = (strategy & kDiffProviderDiff) != 0;
  if (!decided && (strategy & kDiffTempVsLocal)) {
    if (withEntry) {
      // On a copy: the comparison may set the whole word, and the caller's other bits must stay.
      LONG compared = *status;
      if (CompareEntryWithFile(libraryPath, exportName, exportPath, &compared) == S_OK) {
        SetOutOfDate(status, (compared & kSccOutOfDate) != 0);
        decided = true;
      }
    } else if ((strategy & kDiffOutOfDateFlag) && !(strategy & kDiffProviderDiff)) {
      decided = true;
    }
  }

  SMS_Connection* connection = ConnectionRecord();
  if (!decided && tryProvider && connection) {
    LONG answer = 0;
    if (!withEntry) {
      answer = SMS_Diff(connection, exportPath, 0, 1);
    } else {
      ShrPool* pool = IdePool();
      LPWSTR source = nullptr;
      int bytes = 0;
      {
        qxlib::SccLockGuard guard(&m_stateLock);
        if (HLIBRARY library = ShrLibraryOpen(pool, libraryPath, 1, 0)) {
          if (PL_UtilReadEntrySource(pool, library, exportName, &source, &bytes, nullptr) != 2) {
            ShrHeapFree(pool, source);
            source = nullptr;
          }
          ShrLibraryClose(library);
        }
      }
      const bool unwritable = callerKnows && ExistsUnwritable(exportPath);
      LONG compared = 0;
      const bool sameText = unwritable && CompareEntryWithFile(libraryPath, exportName, exportPath, &compared) == S_OK &&
                            !(compared & kSccOutOfDate);
      if (!source) {
        LogDiffFailure(u"Unable to read QXL source for  ", libraryPath, exportName);
      } else if (unwritable && (sameText || ReplaceNeedsQuestion())) {
        // A caller that knows the status compares many files at once and never asks about each one. A
        // read-only file holding the entry's text (an export a killed command left) is compared as it is and
        // goes like any export; one that differs would need a question: left alone, the answer stays open.
        if (sameText) answer = SMS_Diff(connection, exportPath, 1, 1);
        ShrHeapFree(pool, source);
      } else {
        const HRESULT written = WriteLocalFile(exportPath, source, bytes, kSccWriteMayReplace | kSccWriteReportErrors);
        if (written == kSccWriteFailed)
          LogDiffFailure(u"Unable to export source file for  ", libraryPath, exportName);
        // A file left as it was (the user kept it, or it could not be made) is not the entry's text: the
        // comparison would judge the wrong file, and might delete the user's.
        else if (written == kSccWriteCreated || written == kSccWriteReplaced)
          answer = SMS_Diff(connection, exportPath, written == kSccWriteReplaced ? 0 : 1, 1);
        ShrHeapFree(pool, source);
      }
    }
    if (answer == kSmsDiffSame || answer == kSmsDiffDiffers) {
      SetOutOfDate(status, answer == kSmsDiffDiffers);
      decided = true;
    }
  }

  if (decided)
    *status &= ~kSccDiffNotDone;
  else
    *status |= kSccDiffNotDone;
  return decided ? S_OK : E_FAIL;
}

HRESULT CQX_SourceControl::History(LONG count, LPCWSTR* paths, void* options) {
  SMS_Binding* binding = BindingOf(*this);
  auto history = qxlib::SmsProviderFunction<decltype(&SccHistory)>(binding, kSccHistory);
  if (!history || count < 0 || (count > 0 && !paths)) return E_FAIL;
  HWND window = GetActiveWindow();
  char** files = nullptr;
  BuildFileArray(count, paths, &files);
  if (count > 0 && !files) return E_FAIL;
  const long code = history(binding->providerContext, window, count, const_cast<LPCSTR*>(files), 0,
                            static_cast<LPCMDOPTS>(options));
  FreeFileArray(count, files);
  // A reloaded file has a new status; with several files the provider does not say which.
  if (code == SCC_I_RELOADFILE && count == 1 && paths[0]) MarkStatusStale(paths[0]);
  return ProviderWindowResult(code, u"SccHistory()");
}

HRESULT CQX_SourceControl::Properties(LPCWSTR path) {
  SMS_Binding* binding = BindingOf(*this);
  auto properties = qxlib::SmsProviderFunction<decltype(&SccProperties)>(binding, kSccProperties);
  if (!properties || !path || !(binding->capabilities & SCC_CAP_PROPERTIES)) return E_FAIL;
  char** files = nullptr;
  BuildFileArray(1, &path, &files);
  if (!files) return E_FAIL;
  const long code = properties(binding->providerContext, GetActiveWindow(), files[0]);
  FreeFileArray(1, files);
  return ProviderWindowResult(code, u"SccProperties()");
}

HRESULT CQX_SourceControl::QueryInfo(LONG count, LPCWSTR* paths, LONG* statuses) {
  SMS_Binding* binding = BindingOf(*this);
  auto query = qxlib::SmsProviderFunction<decltype(&SccQueryInfo)>(binding, kSccQueryInfo);
  if (!query || !binding->projectOpen || count < 0 || (count > 0 && (!paths || !statuses))) return E_FAIL;
  char** files = nullptr;
  BuildFileArray(count, paths, &files);
  if (count > 0 && !files) return E_FAIL;
  LONG chunk = 25;
  if (m_properties) m_properties->GetMaxArraySize(&chunk);
  if (chunk < 1) chunk = 25;
  HRESULT result = S_OK;
  for (LONG done = 0; done < count; done += chunk) {
    const LONG n = count - done < chunk ? count - done : chunk;
    if (query(binding->providerContext, n, const_cast<LPCSTR*>(files) + done, statuses + done) != SCC_OK)
      result = E_FAIL;
  }
  FreeFileArray(count, files);
  return result;
}

HRESULT CQX_SourceControl::RunScc() {
  SMS_Binding* binding = BindingOf(*this);
  auto run = qxlib::SmsProviderFunction<decltype(&SccRunScc)>(binding, kSccRunScc);
  if (!run) return E_FAIL;
  return run(binding->providerContext, GetActiveWindow(), 0, nullptr) == SCC_OK ? S_OK : E_FAIL;
}
