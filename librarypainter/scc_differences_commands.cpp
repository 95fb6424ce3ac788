// scc_differences_commands.cpp - Show Differences, Show History and the source-control Properties of the
// selected entries and files, through the SCC client of the view's workspace.
#include <ide_services.h>
#include <qxsys190.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/log/sms_log.h"
#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/painter/painter_record.h"
#include "entrydialogs/sccchecks/entry_scc_checks.h"
#include "framework/browser/browser.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "framework/utilities/source_control_client.h"
#include "framework/utilities/source_control_properties.h"
#include "librarypainter/painter.h"
#include "librarypainter/scc_commands.h"
#include "librarypainter/scc_frame.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

constexpr UINT kDifferencesCaption = 1632;
constexpr UINT kDifferencesComparing = 30245;
constexpr UINT kDifferencesNotCheckedOut = 30669;
constexpr UINT kDifferencesIdleStatus = 150;
constexpr UINT kHistoryReloading = 7208;
constexpr UINT kHistoryCompleted = 30602;
constexpr LONG kDifferencesFailed = -1;
// Any one of these bits in a status lets an entry's comparison go ahead when the provider is
// Perforce. A status of 0x2 passes, since 0x2 & 0x100A is not zero; a status of 0x1 gives zero and
// brings the message box instead.
constexpr LONG kDifferencesCheckedOutBits = 0x100A;
constexpr WORD kHistoryLocalFileChanged = 4;

// The buffers start zeroed, so a part that was never filled in reads as an empty string, which
// DifferencesEntryFileOf relies on.
struct DifferencesEntryFile {
  WCHAR path[qxlib::kEntrySourcePathCapacity] = {};
  WCHAR library[qxlib::kEntryPartCapacity] = {};
  WCHAR exportName[qxlib::kEntryPartCapacity] = {};
};

// The export file that stands for a library entry, beside its library.
bool DifferencesEntryFileOf(qxlib::ItemUtilities& utilities, IUnknown* item, DifferencesEntryFile& file) {
  // Success of the call is not enough: an entry without a library or an export name is turned down
  // too, because the callers need both to read the entry or import it again.
  return SUCCEEDED(utilities.BuildEntrySourcePath(item, file.path, file.library, file.exportName)) && file.library[0] &&
         file.exportName[0];
}

// A missing entry point, a failed call or an absent provider name all count as "not Perforce", so
// CompareEntryWithArchive then skips its check-out test and goes on comparing.
bool DifferencesProviderIsPerforce(IUnknown* hostObject) {
  if (!QX_GetSourceControlProperties) return false;
  InterfacePtr<IQX_SourceControlProperties> properties;
  if (FAILED(QX_GetSourceControlProperties(hostObject, properties.Out())) || !properties) return false;
  StringObjectPtr provider;
  return SUCCEEDED(properties->GetProvider(provider.Out())) && provider &&
         text::View(provider.GetText()) == qxlib::kSccPerforceProvider;
}

// The file a selected item stands for: the open workspace's file for any "Workspaces" item.
std::u16string DifferencesItemPath(CPL_View* view, IUnknown* item) {
  std::u16string path;
  // With no workspace open, or none that gives its file, the path comes back empty; the item's own
  // URL is not tried for a Workspaces item.
  if (view->IsWorkspacesItem(item)) {
    if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(view->Host())) {
      StringObjectPtr file;
      if (SUCCEEDED(workspace->GetFileObject(file.Out())) && file) path = text::View(file.GetText());
    }
    return path;
  }
  qxlib::ReadItemUrlPart(item, u"path", path);
  return path;
}

}  // namespace

// Compares one entry's library source with its archived version; the comparison result.
LONG CPL_View::CompareEntryWithArchive(IUnknown* hostObject, IQX_SourceControl* client, IUnknown* item,
                                       IdeContext* ideContext, LONG result) {
  PainterRecord* record = m_painter->Record();
  qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
  DifferencesEntryFile file;
  // The result passed in goes back unchanged whenever no comparison takes place, so one skipped
  // entry does not end the caller's loop over the selection.
  if (!DifferencesEntryFileOf(utilities, item, file)) return result;

  if (DifferencesProviderIsPerforce(hostObject)) {
    LONG status = 0;
    // Only a status that was actually read can stop the comparison; if GetStatus fails, the entry
    // is compared all the same.
    if (SUCCEEDED(client->GetStatus(file.path, &status, nullptr)) && !(status & kDifferencesCheckedOutBits)) {
      const std::u16string caption = qxlib::PainterString(kDifferencesCaption);
      const std::u16string text = qxlib::PainterString(kDifferencesNotCheckedOut);
      MessageBoxW(ideContext ? ideContext->frameWindow : nullptr, text.c_str(), caption.c_str(),
                  MB_ICONEXCLAMATION | MB_OK);
      return result;
    }
  }
  // This record only feeds the status line and is freed at once; the comparison itself works from
  // the three strings in file.
  if (LibEntryRecord* entry = utilities.NewEntryRecord()) {
    UpdateEntryState(item, entry);
    PL_UtilShowEntryStatus(ideContext, entry, kDifferencesComparing, nullptr);
    utilities.FreeEntryRecords(entry);
  }

  // The source text is allocated from this pool and must go back to the same one, so the choice is
  // made once and used for both the read and the free.
  ShrPool* pool = ideContext ? ideContext->pool : record->pool;
  LPWSTR text = nullptr;
  int bytes = 0;
  if (HLIBRARY library = ShrLibraryOpen(pool, file.library, SHR_LIBRARY_WRITE, 0)) {
    PL_UtilReadEntrySource(pool, library, file.exportName, &text, &bytes, nullptr);
    ShrLibraryClose(library);
  }
  if (!text) return result;
  // The comparison works on a file on disk, so the entry's source is first written to its export
  // path. The answer also tells whether that file was there before.
  const HRESULT written = client->WriteLocalFile(file.path, text, bytes, 3);
  // A failed write is negative as a whole: its low word alone would read 0x80000003 as "replaced".
  const WORD answer = LOWORD(written);
  // An answer of 4 is treated like a failed write: SMS_Diff is not run, and the -1 ends the loop
  // in OnShowDifferences.
  if (FAILED(written) || answer == 4) {
    result = kDifferencesFailed;
  } else {
    // The connection is a plain pointer obtained through this second client reference, which stays
    // in scope until SMS_Diff has returned.
    InterfacePtr<IQX_SourceControl> second;
    QX_SccConnection* connection = nullptr;
    if (SUCCEEDED(QX_GetSourceControl(hostObject, second.Out())) && second &&
        SUCCEEDED(second->GetConnection(&connection)) && connection && connection->provider && SMS_Diff) {
      // A local file that existed before the comparison stays.
      const LONG deleteAfter = (answer == 2 || answer == 3) ? 0 : 1;
      // With an answer of 2 or 3 deleteAfter is 0 and the file is kept; with an answer of 1 it is
      // 1. A result of -1 from here also stops the caller's loop.
      result = SMS_Diff(connection->provider, file.path, deleteAfter, 0);
    } else {
      result = kDifferencesFailed;
    }
  }
  ShrHeapFree(pool, text);
  return result;
}

// Walks the selection one item at a time: library entries go through CompareEntryWithArchive,
// other items through PL_EntryGetSccStatus. The first -1 leaves the remaining items uncompared.
// The refresh and the idle status at the end run even when no client could be had.
void CPL_View::OnShowDifferences() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  PainterRecord* record = m_painter->Record();
  InterfacePtr<IUnknown> hostObject;
  InterfacePtr<IQX_SourceControl> client;
  if (SUCCEEDED(QueryHostObject(hostObject.Out())) && hostObject && QX_GetSourceControl &&
      SUCCEEDED(QX_GetSourceControl(hostObject.Get(), client.Out())) && client) {
    IdeContext* ideContext = qxlib::IdeContextOf(m_host.Get());
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    InterfacePtr<IEnumObjects> selection;
    if (m_browser && SUCCEEDED(m_browser->GetSelection(selection.Out())) && selection) {
      selection->Reset();
      // Any start value but -1 lets the loop begin; the value is also what an entry that cannot be
      // compared hands back.
      LONG result = 1;
      while (result != kDifferencesFailed) {
        IUnknown* next = nullptr;
        if (selection->Next(1, &next, nullptr) != S_OK || !next) break;
        // Adopt takes over the reference that Next handed out, so it is released on every way out
        // of the pass, including the continue below.
        InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
        if (qxlib::ItemUtilities::IsLibraryEntryType(next)) {
          result = CompareEntryWithArchive(hostObject.Get(), client.Get(), next, ideContext, result);
          continue;
        }
        const std::u16string path = DifferencesItemPath(this, next);
        SysShowStatus(ideContext, m_instance, kDifferencesComparing, 0, path.c_str());
        result = PL_EntryGetSccStatus(hostObject.Get(), record, path.c_str(), 0);
      }
    }
    SetCursor(previous);
  }
  client.Reset();
  hostObject.Reset();
  RereadTargetOfSelection();
  SysRefreshIde(record->context, record->owner);
  SysShowStatus(record->context, m_instance, kDifferencesIdleStatus, 0, nullptr);
}

// After the provider changed an entry's export file: the file goes back into the entry, in the target the
// command works on.
void CPL_View::ReloadEntryFromSourceControl(IUnknown* hostObject, LPCWSTR exportPath, LPCWSTR libraryPath,
                                            LPCWSTR exportName, LONG mode) {
  PainterRecord* record = m_painter->Record();
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  IdeContext* target = GetCommandTarget(mode == 1 ? u"Show History" : u"Properties");
  if (target) {
    IdeContext* kept = record->context;
    // The import reads its context from the painter's record, so the command's target is swapped
    // in here. The old context must be put back before leaving; an early return added in between
    // would leave the painter on the wrong target.
    record->context = target;
    PL_UtilLogMessageId(m_instance, 1, 0, kHistoryReloading, exportPath);
    if (PL_UtilImportFile(record->context, record->touchedLibraries, record->owner, exportPath, libraryPath, exportName,
                          4, 0, 1)) {
      if (auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host.Get(), IID_IQX_IdeEventSource))
        events->Publish(nullptr, qxlib::kRefreshBroadcastEvent, 0, nullptr);
      InterfacePtr<IQX_SourceControlProperties> properties;
      LONG deleteReloaded = 0;
      // The export file is deleted only after a successful import and only if the workspace's
      // properties ask for it. After a failed import it stays on disk with the provider's changes.
      if (QX_GetSourceControlProperties && SUCCEEDED(QX_GetSourceControlProperties(hostObject, properties.Out())) &&
          properties && SUCCEEDED(properties->GetDelGenFiles(&deleteReloaded)) && deleteReloaded) {
        // DeleteFileW refuses a read-only file, so the attributes are cleared first.
        SetFileAttributesW(exportPath, FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(exportPath);
      }
    }
    PL_UtilLogMessageId(m_instance, 1, 2, kHistoryCompleted);
    record->context = kept;
  }
  SetCursor(previous);
}

// Mode 1 shows the history, any other value the properties. Both go item by item, since the
// provider's answer decides for each entry whether its source must be imported again.
void CPL_View::OnHistoryOrProperties(LONG mode) {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  PainterRecord* record = m_painter->Record();
  InterfacePtr<IUnknown> hostObject;
  if (SUCCEEDED(QueryHostObject(hostObject.Out())) && hostObject) {
    InterfacePtr<IEnumObjects> selection;
    if (m_browser && SUCCEEDED(m_browser->GetSelection(selection.Out())) && selection) {
      qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
      selection->Reset();
      for (;;) {
        IUnknown* next = nullptr;
        if (selection->Next(1, &next, nullptr) != S_OK || !next) break;
        InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
        const bool entry = qxlib::ItemUtilities::IsLibraryEntryType(next);
        DifferencesEntryFile file;
        std::u16string path;
        if (entry) {
          // An entry with no usable export file is passed over, and the walk goes on with the next
          // item.
          if (!DifferencesEntryFileOf(utilities, next, file)) continue;
          path = file.path;
        } else {
          qxlib::ReadItemUrlPart(next, u"path", path);
        }
        InterfacePtr<IQX_SourceControlOperations> operations;
        if (!QX_GetSourceControlOperations ||
            FAILED(QX_GetSourceControlOperations(hostObject.Get(), operations.Out())) || !operations)
          continue;
        LPCWSTR paths[] = {path.c_str()};
        const HRESULT result = mode == 1 ? operations->History(1, paths, 0) : operations->Properties(path.c_str());
        // The operations object is let go before the reload, which may run an import and broadcast
        // a refresh.
        operations.Reset();
        // The low word counts only on success: 0x80000004 also has a low word of 4 but is a
        // failure. Files that are not library entries have nothing to import into and are left as
        // they are.
        if (entry && SUCCEEDED(result) && LOWORD(result) == kHistoryLocalFileChanged)
          ReloadEntryFromSourceControl(hostObject.Get(), file.path, file.library, file.exportName, mode);
      }
    }
    hostObject.Reset();
    RereadTargetOfSelection();
  }
  SysRefreshIde(record->context, record->owner);
  SysShowStatus(record->context, m_instance, kDifferencesIdleStatus, 0, nullptr);
}
