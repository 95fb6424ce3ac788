// vexa_refresh.cpp - refreshing a session's target: the import list from the refresh libraries' map files,
// narrowed by source-control status, fetched when the session works from the provider, imported and rebuilt,
// the versions recorded in the libraries, and the imported sources deleted when the record asks.
#include "scc/vexa_session_object.h"

#include <qxshr190.h>
#include <win/text.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "entrydialogs/importrebuild/import_rebuild.h"
#include "entrydialogs/records/entry_records.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/source_control_map.h"
#include "framework/utilities/source_control_properties.h"
#include "scc/vexa_session_support.h"

namespace {

// Brings an application's libraries up to date from their sources. RefreshTarget runs the steps in
// a fixed order over one shared list, m_importList: BuildImportListFromMaps marks its records for
// import, the compare and the checkout test take the mark away again, and the fetch, metadata and
// delete steps pass over records without it. The compare also supplies the versions that the
// metadata step relies on, and deletion comes last, once the import has had its files.
constexpr INT_PTR kMessagePhase2Failure = 7078;
constexpr size_t kNameLimit = 259;

LPCWSTR KindText(LONG kind) {
  switch (kind) {
    case 1: return u"Incremental Rebuild ";
    case 0: return u"Full Rebuild ";
    case 2: return u"Migrate and Full Rebuild ";
    default: return u"";
  }
}

LONG RebuildCode(LONG kind) {
  switch (kind) {
    case 1: return kRebuildIncremental;
    case 0: return kRebuildFull;
    case 3: return kRebuildForcePass3;
    // Kind 2 has no case of its own and gets the same code as an unknown kind.
    default: return 3;
  }
}

// The map file beside a library: its extension made "qxg".
std::u16string MapFileOf(std::u16string library) {
  // The cut comes before the extension is settled, so a name of 259 characters without a dot still
  // grows to 263.
  if (library.size() > kNameLimit) library.resize(kNameLimit);
  const size_t dot = library.rfind(u'.');
  const size_t slash = library.rfind(u'\\');
  // A dot before the last backslash belongs to a folder: "C:\lib.v2\main" becomes
  // "C:\lib.v2\main.qxg", while "C:\app\main.qxl" becomes "C:\app\main.qxg".
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return library + u".qxg";
  return library.substr(0, dot + 1) + u"qxg";
}

// Calls visit(record) for every record of the list.
template <typename Visit>
void ForEachRecord(ShrList* list, Visit visit) {
  if (!list) return;
  for (ShrListNode* node = list->first; node; node = node->next) visit(*static_cast<ImportListRecord*>(node->data));
}

std::u16string Cut(std::u16string text) {
  if (text.size() > kNameLimit) text.resize(kNameLimit);
  return text;
}

}  // namespace

// Needs an application name, an application library and a client that offers its operations; a
// session that fetches from the provider must be connected too. An empty refresh list is a success
// with nothing done. When the import fails, the metadata and delete steps still run before
// kVexaListFailed is returned.
HRESULT CQX_VexaSession::RefreshTarget(LONG kind) {
  if (FetchesFromProvider()) {
    LONG connected = 0;
    if (!m_client || FAILED(m_client->IsConnected(&connected)) || !connected) return kVexaNoClient;
  }
  if (m_applicationName.empty()) return kVexaNoApplication;
  if (m_applicationLibrary.empty()) return kVexaNoApplicationLibrary;
  InterfacePtr<IQX_SourceControlOperations> operations = Operations();
  // Operations gives null when there is no client, so from here on m_client is known to be set.
  if (!operations) return kVexaNoClient;

  qxlib::VexaLog(std::u16string(u"QXVEXA_SccRefreshTarget. ") + KindText(kind));
  LONG queryInfoEx = 0;
  if (FAILED(operations->IsQueryInfoExSupported(&queryInfoEx))) queryInfoEx = 0;
  ULONG libraries = 0;
  if (m_refreshLibraries) m_refreshLibraries->Count(&libraries);
  if (libraries == 0) {
    qxlib::VexaLog(u"There are no libraries in the Refresh Library List.");
    return S_OK;
  }
  InterfacePtr<IEnumObjects> refreshList;
  m_refreshLibraries->Enumerate(refreshList.Out());
  BuildImportListFromMaps(refreshList.Get());

  // The out-of-date test wins over REFRESH ALL when both are set.
  LONG mode = 0;
  if (m_flags & kVexaRefreshOutOfDate) {
    // 0x100 asks DiffEntryList for the content check, which lets it unmark unchanged entries; 0x1
    // makes its entry-by-entry route use the configured strategy.
    mode = 0x100 | ((m_flags & kVexaImportOnly) ? 0x8 : 0x1);
    m_client->DiffEntryList(m_importList, m_refreshLibraries, &mode);
  } else if (queryInfoEx) {
    mode = 0x1;
    // Without 0x100 the batch route unmarks nothing; the call is made for the versions it leaves
    // in the records.
    m_client->DiffEntryList(m_importList, m_refreshLibraries, &mode);
  }
  if (m_flags & kVexaExcludeCheckout) {
    // DiffEntryList has set 0x20 in mode when it already refreshed the statuses, and then the
    // provider need not be asked again.
    if (!(mode & 0x20)) m_client->RefreshEntryListStatus(m_importList, m_offline ? 2 : 3);
    ForEachRecord(m_importList, [](ImportListRecord& record) {
      // The record stays in the list without its mark, so the fetch, metadata and delete steps
      // leave a file the user has checked out alone.
      if (record.status & kSccOutByUser) record.flags &= ~kSccRecordImport;
    });
  }
  if (FetchesFromProvider() && !(m_flags & kVexaImportOnly)) FetchMarkedRecords(operations.Get());

  HRESULT result = S_OK;
  FillHandleSlot();
  if (PL_UtilImportAndRebuild(m_context, nullptr, nullptr, static_cast<LONG>(ShrListCount(m_importList)),
                              m_importList, RebuildCode(kind)) == 0) {
    qxlib::VexaLog(u"Errors encountered during import/compile.  Check SMS log.");
    result = kVexaListFailed;
  }
  // Taken before the metadata refresh, which forgives a second-pass failure its message.
  std::vector<const ImportListRecord*> failed;
  ForEachRecord(m_importList, [&](ImportListRecord& record) {
    // These addresses stay good because the list is not rebuilt before DeleteImportedSources
    // compares against them.
    if ((record.flags & kSccRecordImport) && record.resultMessage != 0) failed.push_back(&record);
  });
  if (queryInfoEx) RefreshSccMetadata();
  if (m_info && m_info->deleteGeneratedFiles && !(m_flags & kVexaImportOnly)) DeleteImportedSources(failed);
  return result;
}

// Replaces m_importList with a record for each usable entry in the libraries' map files. The old
// list is freed first, so a repeated refresh does not pile up records. A library whose map cannot
// be opened or listed is logged, and the walk goes on with the next.
void CQX_VexaSession::BuildImportListFromMaps(IEnumObjects* libraries) {
  FreeImportList();
  m_importList = ShrListCreate(Pool(), 0);
  if (!libraries || !m_importList || !m_client) return;
  IUnknown* next = nullptr;
  libraries->Reset();
  while (libraries->Next(1, &next, nullptr) == S_OK && next) {
    // Adopting takes over the reference that Next handed out, which leaves the next variable free
    // for the inner walk.
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    const std::u16string library = qxlib::VexaText(item.Get());
    const std::u16string mapFile = MapFileOf(library);
    if (m_logLevel >= 2) qxlib::VexaLog(u"Build import list from map file: " + mapFile, 2);
    StringObjectPtr mapPath(mapFile.c_str());
    InterfacePtr<IQX_SourceControlMap> map;
    // The session stands for the workspace: the map finds this session's client, and asks it whether the
    // map file is used as it lies on disk.
    auto* self = static_cast<IQX_VexaSourceControl*>(this);
    const HRESULT got = m_client->GetTargetMap(self, mapPath.Get(), 4, map.Out());
    // Success without a map passes over the library with no message; a failed call goes on to the
    // messages at the end of the loop.
    if (got >= 0 && !map) continue;
    InterfacePtr<ICollectionObject> entries;
    bool listed = got >= 0 && map->Open(self, 0) >= 0 && SUCCEEDED(map->ListEntries(entries.Out())) && entries;
    InterfacePtr<IEnumObjects> walk;
    if (listed) listed = SUCCEEDED(entries->Enumerate(walk.Out())) && walk;
    while (listed && walk->Next(1, &next, nullptr) == S_OK && next) {
      InterfacePtr<IUnknown> held = InterfacePtr<IUnknown>::Adopt(next);
      InterfacePtr<IQX_SourceControlMapEntry> entry;
      InterfacePtr<IStringObject> key;
      InterfacePtr<IStringObject> fullPath;
      if (FAILED(held->QueryInterface(IID_IQX_SourceControlMapEntry, reinterpret_cast<void**>(entry.Out()))) || !entry ||
          FAILED(entry->GetKey(key.Out())) || !key)
        continue;
      // Keys are relative to the local root, wherever the library lies below it.
      entry->GetFullPath(fullPath.Out());
      const std::u16string keyText = qxlib::VexaText(key.Get());
      const size_t slash = keyText.rfind(u'\\');
      // The key "forms\main.txt" gives "main.txt"; a key without a backslash is used whole.
      const std::u16string name = Cut(slash == std::u16string::npos ? keyText : keyText.substr(slash + 1));
      auto* record = static_cast<ImportListRecord*>(ShrHeapAlloc(Pool(), sizeof(ImportListRecord), 0));
      if (!record) continue;
      record->entryFileName = ShrHeapStrDup(Pool(), ExportNameOfFile(name).c_str(), 0);
      record->libraryPath = ShrHeapStrDup(Pool(), library.c_str(), 0);
      record->sourceFilePath = ShrHeapStrDup(Pool(), qxlib::VexaText(fullPath.Get()).c_str(), 0);
      // A record starts as not compared and due for import, so if no later step looks at it, it is
      // imported.
      record->status = kSccDiffNotDone;
      record->flags = kSccRecordImport;
      ShrListAppend(m_importList, record);
      if (m_logLevel >= 3) qxlib::VexaLog(Cut(library) + u"    " + name, 3);
    }
    if (map && got >= 0) map->Close(0);
    if (!listed) {
      qxlib::VexaLog(u"Unable to process map file: " + mapFile);
      qxlib::VexaLog(Cut(library) + u" cannot be refreshed.");
    }
  }
}

// Files are fetched one at a time, so a failure is logged against its own file and the others
// still arrive. The failed record keeps its import mark.
void CQX_VexaSession::FetchMarkedRecords(IQX_SourceControlOperations* operations) {
  ForEachRecord(m_importList, [&](ImportListRecord& record) {
    if (!(record.flags & kSccRecordImport)) return;
    LPCWSTR files[] = {record.sourceFilePath};
    const std::u16string file(text::View(record.sourceFilePath));
    if (operations->Get(1, files, nullptr) < 0) {
      qxlib::VexaLog(u"Unable to retrieve " + file + u" from source control provider.");
      return;
    }
    if (m_logLevel < 3) return;
    std::u16string line = u"SCC GetLatestVersion: " + file;
    if (record.flags & kSccRecordVersionKnown) line += u"  Ver. " + std::u16string(text::View(record.version));
    qxlib::VexaLog(line);
  });
}

// Clears the phase-2 message on marked records with a known version, then hands each library its
// own records through ShrLibraryCheckEntry. It uses m_refreshLibraries untested, as RefreshTarget
// has already returned when that is missing, and it must follow the compare, which is what marks
// versions as known.
void CQX_VexaSession::RefreshSccMetadata() {
  if (m_logLevel >= 3) qxlib::VexaLog(u"Refreshing SccMetadata in QXLs ...", 3);
  ForEachRecord(m_importList, [&](ImportListRecord& record) {
    if (!(record.flags & kSccRecordImport) || !(record.flags & kSccRecordVersionKnown)) return;
    // A phase-2 failure still left the object in its library: its version stands.
    if (record.resultMessage == kMessagePhase2Failure) record.resultMessage = 0;
    if (m_logLevel >= 3 && record.resultMessage == 0)
      qxlib::VexaLog(std::u16string(text::View(record.libraryPath)) + u"(" +
                         std::u16string(text::View(record.entryFileName)) + u")   Version=" +
                         std::u16string(text::View(record.version)),
                     3);
  });
  InterfacePtr<IEnumObjects> libraries;
  if (FAILED(m_refreshLibraries->Enumerate(libraries.Out())) || !libraries) return;
  IUnknown* next = nullptr;
  while (libraries->Next(1, &next, nullptr) == S_OK && next) {
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    const std::u16string library = qxlib::VexaText(item.Get());
    // Each library gets only its own records: an entry of the same name elsewhere keeps its own version.
    ShrList* own = ShrListCreate(Pool(), 0);
    if (!own) continue;
    ForEachRecord(m_importList, [&](ImportListRecord& record) {
      // An exact match is enough, because libraryPath was copied from the text of this same
      // library list when the records were made.
      if (std::u16string_view(text::View(record.libraryPath)) == library) ShrListAppend(own, &record);
    });
    ShrLibraryCheckEntry(Pool(), library.c_str(), own);
    // The temporary list borrows records that belong to m_importList and that
    // DeleteImportedSources reads next, so the list has to go without them.
    ShrListDestroy(own);
  }
}

void CQX_VexaSession::DeleteImportedSources(const std::vector<const ImportListRecord*>& failed) {
  // Records are matched by address, not by name, so failed must have been collected from the
  // present m_importList.
  const std::unordered_set<const ImportListRecord*> kept(failed.begin(), failed.end());
  ForEachRecord(m_importList, [&](ImportListRecord& record) {
    if (!(record.flags & kSccRecordImport) || !record.sourceFilePath) return;
    // The source of a failed import may be all there is of the object's new text: it stays for the user.
    if (kept.count(&record)) {
      qxlib::VexaLogKeptSource(text::View(record.sourceFilePath));
      return;
    }
    // DeleteFileW refuses a read-only file, so the attribute is cleared first.
    SetFileAttributesW(record.sourceFilePath, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(record.sourceFilePath);
  });
}
