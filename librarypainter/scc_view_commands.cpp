// scc_view_commands.cpp - what the view's source-control commands over an SCC provider share: the map updates,
// the rollback images, the steps of Add, the target of a command, and the view's own commands: the provider's
// tool, the status-cache backup, the objects registered in the repository and the advanced options.
#include <qxshr190.h>
#include <qxsys190.h>

#include <cstdio>
#include <string>

#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/log/sms_log.h"
#include "entrydialogs/sccchecks/entry_scc_checks.h"
#include "framework/browser/browser.h"
#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/painter.h"
#include "librarypainter/scc_commands.h"
#include "librarypainter/scc_frame.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

constexpr LONG kSccAdvancedOptionsRequest = 10;
constexpr int kSccTempCapacity = 260;
constexpr int kSccRollbackModeCapacity = 10;

// Empty when the host is null, when the entry QX_GetSourceControl is not there, or when the call
// fails. Callers therefore test only the pointer and need no separate error code.
InterfacePtr<IQX_SourceControl> SccClientOf(IUnknown* host) {
  InterfacePtr<IQX_SourceControl> client;
  if (!QX_GetSourceControl || !host || FAILED(QX_GetSourceControl(host, client.Out()))) client.Reset();
  return client;
}

// The folder of a library's rollback images in the temporary folder: same-named entries of two libraries
// never share a file.
std::u16string SccRollbackFolder(const std::u16string& temp, LPCWSTR libraryPath) {
  std::u16string key = libraryPath ? libraryPath : u"";
  // Paths that differ only in case must give the same folder, so the key is lowered before it is
  // hashed.
  CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
  unsigned long long hash = 1469598103934665603ULL;
  // Each UTF-16 unit is xored in and the product wraps at 64 bits. An empty path simply leaves the
  // start value.
  for (char16_t c : key) hash = (hash ^ c) * 1099511628211ULL;
  char name[32];
  // "sccrb" and 16 hex digits make 21 characters, which with the terminator fit the 32 of the
  // buffer.
  std::snprintf(name, sizeof name, "sccrb%016llx", hash);
  std::u16string folder = temp;
  if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
  for (const char* c = name; *c; ++c) folder += static_cast<char16_t>(*c);
  return folder;
}

// Gives all records the same message, for failures that come before any single record is looked
// at. The two list fields are cleared first because ShrListNext goes on from them, and a
// half-walked list would miss its first records.
void SccSetRecordError(ShrList* records, INT_PTR id) {
  records->cursor = nullptr;
  records->previous = nullptr;
  while (auto* record = static_cast<SccFileRecord*>(ShrListNext(records))) record->messageId = id;
}

}  // namespace

HRESULT CPL_View::SccRunOnItems(LONG flag, IUnknown* host, IEnumObjects* items) {
  InterfacePtr<IQX_SourceControl> client = SccClientOf(host);
  if (!client) return E_FAIL;
  // The caller may have read the enumerator already, so it is put back to its start. A null
  // enumerator is passed on as it is.
  if (items) items->Reset();
  return client->MapLookupForItem(host, items, flag == 1 ? 1 : 0);
}

HRESULT CPL_View::SccRunOnItem(LONG commit) {
  InterfacePtr<IUnknown> host;
  if (FAILED(QueryHostObject(host.Out()))) return E_FAIL;
  InterfacePtr<IQX_SourceControl> client = SccClientOf(host.Get());
  if (!client) return E_FAIL;
  return client->MapLookup(commit);
}

BOOL CPL_View::IsSourceControlActive(IUnknown* host) { return qxlib::GetSourceControlStatusObject(host) != nullptr; }

// Writes one file for each record whose entry has source and leaves the outcome in the record: a
// messageId on failure, kSccRecordNoSource when there is nothing to save, or rollbackPath with
// kSccRecordRollbackMade. ImportFromSourceControl and DeleteRollbackImages work from these fields.
void CPL_View::CreateRollbackImages(ShrList* records) {
  if (!records || !m_painter || !m_painter->Record()) return;
  ShrPool* pool = m_painter->Record()->pool;
  WCHAR temp[kSccTempCapacity] = {};
  DWORD tempLength = GetTempPathW(kSccTempCapacity, temp);
  InterfacePtr<IUnknown> host;
  InterfacePtr<IQX_SourceControl> client;
  QX_SccConnection* pair = nullptr;
  // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small. Both
  // cases leave the client empty, so the check below marks all records as failed.
  if (tempLength > 0 && tempLength < kSccTempCapacity && SUCCEEDED(QueryHostObject(host.Out())))
    client = SccClientOf(host.Get());
  if (!client || FAILED(client->GetConnection(&pair)) || !pair) {
    SccSetRecordError(records, qxlib::kSccTextRollbackFailed);
    return;
  }
  records->cursor = nullptr;
  records->previous = nullptr;
  while (auto* record = static_cast<SccFileRecord*>(ShrListNext(records))) {
    HLIBRARY library = record->libraryPath ? ShrLibraryOpen(pool, record->libraryPath, 2, 0) : nullptr;
    if (!library) {
      // One library that cannot be opened costs only its own record; the loop goes on with the
      // next.
      record->messageId = qxlib::kSccTextLibraryNotWritable;
      continue;
    }
    LPWSTR text = nullptr;
    LPWSTR comment = nullptr;
    int bytes = 0;
    PL_UtilReadEntrySource(pool, library, record->exportName, &text, &bytes, &comment);
    ShrLibraryClose(library);
    // An entry without source is no error: it gets a flag and no message, and no file is written
    // for it.
    if (!text || bytes <= 0) {
      record->flags |= kSccRecordNoSource;
    } else {
      std::u16string folder = SccRollbackFolder(temp, record->libraryPath);
      // The result is not looked at, since the folder normally exists from the second record of a
      // library on. A folder that really is missing shows up as a failed write below.
      CreateDirectoryW(folder.c_str(), nullptr);
      std::u16string path;
      // The image is the export text alone: the client writes it as a text file with its own encoding mark, and
      // a mark of ours would come back as a character before the header, making the header source.
      if (!JoinEntryFile(folder, text::View(record->exportName), path) ||
          FAILED(client->WriteLocalFile(path.c_str(), text, bytes, 1))) {
        record->messageId = qxlib::kSccTextRollbackFailed;
      } else {
        // A path left from an earlier run over the same records is released before the new one
        // replaces it.
        ShrHeapFree(pool, record->rollbackPath);
        record->rollbackPath = ShrHeapStrDup(pool, path.c_str(), 0);
        record->flags |= kSccRecordRollbackMade;
      }
    }
    ShrHeapFree(pool, text);
    ShrHeapFree(pool, comment);
  }
}

// Returns how many files were deleted. The walk ends at count or at the end of the list, whichever
// comes first.
LONG CPL_View::DeleteRollbackImages(IdeContext*, LONG count, ShrList* records) {
  InterfacePtr<IUnknown> host;
  if (!SMS_DeleteFile || FAILED(QueryHostObject(host.Out()))) return 0;
  SMS_Connection* connection = qxlib::GetSourceControlStatusObject(host.Get());
  if (!connection || !connection->binding || !records) return 0;
  // The binding belongs to the connection, not to this call, so its permission to delete is raised
  // only for the loop and then put back to the value found here.
  LONG allowed = connection->binding->deleteAllowed;
  connection->binding->deleteAllowed = 1;
  LONG deleted = 0;
  records->cursor = nullptr;
  records->previous = nullptr;
  for (LONG i = 0; i < count; ++i) {
    auto* record = static_cast<SccFileRecord*>(ShrListNext(records));
    if (!record) break;
    // A record without an image, or whose file could not be deleted, is not counted and keeps its
    // flags.
    if (!record->rollbackPath || !SMS_DeleteFile(connection, record->rollbackPath)) continue;
    ++deleted;
    // Only the bits in kSccRecordKeep survive. The path string itself stays in the record.
    record->flags &= kSccRecordKeep;
  }
  connection->binding->deleteAllowed = allowed;
  return deleted;
}

// Imports the images made by CreateRollbackImages back into their libraries, so it has to run
// before DeleteRollbackImages removes the files.
void CPL_View::ImportFromSourceControl(IdeContext* context, LONG count, ShrList* records) {
  InterfacePtr<IUnknown> host;
  if (!m_painter || !m_painter->Record() || !qxlib::WorkspaceOf(m_host.Get()) || FAILED(QueryHostObject(host.Out())) ||
      !SccClientOf(host.Get()) || count <= 0 || !records)
    return;
  PainterRecord* painter = m_painter->Record();
  ShrPool* pool = painter->pool;
  ShrList* imports = ShrListCreate(pool, 0);
  if (!imports) return;
  PL_UtilWriteSmsLog(u"Attempting to rollback this entire SCC operation.", 1, 1);
  LONG listed = 0;
  records->cursor = nullptr;
  records->previous = nullptr;
  for (LONG i = 0; i < count; ++i) {
    auto* record = static_cast<SccFileRecord*>(ShrListNext(records));
    if (!record) break;
    // Without an image there is nothing to bring back, so such a record does not reach the import.
    if (!(record->flags & kSccRecordRollbackMade)) continue;
    auto* item = static_cast<ImportItem*>(ShrHeapAlloc(pool, sizeof(ImportItem), 0));
    if (!item) continue;
    // The item gets its own copies of the strings, because the import list is freed at the end
    // while the records stay with the caller.
    item->entryName = ShrHeapStrDup(pool, record->exportName ? record->exportName : u"", 0);
    item->libraryPath = ShrHeapStrDup(pool, record->libraryPath ? record->libraryPath : u"", 0);
    item->filePath = ShrHeapStrDup(pool, record->rollbackPath, 0);
    item->flags = kImportItemSelected;
    ShrListAppend(imports, item);
    ++listed;
  }
  WCHAR value[kSccRollbackModeCapacity + 1] = {};
  SysReadProfileString(context ? context : painter->context, u"library", u"sccRBimport", u"", value,
                       kSccRollbackModeCapacity);
  // Only the lowered start of the value is compared. "Incremental" has 11 characters, one more
  // than the capacity given to the read, yet "inc" still matches it. An empty or other value means
  // no rebuild.
  std::u16string prefix = value;
  CharLowerBuffW(prefix.data(), static_cast<DWORD>(prefix.size()));
  LONG mode = kRebuildNone;
  if (prefix.rfind(u"full", 0) == 0)
    mode = kRebuildFull;
  else if (prefix.rfind(u"inc", 0) == 0)
    mode = kRebuildIncremental;
  // The number passed is that of the items listed, which is below count when records had no image.
  LONG imported = PL_UtilImportAndRebuild(painter->context, painter->touchedLibraries, painter->owner, listed,
                                          imports, mode);
  PL_UtilWriteSmsLog(imported ? u"Rollback succeeded." : u"Rollback failed.", 1, 1);
  PL_UtilFreeRecordList(pool, imports);
}

// With nothing selected the command works on the workspace's own record. A null result means that
// there is no workspace, that no record was found or that the user cancelled, and the command
// should then stop.
IdeContext* CPL_View::GetCommandTarget(LPCWSTR commandText) {
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  if (!workspace) return nullptr;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out())) || !item) return QueryItemObject(workspace.Get());
  LONG cancelled = 0;
  IdeContext* context = CollectSelectedEntries(item.Get(), workspace.Get(), commandText, nullptr, &cancelled);
  return cancelled ? nullptr : context;
}

void CPL_View::OnRunSourceControlTool() {
  if (!IsActive()) return;
  InterfacePtr<IUnknown> host;
  InterfacePtr<IQX_SourceControlOperations> operations;
  if (FAILED(QueryHostObject(host.Out())) || !QX_GetSourceControlOperations ||
      FAILED(QX_GetSourceControlOperations(host.Get(), operations.Out())) || !operations)
    return;
  operations->RunScc();
}

void CPL_View::OnBackupSccStatusCache() {
  if (!IsActive()) return;
  InterfacePtr<IUnknown> host;
  if (FAILED(QueryHostObject(host.Out()))) return;
  InterfacePtr<IQX_SourceControl> client = SccClientOf(host.Get());
  if (!client) return;
  client->UpdateOfflineStatusCache(0, 1);
  PL_UtilWriteSmsLog(nullptr, 4, 2);
}

void CPL_View::OnAddRegisteredObjects() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  InterfacePtr<IUnknown> host;
  if (FAILED(QueryHostObject(host.Out()))) return;
  InterfacePtr<IQX_SourceControl> client = SccClientOf(host.Get());
  QX_SccConnection* pair = nullptr;
  if (!client || FAILED(client->GetConnection(&pair)) || !pair || !pair->provider) return;
  // The record is set before the call, so that messages the provider gives while adding already
  // belong to this painter.
  pair->provider->painterRecord = m_painter->Record();
  if (SMS_AddFromScc) SMS_AddFromScc(pair->provider);
  // The broadcast follows the call, so listeners that reload see the repository as the call left
  // it.
  if (auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host.Get(), IID_IQX_IdeEventSource))
    events->Publish(nullptr, qxlib::kRefreshBroadcastEvent, 0, nullptr);
}

void CPL_View::OnSourceControlOptions() {
  if (!IsActive() || !m_painter || !m_painter->Record()) return;
  InterfacePtr<IUnknown> host;
  if (FAILED(QueryHostObject(host.Out()))) return;
  PL_EntrySccRefresh(host.Get(), m_painter->Record());
}

// Returns 0 when there is no connection or no options entry, otherwise the provider's own result.
// A null painter leaves the record already set on the connection in place.
extern "C" LONG PL_EntrySccRefresh(IUnknown* host, PainterRecord* painter) {
  SMS_Connection* connection = qxlib::GetSourceControlStatusObject(host);
  if (!connection || !SMS_ShowAdvancedOptions) return 0;
  if (painter) connection->painterRecord = painter;
  void* options = nullptr;
  return SMS_ShowAdvancedOptions(connection, kSccAdvancedOptionsRequest, &options);
}

// Returns -1 when no connected provider can answer, otherwise what SMS_Diff gives for the path.
extern "C" LONG PL_EntryGetSccStatus(IUnknown* host, PainterRecord* painter, LPCWSTR path, LONG flag) {
  InterfacePtr<IQX_SourceControl> client = SccClientOf(host);
  QX_SccConnection* pair = nullptr;
  if (!client || FAILED(client->GetConnection(&pair)) || !pair || pair->connected != 1 || !pair->provider ||
      !SMS_Diff)
    return -1;
  // The painter's record owns the provider's messages.
  if (painter) pair->provider->painterRecord = painter;
  return SMS_Diff(pair->provider, path, 0, flag);
}
