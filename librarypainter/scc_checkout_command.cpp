// scc_checkout_command.cpp - Check Out: the selected files out of the workspace's SCC provider, the entries'
// checked-out sources imported into their libraries, with rollback images to undo it all after a compile
// failure.
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <algorithm>

#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/painter/painter_record.h"
#include "librarypainter/painter.h"
#include "librarypainter/scc_update_commands.h"
#include "librarypainter/view.h"

namespace {

constexpr UINT kCheckOutStartText = 30154;
constexpr LONG kCheckOutFailed = 7088;
constexpr LONG kCheckOutDiffStatusGiven = 0x28;
constexpr LONG kCheckOutDiffVersions = 0x2;
constexpr LONG kCheckOutStrategyVersions = 0x2;

// A target that nobody holds, or that several may hold, can be checked out.
bool CanCheckOutTarget(LONG status, LONG multiple) {
  return status != kSccStatusInvalid && status != 0 && !(status & (kSccOutByUser | kSccOutExclusive)) &&
         (multiple || !(status & (kSccCheckedOut | kSccOutOther)));
}

// Whether the workspace compares by version numbers.
bool CheckOutComparesVersions(IQX_SourceControl* client) {
  InterfacePtr<IQX_SourceControlProperties> properties;
  LONG strategy = 0;
  if (SUCCEEDED(client->QueryInterface(IID_IQX_SourceControlProperties, reinterpret_cast<void**>(properties.Out()))) &&
      properties)
    properties->GetDiffStrategy(&strategy);
  return (strategy & kCheckOutStrategyVersions) != 0;
}

}  // namespace

void CPL_View::OnCheckOut() {
  if (!IsActive()) return;
  {
    InterfacePtr<IUnknown> hostObject;
    if (FAILED(QueryHostObject(hostObject.Out())) || !hostObject || !IsSourceControlActive(hostObject.Get())) return;
  }
  qxlib::SccRun run(this);
  if (!run.Begin({qxlib::kSccModeCheckout, kSccCommandCheckout, CanCheckOutTarget})) return;
  if (qxlib::RefuseOpenSccItems(run, u"Check Out", u"Check Out failed", u"CheckOut")) return;
  run.Start(kCheckOutStartText);
  // Without the client's objects the run ends without its end line.
  if (!run.FetchClient()) return;

  qxlib::SccUpdateFiles files(run);
  PainterRecord* painter = files.painter;
  bool checkedOut = false;
  bool rolledBack = false;
  if (files.Collect() > 0) {
    run.items.Reset();
    CreateRollbackImages(run.records);
    SysShowStatus(painter->context, files.instance, kCheckOutStartText, 0, u"Selected Objects");

    LONG checkoutEx = 0;
    LONG queryInfoEx = 0;
    run.operations->IsCheckoutExSupported(&checkoutEx);
    run.operations->IsQueryInfoExSupported(&queryInfoEx);
    files.MakeStatuses();
    LPWSTR* versions = checkoutEx || queryInfoEx ? files.MakeVersions() : nullptr;

    IdeContext* target = nullptr;
    qxlib::SccImportChoice choice;
    bool byVersion = false;
    if (files.entries > 0) {
      target = GetCommandTarget(u"CheckOut");
      WCHAR value[20] = {};
      if (target) SysReadProfileString(target, u"library", u"sccCOimport", u"", value, 20);
      choice = qxlib::ParseSccImportWords(value);
      byVersion = choice.outOfDateOnly && (checkoutEx || queryInfoEx) && CheckOutComparesVersions(run.client.Get());
    }
    LONG withoutLock = 0;
    run.client->IsCheckoutNoLock(&withoutLock);

    // Chunk by chunk, as the client hands files to its provider: each chunk's files are checked out, their
    // entries imported, their statuses, versions and lines recorded and their export files gone before the next
    // chunk goes out. A run that ends part-way leaves the chunks done whole and at most one chunk's files behind.
    const LONG chunk = qxlib::SccChunkSize(run.host.Get());
    const LONG lastEntries = files.LastEntryChunk(chunk);
    bool imported = false;
    bool compileFailed = false;
    bool accepted = false;  // the user kept a chunk that failed to compile: later chunks are kept without asking
    for (LONG done = 0; done < files.files && !rolledBack;) {
      const LONG n = std::min(chunk, files.files - done);
      ShrList* chunkRecords = files.ChunkRecords(done, n);
      LPCWSTR* chunkPaths = files.Paths() + done;
      HRESULT result;
      if (checkoutEx) {
        result = run.operations->CheckoutEx(n, chunkPaths, run.comment.c_str(), run.options,
                                            files.MakeExtendedCall(versions, done, n, chunkRecords));
        files.FreeExtendedCall();
      } else {
        result = run.operations->Checkout(n, chunkPaths, run.comment.c_str(), run.options);
      }
      if (!checkoutEx && queryInfoEx) {
        run.operations->QueryInfoEx(n, chunkPaths, files.statuses + done,
                                    files.MakeExtendedCall(versions, done, n, chunkRecords));
        files.FreeExtendedCall();
      } else {
        run.operations->QueryInfo(n, chunkPaths, files.statuses + done);
      }
      // Without locks the provider's statuses say nothing about this user's check out.
      const bool allCheckedOut = withoutLock && result == 0;

      LONG imports = 0;
      for (LONG i = done; i < done + n; ++i) {
        const LONG status = files.statuses[i];
        const bool ok = allCheckedOut || (status & kSccOutByUser);
        LPCWSTR path = files.paths[i];
        if (!files.entryFlags[i]) {
          if (!ok) {
            files.Log(kCheckOutFailed, path);
            continue;
          }
          LPCWSTR version = files.VersionOf(i);
          files.SetReadOnly(path, 0);
          run.client->SetRefreshStatus(path, status, version);
          if (version)
            files.Log(7084, path, version);
          else
            files.Log(7086, path);
          if (qxlib::IsSccTargetFile(text::View(path))) RefreshTarget(path);
          checkedOut = true;
          continue;
        }
        SccFileRecord* record = files.RecordOf(i);
        if (!record) continue;
        if (!ok) {
          record->messageId = kCheckOutFailed;
          continue;
        }
        record->status = status;
        if (record->version && record->version[0]) record->flags |= kSccRecordVersionKnown;
        bool unchanged = false;
        if (choice.outOfDateOnly) {
          LONG flags = kCheckOutDiffStatusGiven;
          if ((record->flags & kSccRecordVersionKnown) && byVersion) flags |= kCheckOutDiffVersions;
          LONG compared = status;
          unchanged = SUCCEEDED(run.operations->DiffEntries(record->fullPath, record->libraryPath, record->exportName,
                                                            flags, &compared, record->version)) &&
                      !(compared & (kSccOutOfDate | kSccDiffNotDone));
        }
        if (!unchanged) {
          record->flags |= kSccRecordImport;
          ++imports;
        }
        checkedOut = true;
      }
      done += n;

      const LONG chunkEntries = chunkRecords ? static_cast<LONG>(ShrListCount(chunkRecords)) : 0;
      if (chunkEntries > 0) {
        IdeContext* saved = painter->context;
        const bool last = done - n == lastEntries;
        if (target && (imports || (last && imported && !compileFailed && choice.rebuildMode))) {
          painter->context = target;
          // The application is rebuilt once, with the last chunk that holds entries, when every chunk compiled.
          const LONG mode = last && !compileFailed ? choice.rebuildMode : 0;
          if (!PL_UtilImportAndRebuild(target, painter->touchedLibraries, painter->owner, chunkEntries, chunkRecords,
                                       mode)) {
            compileFailed = true;
            if (!accepted) {
              if (qxlib::AskSccCompileFailure(run.pool, saved ? saved->frameWindow : nullptr, 7074) == IDCANCEL) {
                // Only the entries go back to the server: the list holds their export paths alone. Every chunk
                // done so far goes back.
                run.operations->Uncheckout(files.EntriesAmong(done), files.ExportPaths(), run.options);
                files.ImportDoneEntriesAgain(this, painter->context, done);
                rolledBack = true;
              } else {
                accepted = true;
              }
            }
          }
          imported = imported || imports > 0;
        }
        painter->context = saved;
        if (checkoutEx || queryInfoEx) files.CheckLibraryEntries(chunkRecords);
        files.LogRecords(
            7084, 7086,
            [&files](const SccFileRecord* record) {
              if (record->messageId == kCheckOutFailed) files.Log(kCheckOutFailed, record->fullPath);
            },
            chunkRecords);
      }
      // The chunk's export files have served, whatever became of them.
      files.DeleteExportFiles(done - n, n);
      ShrListDestroy(chunkRecords);
    }
  }
  files.LogCompleted();
  files.DeleteExportFiles();
  if (!rolledBack) DeleteRollbackImages(painter->context, files.entries, run.records);
  if (checkedOut) run.Refresh(1);
}
