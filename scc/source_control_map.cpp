// source_control_map.cpp - the base of the source-control maps: the ".qxg" file, its key store, its
// synchronisation with source control, and the operations both kinds share.
#include "scc/source_control_map.h"

#include <qxshr190.h>
#include <qxsys190/context.h>

#include <functional>
#include <string>

#include "entrydialogs/log/sms_log.h"
#include "entrydialogs/naming/entry_file_path.h"
#include "entrydialogs/naming/entry_naming.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/url/item_url.h"
#include "framework/utilities/item_utilities.h"
#include "scc/painter_view.h"
#include "scc/source_control_exports.h"

namespace qxlib {

// Manages the ".qxg" map file that sits beside a target or library, keeping the local key store in
// step with its copy under source control. Open asks SynchronizeMapFile to fetch the file, and to
// check it out when writing, then opens the key store and its sections; Close releases them and
// checks in, adds or gives back the file. The state shared between the two is m_writeFlag,
// m_newFile and m_dirty, so a write has to run as Open, changes, then Close. Queries go through
// ReadOpen, which opens the map only for the time it needs. Items and paths become keys relative
// to the client's local root before they reach the object functions.
std::u16string MapFilePathOf(std::u16string_view path) {
  size_t name = path.find_last_of(u"\\/");
  name = name == std::u16string_view::npos ? 0 : name + 1;
  size_t dot = path.find_last_of(u'.');
  // A dot counts only inside the file name. For "C:\v1.2\app" the last dot is at 5 and the name
  // starts at 8, so the result is "C:\v1.2\app.qxg"; "app.qxt" has its suffix replaced and gives
  // "app.qxg".
  if (dot == std::u16string_view::npos || dot < name) return std::u16string(path) + u".qxg";
  return std::u16string(path.substr(0, dot + 1)) + u"qxg";
}

}  // namespace qxlib

namespace {

// The copy is released with ShrFree, as the destructor does for m_path. When allocation fails the
// result is null, and a map without a path refuses to synchronize.
LPWSTR SharedCopy(std::u16string_view text) {
  auto* out = static_cast<LPWSTR>(ShrAlloc((text.size() + 1) * sizeof(WCHAR)));
  if (!out) return nullptr;
  text.copy(out, text.size());
  out[text.size()] = 0;
  return out;
}

// The "path" of the item's URL; empty when it has none or the URL does not parse.
std::u16string ItemUrlPath(IUnknown* item) {
  StringObjectPtr url;
  if (!item || !qxlib::ItemUtilities::GetItemProperty(item, StringObjectPtr(u"URL"), url)) return {};
  const std::u16string urlText(text::View(url.GetText()));
  qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(urlText.c_str());
  LPCWSTR path = parsed.IsValid() ? parsed.GetText(u"path") : nullptr;
  return path ? std::u16string(path) : std::u16string();
}

// The painter's active view, through the context's painter service; null when there is none.
SCC_PainterView* ActiveViewOf(IUnknown* context) {
  SCC_PainterView* view = nullptr;
  return SUCCEEDED(qxlib::ActivePainterView(context, &view)) ? view : nullptr;
}

// The export file of a library entry item and its library: "<library folder>\<object>.sr<letter>".
bool EntryExportPath(SCC_PainterView* view, IUnknown* item, std::u16string& exportPath, std::u16string& libraryPath) {
  std::u16string name;
  if (!view || !view->SccEntryOf(item, name, libraryPath)) return false;
  if (name.size() > 260) name.resize(260);
  size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string::npos || libraryPath.empty()) return false;
  std::u16string suffix = name.substr(dot + 1, 3);
  // The kind letter comes from the first three characters of the suffix; a suffix that maps to no
  // kind supplies its own first character instead.
  WCHAR letter = qxlib::KindLetterOfSuffix(suffix);
  if (!letter && !suffix.empty()) letter = suffix[0];
  WCHAR exportSuffix[16] = {};
  if (PL_SetName(exportSuffix, 16, letter, kNameSourceSuffix) != S_OK) return false;
  // The path built below is allocated from this pool and must go back to the same one, so it is
  // copied into exportPath before it is freed.
  ShrPool* pool = view->SccContext() ? view->SccContext()->pool : nullptr;
  LPWSTR path = nullptr;
  const std::u16string exportName = name.substr(0, dot + 1) + exportSuffix;
  if (!BuildEntryFilePath(pool, libraryPath.c_str(), exportName.c_str(), &path) || !path) return false;
  exportPath = path;
  ShrHeapFree(pool, path);
  return true;
}

}  // namespace

// Holds its own reference to the client and reads root, provider, log level and refresh value
// once, so later changes to the client's properties do not reach an existing map. The given path
// may be that of the target or library; it is turned into the map's path here.
CQX_SourceControlBaseMap::CQX_SourceControlBaseMap(IStringObject* path, IQX_SourceControl* client) : m_client(client) {
  if (m_client) m_client->AddRef();
  InterfacePtr<IQX_SourceControlProperties> properties;
  if (m_client && SUCCEEDED(m_client->QueryInterface(IID_IQX_SourceControlProperties,
                                                     reinterpret_cast<void**>(properties.Out()))) &&
      properties) {
    properties->GetLocalRoot(&m_localRoot);
    properties->GetProvider(&m_provider);
    if (FAILED(properties->GetLogLevel(&m_logLevel))) m_logLevel = 0;
    // Passed to QueryStatus on each synchronization; 10 stands in when the client cannot supply a
    // value.
    if (FAILED(properties->GetMapRefresh(&m_mapRefresh))) m_mapRefresh = 10;
  }
  LPCWSTR text = nullptr;
  if (path && SUCCEEDED(path->GetBuffer(&text)) && text) m_path = SharedCopy(qxlib::MapFilePathOf(text));
}

// Drops references and the path only. It neither closes the key store nor settles a check-out,
// which is why DeletingDestructor calls Close first, while client, provider and path still exist.
CQX_SourceControlBaseMap::~CQX_SourceControlBaseMap() {
  if (m_target) m_target->Release();
  if (m_client) m_client->Release();
  if (m_localRoot) m_localRoot->Release();
  if (m_provider) m_provider->Release();
  ShrFree(m_path);
}

HRESULT CQX_SourceControlBaseMap::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IQX_SourceControlMap)) return E_NOINTERFACE;
  *out = static_cast<IQX_SourceControlMap*>(this);
  AddRef();
  return S_OK;
}

ULONG CQX_SourceControlBaseMap::AddRef() { return static_cast<ULONG>(++m_references); }

ULONG CQX_SourceControlBaseMap::Release() {
  // Kept in a local because the object, its counter included, is gone once DeletingDestructor
  // returns.
  const LONG left = --m_references;
  if (left == 0) DeletingDestructor(1);
  return static_cast<ULONG>(left);
}

void CQX_SourceControlBaseMap::DeletingDestructor(UINT flags) {
  // A map dropped while open for writing gives its check-out back.
  Close(0);
  this->~CQX_SourceControlBaseMap();
  // Bit 1 asks for the memory to be freed as well, so an object released through Release must have
  // been allocated for ShrFree.
  if (flags & 1) ShrFree(this);
}

HRESULT CQX_SourceControlBaseMap::IsLibraryMap(LONG* isLibraryMap) {
  if (!isLibraryMap) return E_POINTER;
  *isLibraryMap = 0;
  return S_OK;
}

// Succeeds with a null root when the client supplied none; otherwise the caller receives a
// reference to release.
HRESULT CQX_SourceControlBaseMap::GetLocalRoot(IStringObject** root) {
  if (!root) return E_POINTER;
  *root = m_localRoot;
  if (m_localRoot) m_localRoot->AddRef();
  return S_OK;
}

HRESULT CQX_SourceControlBaseMap::GetTarget(IUnknown** target) {
  if (!target) return E_POINTER;
  *target = m_target;
  if (m_target) m_target->AddRef();
  return S_OK;
}

void CQX_SourceControlBaseMap::LogLine(LPCWSTR prefix, LONG level, LONG mode) const {
  std::u16string line = std::u16string(prefix) + std::u16string(text::View(m_path));
  PL_UtilWriteSmsLog(line.c_str(), level, mode);
}

// Returns 0 when the file is in place (and checked out if m_writeFlag is set), 1 when the map is
// new to source control, or a failure. Open relies on the difference between 0 and 1.
HRESULT CQX_SourceControlBaseMap::SynchronizeMapFile(IUnknown* object) {
  if (!m_path) return E_FAIL;
  HRESULT result = 1;
  if (object) {
    InterfacePtr<IQX_VexaSourceControl> session;
    if (SUCCEEDED(object->QueryInterface(IID_IQX_VexaSourceControl, reinterpret_cast<void**>(session.Out()))) &&
        session) {
      // An import-only session never contacts the provider here: the file on disk is enough, and
      // its absence is a failure.
      LONG importOnly = 0;
      if (SUCCEEDED(session->GetImportOnly(&importOnly)) && importOnly)
        return ShrFileExists(m_path) ? S_OK : E_FAIL;
    }
  }
  InterfacePtr<IQX_SourceControlOperations> operations;
  if (!m_client || FAILED(m_client->QueryInterface(IID_IQX_SourceControlOperations,
                                                   reinterpret_cast<void**>(operations.Out()))) ||
      !operations)
    return E_FAIL;
  LPCWSTR paths[] = {m_path};
  LONG options = kMapOptionWord;
  LONG status = 0;
  HRESULT queried = m_client->QueryStatus(m_path, &status, nullptr, m_mapRefresh);
  // The cached status is good enough only if it says controlled, with its comparison done and not
  // out of date. Anything else goes to the provider.
  if (FAILED(queried) || !(status & kSccControlled) || (status & (kSccDiffNotDone | kSccOutOfDate))) {
    // Cleared so that bits left by the cached query cannot pass for the provider's answer; the
    // test for 0 below depends on it.
    status = 0;
    // The provider is asked even while the status queue refreshes: a map the cache has not reached yet is
    // not a new file.
    HRESULT refreshed = operations->RefreshStatus(1, paths, 13 | 0x20, &status, nullptr, nullptr);
    if (FAILED(refreshed) || status == 0) {
      // The result keeps its initial 1 on this path, and a later committing Close will add the
      // file rather than check it in.
      m_newFile = 1;
    } else {
      result = operations->Get(1, paths, nullptr);
      // The check-out follows a successful Get, so that editing starts from the fetched revision;
      // a read-only open stops after the Get.
      if (m_writeFlag && result == 0) result = operations->Checkout(1, paths, kMapCheckinComment, &options);
      if (result == 0) {
        if (m_logLevel > 2) LogLine(u"QXG Synchronized: ", 3, 3);
      } else {
        LogLine(u"QXG Synch FAILED: ", 1, 1);
        result = E_FAIL;
      }
      m_newFile = 0;
    }
  } else {
    result = S_OK;
    if (m_writeFlag) {
      result = operations->Checkout(1, paths, kMapCheckinComment, &options);
      // A failed check-out is a failed synchronisation, whatever code the provider chose.
      if (result != 0) {
        LogLine(u"QXG Synch FAILED: ", 1, 1);
        result = E_FAIL;
      }
    }
    m_newFile = 0;
    if (m_logLevel > 2 && result == S_OK) LogLine(u"QXG PREVIOUSLY Synchronized: ", 3, 3);
  }
  if (m_newFile && m_logLevel > 2) LogLine(u"New QXG File: ", 3, 3);
  return result;
}

HRESULT CQX_SourceControlBaseMap::Open(IUnknown* object, LONG forWrite) {
  // A map already open serves any read request, and a write request if it was opened for writing;
  // S_FALSE tells the caller that it did not open it. A write request on a map open for reading
  // closes it and starts again.
  if (m_keyStore && (!forWrite || m_writeFlag)) return S_FALSE;
  Close(0);
  // Must be set before synchronizing, since SynchronizeMapFile reads it to decide on the
  // check-out.
  m_writeFlag = forWrite ? 1 : 0;
  HRESULT synchronized = SynchronizeMapFile(object);
  if (FAILED(synchronized)) {
    // Cleared directly, so that a later Close does not ask the provider to undo or add anything
    // for an open that never succeeded.
    m_writeFlag = 0;
    return synchronized;
  }
  // Only a map new to source control yields a positive code here, and so gets kMapWriteAccess.
  HRESULT opened = ShrKeyStoreOpen(m_path, synchronized > 0 ? kMapWriteAccess : kMapReadAccess, &m_keyStore);
  if (FAILED(opened)) {
    // Gives back the check-out that synchronizing may just have made.
    Close(0);
    return opened;
  }
  return OpenSections();
}

// Writing creates a section that is missing; reading only opens one that exists.
HRESULT CQX_SourceControlBaseMap::OpenSection(LPCWSTR name, IShrKeyStore** section) {
  if (!m_keyStore) return E_FAIL;
  return m_writeFlag ? m_keyStore->CreateSubKey(name, kMapSectionAccess, section)
                     : m_keyStore->OpenSubKey(name, kMapSectionAccess, section);
}

// The base has no sections of its own, so Open cannot succeed with this version.
HRESULT CQX_SourceControlBaseMap::OpenSections() { return E_FAIL; }

HRESULT CQX_SourceControlBaseMap::CloseSections() {
  if (m_keyStore) m_keyStore->Release();
  m_keyStore = nullptr;
  return S_OK;
}

HRESULT CQX_SourceControlBaseMap::Close(LONG commit) {
  // The key store is released before the provider touches the file, so a check-in or undo does not
  // run against a store this map still holds open.
  CloseSections();
  if (!m_path) {
    m_dirty = 0;
    return S_OK;
  }
  HRESULT result = S_OK;
  if (m_writeFlag) {
    InterfacePtr<IQX_SourceControlOperations> operations;
    if (m_client) m_client->QueryInterface(IID_IQX_SourceControlOperations, reinterpret_cast<void**>(operations.Out()));
    LPCWSTR paths[] = {m_path};
    LONG options = kMapOptionWord;
    // Starts as a failure, so that a map open for writing whose client offers no operations
    // reports E_FAIL.
    HRESULT last = E_FAIL;
    if (operations) {
      if (!commit) {
        // Without a commit, a new file needs nothing undone because the provider never received
        // it.
        last = m_newFile ? S_OK : operations->Uncheckout(1, paths, &options);
      } else if (m_newFile) {
        LONG fileFlags = 1;
        last = operations->Add(1, paths, kMapAddComment, &options, &fileFlags);
        StringObjectPtr provider = StringObjectPtr::Share(m_provider);
        // For this provider the Add is followed by a Checkin, and both must succeed for the commit
        // to count.
        if (last == 0 && provider.GetText() && text::EqualNoCase(provider.GetText(), u"Perforce SCM"))
          last = operations->Checkin(1, paths, kMapAddComment, &options);
      } else if (m_dirty) {
        last = operations->Checkin(1, paths, kMapCheckinComment, &options);
      } else {
        // A commit without changes gives the check-out back, so no unchanged revision is created.
        last = operations->Uncheckout(1, paths, &options);
      }
    }
    if (last != 0) result = E_FAIL;
  }
  // Reset even when the provider failed, so a second Close does not repeat the operation.
  m_writeFlag = 0;
  m_dirty = 0;
  return result;
}

// Passes no session object, so the import-only shortcut does not apply. The callback runs only on
// an open map, and S_FALSE is handed on when the map was already open.
HRESULT CQX_SourceControlBaseMap::ReadOpen(const std::function<void()>& read) {
  HRESULT opened = Open(nullptr, 0);
  if (FAILED(opened)) {
    // Needed because OpenSections can fail after the key store has been opened.
    Close(0);
    return opened;
  }
  read();
  // A map that was open before stays as it was.
  if (opened != S_FALSE) Close(0);
  return opened;
}

HRESULT CQX_SourceControlBaseMap::IsOutOfDate(LONG* outOfDate) {
  if (!outOfDate) return E_POINTER;
  *outOfDate = 0;
  HRESULT opened = ReadOpen([&] {
    if (!ShrFileExists(m_path)) {
      *outOfDate = 1;
      return;
    }
    // A new map has no controlled revision to compare with, so it stays reported as current.
    if (m_newFile) return;
    InterfacePtr<IQX_SourceControlOperations> operations;
    m_client->QueryInterface(IID_IQX_SourceControlOperations, reinterpret_cast<void**>(operations.Out()));
    // Preset to "not compared", so that missing operations or an unanswered comparison count as
    // out of date.
    LONG status = kSccDiffNotDone;
    if (operations) operations->DiffEntries(m_path, nullptr, nullptr, 1, &status, nullptr);
    *outOfDate = (status & (kSccOutOfDate | kSccDiffNotDone)) ? 1 : 0;
  });
  return FAILED(opened) ? opened : S_OK;
}

// Returns a new string object that the caller owns, or null for a null path or a failed
// conversion.
IStringObject* CQX_SourceControlBaseMap::MakeKey(LPCWSTR path) const {
  if (!path) return nullptr;
  StringObjectPtr root = StringObjectPtr::Share(m_localRoot);
  LPWSTR key = ShrMakeRelativePath(path, root.GetText() ? root.GetText() : u"");
  if (!key) return nullptr;
  IStringObject* out = nullptr;
  if (FAILED(ShrStringCreate(key, &out))) out = nullptr;
  ShrFree(key);
  return out;
}

std::u16string CQX_SourceControlBaseMap::FullPathOf(LPCWSTR key) const {
  StringObjectPtr root = StringObjectPtr::Share(m_localRoot);
  LPWSTR full = ShrMakeFullPath(root.GetText() ? root.GetText() : u"", key ? key : u"");
  std::u16string out(text::View(full));
  ShrFree(full);
  return out;
}

// A library entry yields two keys, its export file and its library; other items yield only the
// first, from their URL. Success depends on the first key alone, so libraryKey may be null even
// with S_OK.
HRESULT CQX_SourceControlBaseMap::MakeItemKeys(IUnknown* item, IUnknown* context, IStringObject** key,
                                               IStringObject** libraryKey) {
  *key = nullptr;
  *libraryKey = nullptr;
  if (!item) return E_FAIL;
  if (qxlib::ItemUtilities::IsLibraryEntryType(item)) {
    std::u16string exportPath, libraryPath;
    if (!EntryExportPath(ActiveViewOf(context), item, exportPath, libraryPath)) return E_FAIL;
    *key = MakeKey(exportPath.c_str());
    *libraryKey = MakeKey(libraryPath.c_str());
  } else {
    std::u16string path = ItemUrlPath(item);
    if (path.empty()) return E_FAIL;
    *key = MakeKey(path.c_str());
  }
  return *key ? S_OK : E_FAIL;
}

HRESULT CQX_SourceControlBaseMap::AddItem(IUnknown* item, IUnknown* context) { return ChangeItem(item, context, true); }

HRESULT CQX_SourceControlBaseMap::RemoveItem(IUnknown* item, IUnknown* context) {
  return ChangeItem(item, context, false);
}

HRESULT CQX_SourceControlBaseMap::ChangeItem(IUnknown* item, IUnknown* context, bool add) {
  if (!IsOpenForWrite()) return E_FAIL;
  IStringObject* key = nullptr;
  IStringObject* libraryKey = nullptr;
  // The result is not examined: a failure shows as a null key. Nothing here releases the keys
  // afterwards, so AddObject and RemoveObject must accept null and take over both references.
  MakeItemKeys(item, context, &key, &libraryKey);
  return add ? AddObject(key, libraryKey) : RemoveObject(key, libraryKey);
}

HRESULT CQX_SourceControlBaseMap::AddPaths(IStringObject* objectPath, IStringObject* libraryPath) {
  if (!IsOpenForWrite()) return E_FAIL;
  StringObjectPtr object = StringObjectPtr::Share(objectPath);
  StringObjectPtr library = StringObjectPtr::Share(libraryPath);
  IStringObject* key = MakeKey(object.GetText());
  // Without an object key no library key is made, so a library is never passed on alone.
  IStringObject* libraryKey = key ? MakeKey(library.GetText()) : nullptr;
  return AddObject(key, libraryKey);
}

HRESULT CQX_SourceControlBaseMap::RemovePath(IStringObject* path) {
  if (!IsOpenForWrite()) return E_FAIL;
  StringObjectPtr object = StringObjectPtr::Share(path);
  return RemoveObject(MakeKey(object.GetText()), nullptr);
}

HRESULT CQX_SourceControlBaseMap::LookupPath(IStringObject* path, IStringObject** key, IStringObject** libraryKey) {
  if (!key || !libraryKey) return E_POINTER;
  *libraryKey = nullptr;
  // The key goes out even when FindObject finds nothing, so the caller has to release it whatever
  // the result.
  StringObjectPtr full = StringObjectPtr::Share(path);
  *key = MakeKey(full.GetText());
  if (*key) (*key)->AddRef();  // FindObject takes over one reference; the caller keeps the other
  return FindObject(*key, libraryKey);
}

HRESULT CQX_SourceControlBaseMap::ListEntries(ICollectionObject** entries) {
  if (!entries) return E_POINTER;
  *entries = nullptr;
  // The result tells how the open went, S_FALSE included for a map already open; entries stays
  // null if the open fails.
  return ReadOpen([&] { EnumEntries(entries); });
}

HRESULT CQX_SourceControlBaseMap::ListLibraries(ICollectionObject** libraries) {
  if (libraries) *libraries = nullptr;
  return E_NOTIMPL;
}
