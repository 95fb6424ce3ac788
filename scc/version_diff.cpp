// version_diff.cpp - the versions that libraries record for their entries under source control: loaded into
// the status cache at connection, compared in batches with the provider's (or checked by content) for an
// entry list, and the batched status refresh of such a list.
#include <qxshr190.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/log/sms_log.h"
#include "framework/holders/interface_ptr.h"
#include "scc/source_control.h"
#include "scc/source_control_properties.h"
#include "scc/status_cache.h"

namespace {

// Settles which entries of a list are out of date against source control, either by comparing
// recorded versions with the provider's in batches or entry by entry. LoadLibraryVersions reads a
// library's recorded versions into the status cache; BatchDiffByVersion runs it for the target
// libraries first, because it then sets those cached versions beside the provider's. DiffEntryList
// chooses between that route and the entry-by-entry one, which may first refresh statuses through
// RefreshEntryListStatus. The outcome is left in the list's own records, as status, version and
// import mark.
constexpr LONG kVersionsDefaultBatch = 25;
constexpr LONG kVersionsUseStrategy = 0x1;
constexpr LONG kVersionsOutOfDateFlag = 0x4;
// Masked out of the strategy when BatchDiffByVersion falls back on DiffEntries, which happens when
// there was no pair of versions to compare.
constexpr LONG kVersionsVersionNumber = 0x2;
constexpr LONG kVersionsQuick = 0x20;
// The same bit as kVersionsQuick. In the caller's flags it reports that statuses were already
// refreshed, and RefreshTarget tests it there to avoid a second refresh.
constexpr LONG kVersionsRefreshed = 0x20;
constexpr LONG kVersionsCheckContent = 0x100;
constexpr LONG kVersionsRefreshMode = 3;
constexpr size_t kVersionsLogColumn = 47;
constexpr size_t kVersionsLongName = 41;

SccFileRecord* RecordOf(ShrListNode* node) { return static_cast<SccFileRecord*>(node->data); }

bool HasText(LPCWSTR text) { return text && *text; }

// Replaces the record's version with a pool copy of the text.
void ReplaceRecordVersion(ShrPool* pool, SccFileRecord* record, LPCWSTR version) {
  // The new text must not be the record's own version, since that is freed before the copy is
  // made.
  if (record->version) ShrHeapFree(pool, record->version);
  record->version = version ? ShrHeapStrDup(pool, version, 0) : nullptr;
}

// The folder of a library path without its last backslash, as library text; empty when it has none.
std::string LibraryFolderText(LPCWSTR libraryPath) {
  const std::u16string path(libraryPath);
  // For "C:\app\main.qxl" the last backslash is at index 6, so the folder is "C:\app".
  const size_t slash = path.find_last_of(u'\\');
  return slash == std::u16string::npos ? std::string() : text::ToAnsi(std::u16string_view(path).substr(0, slash));
}

// The file names of up to a batch of records from the node on, each status 0; the node moves past them.
LONG FillBatch(ShrListNode*& node, std::vector<LPCWSTR>& names, std::vector<LONG>& statuses) {
  LONG n = 0;
  // With 60 records and room for 25, successive calls give 25, 25 and 10, and the last leaves the
  // node null. The names are borrowed from the records, and an empty vector would keep the
  // callers' loops from advancing.
  for (; node && static_cast<size_t>(n) < names.size(); node = node->next, ++n) {
    names[n] = RecordOf(node)->fullPath;
    statuses[n] = 0;
  }
  return n;
}

}  // namespace

LONG CQX_SourceControl::MaxArraySize() const {
  LONG size = kVersionsDefaultBatch;
  if (m_properties) m_properties->GetMaxArraySize(&size);
  // A size below one would never move on.
  return size < 1 ? kVersionsDefaultBatch : size;
}

HRESULT CQX_SourceControl::RefreshEntryListStatus(ShrList* entries, LONG mode) {
  if (!entries || !entries->first) return S_OK;
  std::vector<LPCWSTR> names(static_cast<size_t>(MaxArraySize()));
  std::vector<LONG> statuses(names.size());
  HRESULT result = S_OK;
  for (ShrListNode* node = entries->first; node;) {
    ShrListNode* start = node;
    const LONG n = FillBatch(node, names, statuses);
    // After a short last batch the slots from n on still hold names of the batch before, so n and
    // not the vector's size is passed.
    result = RefreshStatus(n, names.data(), mode, statuses.data(), nullptr, nullptr);
    LONG k = 0;
    // Statuses come back in slot order; walking again from the batch's first node pairs them with
    // their records.
    for (ShrListNode* at = start; at != node; at = at->next) RecordOf(at)->status = statuses[k++];
  }
  return result;
}

// Takes the batch route when extended queries are supported; otherwise entries are compared one by
// one and target is not used. The flags are read as the request and written back with the
// refreshed bit added; a null pointer counts as a request of 0.
HRESULT CQX_SourceControl::DiffEntryList(ShrList* entries, IUnknown* target, LONG* flags) {
  LONG ownFlags = 0;
  LONG& request = flags ? *flags : ownFlags;
  LONG extended = 0;
  if (SUCCEEDED(IsQueryInfoExSupported(&extended)) && extended) {
    InterfacePtr<IUnknown> held(target);
    HRESULT result = BatchDiffByVersion(entries, held.Get(), &request);
    request |= kVersionsRefreshed;
    return result;
  }
  LONG mode = request;
  // The strategy is written over the whole mode, so the content-check test further down reads
  // request, which still has the caller's bits.
  if ((mode & kVersionsUseStrategy) && m_properties) m_properties->GetDiffStrategy(&mode);
  HRESULT result = S_OK;
  if (mode & kVersionsOutOfDateFlag) {
    result = RefreshEntryListStatus(entries, kVersionsRefreshMode);
    mode |= kVersionsRefreshed;
    request |= kVersionsRefreshed;
  }
  if (!entries) return result;
  ULONG left = entries->count;
  for (ShrListNode* node = entries->first; node && left > 0; node = node->next, --left) {
    SccFileRecord* record = RecordOf(node);
    LONG status = static_cast<LONG>(record->status);
    DiffEntries(record->fullPath, record->libraryPath, record->exportName, mode, &status, nullptr);
    record->status = status;
    // The import mark is taken away when a content check was asked for and the comparison was made
    // and found no difference. A status with kSccDiffNotDone proves nothing, so that entry stays
    // marked.
    if (!(status & (kSccOutOfDate | kSccDiffNotDone)) && (request & kVersionsCheckContent) &&
        (record->flags & kSccRecordImport))
      record->flags &= ~kSccRecordImport;
  }
  return result;
}

// Loads the target libraries' versions into the cache, then asks the provider batch by batch and
// settles the records of each batch. A target that cannot be enumerated gives E_FAIL before a
// record is touched; otherwise the result is that of the last batch's query.
HRESULT CQX_SourceControl::BatchDiffByVersion(ShrList* entries, IUnknown* target, LONG* flags) {
  LONG request = flags ? *flags : 0;

  InterfacePtr<ICollectionObject> libraries;
  InterfacePtr<IEnumObjects> each;
  if (!target || FAILED(target->QueryInterface(IID_ICollectionObject, reinterpret_cast<void**>(libraries.Out()))) ||
      !libraries || FAILED(libraries->Enumerate(each.Out())) || !each) {
    PL_UtilWriteSmsLog(u"ERROR BatchDiffByVersion. Unable to enumerate library list.", 0, 3);
    return E_FAIL;
  }
  for (;;) {
    InterfacePtr<IUnknown> item;
    ULONG fetched = 0;
    if (each->Next(1, item.Out(), &fetched) != S_OK || !fetched || !item) break;
    InterfacePtr<IStringObject> path;
    LPCWSTR text = nullptr;
    if (SUCCEEDED(item->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(path.Out()))) && path &&
        SUCCEEDED(path->GetBuffer(&text)) && HasText(text))
      LoadLibraryVersions(text);
  }
  if (!entries) return S_OK;

  LONG strategy = 0;
  if (m_properties) m_properties->GetDiffStrategy(&strategy);
  ShrPool* pool = IdePool();
  std::vector<LPCWSTR> names(static_cast<size_t>(MaxArraySize()));
  std::vector<LONG> statuses(names.size());
  HRESULT result = S_OK;
  for (ShrListNode* node = entries->first; node;) {
    ShrListNode* start = node;
    const LONG n = FillBatch(node, names, statuses);
    // The block handed to QueryInfoEx points into these two vectors, so they get their full size
    // here and must not grow while it is in use.
    std::vector<LONG> answered(static_cast<size_t>(n), 0);
    std::vector<LPWSTR> versions(static_cast<size_t>(n), nullptr);
    QueryInfoExCallbackRecord block{};
    block.pool = pool;
    block.count = n;
    block.answered = answered.data();
    block.versions = versions.data();
    char** files = nullptr;
    BuildFileArray(n, names.data(), &files);
    block.files = files;
    result = QueryInfoEx(n, names.data(), statuses.data(), &block);

    LONG k = 0;
    for (ShrListNode* at = start; at != node; at = at->next, ++k) {
      SccFileRecord* record = RecordOf(at);
      LONG status = statuses[k];
      // An empty version counts as no answer from the provider.
      LPCWSTR provided = HasText(versions[k]) ? versions[k] : nullptr;
      LPCWSTR newVersion = nullptr;
      bool changed = false;
      bool decided = false;
      LONG cachedStatus = 0;
      WCHAR cached[MAX_PATH] = {};
      // Recorded 1.4 against provided 1.5 sets kSccOutOfDate and moves 1.5 into the record; 1.4
      // against 1.4 adds no such bit and, under a content check, clears the import mark. With
      // nothing recorded, the provided version is adopted but decides nothing.
      if (GetCachedStatus(record->fullPath, &cachedStatus, cached) != S_OK) {
        newVersion = provided;
        changed = provided && !(request & kVersionsCheckContent);
      } else {
        // Stored first, so that the record keeps the recorded version when the provider gives none
        // or the same one.
        ReplaceRecordVersion(pool, record, cached);
        if (provided) {
          decided = true;
          status &= ~kSccDiffNotDone;
          if (!text::EqualNoCase(text::View(cached), text::View(provided))) {
            status |= kSccOutOfDate;
            newVersion = provided;
          } else if (request & kVersionsCheckContent) {
            record->flags &= ~kSccRecordImport;
          }
        }
      }
      // Without two versions to compare, DiffEntries has to decide, and it is called just when the
      // caller asked for a content check.
      if (!decided && (request & kVersionsCheckContent)) {
        DiffEntries(record->fullPath, record->libraryPath, record->exportName,
                    (strategy & ~kVersionsVersionNumber) | kVersionsQuick, &status, nullptr);
        // A comparison that could not be made is turned into out of date, so the entry keeps its
        // import mark instead of being passed over.
        if (status & kSccDiffNotDone)
          status = (status & ~kSccDiffNotDone) | kSccOutOfDate;
        else if (!(status & kSccOutOfDate))
          record->flags &= ~kSccRecordImport;
        changed = newVersion != nullptr;
      }
      record->status = status;
      if (changed || (decided && newVersion)) {
        // newVersion still points into versions, so it has to be copied before the loop below
        // frees them.
        ReplaceRecordVersion(pool, record, newVersion);
        record->flags |= kSccRecordVersionKnown;
      }
    }
    for (LPWSTR version : versions)
      if (version) ShrHeapFree(pool, version);
    FreeFileArray(n, files);
  }
  return result;
}

HRESULT CQX_SourceControl::LoadWorkspaceVersions() {
  ForEachWorkspaceLibrary([this](const std::u16string& library) {
    if (!library.empty()) LoadLibraryVersions(library.c_str());
  });
  return S_OK;
}

// Puts the library's recorded versions into the status cache. A node already there keeps its
// status and takes the version; a new one starts with status 0, and both are marked stale. An
// empty path, a missing cache or unreadable data ends the call quietly.
void CQX_SourceControl::LoadLibraryVersions(LPCWSTR libraryPath) {
  if (!HasText(libraryPath) || !m_statusCache) return;
  ShrPool* pool = IdePool();
  ShrList* items = nullptr;
  if (ShrLibraryReadSccData(pool, libraryPath, &items) != 0 || !items) return;
  LONG logLevel = 0;
  if (m_properties) m_properties->GetLogLevel(&logLevel);
  if (logLevel == 3)
    PL_UtilWriteSmsLog((u"Scc Metadata block for: " + std::u16string(libraryPath) + u"\r\n\tENTRY NAME\t\tVERSION ").c_str(),
                       3, 3);
  const std::string folder = LibraryFolderText(libraryPath);
  for (ShrListNode* node = items->first; node; node = node->next) {
    auto* item = static_cast<ShrSccDataItem*>(node->data);
    if (!item || !item->entryName) continue;
    if (logLevel == 3) {
      std::u16string line = text::FromAnsi(item->entryName);
      // A name of 10 characters gets 37 spaces, so the version starts at column 47; names of 41
      // characters or more get two spaces.
      line += line.size() < kVersionsLongName ? std::u16string(kVersionsLogColumn - line.size(), u' ') : u"  ";
      line += item->version ? item->version : u"";
      PL_UtilWriteSmsLog(line.c_str(), 3, 3);
    }
    // The key under which the refresh and the painter keep the entry: its export path beside the library.
    LPWSTR wideFolder = nullptr;
    PL_UtilLibTextToWide(pool, folder.c_str(), nullptr, &wideFolder);
    if (!wideFolder) continue;
    std::u16string path;
    const bool inside = JoinEntryFile(wideFolder, text::FromAnsi(item->entryName), path);
    ShrHeapFree(pool, wideFolder);
    if (!inside) continue;
    LPCWSTR key = path.c_str();
    InterfacePtr<IQX_RefreshStatusCacheNode> cacheNode;
    // One lock spans the look-up and the insertion, so another holder of it cannot add the same
    // key in between. It is let go at the end of each turn, not held for the whole library.
    qxlib::SccLockGuard guard(&m_stateLock);
    if (SUCCEEDED(qxlib::LookupStatusNode(m_statusCache, key, cacheNode.Out()))) {
      LONG status = 0;
      cacheNode->GetNodeStatus(&status, nullptr);
      cacheNode->SetNodeStatusAndVersion(status, item->version);
      cacheNode->MarkStale();
    } else if (SUCCEEDED(CreateStatusNode(0, item->version, cacheNode.Out())) &&
               SUCCEEDED(qxlib::InsertStatusNode(m_statusCache, key, cacheNode.Get()))) {
      cacheNode->MarkStale();
    }
  }
  ShrListDestroyAll(items);
}
