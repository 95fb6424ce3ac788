// map_cache.cpp - the client's maps by path, and the client's three map slots that forward to them.
#include "scc/map_cache.h"

#include <new>
#include <string>

#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/item_utilities.h"
#include "scc/painter_view.h"
#include "scc/source_control.h"
#include "scc/source_control_map.h"

namespace {

// Keeps one table of map objects keyed by map file path and records added or removed items in
// them. MapLookupForItem asks the painter for its active view; UpdateItemMaps then works out a
// library or target path for the items it can place, and UpdateItemMap fetches the map through
// GetTargetMap, opens it and edits it. MapLookup closes the maps with the caller's commit value,
// so it has to run after the updates.
constexpr size_t kMapPathCapacity = 512;

// The map file of a library or target path, as the cache keys it.
std::u16string MapPathFrom(std::u16string path) {
  // A path of 600 characters is cut to its first 511, which leaves room for a terminator within
  // the capacity.
  if (path.size() > kMapPathCapacity - 1) path.resize(kMapPathCapacity - 1);
  return qxlib::MapFilePathOf(path);
}

// The file of the target the item utilities found.
std::u16string TargetFilePathOf(IUnknown* object) {
  InterfacePtr<IQX_Target> target;
  StringObjectPtr path;
  if (FAILED(object->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()))) || !target ||
      FAILED(target->GetPath(path.Out())))
    return {};
  return std::u16string(text::View(path.GetText()));
}

}  // namespace

SCC_MapCache::SCC_MapCache() : m_table(ShrObjectTableCreate(101, kShrKeysIgnoreCase)) {}

SCC_MapCache::~SCC_MapCache() {
  // Only the table is released here; Close is not called on the maps, so CloseAllMaps has to run
  // first for edits to be committed.
  if (m_table) m_table->Release();
}

HRESULT SCC_MapCache::GetTargetMap(IUnknown* owner, IStringObject* path, LONG flags, IQX_SourceControlMap** out) {
  if (!owner || !path || !m_table || !out) return E_FAIL;
  *out = nullptr;
  InterfacePtr<IUnknown> cached;
  HRESULT looked = m_table->Lookup(path, cached.Out());
  // A hit ignores the flags: the kind of map was settled by the call that first made it under this
  // path.
  if (SUCCEEDED(looked) && cached)
    return cached->QueryInterface(IID_IQX_SourceControlMap, reinterpret_cast<void**>(out));
  InterfacePtr<IQX_SourceControl> client;
  // Without a client the lookup's own result goes back, which can be a success with a null map, so
  // callers test the map as well.
  if (!QX_GetSourceControl || FAILED(QX_GetSourceControl(owner, client.Out())) || !client) return looked;
  HRESULT made = (flags & kMapCacheLibraryMap) ? CreateQXMap(owner, path, client.Get(), out)
                                               : CreateWebMap(owner, path, client.Get(), out);
  if (*out) {
    HRESULT inserted = m_table->Insert(path, *out);
    // CloseAllMaps could not reach a map missing from the table, so a failed insert gives the new
    // map up.
    if (FAILED(inserted)) {
      (*out)->Release();
      *out = nullptr;
      return inserted;
    }
  }
  return made;
}

LONG SCC_MapCache::UpdateItemMap(IUnknown* owner, LPCWSTR mapPath, IUnknown* item, LONG flags) {
  if (!owner || !m_table) return 0;
  StringObjectPtr path(mapPath);
  InterfacePtr<IQX_SourceControlMap> map;
  if (!path || FAILED(GetTargetMap(owner, path.Get(), flags, map.Out())) || !map) return 0;
  // A failed open leaves the item unrecorded, yet the answer stays 1, since it speaks only of
  // obtaining the map.
  if (SUCCEEDED(map->Open(owner, 1))) {
    if (flags & kMapCacheAdd)
      map->AddItem(item, owner);
    else
      map->RemoveItem(item, owner);
  }
  // The map stays open: CloseAllMaps commits it.
  return 1;
}

HRESULT SCC_MapCache::UpdateItemMaps(IUnknown* owner, SCC_PainterView* view, IEnumObjects* items, LONG flags) {
  if (!owner || !view || !items || !m_table) return S_OK;
  items->Reset();
  for (;;) {
    InterfacePtr<IUnknown> item;
    ULONG fetched = 0;
    if (items->Next(1, item.Out(), &fetched) != S_OK || !item) break;
    if (!view->SccHasBrowser() || view->SccItemKind(item.Get()) != SccViewItem::kOther) continue;
    if (qxlib::ItemUtilities::IsLibraryEntryType(item.Get())) {
      std::u16string name, libraryPath;
      if (!view->SccEntryOf(item.Get(), name, libraryPath)) continue;
      // An entry always goes to its library's map, whatever kind the caller asked for.
      if (!libraryPath.empty())
        UpdateItemMap(owner, MapPathFrom(libraryPath).c_str(), item.Get(), flags | kMapCacheLibraryMap);
      continue;
    }
    if (!view->SccContext()) continue;
    qxlib::ItemUtilities utilities(view->SccContext(), view->SccHost());
    InterfacePtr<IUnknown> target;
    BOOL found = utilities.FindItemByPath(item.Get(), target.Out());
    if (!found) {
      // Emptied so that nothing left by the failed first search can pass for the second one's
      // target.
      target.Reset();
      found = utilities.FindTargetOfItem(item.Get(), target.Out());
    }
    if (!found || !target) continue;
    std::u16string targetPath = TargetFilePathOf(target.Get());
    if (!targetPath.empty()) UpdateItemMap(owner, MapPathFrom(targetPath).c_str(), item.Get(), flags);
  }
  return S_OK;
}

HRESULT SCC_MapCache::CloseAllMaps(LONG commit) {
  if (!m_table) return E_FAIL;
  InterfacePtr<IEnumObjects> maps;
  if (FAILED(m_table->Enumerate(maps.Out())) || !maps) return E_FAIL;
  HRESULT first = S_OK;
  for (;;) {
    InterfacePtr<IUnknown> object;
    ULONG fetched = 0;
    if (maps->Next(1, object.Out(), &fetched) != S_OK || !object) break;
    InterfacePtr<IQX_SourceControlMap> map;
    if (FAILED(object->QueryInterface(IID_IQX_SourceControlMap, reinterpret_cast<void**>(map.Out()))) || !map) continue;
    // Every map is closed: one that failed must not leave the others checked out.
    HRESULT closed = map->Close(commit);
    if (FAILED(closed) && SUCCEEDED(first)) first = closed;
  }
  // Closed maps stay in the table, so a later update finds the same object and opens it again.
  return first;
}

// The client's map slots.

SCC_MapCache* CQX_SourceControl::MapCache() {
  if (!m_mapCache) m_mapCache = new (std::nothrow) SCC_MapCache();
  return m_mapCache;
}

void CQX_SourceControl::DestroyMapCache() {
  SCC_MapCache* cache = m_mapCache;
  // Cleared before the delete, so code that runs while the cache lets go of its table cannot reach
  // a half-destroyed object.
  m_mapCache = nullptr;
  delete cache;
}

HRESULT CQX_SourceControl::GetTargetMap(IUnknown* owner, IStringObject* path, LONG flags, IQX_SourceControlMap** out) {
  SCC_MapCache* cache = MapCache();
  if (!cache) {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  return cache->GetTargetMap(owner, path, flags, out);
}

HRESULT CQX_SourceControl::MapLookupForItem(IUnknown* owner, IEnumObjects* items, LONG flags) {
  if (!owner || !items) return E_FAIL;
  SCC_PainterView* view = nullptr;
  HRESULT asked = qxlib::ActivePainterView(owner, &view);
  if (FAILED(asked)) return asked;
  SCC_MapCache* cache = MapCache();
  // The view is null here when the painter has none active; UpdateItemMaps then changes nothing
  // and answers S_OK.
  return cache ? cache->UpdateItemMaps(owner, view, items, flags) : E_FAIL;
}

HRESULT CQX_SourceControl::MapLookup(LONG commit) {
  SCC_MapCache* cache = MapCache();
  return cache ? cache->CloseAllMaps(commit) : E_FAIL;
}
