// scc_undo_checkout_command.cpp - Undo Check Out: the selected files' check outs given back to the
// workspace's SCC provider, and the entries' reverted sources imported into their libraries.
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

constexpr UINT kUndoCheckOutStartText = 30159;
constexpr LONG kUndoStillCheckedOut = 7080;
constexpr LONG kUndoNotFetched = 7081;
constexpr LONG kUndoDiffStatusGiven = 0x28;
constexpr size_t kUndoNameChars = 120;

// The invalid status is ruled out before the flag test, so that its value is not read as a set of
// check-out bits.
bool CanUndoTarget(LONG status, LONG) {
  return status != kSccStatusInvalid && (status & (kSccCheckedOut | kSccOutByUser));
}

// Whether the file is there to be read.
bool UndoFileExists(LPCWSTR path) {
  // The open shares reading only, so a file that another process holds open for writing also
  // counts as not there.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace

// Gives the check outs back first, then queries fresh statuses and lets them steer each file: one
// still out gets a message, a plain file is finished on the spot, and an entry's record is marked
// for one common import after the loop. Entries are logged only after that import.
void CPL_View::OnUndoCheckOut() {
  qxlib::SccRun run(this);
  if (!run.Begin({qxlib::kSccModeUncheckout, kSccCommandUncheckout, CanUndoTarget})) return;
  if (qxlib::RefuseOpenSccItems(run, u"Undo Check Out", u"Check Out failed", nullptr)) return;
  if (!run.FetchClient()) return;
  run.Start(kUndoCheckOutStartText);

  // Declared after run and so destroyed before it: its destructor still frees through the run's
  // pool.
  qxlib::SccUpdateFiles files(run);
  PainterRecord* painter = files.painter;
  bool reverted = false;
  if (files.Collect() > 0) {
    // This drops the pointer to the items, where items->Reset() would rewind them; from here on
    // the collected arrays are enough.
    run.items.Reset();
    files.MakeStatuses();
    LONG uncheckoutEx = 0;
    LONG queryInfoEx = 0;
    run.operations->IsUncheckoutExSupported(&uncheckoutEx);
    run.operations->IsQueryInfoExSupported(&queryInfoEx);
    // The statuses, not the call's result, decide what was reverted.
    if (uncheckoutEx) {
      // FreeExtendedCall drops the call record only. The version array stays in files, where
      // VersionOf reads it in the loop below.
      run.operations->UncheckoutEx(files.files, files.Paths(), run.options,
                                   files.MakeExtendedCall(files.MakeVersions()));
      files.FreeExtendedCall();
    } else {
      run.operations->Uncheckout(files.files, files.Paths(), run.options);
    }
    HRESULT queried;
    // The extended query is used only when UncheckoutEx has not already been given a version
    // array: a second MakeVersions would overwrite the pointer to the first.
    if (!uncheckoutEx && queryInfoEx) {
      queried = run.operations->QueryInfoEx(files.files, files.Paths(), files.statuses,
                                            files.MakeExtendedCall(files.MakeVersions()));
      files.FreeExtendedCall();
    } else {
      queried = run.operations->QueryInfo(files.files, files.Paths(), files.statuses);
    }
    // Without answers nothing is known to be reverted: the zeros left would read as success for every file.
    if (FAILED(queried))
      for (LONG i = 0; i < files.files; ++i) files.statuses[i] = kSccStatusInvalid;

    IdeContext* target = nullptr;
    qxlib::SccImportChoice choice;
    if (files.entries > 0) {
      target = GetCommandTarget(u"ClearCheckOut");
      WCHAR value[20] = {};
      if (target) SysReadProfileString(target, u"library", u"sccUCimport", u"", value, 20);
      choice = qxlib::ParseSccImportWords(value);
    }

    LONG imports = 0;
    for (LONG i = 0; i < files.files; ++i) {
      const LONG status = files.statuses[i];
      LPCWSTR path = files.paths[i];
      // The list cursor must advance for each entry file, even one skipped below, or later files
      // would be paired with the wrong records.
      SccFileRecord* record = files.entryFlags[i] ? files.NextRecord() : nullptr;
      if (status & kSccCheckedOut) {
        if (!files.entryFlags[i])
          files.Log(kUndoStillCheckedOut, path, u"");
        else if (record)
          record->messageId = kUndoStillCheckedOut;
        continue;
      }
      // Set before any fetch or import, so the view is refreshed even when a later step for this
      // file fails.
      reverted = true;
      if (!files.entryFlags[i]) {
        files.SetReadOnly(path, 1);
        LPCWSTR version = files.VersionOf(i);
        if (version)
          files.Log(7090, path, version);
        else
          files.Log(7089, path);
        run.client->SetRefreshStatus(path, status, version);
        if (qxlib::IsSccTargetFile(text::View(path))) RefreshTarget(path);
        continue;
      }
      if (!record) continue;
      record->status = status;
      if (record->version && record->version[0]) record->flags |= kSccRecordVersionKnown;
      if (!UndoFileExists(record->fullPath)) {
        LPCWSTR one[] = {record->fullPath};
        if (run.operations->Get(1, one, nullptr) != 0) {
          record->messageId = kUndoNotFetched;
          record->flags &= ~kSccRecordVersionKnown;
        }
      }
      if (record->messageId) continue;
      bool unchanged = false;
      // An entry is skipped only when the comparison succeeded and reports neither difference
      // flag. If DiffEntries fails, or sets kSccDiffNotDone, unchanged stays false and the entry
      // is imported.
      if (choice.outOfDateOnly) {
        LONG compared = status;
        unchanged = SUCCEEDED(run.operations->DiffEntries(record->fullPath, record->libraryPath, record->exportName,
                                                          kUndoDiffStatusGiven, &compared, nullptr)) &&
                    !(compared & (kSccOutOfDate | kSccDiffNotDone));
      }
      if (!unchanged) {
        record->flags |= kSccRecordImport;
        ++imports;
      }
    }

    if (files.entries > 0) {
      if (target && imports) {
        // The painter works in the target's context during the import only; its own must be back
        // before anything else uses the record.
        IdeContext* saved = painter->context;
        painter->context = target;
        PL_UtilImportAndRebuild(target, painter->touchedLibraries, painter->owner, files.entries, run.records,
                                choice.rebuildMode);
        painter->context = saved;
      }
      // Only ids other than 0 and 7077 to 7079 reach this writer; the loop above sets 7080 and
      // 7081.
      files.LogRecords(7090, 7089, [&files](const SccFileRecord* record) {
        switch (record->messageId) {
          case kUndoStillCheckedOut: {
            std::u16string name(text::View(record->exportName));
            if (name.size() > kUndoNameChars) name.resize(kUndoNameChars);
            files.Log(kUndoStillCheckedOut, record->libraryPath, (u"(" + name + u")").c_str());
            break;
          }
          case kUndoNotFetched:
            files.Log(kUndoNotFetched, record->fullPath, qxlib::LoadModuleText(7082, 121).c_str());
            break;
          default:
            break;
        }
      });
    }
  }
  files.LogCompleted();
  files.DeleteExportFiles();
  if (reverted) run.Refresh(1);
}
