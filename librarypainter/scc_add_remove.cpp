// scc_add_remove.cpp - Add to Source Control and Remove from Source Control: the steps of an add (export,
// add, status check, report) and the two commands, which keep the map files of libraries and targets in step
// with what is controlled.
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/records/entry_records.h"
#include "framework/browser/browser_item.h"
#include "framework/module_instance.h"
#include "framework/utilities/item_utilities.h"
#include "librarypainter/painter.h"
#include "librarypainter/scc_frame.h"
#include "librarypainter/view.h"

namespace {

// Puts the selected library entries and plain files under source control, or takes them out again.
// With Perforce both kinds travel as one set; otherwise the plain files form one set and the
// entries go in one batch per library. An add runs PrepareAddFiles, AddAndCheckIn, CheckAddedFiles
// and ReportAddedFiles in that order over parallel arrays, where the prepared flag tells each step
// which files are still good. The record list has one record for each entry file and is walked in
// step with the files, so a walk starts with a rewind. Success is judged by the statuses asked for
// after the provider's call.
constexpr int kSccBatchPasses = 10;
// Milliseconds between two passes. The first pass doesn't wait, so ten passes sleep at most 9 x
// 500 ms = 4.5 seconds for libraries that stay closed to us.
constexpr DWORD kSccBatchPause = 500;
// What Remove did is asked of the provider itself, also while the status queue refreshes: the cache would
// still say controlled.
constexpr LONG kSccRefreshMode = 0x25;
// Goes with the check in that follows a Perforce add; the run's own comment goes with the Add call
// itself.
constexpr char16_t kSccAddComment[] = u"Add objects.";
constexpr char16_t kSccRemoveComment[] = u"Remove objects.";

// Here -1 counts as not controlled, while the two probes below turn it down. It has to be compared
// as a whole: with every bit set it would also pass any test for a single flag.
bool SccNotControlled(LONG status) { return status == -1 || status == 0 || (status & kSccDeleted); }

// Add asks about a single target that is not controlled yet.
bool SccAddProbe(LONG status, LONG) { return status != -1 && (status == 0 || (status & kSccDeleted)); }
// Remove asks about a controlled target that nobody has checked out, locked or pinned.
bool SccRemoveProbe(LONG status, LONG) {
  return status != -1 && (status & kSccControlled) &&
         !(status & (kSccOutOther | kSccLocked | kSccPinned | kSccOutByUser));
}

// Without a list there is no record, which lets the plain-file set pass null for its records.
SccFileRecord* SccNextRecord(ShrList* records) {
  return records ? static_cast<SccFileRecord*>(ShrListNext(records)) : nullptr;
}

// Both fields go back together, because the batch loops also remove elements while they walk the
// list.
void SccRewind(ShrList* list) {
  if (!list) return;
  list->cursor = nullptr;
  list->previous = nullptr;
}

InterfacePtr<IEnumObjects> SccEnumerate(ICollectionObject* collection) {
  InterfacePtr<IEnumObjects> items;
  if (collection) collection->Enumerate(items.Out());
  return items;
}

// A collection that could not be created counts as empty.
LONG SccCollectionCount(ICollectionObject* collection) {
  InterfacePtr<IEnumObjects> items = SccEnumerate(collection);
  return items ? CountEnumeratedItems(items.Get()) : 0;
}

// The working arrays of one set of files: n of everything, packed as the provider gets them, and the
// answers unpacked to the files' own positions.
struct SccAddSet {
  // All arrays start at zero or null, so a file that Unpack passes over keeps status 0 and no
  // version.
  explicit SccAddSet(LONG n)
      : paths(n), entryFlags(n), prepared(n), packed(n), packedFlags(n), packedStatuses(n), packedVersions(n),
        statuses(n), versions(n) {}
  std::vector<LPWSTR> paths;
  std::vector<LONG> entryFlags, prepared;
  std::vector<LPCWSTR> packed;
  std::vector<LONG> packedFlags, packedStatuses;
  std::vector<LPWSTR> packedVersions;
  std::vector<LONG> statuses;
  std::vector<LPWSTR> versions;
  // The prepared flags are the map from packed to own positions. With prepared {1, 0, 1} the
  // provider saw two files: packed answer 0 goes to file 0, packed answer 1 to file 2, and file 1
  // keeps its zeros. This must therefore run before CheckAddedFiles clears any flag.
  void Unpack() {
    for (size_t i = 0, j = 0; i < prepared.size(); ++i) {
      if (!prepared[i]) continue;
      statuses[i] = packedStatuses[j];
      versions[i] = packedVersions[j++];
    }
  }
  // The texts are freed through the packed array alone, since Unpack copies only the pointers into
  // versions. Those pointers are dead afterwards, so this comes after ReportAddedFiles has read
  // them.
  void FreeVersions(ShrPool* pool) {
    for (LPWSTR& version : packedVersions) {
      ShrHeapFree(pool, version);
      version = nullptr;
    }
  }
};

}  // namespace

// Returns k, the number of files ready for the provider, and packs their paths and flags into the
// first k places of the out arrays. The packed paths are the same pointers as in paths, not
// copies, so paths has to outlive the provider's calls. Without a painter record it returns 0 and
// leaves the flags as they were.
LONG CPL_View::PrepareAddFiles(IQX_SourceControl* client, ShrList* records, LPWSTR* paths, LPCWSTR* outPaths,
                               LONG* outFlags, const LONG* entryFlags, LONG* prepared, LONG count) {
  PainterRecord* painter = m_painter ? m_painter->Record() : nullptr;
  if (!painter) return 0;
  ShrPool* pool = painter->pool;
  HINSTANCE instance = qxlib::ModuleInstance();
  LONG k = 0;
  SccRewind(records);
  for (LONG i = 0; i < count; ++i) {
    prepared[i] = 0;
    if (entryFlags[i] == 1) {
      // The record is taken before anything can fail: an entry that isn't exported still uses up
      // its own record, and the entries after it stay paired with theirs.
      SccFileRecord* record = SccNextRecord(records);
      LPCWSTR library = record && record->libraryPath ? record->libraryPath : u"";
      LPCWSTR name = record && record->exportName ? record->exportName : u"";
      std::u16string status = text::Format(qxlib::LoadModuleText(qxlib::kSccTextExporting, 260).c_str(), library, name);
      SysShowStatusText(painter->context, qxlib::kSccTextExporting, status.c_str());
      // These stay null and zero when the library doesn't open, and the test below then counts the
      // entry as not exported.
      LPWSTR source = nullptr;
      LPWSTR comment = nullptr;
      int bytes = 0;
      if (HLIBRARY handle = ShrLibraryOpen(pool, library, 2, 0)) {
        PL_UtilReadEntrySource(pool, handle, name, &source, &bytes, &comment);
        ShrLibraryClose(handle);
      }
      // An entry without source text counts as a failure too, so no empty file is written for it.
      bool exported = source && bytes > 0 && client && !FAILED(client->WriteLocalFile(paths[i], source, bytes, 3));
      ShrHeapFree(pool, source);
      ShrHeapFree(pool, comment);
      if (!exported) {
        // Reported with the entry's other outcome.
        if (record) record->messageId = qxlib::kSccTextExportFailed;
        continue;
      }
    } else {
      // A plain file is added as it lies on disk, so it only has to exist and open for reading.
      // Sharing is for reading alone, which means a file that another program holds open for
      // writing is refused here as well.
      HANDLE file = CreateFileW(paths[i], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        qxlib::SccLog(instance, 1, qxlib::kSccTextExportFailed, paths[i]);
        continue;
      }
      CloseHandle(file);
    }
    prepared[i] = 1;
    outPaths[k] = paths[i];
    outFlags[k++] = entryFlags[i];
  }
  return k;
}

// The value returned is that of the status query, not of Add. The query runs even when Add or the
// check in failed, so that statuses tells file by file what is controlled; the callers go by that
// array.
HRESULT CPL_View::AddAndCheckIn(IQX_SourceControlOperations* operations, ShrList* records, LPCWSTR* paths,
                                LPWSTR* versions, LONG* fileFlags, LONG* statuses, LPCWSTR comment, void* options,
                                LONG checkIn, LONG exportedEntries, LONG count) {
  if (!operations || count <= 0 || !m_painter || !m_painter->Record()) return E_FAIL;
  LONG extended = 0;
  if (FAILED(operations->IsQueryInfoExSupported(&extended))) extended = 0;
  HRESULT result = operations->Add(count, paths, comment, options, fileFlags);
  // Only the Perforce branch asks for this step.
  if (SUCCEEDED(result) && checkIn) result = operations->Checkin(count, paths, kSccAddComment, options);
  // The plain query brings no versions, so the versions array stays null and the files are later
  // reported without one.
  if (!extended) return operations->QueryInfo(count, paths, statuses);
  // The request only points to this array, which lives until the call below has returned.
  std::vector<LONG> answered(static_cast<size_t>(count));
  QueryInfoExCallbackRecord request = {};
  request.pool = m_painter->Record()->pool;
  request.count = count;
  request.answered = answered.data();
  // A set of plain files alone has no records to be filled in.
  request.records = exportedEntries >= 1 ? records : nullptr;
  request.versions = versions;
  return operations->QueryInfoEx(count, paths, statuses, &request);
}

// Clears the prepared flag of each file the provider was given but doesn't control, and gathers
// the items of all files that failed, here or already in PrepareAddFiles. A null failed collection
// skips the gathering; the library batches use that.
void CPL_View::CheckAddedFiles(IEnumObjects* items, ICollectionObject* failed, ShrList* records, LPWSTR* paths,
                               const LONG* statuses, const LONG* entryFlags, LONG* prepared, LONG count) {
  HINSTANCE instance = qxlib::ModuleInstance();
  SccRewind(records);
  if (items) items->Reset();
  for (LONG i = 0; i < count; ++i) {
    InterfacePtr<IUB_ProviderItem> item;
    // One item is taken for every file, good or bad, to keep the items in step with the paths.
    if (items) qxlib::NextItem(items, item);
    SccFileRecord* record = entryFlags[i] == 1 ? SccNextRecord(records) : nullptr;
    // Files that fell out earlier are passed over, so the export message in their record isn't
    // replaced by this one.
    if (prepared[i] && SccNotControlled(statuses[i])) {
      prepared[i] = 0;
      // An entry's failure waits in its record until ReportAddedFiles logs it, while a plain file
      // has no record and is logged at once.
      if (entryFlags[i] == 1) {
        if (record) record->messageId = qxlib::kSccTextAddFailed;
      } else {
        qxlib::SccLog(instance, 1, qxlib::kSccTextAddFailed, paths[i]);
      }
    }
    if (failed && !prepared[i] && item) failed->Append(item.Get());
  }
}

// Gives 1 when at least one file is still prepared, which the commands take as success, and 0
// otherwise.
LONG CPL_View::ReportAddedFiles(IQX_SourceControl* client, ShrList* records, LPWSTR* paths, LPCWSTR*,
                                LPWSTR* versions, const LONG* statuses, const LONG* entryFlags, const LONG* prepared,
                                LONG count) {
  HINSTANCE instance = qxlib::ModuleInstance();
  IQX_SourceControlIOObject* files = m_painter ? m_painter->SourceIOFile() : nullptr;
  LONG added = 0;
  SccRewind(records);
  for (LONG i = 0; i < count; ++i) {
    SccFileRecord* record = entryFlags[i] == 1 ? SccNextRecord(records) : nullptr;
    if (!prepared[i]) {
      // Only entries have their failure logged here; a plain file's line was written when it
      // failed, and a second one would repeat it.
      if (record && record->messageId) qxlib::SccLog(instance, 1, static_cast<UINT>(record->messageId), paths[i]);
      continue;
    }
    // Entry files are left out, as they are exports that the callers delete after the report.
    if (entryFlags[i] != 1 && files) files->SetReadOnly(paths[i], 0, 1);
    LPCWSTR version = versions && versions[i] && *versions[i] ? versions[i] : nullptr;
    // The version array has precedence and the record's own version fills in for it. The flag is
    // set in either case, before the callers hand the records to ShrLibraryCheckEntry.
    if (record && record->version && *record->version) {
      record->flags |= kSccRecordVersionKnown;
      if (!version) version = record->version;
    }
    if (client) client->SetRefreshStatus(paths[i], statuses[i], version);
    if (version)
      qxlib::SccLog(instance, 1, qxlib::kSccTextAddedVersion, paths[i], version);
    else
      qxlib::SccLog(instance, 1, qxlib::kSccTextAdded, paths[i]);
    added = 1;
  }
  return added;
}

namespace {

// The map files of the items of a plain-file add: the other items go in, the failed ones out again. The maps
// find the painter's active view through the host given, so it is the painter's own container.
void SccUpdatePlainMaps(CPL_View* view, IUnknown* host, ICollectionObject* others, ICollectionObject* failed,
                        bool onlyWithOthers) {
  HINSTANCE instance = qxlib::ModuleInstance();
  // The caller that handles plain files alone leaves the maps untouched when the collection is
  // empty; the Perforce caller goes on regardless.
  if (onlyWithOthers && SccCollectionCount(others) == 0) return;
  InterfacePtr<IEnumObjects> otherItems = SccEnumerate(others);
  if (FAILED(view->SccRunOnItems(1, host, otherItems.Get()))) {
    qxlib::SccLog(instance, 1, qxlib::kSccTextMapNotUpdated);
    return;
  }
  // Everything was put in above, so with no failures the maps can be closed as they are; otherwise
  // the failed items are taken out first.
  HRESULT closed;
  if (SccCollectionCount(failed) == 0) {
    closed = view->SccRunOnItem(1);
  } else {
    InterfacePtr<IEnumObjects> failedItems = SccEnumerate(failed);
    HRESULT removed = view->SccRunOnItems(0, host, failedItems.Get());
    if (FAILED(removed)) qxlib::SccLog(instance, 1, qxlib::kSccTextMapNotUpdated);
    // When the failed items could not be taken out, the maps would still name files the provider
    // doesn't control, so the run is closed with 0, as a cancelled Remove does.
    closed = view->SccRunOnItem(SUCCEEDED(removed) ? 1 : 0);
  }
  if (FAILED(closed)) qxlib::SccLog(instance, 1, qxlib::kSccTextMapNotCheckedIn);
}

// The non-entry items of the item set, in the order the builders give their paths.
std::vector<InterfacePtr<IUB_ProviderItem>> SccPlainItems(IEnumObjects* items) {
  // The vector holds a reference to each item. The caller keeps it alive while it works with the
  // bare pointers drawn from it.
  std::vector<InterfacePtr<IUB_ProviderItem>> plain;
  // The enumerator is shared by the steps of the run, so its position can't be relied on.
  items->Reset();
  for (InterfacePtr<IUB_ProviderItem> item; qxlib::NextItem(items, item);)
    if (!qxlib::ItemUtilities::IsLibraryEntryType(item.Get())) plain.push_back(item);
  return plain;
}

// Gives an empty pointer when the collection can't be created; CheckAddedFiles then still judges
// the files but gathers no failed items.
InterfacePtr<IEnumObjects> SccItemsEnumerator(const std::vector<IUnknown*>& items) {
  InterfacePtr<ICollectionObject> collection;
  InterfacePtr<IEnumObjects> enumerator;
  if (FAILED(ShrCollectionCreate(collection.Out())) || !collection) return enumerator;
  for (IUnknown* item : items) collection->Append(item);
  collection->Enumerate(enumerator.Out());
  return enumerator;
}

// The entries' items of a batch, in the order of its records.
std::vector<IUnknown*> SccBatchItems(SCC_EntryBatch* batch) {
  // These are the batch's own pointers without a reference added, so they are good only until the
  // batch is destroyed.
  std::vector<IUnknown*> items;
  ShrList* list = batch->ItemList();
  SccRewind(list);
  while (auto* item = static_cast<IUnknown*>(ShrListNext(list))) items.push_back(item);
  return items;
}

// Finished batches have been removed from the list by then, so what is left are libraries that did
// not open in any pass.
void SccDestroyBatches(ShrList* batches, bool reportLeft) {
  if (!batches) return;
  SccRewind(batches);
  while (auto* batch = static_cast<SCC_EntryBatch*>(ShrListNext(batches))) {
    // A library whose map never opened is named in the log rather than dropped without a word.
    if (reportLeft) qxlib::SccLog(qxlib::ModuleInstance(), 1, qxlib::kSccTextOperationFailed);
    batch->Destroy();
  }
  ShrListDestroy(batches);
}

}  // namespace

void CPL_View::OnAddToSourceControl() {
  qxlib::SccRun run(this);
  // The probe given here is the test for a single target; Begin and FetchClient both have to
  // succeed before the run's members are used.
  if (!run.Begin({qxlib::kSccModeAdd, kSccCommandAdd, SccAddProbe})) return;
  if (!run.FetchClient()) return;
  const bool perforce = run.IsPerforce();
  SMS_Connection* connection = qxlib::GetSourceControlStatusObject(run.host.Get());
  run.Start(qxlib::kSccTextAdding);
  IdeContext* context = m_painter->Context();
  // The lists come from the context's pool when there is one, while paths and version texts are
  // freed to the run's pool. The two must not be mixed up when memory is given back.
  ShrPool* listPool = context ? context->pool : run.pool;
  run.libraries = ShrListCreate(listPool, 0);
  LONG extended = 0;
  if (FAILED(run.operations->IsQueryInfoExSupported(&extended))) extended = 0;
  // The arrays are sized for the whole selection; the collecting calls return how many places they
  // really filled.
  const LONG n = run.count;
  HINSTANCE instance = qxlib::ModuleInstance();
  LPCWSTR comment = run.comment.c_str();
  bool success = false;

  if (!perforce) {
    InterfacePtr<ICollectionObject> others, failed;
    ShrCollectionCreate(others.Out());
    ShrCollectionCreate(failed.Out());
    ShrList* batches = ShrListCreate(listPool, 0);
    SccAddSet plain(n);
    // Splits the selection: plain files fill the first m places of the arrays, and library entries
    // are sorted into batches.
    LONG m = CollectSccFileBatches(run.host.Get(), run.pool, run.client.Get(), run.items.Get(), others.Get(),
                                   plain.entryFlags.data(), plain.paths.data(), batches);
    bool plainAdded = false;
    LONG k = 0;
    if (m >= 1) {
      k = PrepareAddFiles(run.client.Get(), nullptr, plain.paths.data(), plain.packed.data(), plain.packedFlags.data(),
                          plain.entryFlags.data(), plain.prepared.data(), m);
      if (k > 0) {
        AddAndCheckIn(run.operations.Get(), nullptr, plain.packed.data(), plain.packedVersions.data(),
                      plain.packedFlags.data(), plain.packedStatuses.data(), comment, run.options, 0, 0, k);
        plain.Unpack();
        // Held until the end of this block, because raw and the enumerator are built from its
        // pointers.
        std::vector<InterfacePtr<IUB_ProviderItem>> plainItems = SccPlainItems(run.items.Get());
        std::vector<IUnknown*> raw;
        for (auto& item : plainItems) raw.push_back(item.Get());
        InterfacePtr<IEnumObjects> plainEnum = SccItemsEnumerator(raw);
        CheckAddedFiles(plainEnum.Get(), failed.Get(), nullptr, plain.paths.data(), plain.statuses.data(),
                        plain.entryFlags.data(), plain.prepared.data(), m);
        // Comes after the check, which has filled the failed collection that is to be taken out of
        // the maps again.
        SccUpdatePlainMaps(this, Host(), others.Get(), failed.Get(), true);
        plainAdded = ReportAddedFiles(run.client.Get(), nullptr, plain.paths.data(), plain.packed.data(),
                                      plain.versions.data(), plain.statuses.data(), plain.entryFlags.data(),
                                      plain.prepared.data(), m) != 0;
        plain.FreeVersions(run.pool);
      }
    }
    for (LONG i = 0; i < m; ++i) ShrHeapFree(run.pool, plain.paths[static_cast<size_t>(i)]);
    // Logged only when no plain file could go in and no library is waiting either.
    if ((m == 0 || k == 0) && ShrListCount(batches) == 0) qxlib::SccLog(instance, 1, qxlib::kSccTextOperationFailed);

    // Library entries: each library's map is opened, changed and checked in once for its entries.
    bool batchAdded = false;
    // A batch that opens is finished in that pass and leaves the list, whether its add worked or
    // not. Only batches that didn't open are tried again.
    for (int pass = 0; pass < kSccBatchPasses && ShrListCount(batches) > 0; ++pass) {
      if (pass > 0) Sleep(kSccBatchPause);
      SccRewind(batches);
      while (auto* batch = static_cast<SCC_EntryBatch*>(ShrListNext(batches))) {
        if (!batch->Open()) continue;
        LPCWSTR* handles = nullptr;
        LONG count = batch->GetHandleArray(&handles);
        if (count < 1) {
          qxlib::SccLog(instance, 1, qxlib::kSccTextOperationFailed);
        } else {
          ShrList* records = batch->RecordList();
          SccAddSet set(count);
          for (LONG i = 0; i < count; ++i) {
            // The path texts belong to the batch, so unlike the plain files' paths they are not
            // freed here.
            set.paths[static_cast<size_t>(i)] = const_cast<LPWSTR>(handles[i]);
            set.entryFlags[static_cast<size_t>(i)] = 1;
          }
          LONG exported = PrepareAddFiles(run.client.Get(), records, set.paths.data(), set.packed.data(),
                                          set.packedFlags.data(), set.entryFlags.data(), set.prepared.data(), count);
          // With nothing exported the provider isn't called, and the steps below still run to log
          // each entry's failure.
          if (exported > 0) {
            AddAndCheckIn(run.operations.Get(), records, set.packed.data(), set.packedVersions.data(),
                          set.packedFlags.data(), set.packedStatuses.data(), comment, run.options, 0, count,
                          exported);
            set.Unpack();
          }
          std::vector<IUnknown*> batchItems = SccBatchItems(batch);
          InterfacePtr<IEnumObjects> batchEnum = SccItemsEnumerator(batchItems);
          // No failed collection is needed: entries reach the library's map only afterwards, and
          // only those still prepared.
          CheckAddedFiles(batchEnum.Get(), nullptr, records, set.paths.data(), set.statuses.data(),
                          set.entryFlags.data(), set.prepared.data(), count);
          if (ReportAddedFiles(run.client.Get(), records, set.paths.data(), set.packed.data(), set.versions.data(),
                               set.statuses.data(), set.entryFlags.data(), set.prepared.data(), count))
            batchAdded = true;
          for (LONG i = 0; i < count && static_cast<size_t>(i) < batchItems.size(); ++i)
            if (set.prepared[static_cast<size_t>(i)]) batch->AddEntries(batchItems[static_cast<size_t>(i)], Host());
          set.FreeVersions(run.pool);
        }
        batch->Close();
        // The records now carry the versions and flags that the report has settled.
        if (extended) ShrLibraryCheckEntry(run.pool, batch->LibraryPath(), batch->RecordList());
        // The exports go whether or not the add worked. The handles come from the batch, so this
        // has to be done before Destroy.
        for (LONG i = 0; i < count; ++i)
          if (SMS_DeleteFile) SMS_DeleteFile(connection, handles[i]);
        batch->Destroy();
        // Taken out of the list so that SccDestroyBatches doesn't destroy the batch a second time.
        ShrListRemoveCurrent(batches);
      }
    }
    SccDestroyBatches(batches, true);
    qxlib::SccLog(instance, 2, qxlib::kSccTextOperationCompleted);
    // An add succeeds when the plain files or any library's entries were added.
    success = plainAdded || batchAdded;
  } else {
    SccAddSet set(n);
    // The export files are listed apart from the paths so that they alone are deleted at the end;
    // plain files of the user must stay.
    std::vector<LPWSTR> exportPaths(static_cast<size_t>(n));
    LONG exportCount = 0;
    run.records = ShrListCreate(listPool, 0);
    LONG m = CollectSccFiles(run.pool, run.items.Get(), set.paths.data(), exportPaths.data(), set.entryFlags.data(),
                             &exportCount, run.records, run.libraries);
    LONG k = PrepareAddFiles(run.client.Get(), run.records, set.paths.data(), set.packed.data(), set.packedFlags.data(),
                             set.entryFlags.data(), set.prepared.data(), m);
    if (k == 0) {
      qxlib::SccLog(instance, 2, qxlib::kSccTextOperationFailed);
    } else {
      // The 1 makes the check in follow the add at once, with its fixed comment.
      AddAndCheckIn(run.operations.Get(), run.records, set.packed.data(), set.packedVersions.data(),
                    set.packedFlags.data(), set.packedStatuses.data(), comment, run.options, 1, exportCount, k);
      set.Unpack();
      InterfacePtr<ICollectionObject> failed;
      ShrCollectionCreate(failed.Out());
      std::vector<IUnknown*> all;
      // Keeps a reference to each item while all and the enumerator use the bare pointers.
      std::vector<InterfacePtr<IUB_ProviderItem>> held;
      run.items->Reset();
      for (InterfacePtr<IUB_ProviderItem> item; qxlib::NextItem(run.items.Get(), item);) held.push_back(item);
      for (auto& item : held) all.push_back(item.Get());
      InterfacePtr<IEnumObjects> allEnum = SccItemsEnumerator(all);
      CheckAddedFiles(allEnum.Get(), failed.Get(), run.records, set.paths.data(), set.statuses.data(),
                      set.entryFlags.data(), set.prepared.data(), m);
      InterfacePtr<ICollectionObject> everything;
      ShrCollectionCreate(everything.Out());
      for (IUnknown* item : all) everything->Append(item);
      // Here the maps take in the whole selection, entries included, before the failed items are
      // taken out.
      SccUpdatePlainMaps(this, Host(), everything.Get(), failed.Get(), false);
      success = ReportAddedFiles(run.client.Get(), run.records, set.paths.data(), set.packed.data(),
                                 set.versions.data(), set.statuses.data(), set.entryFlags.data(), set.prepared.data(),
                                 m) != 0;
      if (extended) {
        // Each library is given the full record list, not only its own entries.
        SccRewind(run.libraries);
        while (auto* library = static_cast<LPCWSTR>(ShrListNext(run.libraries)))
          ShrLibraryCheckEntry(run.pool, library, run.records);
      }
      set.FreeVersions(run.pool);
      qxlib::SccLog(instance, 2, qxlib::kSccTextOperationCompleted);
    }
    // Runs also when nothing could be prepared, and before the path texts are freed below.
    for (LONG i = 0; i < exportCount; ++i)
      if (SMS_DeleteFile) SMS_DeleteFile(connection, exportPaths[static_cast<size_t>(i)]);
    for (LPWSTR path : exportPaths) ShrHeapFree(run.pool, path);
    for (LONG i = 0; i < m; ++i) ShrHeapFree(run.pool, set.paths[static_cast<size_t>(i)]);
  }
  if (success) run.Refresh();
}

// Takes the same two routes as the add but exports nothing first, since the provider only needs
// the paths. What counts as removed is read from the refreshed statuses.
void CPL_View::OnRemoveFromSourceControl() {
  qxlib::SccRun run(this);
  if (!run.Begin({qxlib::kSccModeRemove, kSccCommandRemove, SccRemoveProbe})) return;
  if (!run.FetchClient()) return;
  const bool perforce = run.IsPerforce();
  run.Start(qxlib::kSccTextRemoving);
  IdeContext* context = m_painter->Context();
  ShrPool* listPool = context ? context->pool : run.pool;
  run.records = ShrListCreate(listPool, 0);
  run.libraries = ShrListCreate(listPool, 0);
  LONG extended = 0;
  if (FAILED(run.operations->IsQueryInfoExSupported(&extended))) extended = 0;
  const LONG n = run.count;
  HINSTANCE instance = qxlib::ModuleInstance();
  IQX_SourceControlIOObject* files = m_painter->SourceIOFile();
  std::u16string comment = run.comment;
  std::vector<LPWSTR> paths(static_cast<size_t>(n)), exportPaths(static_cast<size_t>(n));
  std::vector<LONG> entryFlags(static_cast<size_t>(n));
  LONG exportCount = 0;
  LONG m = 0;
  bool success = false;

  if (!perforce) {
    InterfacePtr<ICollectionObject> others;
    ShrCollectionCreate(others.Out());
    ShrList* batches = ShrListCreate(listPool, 0);
    m = CollectSccFileBatches(run.host.Get(), run.pool, run.client.Get(), run.items.Get(), others.Get(),
                              entryFlags.data(), paths.data(), batches);
    if (m == 0 && ShrListCount(batches) == 0) qxlib::SccLog(instance, 1, qxlib::kSccTextOperationFailed);
    if (m >= 1) {
      std::vector<LONG> statuses(static_cast<size_t>(m));
      bool mapsChanged = false;
      UINT closing = qxlib::kSccTextOperationCompleted;
      // The plain files' maps are changed before the provider is called. If that fails, Remove
      // isn't called at all and the files stay controlled.
      if (SccCollectionCount(others.Get()) > 0) {
        InterfacePtr<IEnumObjects> otherItems = SccEnumerate(others.Get());
        if (FAILED(SccRunOnItems(0, Host(), otherItems.Get())))
          closing = qxlib::kSccTextOperationFailed;
        else
          mapsChanged = true;
      }
      if (closing != qxlib::kSccTextOperationFailed) {
        HRESULT removed = run.operations->Remove(m, const_cast<LPCWSTR*>(paths.data()), comment.c_str(), run.options);
        run.operations->RefreshStatus(m, const_cast<LPCWSTR*>(paths.data()), kSccRefreshMode, statuses.data(), 0, 0);
        // The value 1 means cancelled, yet it passes as a success code, so it is compared
        // directly. Map changes already made are then closed with 0 instead of 1.
        if (removed == 1) {
          if (mapsChanged) SccRunOnItem(0);
          closing = qxlib::kSccTextOperationCanceled;
        } else {
          for (LONG i = 0; i < m; ++i) {
            if (SccNotControlled(statuses[static_cast<size_t>(i)])) {
              if (files) files->SetReadOnly(paths[static_cast<size_t>(i)], 0, 0);
              qxlib::SccLog(instance, 1, qxlib::kSccTextRemoved, paths[static_cast<size_t>(i)]);
              success = true;
            } else {
              qxlib::SccLog(instance, 1, qxlib::kSccTextRemoveFailed, paths[static_cast<size_t>(i)]);
            }
          }
          SccRunOnItem(1);
        }
      }
      qxlib::SccLog(instance, 1, closing);
    }
    for (int pass = 0; pass < kSccBatchPasses && ShrListCount(batches) > 0; ++pass) {
      if (pass > 0) Sleep(kSccBatchPause);
      SccRewind(batches);
      while (auto* batch = static_cast<SCC_EntryBatch*>(ShrListNext(batches))) {
        if (!batch->Open()) continue;
        LPCWSTR* handles = nullptr;
        LONG count = batch->GetHandleArray(&handles);
        if (count >= 1) {
          std::vector<LONG> statuses(static_cast<size_t>(count));
          HRESULT removed = run.operations->Remove(count, handles, comment.c_str(), run.options);
          run.operations->RefreshStatus(count, handles, kSccRefreshMode, statuses.data(), 0, 0);
          if (removed == 1) {
            qxlib::SccLog(instance, 1, qxlib::kSccTextOperationCanceled);
          } else {
            std::vector<IUnknown*> batchItems = SccBatchItems(batch);
            ShrList* records = batch->RecordList();
            SccRewind(records);
            for (LONG i = 0; i < count; ++i) {
              // Taken before the status is looked at, so that an entry that stays controlled
              // doesn't shift the records of those after it.
              SccFileRecord* record = SccNextRecord(records);
              if (!SccNotControlled(statuses[static_cast<size_t>(i)])) {
                qxlib::SccLog(instance, 1, qxlib::kSccTextRemoveFailed, handles[i]);
                continue;
              }
              // Unlike the plain files' maps, a library's map changes after the provider's answer
              // and only for entries that really went.
              if (static_cast<size_t>(i) < batchItems.size()) batch->RemoveEntries(batchItems[static_cast<size_t>(i)], Host());
              if (extended && record) ShrEntrySetComment(run.pool, record->libraryPath, record->exportName);
              qxlib::SccLog(instance, 1, qxlib::kSccTextRemoved, handles[i]);
              success = true;
            }
          }
        }
        // The batch is closed after a cancel or an empty handle array too, and is not tried again.
        batch->Close();
        batch->Destroy();
        ShrListRemoveCurrent(batches);
      }
    }
    SccDestroyBatches(batches, false);
    qxlib::SccLog(instance, 2, qxlib::kSccTextOperationCompleted);
  } else {
    m = CollectSccFiles(run.pool, run.items.Get(), paths.data(), exportPaths.data(), entryFlags.data(), &exportCount,
                        run.records, run.libraries);
    if (m == 0) {
      qxlib::SccLog(instance, 2, qxlib::kSccTextOperationFailed);
    } else {
      std::vector<LONG> statuses(static_cast<size_t>(m));
      LPCWSTR* list = const_cast<LPCWSTR*>(paths.data());
      HRESULT result = run.operations->Remove(m, list, comment.c_str(), run.options);
      // Checks in the removal only if Remove did not fail; from here on result holds the answer of
      // the check in.
      if (!FAILED(result)) result = run.operations->Checkin(m, list, kSccRemoveComment, run.options);
      run.operations->RefreshStatus(m, list, kSccRefreshMode, statuses.data(), 0, 0);
      if (result == 1) {
        qxlib::SccLog(instance, 2, qxlib::kSccTextOperationCanceled);
      } else {
        SccRewind(run.records);
        for (LONG i = 0; i < m; ++i) {
          SccFileRecord* record = entryFlags[static_cast<size_t>(i)] == 1 ? SccNextRecord(run.records) : nullptr;
          if (!SccNotControlled(statuses[static_cast<size_t>(i)])) {
            qxlib::SccLog(instance, 1, qxlib::kSccTextRemoveFailed, paths[static_cast<size_t>(i)]);
            continue;
          }
          if (entryFlags[static_cast<size_t>(i)] != 1 && files) files->SetReadOnly(paths[static_cast<size_t>(i)], 0, 0);
          if (record && extended) ShrEntrySetComment(run.pool, record->libraryPath, record->exportName);
          qxlib::SccLog(instance, 1, qxlib::kSccTextRemoved, paths[static_cast<size_t>(i)]);
          success = true;
        }
        // With Perforce the maps follow the provider's call, and they are closed with 1 only when
        // the items were taken out of them.
        if (SUCCEEDED(SccRunOnItems(0, Host(), run.items.Get()))) SccRunOnItem(1);
        qxlib::SccLog(instance, 2, qxlib::kSccTextOperationCompleted);
      }
    }
  }
  // The export files the simple form produced go again.
  if (SMS_Connection* connection = qxlib::GetSourceControlStatusObject(run.host.Get()); connection && SMS_DeleteFile)
    for (LONG i = 0; i < exportCount; ++i) SMS_DeleteFile(connection, exportPaths[static_cast<size_t>(i)]);
  // Runs over all n places; the ones that were not filled are null.
  for (LPWSTR path : exportPaths) ShrHeapFree(run.pool, path);
  for (LONG i = 0; i < m; ++i) ShrHeapFree(run.pool, paths[static_cast<size_t>(i)]);
  if (success) run.Refresh();
}
