// scc_get_latest_command.cpp - Get Latest Version: the newest revision of the selected files from the
// workspace's SCC provider, the entries' sources imported into their libraries, with rollback images to
// return to the previous sources after a compile failure.
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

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
  bool retrieved = false;
  bool rolledBack = false;
  // Only a get that fully succeeded is looked at further.
  if (files.files > 0 && run.operations->Get(files.files, files.Paths(), run.options) == 0) {
    if (queryInfoEx) {
      run.operations->QueryInfoEx(files.files, files.Paths(), files.statuses,
                                  files.MakeExtendedCall(files.MakeVersions()));
      files.FreeExtendedCall();
    } else {
      run.operations->QueryInfo(files.files, files.Paths(), files.statuses);
    }

    HWND frame = painter->context ? painter->context->frameWindow : nullptr;
    for (LONG i = 0; i < files.files; ++i) {
      const LONG status = files.statuses[i];
      LPCWSTR path = files.paths[i];
      const bool controlled = status != kSccStatusInvalid && status != 0 && !(status & kSccDeleted);
      SccFileRecord* record = files.entryFlags[i] ? files.NextRecord() : nullptr;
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
    }

    if (files.entries > 0) {
      if (IdeContext* target = GetCommandTarget(u"Get")) {
        IdeContext* saved = painter->context;
        painter->context = target;
        while (auto* library = static_cast<LPWSTR>(ShrListNext(run.libraries)))
          ShrLibraryCreate(target->pool, library, nullptr);
        WCHAR value[10] = {};
        SysReadProfileString(target, u"library", u"sccGLimport", u"", value, 10);
        if (!PL_UtilImportAndRebuild(target, painter->touchedLibraries, painter->owner, files.entries, run.records,
                                     qxlib::ParseSccImportPrefix(value))) {
          files.RewindRecords();
          while (SccFileRecord* record = files.NextRecord()) {
            if (record->messageId == kGetLatestNotControlled)
              files.Log(kGetLatestNotControlled, record->fullPath);
            else if (record->messageId >= 7077 && record->messageId <= 7079)
              files.LogImportFailure(record);
          }
          if (qxlib::AskSccCompileFailure(run.pool, target->frameWindow, 7076) == IDCANCEL) {
            // The retrieved files stay as the provider delivered them; only the libraries go back.
            ImportFromSourceControl(target, files.entries, run.records);
            rolledBack = true;
          }
        }
        painter->context = saved;
      }
      if (!rolledBack) {
        if (queryInfoEx) files.CheckLibraryEntries();
        files.RewindRecords();
        while (SccFileRecord* record = files.NextRecord())
          if (!record->messageId) files.LogDoneRecord(record, 7092, 7091);
      }
    }
  }
  files.LogCompleted();
  files.DeleteExportFiles();
  if (!rolledBack) DeleteRollbackImages(painter->context, files.entries, run.records);
  if (retrieved) run.Refresh(0);
}
