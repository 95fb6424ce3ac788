// scc_checkin_command.cpp - Check In: the selected entries' library sources are written to their export files,
// and these with the selected plain files go into the provider with the comment of the command dialog; the
// new status and version of each file go into the client's cache and the log.
#include <qxsys190.h>
#include <win/text.h>

#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/log/sms_log.h"
#include "entrydialogs/painter/painter_record.h"
#include "entrydialogs/records/entry_records.h"
#include "framework/browser/browser.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/module_instance.h"
#include "framework/utilities/source_control_client.h"
#include "librarypainter/painter.h"
#include "librarypainter/scc_frame.h"
#include "librarypainter/scc_run_words.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

constexpr UINT kCheckInStart = 30158;
constexpr UINT kCheckInExporting = 30616;
constexpr UINT kCheckInExportFailed = 7095;
constexpr UINT kCheckInCancelled = 30591;
constexpr UINT kCheckInFailed = 30605;
constexpr UINT kCheckInVersion = 7085;
constexpr UINT kCheckInDone = 7087;
constexpr UINT kCheckInCompleted = 30602;
constexpr HRESULT kCheckInProviderCancelled = 1;

// A target file can be checked in when someone has it checked out.
bool CheckInTargetTest(LONG status, LONG) {
  return status != kSccStatusInvalid && (status & (kSccCheckedOut | kSccOutByUser));
}

bool CheckInFailedStatus(LONG status) {
  return status == kSccStatusInvalid || status == 0 || (status & (kSccDeleted | kSccOutByUser));
}

// The version texts the client put into an extended-call array, freed from the run's pool.
void FreeCheckInVersions(ShrPool* pool, LPWSTR* versions, LONG n) {
  if (!versions) return;
  for (LONG i = 0; i < n; ++i) ShrHeapFree(pool, versions[i]);
}

}  // namespace

// The library source of every entry file goes to its export file; false at the first entry that cannot be
// exported, after its 7095 line.
bool CPL_View::ExportCheckInEntries(IQX_SourceControl* client, IQX_SourceControlOperations* operations,
                                    ShrList* records, LPWSTR* paths, const LONG* entryFlags, LONG n) {
  PainterRecord* record = m_painter->Record();
  records->cursor = nullptr;
  for (LONG i = 0; i < n; ++i) {
    if (!entryFlags[i]) continue;
    auto* file = static_cast<SccFileRecord*>(ShrListNext(records));
    bool exported = false;
    if (file) {
      const std::u16string status =
          text::Format(qxlib::LoadModuleText(kCheckInExporting, 260).c_str(), file->libraryPath, file->exportName);
      SysShowStatusText(record->context, kCheckInExporting, status.c_str());
      LPWSTR text = nullptr;
      int bytes = 0;
      if (HLIBRARY library = ShrLibraryOpen(record->pool, file->libraryPath, SHR_LIBRARY_WRITE, 0)) {
        PL_UtilReadEntrySource(record->pool, library, file->exportName, &text, &bytes, nullptr);
        ShrLibraryClose(library);
      }
      if (text) {
        // A read-only export holding the entry's text is one a killed run left: this run's own, no question.
        const DWORD attributes = GetFileAttributesW(paths[i]);
        LONG compared = 0;
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
            operations->CompareEntryWithFile(file->libraryPath, file->exportName, paths[i], &compared) == S_OK &&
            !(compared & kSccOutOfDate))
          SetFileAttributesW(paths[i], attributes & ~FILE_ATTRIBUTE_READONLY);
        const HRESULT written = client->WriteLocalFile(paths[i], text, bytes, 3);
        exported = SUCCEEDED(written) && written != 4;
        ShrHeapFree(record->pool, text);
      }
    }
    if (!exported) {
      PL_UtilLogMessageId(m_instance, 1, 1, kCheckInExportFailed, paths[i]);
      return false;
    }
  }
  return true;
}

void CPL_View::OnCheckIn() {
  qxlib::SccRun run(this);
  if (!run.Begin({qxlib::kSccModeCheckin, kSccCommandCheckin, CheckInTargetTest})) return;
  // The library's saved source is what goes in: no question about painters in edit mode.
  run.Start(kCheckInStart);
  PainterRecord* record = m_painter->Record();
  run.records = ShrListCreate(record->context->pool, 0);
  run.libraries = ShrListCreate(record->context->pool, 0);
  if (!run.records || !run.libraries || !run.FetchClient()) return;

  const LONG n = run.count;
  qxlib::SccRunWords<LPWSTR> paths(n);
  qxlib::SccRunWords<LPWSTR> exportPaths(n);
  qxlib::SccRunWords<LONG> entryFlags(n);
  LONG exportCount = 0;
  LONG m = 0;
  if (paths.words && exportPaths.words && entryFlags.words)
    m = CollectSccFiles(run.pool, run.items.Get(), paths.words, exportPaths.words, entryFlags.words, &exportCount,
                        run.records, run.libraries);
  bool checkedIn = false;
  if (m > 0 && ExportCheckInEntries(run.client.Get(), run.operations.Get(), run.records, paths.words, entryFlags.words, m))
    checkedIn = CheckInFiles(run.client.Get(), run.operations.Get(), run.records, run.libraries, paths.words,
                             entryFlags.words, m, exportCount, run.comment.c_str(), run.options,
                             qxlib::SccChunkSize(run.host.Get()));
  // The export files go whatever became of them, as far as the workspace allows.
  if (SMS_Connection* connection = qxlib::GetSourceControlStatusObject(run.host.Get()); connection && SMS_DeleteFile)
    for (LONG i = 0; i < exportCount; ++i) SMS_DeleteFile(connection, exportPaths.words[i]);
  for (LONG i = 0; i < m; ++i) ShrHeapFree(run.pool, paths.words[i]);
  for (LONG i = 0; i < exportCount; ++i) ShrHeapFree(run.pool, exportPaths.words[i]);
  if (checkedIn) run.Refresh(1);
}

// The provider's check in of the run's files, chunk by chunk: as each chunk returns, its files' statuses and
// lines, the versions its entries now have into their libraries, and its export files gone. A run killed
// part-way leaves the chunks that went in recorded and at most one chunk's files behind. True when any file
// was checked in.
bool CPL_View::CheckInFiles(IQX_SourceControl* client, IQX_SourceControlOperations* operations, ShrList* records,
                            ShrList* libraries, LPWSTR* paths, const LONG* entryFlags, LONG m, LONG exportCount,
                            LPCWSTR comment, void* options, LONG chunk) {
  PainterRecord* record = m_painter->Record();
  LPCWSTR* files = const_cast<LPCWSTR*>(paths);
  LONG checkinEx = 0;
  LONG queryInfoEx = 0;
  operations->IsCheckinExSupported(&checkinEx);
  operations->IsQueryInfoExSupported(&queryInfoEx);

  qxlib::SccRunWords<LONG> statuses(m);
  qxlib::SccRunWords<LONG> answered(m);
  qxlib::SccRunWords<LPWSTR> versions(m);
  ShrList* chunkRecords = ShrListCreate(record->pool, 0);
  if (!statuses.words || !answered.words || !versions.words || !chunkRecords) {
    ShrListDestroy(chunkRecords);
    return false;
  }
  if (chunk < 1) chunk = m;
  QX_SccConnection* pair = nullptr;
  SMS_Connection* connection = SUCCEEDED(client->GetConnection(&pair)) && pair ? pair->provider : nullptr;
  const bool versionsKnown = checkinEx || queryInfoEx;
  bool checkedIn = false;
  bool cancelled = false;
  records->cursor = nullptr;
  for (LONG done = 0; done < m && !cancelled;) {
    const LONG n = std::min(chunk, m - done);
    // The chunk's entry records, in file order: the versions go to them and from them into the libraries.
    ShrListDestroy(chunkRecords);
    chunkRecords = ShrListCreate(record->pool, 0);
    if (!chunkRecords) break;
    std::vector<SccFileRecord*> entries(static_cast<size_t>(n), nullptr);
    for (LONG i = 0; i < n; ++i)
      if (entryFlags[done + i] && (entries[i] = static_cast<SccFileRecord*>(ShrListNext(records))))
        ShrListAppend(chunkRecords, entries[i]);
    QueryInfoExCallbackRecord request{};
    request.pool = record->pool;
    request.count = n;
    request.answered = answered.words + done;
    request.records = exportCount > 0 ? chunkRecords : nullptr;
    request.versions = versions.words + done;
    const HRESULT result = checkinEx ? operations->CheckinEx(n, files + done, comment, options, &request)
                                     : operations->Checkin(n, files + done, comment, options);
    if (!checkinEx && queryInfoEx)
      operations->QueryInfoEx(n, files + done, statuses.words + done, &request);
    else
      operations->QueryInfo(n, files + done, statuses.words + done);

    if (result == kCheckInProviderCancelled) {
      PL_UtilLogMessageId(m_instance, 1, 2, kCheckInCancelled);
      cancelled = true;
    } else {
      for (LONG i = done; i < done + n; ++i) {
        SccFileRecord* file = entries[i - done];
        const LONG status = statuses.words[i];
        if (CheckInFailedStatus(status)) {
          PL_UtilLogMessageId(m_instance, 1, 1, kCheckInFailed, paths[i]);
          continue;
        }
        if (!entryFlags[i]) {
          if (IQX_SourceControlIOObject* io = m_painter->SourceIOFile()) io->SetReadOnly(paths[i], 0, 1);
        } else if (file && file->version) {
          file->flags |= kSccRecordVersionKnown;
        }
        LPCWSTR version = versionsKnown && versions.words[i] && versions.words[i][0] ? versions.words[i] : nullptr;
        client->SetRefreshStatus(paths[i], status, version);
        if (version)
          PL_UtilLogMessageId(m_instance, 1, 1, kCheckInVersion, paths[i], version);
        else
          PL_UtilLogMessageId(m_instance, 1, 1, kCheckInDone, paths[i]);
        checkedIn = true;
      }
      if (versionsKnown && ShrListCount(chunkRecords) > 0) {
        libraries->cursor = nullptr;
        for (void* library = ShrListNext(libraries); library; library = ShrListNext(libraries))
          ShrLibraryCheckEntry(record->pool, static_cast<LPCWSTR>(library), chunkRecords);
      }
    }
    // The chunk's exports have served, whatever became of them.
    if (connection && SMS_DeleteFile)
      for (LONG i = done; i < done + n; ++i)
        if (entryFlags[i]) SMS_DeleteFile(connection, paths[i]);
    done += n;
  }
  if (!cancelled) PL_UtilLogMessageId(m_instance, 1, 2, kCheckInCompleted);
  ShrListDestroy(chunkRecords);
  FreeCheckInVersions(record->pool, versions.words, m);
  return checkedIn;
}
