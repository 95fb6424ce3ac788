// scc_refresh_status_command.cpp - Refresh Status of the selected files through the workspace's SCC client,
// on a worker for whole workspaces, libraries and targets when the client works in several threads; and
// Refresh Target, which gives the IDE a target file that source control replaced on disk.
#include <qxdev190.h>
#include <ide_services.h>
#include <qxsys190.h>
#include <win/text.h>

#include <cstring>
#include <string>
#include <vector>

#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/painter/painter_record.h"
#include "entrydialogs/records/entry_records.h"
#include "framework/browser/browser.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/service_query.h"
#include "framework/utilities/source_control_client.h"
#include "librarypainter/painter.h"
#include "librarypainter/scc_commands.h"
#include "librarypainter/scc_frame.h"
#include "librarypainter/scc_run_words.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// Answers of dialog 8180 as this command tells them apart: 2 is the standard IDCANCEL, 100 equals
// kSccScopeTargetFile, and whatever else comes back, 1000 included, widens the run to the whole
// target.
constexpr INT_PTR kRefreshScopeCancelled = 2;
constexpr INT_PTR kRefreshScopeTargetOnly = 100;
constexpr UINT kRefreshThreadFailed = 30343;
constexpr UINT kRefreshIdleStatus = 150;
constexpr LONG kRefreshStatusMode = 5;
constexpr DWORD kRefreshKeyKind = 0x79;
constexpr size_t kRefreshTargetTextChars = 260;
constexpr size_t kRefreshTargetListChars = 261;

}  // namespace

// Runs in three steps: the selection is classified, the item set is settled (with or without a
// dialog), then the statuses are requested. Containers go to a worker when the client is
// multithreaded; everything else, and a container whose client is not, takes one blocking request
// on this thread. Missing objects and cancelled dialogs end the command without a message.
void CPL_View::OnRefreshStatus() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  PainterRecord* record = m_painter->Record();
  InterfacePtr<IUnknown> hostObject;
  if (FAILED(QueryHostObject(hostObject.Out())) || !hostObject) return;
  if (!IsSourceControlActive(hostObject.Get())) return;
  InterfacePtr<IEnumObjects> selection;
  if (!m_browser || FAILED(m_browser->GetSelection(selection.Out())) || !selection) return;

  // The first item decides the form; a second one only says there are several.
  LONG seen = 0;
  bool target = false;
  bool container = false;
  selection->Reset();
  while (seen < 2) {
    IUnknown* next = nullptr;
    if (selection->Next(1, &next, nullptr) != S_OK || !next) break;
    // Adopt takes over the reference that Next returned, so it is released at the end of each
    // pass.
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    if (seen++ == 0) {
      target = IsTargetsItem(next);
      if (!target) container = IsWorkspacesItem(next) || IsLibraryItem(next) || IsTargetFolderItem(next);
    }
  }
  // The probe above moved the enumerator by up to two items; without this rewind the dialog or the
  // collection below would miss them.
  selection->Reset();

  InterfacePtr<IEnumObjects> items;
  bool ask = true;
  // A single target asks for its scope first, and a single plain item skips both dialogs. A single
  // container, or several items, goes to the command dialog. For example, two selected entries
  // give seen == 2, so ask stays true and container false.
  if (seen == 1 && target) {
    const INT_PTR scope = ShrDialogBoxModal(m_instance, qxlib::kSccScopeDialog, PainterOwner(), SccScopeDialogProc,
                                            qxlib::kSccModeRefresh);
    if (scope == kRefreshScopeCancelled) return;
    if (scope == kRefreshScopeTargetOnly) {
      items = selection;
      ask = false;
    } else {
      // The whole target now counts as a container: the command dialog still follows, and the
      // worker form becomes possible.
      container = true;
    }
  } else if (seen == 1 && !container) {
    items = selection;
    ask = false;
  }
  if (ask) {
    InterfacePtr<IStringObject> comment;
    void* options = nullptr;
    // The dialog function is tested for null first; without it confirmed stays 0 and the command
    // ends as if the user had declined.
    const LONG confirmed = SCC_RunCommandDialog
                               ? SCC_RunCommandDialog(hostObject.Get(), this, selection.Get(), kSccCommandRefreshStatus,
                                                      items.Out(), comment.Out(), &options)
                               : 0;
    selection.Reset();
    if (!confirmed || !items) return;
  }
  // This count sizes the arrays of the form that runs on this thread, so an empty set must leave
  // here.
  const LONG n = CountEnumeratedItems(items.Get());
  if (n == 0) return;
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));

  if (container) {
    InterfacePtr<IQX_SourceControl> client;
    LONG multithreaded = 0;
    if (QX_GetSourceControl && SUCCEEDED(QX_GetSourceControl(hostObject.Get(), client.Out())) && client &&
        SUCCEEDED(client->IsMultiThreaded(&multithreaded)) && multithreaded) {
      ShrPool* pool = record->context->pool;
      auto* block = static_cast<SccStatusRequest*>(ShrHeapAlloc(pool, sizeof(SccStatusRequest), 0));
      if (block) {
        block->records = ShrListCreate(pool, 0);
        block->keys = ShrTableCreate(kRefreshKeyKind, nullptr, 1, 0, pool, 0);
        CollectSccStatusFiles(pool, items.Get(), block);
      }
      // The files are already collected into the block, so the enumerator can go before the worker
      // starts.
      items.Reset();
      // The worker and its timer are kept apart from the client: a later request never closes a running one.
      if (!StartSccStatusRefresh(record->context, block))
        PL_UtilMessageBoxId(PainterOwner(), kRefreshThreadFailed, MB_ICONEXCLAMATION | MB_OK);
      client.Reset();
      SetCursor(previous);
      hostObject.Reset();
      SysRefreshIde(record->context, record->owner);
      return;
    }
  }

  // On this thread: one status request for every file.
  qxlib::SccRunWords<LPWSTR> itemPaths(n);
  qxlib::SccRunWords<LPWSTR> exportPaths(n);
  qxlib::SccRunWords<LONG> entryFlags(n);
  ShrList* records = ShrListCreate(record->context->pool, 0);
  ShrList* libraries = ShrListCreate(record->context->pool, 0);
  LONG exportCount = 0;
  LONG m = 0;
  // If an allocation failed, m and exportCount stay 0: the request is skipped and the clean-up
  // below still runs, with nothing to free from the arrays.
  if (itemPaths.words && exportPaths.words && entryFlags.words && records && libraries)
    m = CollectSccFiles(record->pool, items.Get(), itemPaths.words, exportPaths.words, entryFlags.words, &exportCount,
                        records, libraries);
  items.Reset();
  bool refreshed = false;
  InterfacePtr<IQX_SourceControlOperations> operations;
  if (m > 0 && QX_GetSourceControlOperations &&
      SUCCEEDED(QX_GetSourceControlOperations(hostObject.Get(), operations.Out())) && operations) {
    qxlib::SccRunWords<LONG> statuses(m);
    qxlib::SccRunWords<LPCWSTR> libraryPaths(m);
    qxlib::SccRunWords<LPCWSTR> exportNames(m);
    if (statuses.words && libraryPaths.words && exportNames.words) {
      // A null cursor makes ShrListNext begin at the head of the list.
      records->cursor = nullptr;
      for (LONG i = 0; i < m; ++i) {
        // The list has records for entries only, in array order, so a plain file must not advance
        // it. With flags 0, 1, 1, index 1 takes the first record and index 2 the second.
        if (!entryFlags.words[i]) continue;
        auto* file = static_cast<SccFileRecord*>(ShrListNext(records));
        if (!file) break;
        // Both pointers are borrowed from the record, so the records must not be freed until
        // RefreshStatusList has returned.
        libraryPaths.words[i] = file->libraryPath;
        exportNames.words[i] = file->exportName;
      }
      operations->RefreshStatusList(m, const_cast<LPCWSTR*>(itemPaths.words), libraryPaths.words, exportNames.words,
                                    kRefreshStatusMode, 1, statuses.words, nullptr);
      refreshed = true;
    }
    operations.Reset();
  }
  for (LONG i = 0; i < m; ++i) ShrHeapFree(record->pool, itemPaths.words[i]);
  // Export paths have their own count, which can differ from m, so this loop must not share the
  // bound of the one above.
  for (LONG i = 0; i < exportCount; ++i) ShrHeapFree(record->pool, exportPaths.words[i]);
  PL_UtilFreeRecordList(record->pool, records);
  PL_UtilFreeBlockList(record->pool, libraries);
  if (refreshed) RefreshTargetOfSelection(1);
  SetCursor(previous);
  SysRefreshIde(record->context, record->owner);
  SysShowStatus(record->context, record->context->statusModule, kRefreshIdleStatus, 0, nullptr);
}

// Finds the target in the workspace, reads its file from disk again and hands the IDE the
// application, the library list and the projects found there. Get Latest calls this for each
// retrieved target file. A target that the workspace does not know is left alone.
void CPL_View::RefreshTarget(LPCWSTR targetPath) {
  if (!targetPath || !m_painter || !m_painter->Record()) return;
  PainterRecord* record = m_painter->Record();
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  if (!workspace) return;
  InterfacePtr<IQX_Target> found;
  if (FAILED(workspace->FindTarget(targetPath, found.Out())) || !found) return;
  InterfacePtr<IQX_IdeTargetSettings> settings;
  if (FAILED(found->QueryInterface(IID_IQX_IdeTargetSettings, reinterpret_cast<void**>(settings.Out()))) ||
      !settings)
    return;

  ShrList* projects = ShrListCreate(record->pool, 0);
  WCHAR applicationLibrary[kRefreshTargetTextChars] = {};
  WCHAR applicationName[kRefreshTargetTextChars] = {};
  StringObjectPtr libraryList;
  // A negative result means the file could not be read; the IDE then keeps the target as it was.
  if (!SMS_ReadTargetFile ||
      SMS_ReadTargetFile(targetPath, libraryList.Out(), applicationLibrary, applicationName, projects) < 0) {
    ShrListDestroy(projects);
    return;
  }
  InterfacePtr<ICollectionObject> libraries;
  InterfacePtr<IEnumObjects> names;
  if (SUCCEEDED(ShrCollectionCreate(libraries.Out())) && libraries) {
    if (SMS_ParseEntryList) SMS_ParseEntryList(targetPath, libraryList.GetText(), libraries.Get(), applicationLibrary);
    libraries->Enumerate(names.Out());
  }
  if (names) {
    if (SMS_CreateRefreshedEntry) SMS_CreateRefreshedEntry(targetPath, names.Get(), nullptr, record->pool);
    // The enumerator was just handed to another function, so it is rewound before the list is
    // built from it.
    names->Reset();
    ULONG count = 0;
    libraries->Count(&count);
    // Every library followed by ";", the last one too.
    std::u16string list;
    // Only a size hint: three libraries reserve 3 * 261 + 1 = 784 characters, and longer names
    // still fit because the string grows.
    list.reserve(count * kRefreshTargetListChars + 1);
    for (;;) {
      IUnknown* next = nullptr;
      if (names->Next(1, &next, nullptr) != S_OK || !next) break;
      StringObjectPtr name = StringObjectPtr::Adopt(static_cast<IStringObject*>(next));
      list += text::View(name.GetText());
      // Two libraries a and b give "a;b;".
      list += u';';
    }
    if (IdeContext* context = GetCommandTarget(u"Refresh Target")) {
      // The Dev calls work on record->context, so the command target's context stands in for the
      // painter's own until SetProjects is done. An early return between the swap and the restore
      // would leave the painter on the wrong context.
      IdeContext* kept = record->context;
      record->context = context;
      DevCreateLibrary(record->context, applicationLibrary, applicationName, list.c_str());
      DevAddLibrary(record->context, applicationLibrary, applicationName, list.c_str(), 0);
      settings->SetProjects(projects);
      record->context = kept;
    }
  }
  // Reached whether or not the IDE was updated. This method still owns the project blocks after
  // SetProjects, and frees them before the list that holds them.
  for (void* project = ShrListNext(projects); project; project = ShrListNext(projects)) ShrFree(project);
  ShrListDestroy(projects);
}
