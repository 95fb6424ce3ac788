// source_control_map_kinds.cpp - the library-target map ("Objects", "Libraries"), the web map
// ("Directories"), the entries they list, and the factories.
#include <new>
#include <string>

#include "framework/holders/string_object_ptr.h"
#include "scc/sms_binding.h"
#include "scc/source_control_map.h"

namespace {

// Takes over a reference the caller handed in.
StringObjectPtr Take(IStringObject* object) { return StringObjectPtr::Adopt(object); }

// The new map starts with one reference and QueryInterface adds the caller's. The Release drops
// the first, so success leaves the caller as sole owner and a failed query destroys the map.
template <typename Map>
HRESULT MakeMap(IStringObject* path, IQX_SourceControl* client, IQX_SourceControlMap** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto* map = new Map(path, client);
  if (!map) return E_OUTOFMEMORY;
  HRESULT result = map->QueryInterface(IID_IQX_SourceControlMap, reinterpret_cast<void**>(out));
  map->Release();
  return result;
}

// Holds its own references to the key and the local root, so it stays usable after the map that
// listed it closes. The count starts at 1, and that reference belongs to whoever created the
// entry.
class MapEntry : public IQX_SourceControlMapEntry, public qxlib::SharedAllocation {
 public:
  MapEntry(IStringObject* key, IStringObject* localRoot)
      : m_key(StringObjectPtr::Share(key)), m_root(StringObjectPtr::Share(localRoot)) {}

  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IQX_SourceControlMapEntry)) return E_NOINTERFACE;
    *out = static_cast<IQX_SourceControlMapEntry*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++m_references); }
  ULONG Release() override {
    const LONG left = --m_references;
    if (left == 0) DeletingDestructor(1);
    return static_cast<ULONG>(left);
  }
  HRESULT GetKey(IStringObject** key) override { return Hand(m_key, key); }
  HRESULT GetFullPath(IStringObject** path) override { return Hand(FullPath(m_key), path); }
  // The virtual destructor call also destroys the members of a derived entry. Bit 0 of flags then
  // decides whether the memory goes back through ShrFree. MapEntry must stay the first base of
  // MapQXEntry, so that this is the address that was allocated.
  void DeletingDestructor(UINT flags) override {
    this->~MapEntry();
    if (flags & 1) ShrFree(this);
  }

 protected:
  virtual ~MapEntry() = default;

  // Gives the caller a reference of its own, which keeps the text alive when value is a temporary,
  // as in GetFullPath. An absent value is not an error: the result is S_OK with a null out.
  static HRESULT Hand(const StringObjectPtr& value, IStringObject** out) {
    if (!out) return E_POINTER;
    *out = value.Get();
    if (*out) (*out)->AddRef();
    return S_OK;
  }
  // Joins the local root and the key, with an empty root when none is held; a key without text
  // gives an empty holder. ShrMakeFullPath's buffer belongs to this method, so the text goes into
  // out before the buffer is freed.
  StringObjectPtr FullPath(const StringObjectPtr& key) const {
    if (!key.GetText()) return {};
    LPWSTR full = ShrMakeFullPath(m_root.GetText() ? m_root.GetText() : u"", key.GetText());
    StringObjectPtr out(full);
    ShrFree(full);
    return out;
  }

  StringObjectPtr m_key;
  StringObjectPtr m_root;
  std::atomic<LONG> m_references{1};
};

// Both bases declare the IUnknown methods, so AddRef and Release are overridden here to send
// either interface to the one count in MapEntry.
class MapQXEntry final : public MapEntry, public IQX_SourceControlMapQXEntry {
 public:
  MapQXEntry(IStringObject* key, IStringObject* localRoot, IStringObject* libraryKey)
      : MapEntry(key, localRoot), m_libraryKey(StringObjectPtr::Share(libraryKey)) {}

  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (out && IsEqualIID(riid, IID_IQX_SourceControlMapQXEntry)) {
      *out = static_cast<IQX_SourceControlMapQXEntry*>(this);
      AddRef();
      return S_OK;
    }
    // IID_IUnknown is answered by the base, so a query through either interface yields the same
    // identity pointer.
    return MapEntry::QueryInterface(riid, out);
  }
  ULONG AddRef() override { return MapEntry::AddRef(); }
  ULONG Release() override { return MapEntry::Release(); }

  // The name is what follows the last backslash of the key: "lib1\w_main" has it at index 4, so
  // substr(5) gives "w_main". A key without a backslash is handed out as it is.
  HRESULT GetObjectName(IStringObject** name) override {
    std::u16string key(text::View(m_key.GetText()));
    size_t slash = key.find_last_of(u'\\');
    return Hand(slash == std::u16string::npos ? m_key : StringObjectPtr(key.substr(slash + 1).c_str()), name);
  }
  HRESULT GetLibraryKey(IStringObject** key) override { return Hand(m_libraryKey, key); }
  HRESULT GetLibraryPath(IStringObject** path) override { return Hand(FullPath(m_libraryKey), path); }

 private:
  StringObjectPtr m_libraryKey;
};

// Consumes the creator's reference to entry whether or not the append succeeds, so callers can
// pass a new entry straight in. A null entry counts as a failed allocation.
HRESULT AppendEntry(ICollectionObject* collection, IQX_SourceControlMapEntry* entry) {
  if (!entry) return E_OUTOFMEMORY;
  HRESULT result = collection->Append(entry);
  entry->Release();
  return result;
}

}  // namespace

IQX_SourceControlMapEntry* CreateMapEntry(IStringObject* key, IStringObject* localRoot) {
  return new MapEntry(key, localRoot);
}

IQX_SourceControlMapEntry* CreateMapQXEntry(IStringObject* key, IStringObject* localRoot, IStringObject* libraryKey) {
  return new MapQXEntry(key, localRoot, libraryKey);
}

// Library-target map.

CQX_SourceControlQXMap::~CQX_SourceControlQXMap() { CloseSections(); }

HRESULT CQX_SourceControlQXMap::IsLibraryMap(LONG* isLibraryMap) {
  if (!isLibraryMap) return E_POINTER;
  *isLibraryMap = 1;
  return S_OK;
}

// When reading, S_OK is returned whatever the openings gave, which is why the methods below test
// the section pointers before using them.
HRESULT CQX_SourceControlQXMap::OpenSections() {
  HRESULT objects = OpenSection(u"Objects", &m_objects);
  HRESULT libraries = OpenSection(u"Libraries", &m_libraries);
  (void)objects;
  return m_writeFlag ? libraries : S_OK;
}

// Releases the sections before the base does its part. Clearing the fields makes a second call
// harmless, which matters because the destructor calls this as well.
HRESULT CQX_SourceControlQXMap::CloseSections() {
  if (m_objects) m_objects->Release();
  if (m_libraries) m_libraries->Release();
  m_objects = nullptr;
  m_libraries = nullptr;
  return CQX_SourceControlBaseMap::CloseSections();
}

// Takes over both references, even on failure, so the caller must not release them. Objects maps
// the object key to its library key, or to an empty text when there is none. The library key is
// also a value name in Libraries, which is what ListLibraries reads.
HRESULT CQX_SourceControlQXMap::AddObject(IStringObject* keyObject, IStringObject* libraryKeyObject) {
  StringObjectPtr key = Take(keyObject);
  StringObjectPtr libraryKey = Take(libraryKeyObject);
  if (!m_objects || !key.GetText()) return E_FAIL;
  HRESULT result = S_OK;
  if (!libraryKey.GetText()) {
    result = m_objects->SetValue(key.GetText(), u"");
  } else {
    result = m_objects->SetValue(key.GetText(), libraryKey.GetText());
    if (SUCCEEDED(result)) result = m_libraries ? m_libraries->SetValue(libraryKey.GetText(), u"") : E_FAIL;
  }
  // Marks the map as changed only after the writes needed for this object have succeeded.
  if (SUCCEEDED(result)) m_dirty = 1;
  return result;
}

// Deletes the object's own value only; the library key plays no part and Libraries is left as it
// is, since other objects may still name that library.
HRESULT CQX_SourceControlQXMap::RemoveObject(IStringObject* keyObject, IStringObject* libraryKeyObject) {
  StringObjectPtr key = Take(keyObject);
  // The unnamed holder dies at the end of this statement, which drops the reference the caller
  // handed in.
  Take(libraryKeyObject);
  if (!m_objects || !key.GetText()) return E_FAIL;
  HRESULT result = m_objects->DeleteValue(key.GetText());
  if (SUCCEEDED(result)) m_dirty = 1;
  return result;
}

// Walks all values and lets Compare decide equality, so the cost grows with the size of the map.
// An unknown key gives S_OK with a null libraryKey; callers must test the pointer, not just the
// result. E_FAIL means that the section is not open.
HRESULT CQX_SourceControlQXMap::FindObject(IStringObject* keyObject, IStringObject** libraryKey) {
  StringObjectPtr key = Take(keyObject);
  if (libraryKey) *libraryKey = nullptr;
  if (!m_objects) return E_FAIL;
  if (!key || !libraryKey) return S_OK;
  for (DWORD index = 0;; ++index) {
    StringObjectPtr name, data;
    if (FAILED(m_objects->EnumValue(index, name.Out(), data.Out()))) break;
    LONG different = 1;
    if (name && SUCCEEDED(name.Get()->Compare(key.Get(), &different)) && different == 0) {
      *libraryKey = data.Get();
      if (*libraryKey) (*libraryKey)->AddRef();
      break;
    }
  }
  return S_OK;
}

// Needs the sections open already, unlike ListLibraries, which opens the map itself. The first
// failing EnumValue ends the list, and *entries is set only once the collection is complete.
HRESULT CQX_SourceControlQXMap::EnumEntries(ICollectionObject** entries) {
  if (!entries) return E_POINTER;
  *entries = nullptr;
  if (!m_objects) return E_FAIL;
  InterfacePtr<ICollectionObject> collection;
  if (FAILED(ShrCollectionCreate(collection.Out())) || !collection) return E_OUTOFMEMORY;
  for (DWORD index = 0;; ++index) {
    StringObjectPtr name, data;
    if (FAILED(m_objects->EnumValue(index, name.Out(), data.Out()))) break;
    // The kind of entry depends on whether EnumValue returned a data object, not on the text in
    // it.
    IQX_SourceControlMapEntry* entry =
        data ? CreateMapQXEntry(name.Get(), m_localRoot, data.Get()) : CreateMapEntry(name.Get(), m_localRoot);
    if (HRESULT appended = AppendEntry(collection.Get(), entry); FAILED(appended)) return appended;
  }
  *entries = collection.Get();
  (*entries)->AddRef();
  return S_OK;
}

HRESULT CQX_SourceControlQXMap::ListLibraries(ICollectionObject** libraries) {
  if (!libraries) return E_POINTER;
  *libraries = nullptr;
  // The returned result tells only how the opening went. If the collection cannot be created,
  // *libraries stays null, so callers must check it too. Without a Libraries section the list is
  // empty.
  return ReadOpen([&] {
    InterfacePtr<ICollectionObject> collection;
    if (FAILED(ShrCollectionCreate(collection.Out())) || !collection) return;
    for (DWORD index = 0; m_libraries; ++index) {
      StringObjectPtr name;
      if (FAILED(m_libraries->EnumValue(index, name.Out(), nullptr))) break;
      collection->Append(name.Get());
    }
    *libraries = collection.Get();
    (*libraries)->AddRef();
  });
}

// Web map.

CQX_SourceControlWebMap::~CQX_SourceControlWebMap() { CloseSections(); }

HRESULT CQX_SourceControlWebMap::OpenSections() {
  HRESULT directories = OpenSection(u"Directories", &m_directories);
  return m_writeFlag ? directories : S_OK;
}

HRESULT CQX_SourceControlWebMap::CloseSections() {
  if (m_directories) m_directories->Release();
  m_directories = nullptr;
  return CQX_SourceControlBaseMap::CloseSections();
}

// Records the directory of the key, not the file: "site\pages\a.jsp" has its last backslash at
// index 10, so "site\pages" is stored. A key without a backslash fails. Returning early for a
// known directory leaves m_dirty untouched.
HRESULT CQX_SourceControlWebMap::AddObject(IStringObject* keyObject, IStringObject* libraryKeyObject) {
  StringObjectPtr key = Take(keyObject);
  Take(libraryKeyObject);
  std::u16string directory(text::View(key.GetText()));
  size_t slash = directory.find_last_of(u'\\');
  if (slash == std::u16string::npos || !m_directories) return E_FAIL;
  directory.resize(slash);
  StringObjectPtr present;
  // A directory recorded already is no change.
  if (SUCCEEDED(m_directories->QueryValue(directory.c_str(), present.Out()))) return S_OK;
  HRESULT result = m_directories->SetValue(directory.c_str(), u"");
  if (SUCCEEDED(result)) m_dirty = 1;
  return result;
}

// Does nothing but drop the two references: the directory stays recorded, since the map does not
// know which other files in it are still in use.
HRESULT CQX_SourceControlWebMap::RemoveObject(IStringObject* keyObject, IStringObject* libraryKeyObject) {
  Take(keyObject);
  Take(libraryKeyObject);
  return S_OK;
}

HRESULT CQX_SourceControlWebMap::FindObject(IStringObject* keyObject, IStringObject** libraryKey) {
  Take(keyObject);
  if (libraryKey) *libraryKey = nullptr;
  return S_OK;
}

// The map holds directories only, so the files come from source control: each directory that
// passes the filter is listed through the provider, and each file name becomes an entry. Without a
// connection or an open section the result is S_OK with an empty collection.
HRESULT CQX_SourceControlWebMap::EnumEntries(ICollectionObject** entries) {
  if (!entries) return E_POINTER;
  *entries = nullptr;
  InterfacePtr<ICollectionObject> collection;
  if (FAILED(ShrCollectionCreate(collection.Out())) || !collection) return E_OUTOFMEMORY;
  QX_SccConnection* state = nullptr;
  SMS_Connection* connection = m_client && SUCCEEDED(m_client->GetConnection(&state)) && state ? state->provider : nullptr;
  StringObjectPtr root = StringObjectPtr::Share(m_localRoot);
  LPCWSTR rootText = root.GetText() ? root.GetText() : u"";
  for (DWORD index = 0; m_directories; ++index) {
    StringObjectPtr directory;
    if (FAILED(m_directories->EnumValue(index, directory.Out(), nullptr))) break;
    if (!directory.GetText() || !ShrStrMatch(directory.GetText(), rootText)) continue;
    std::u16string full = FullPathOf(directory.GetText());
    // The array borrows the text of full, which therefore has to outlive the SMS_BuildList call.
    LPCWSTR names[] = {full.c_str()};
    ShrList* files = nullptr;
    if (!connection || !SMS_BuildList || !SMS_BuildList(connection, 1, names, kSmsListDirectories, nullptr, &files) ||
        !files)
      continue;
    for (ShrListNode* node = files->first; node; node = node->next) {
      auto* file = static_cast<SMS_ListItem*>(node->data);
      if (!file || !file->fileName) continue;
      StringObjectPtr key = StringObjectPtr::Adopt(MakeKey(file->fileName));
      if (key) AppendEntry(collection.Get(), CreateMapEntry(key.Get(), m_localRoot));
    }
    // The list is freed after the walk, because the loop reads the file names out of its nodes.
    if (SMS_FreeList) SMS_FreeList(connection, files);
  }
  *entries = collection.Get();
  (*entries)->AddRef();
  return S_OK;
}

// Factories.

HRESULT CreateQXMap(IUnknown*, IStringObject* path, IQX_SourceControl* client, IQX_SourceControlMap** out) {
  return MakeMap<CQX_SourceControlQXMap>(path, client, out);
}

HRESULT CreateWebMap(IUnknown*, IStringObject* path, IQX_SourceControl* client, IQX_SourceControlMap** out) {
  return MakeMap<CQX_SourceControlWebMap>(path, client, out);
}

// Reads the target's "type" value to choose the map: "web" and "jspweb", in any letter case, give
// the web map, and every other type gives the library map. A null path or a target that cannot be
// opened gives E_FAIL.
HRESULT CreateTargetMap(IUnknown* owner, IStringObject* targetPath, IQX_SourceControl* client,
                        IQX_SourceControlMap** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  StringObjectPtr path = StringObjectPtr::Share(targetPath);
  InterfacePtr<IShrKeyStore> target;
  if (!path.GetText() || FAILED(ShrKeyStoreOpen(path.GetText(), kMapReadAccess, target.Out())) || !target)
    return E_FAIL;
  // A target without a "type" line is a library target: the product writes none for those.
  StringObjectPtr type;
  // Only a missing value may pass as a library target; any other read error is returned, so that a
  // web target that could not be read does not get the wrong kind of map.
  if (HRESULT read = target->QueryValue(u"type", type.Out());
      FAILED(read) && read != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
    return read;
  LPCWSTR kind = type.GetText() ? type.GetText() : u"";
  if (text::EqualNoCase(kind, u"web") || text::EqualNoCase(kind, u"jspweb"))
    return CreateWebMap(owner, targetPath, client, out);
  return CreateQXMap(owner, targetPath, client, out);
}

// C linkage and default visibility let other modules find this entry point by its plain name.
extern "C" __attribute__((visibility("default"))) HRESULT SCC_CreateTargetMap(IUnknown* owner,
                                                                           IStringObject* targetPath,
                                                                           IQX_SourceControl* client,
                                                                           IQX_SourceControlMap** out) {
  return CreateTargetMap(owner, targetPath, client, out);
}
