// scc_get_latest_command.cpp - Get Latest Version: the newest revision of the selected files from the
// workspace's SCC provider, the entries' sources imported into their libraries, with rollback images to
// return to the previous sources after a compile failure.
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <algorithm>

#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/painter/painter_record.h"
#include "framework/module_instance.h"
#include "librarypainter/painter.h"
#include "librarypainter/scc_update_commands.h"
#include "librarypainter/view.h"

namespace {

constexpr UINT kGetLatestStartText = 30557;
constexpr LONG kGetLatestNotControlled = 7034;
constexpr LONG kGetLatestDeclined = 7031;

bool CanGetTarget(LONG status, LONG) {
  return status != kSccStatusInvalid && (status & kSccControlled) && !(status & kSccDeleted);
}

// Whether the user lets the checked-out entry's local changes be overwritten; the question holds the whole
// path, however long.
bool GetLatestMayOverwrite(HWND owner, LPCWSTR exportPath) {
  const std::u16string question = qxlib::LoadModuleText(30682, 121) + std::u16string(text::View(exportPath));
  const std::u16string caption = qxlib::LoadModuleText(30556, 121);
  return MessageBoxW(owner, question.c_str(), caption.c_str(), MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) == IDYES;
}

}  // namespace

void CPL_View::OnGetLatestVersion() {
  if (!IsActive()) return;
  {
    InterfacePtr<IUnknown> hostObject;
    if (FAILED(QueryHostObject(hostObject.Out())) || !hostObject || !IsSourceControlActive(hostObject.Get())) return;
  }
  qxlib::SccRun run(this);
  if (!run.Begin({qxlib::kSccModeGet, kSccCommandGet, CanGetTarget})) return;
  if (!run.FetchClient()) return;
  if (qxlib::RefuseOpenSccItems(run, u"Get Latest Version", u"Get Latest Version failed", nullptr)) return;

  run.Start(kGetLatestStartText);
  qxlib::SccUpdateFiles files(run);
  PainterRecord* painter = files.painter;
  files.Collect();
  run.items.Reset();
  files.MakeStatuses();
  CreateRollbackImages(run.records);
  SysShowStatus(painter->context, files.instance, kGetLatestStartText, 0, u"Selected Objects");

  LONG queryInfoEx = 0;
  run.operations->IsQueryInfoExSupported(&queryInfoEx);
  LPWSTR* versions = queryInfoEx ? files.MakeVersions() : nullptr;
  bool retrieved = false;
  bool rolledBack = false;
  IdeContext* target = nullptr;
  LONG rebuildMode = 0;
  if (files.files > 0 && files.entries > 0 && (target = GetCommandTarget(u"Get"))) {
    while (auto* library = static_cast<LPWSTR>(ShrListNext(run.libraries))) ShrLibraryCreate(target->pool, library, nullptr);
    WCHAR value[10] = {};
    SysReadProfileString(target, u"library", u"sccGLimport", u"", value, 10);
    rebuildMode = qxlib::ParseSccImportPrefix(value);
  }

  // Chunk by chunk, as the client hands files to its provider: each chunk's files are fetched, their entries
  // imported, their statuses, versions and lines recorded and their export files gone before the next chunk is
  // asked for. A run that ends part-way leaves the chunks done whole and at most one chunk's files behind.
  const LONG chunk = qxlib::SccChunkSize(run.host.Get());
  const LONG lastEntries = files.LastEntryChunk(chunk);
  HWND frame = painter->context ? painter->context->frameWindow : nullptr;
  bool imported = false;
  bool compileFailed = false;
  bool accepted = false;  // the user kept a chunk that failed to compile: later chunks are kept without asking
  bool cancelled = false;
  for (LONG done = 0; done < files.files && !rolledBack && !cancelled;) {
    const LONG n = std::min(chunk, files.files - done);
    ShrList* chunkRecords = files.ChunkRecords(done, n);
    LPCWSTR* chunkPaths = files.Paths() + done;
    const HRESULT got = run.operations->Get(n, chunkPaths, run.options);
    cancelled = got == 1;
    done += n;
    // Only a chunk whose get fully succeeded is looked at further.
    if (got == 0) {
      if (queryInfoEx) {
        run.operations->QueryInfoEx(n, chunkPaths, files.statuses + done - n,
                                    files.MakeExtendedCall(versions, done - n, n, chunkRecords));
        files.FreeExtendedCall();
      } else {
        run.operations->QueryInfo(n, chunkPaths, files.statuses + done - n);
      }

      LONG imports = 0;
      for (LONG i = done - n; i < done; ++i) {
        const LONG status = files.statuses[i];
        LPCWSTR path = files.paths[i];
        const bool controlled = status != kSccStatusInvalid && status != 0 && !(status & kSccDeleted);
        SccFileRecord* record = files.RecordOf(i);
        if (!controlled) {
          if (!files.entryFlags[i])
            files.Log(kGetLatestNotControlled, path);
          else if (record)
            record->messageId = kGetLatestNotControlled;
          continue;
        }
        retrieved = true;
        if (!files.entryFlags[i]) {
          LPCWSTR version = files.VersionOf(i);
          // A file the user has checked out keeps its attribute.
          if (!(status & kSccOutByUser)) files.SetReadOnly(path, 1);
          run.client->SetRefreshStatus(path, status, version);
          if (qxlib::IsSccTargetFile(text::View(path))) RefreshTarget(path);
          if (version)
            files.Log(7092, path, version);
          else
            files.Log(7091, path);
          continue;
        }
        if (!record) continue;
        record->status = status;
        if ((status & kSccOutByUser) && !GetLatestMayOverwrite(frame, record->fullPath)) {
          record->messageId = kGetLatestDeclined;
          continue;
        }
        if (record->version && record->version[0]) record->flags |= kSccRecordVersionKnown;
        record->flags |= kSccRecordImport;
        ++imports;
      }

      const LONG chunkEntries = chunkRecords ? static_cast<LONG>(ShrListCount(chunkRecords)) : 0;
      if (chunkEntries > 0) {
        const bool last = done - n == lastEntries;
        if (target && (imports || (last && imported && !compileFailed && rebuildMode))) {
          IdeContext* saved = painter->context;
          painter->context = target;
          // The application is rebuilt once, with the last chunk that holds entries, when every chunk compiled.
          const LONG mode = last && !compileFailed ? rebuildMode : 0;
          if (!PL_UtilImportAndRebuild(target, painter->touchedLibraries, painter->owner, chunkEntries, chunkRecords,
                                       mode)) {
            compileFailed = true;
            chunkRecords->cursor = nullptr;
            while (auto* record = static_cast<SccFileRecord*>(ShrListNext(chunkRecords))) {
              if (record->messageId == kGetLatestNotControlled)
                files.Log(kGetLatestNotControlled, record->fullPath);
              else if (record->messageId >= 7077 && record->messageId <= 7079)
                files.LogImportFailure(record);
            }
            if (!accepted) {
              if (qxlib::AskSccCompileFailure(run.pool, target->frameWindow, 7076) == IDCANCEL) {
                // The retrieved files stay as the provider delivered them; only the libraries go back, every
                // chunk done so far.
                files.ImportDoneEntriesAgain(this, target, done);
                rolledBack = true;
              } else {
                accepted = true;
              }
            }
          }
          imported = imported || imports > 0;
          painter->context = saved;
        }
        if (!rolledBack) {
          if (queryInfoEx) files.CheckLibraryEntries(chunkRecords);
          chunkRecords->cursor = nullptr;
          while (auto* record = static_cast<SccFileRecord*>(ShrListNext(chunkRecords)))
            if (!record->messageId) files.LogDoneRecord(record, 7092, 7091);
        }
      }
    }
    // The chunk's export files have served, whatever became of them.
    files.DeleteExportFiles(done - n, n);
    ShrListDestroy(chunkRecords);
  }
  files.LogCompleted();
  files.DeleteExportFiles();
  if (!rolledBack) DeleteRollbackImages(painter->context, files.entries, run.records);
  if (retrieved) run.Refresh(0);
}
