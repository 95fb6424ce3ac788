// map_cache.h - the client's maps by path, and the entry batch through which the painter's add and remove
// commands record a library's entries in its map. Bodies: scc/map_cache.cpp, scc/entry_batch.cpp.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <vector>

#include "framework/utilities/source_control_map.h"

class SCC_PainterView;

// Flags of the cache: add (else remove); library-target map (else web map).
inline constexpr LONG kMapCacheAdd = 0x1;
inline constexpr LONG kMapCacheLibraryMap = 0x4;

class SCC_MapCache {
 public:
  SCC_MapCache();
  ~SCC_MapCache();
  SCC_MapCache(const SCC_MapCache&) = delete;
  SCC_MapCache& operator=(const SCC_MapCache&) = delete;

  // The map cached under the path text exactly as given (letter case aside), made on first request.
  HRESULT GetTargetMap(IUnknown* owner, IStringObject* path, LONG flags, IQX_SourceControlMap** out);
  // Each item's map (a library entry's: its library's ".qxg") opened for writing, the item added or removed.
  HRESULT UpdateItemMaps(IUnknown* owner, SCC_PainterView* view, IEnumObjects* items, LONG flags);
  // 1 when a map was found or made.
  LONG UpdateItemMap(IUnknown* owner, LPCWSTR mapPath, IUnknown* item, LONG flags);
  // Closes every cached map; the first failure is returned.
  HRESULT CloseAllMaps(LONG commit);

 private:
  IKeyedCollectionObject* m_table = nullptr;
};

// The painter's batch of one library's entries (SCC_EntryBatch, framework/utilities/source_control_client.h).
class CQX_SccEntryBatch final : public SCC_EntryBatch {
 public:
  CQX_SccEntryBatch(IUnknown* owner, ShrPool* heap, IQX_SourceControl* client, LPCWSTR targetPath);

  void SetLibraryPath(LPCWSTR path) override;
  LPCWSTR LibraryPath() override;
  ShrList* RecordList() override { return m_records; }
  ShrList* ItemList() override { return m_items; }
  LONG Open() override;
  LONG GetHandleArray(LPCWSTR** paths) override;
  HRESULT AddEntries(IUnknown* item, IUnknown* host) override;
  HRESULT RemoveEntries(IUnknown* item, IUnknown* host) override;
  void Close() override;
  void Destroy() override;

 private:
  ~CQX_SccEntryBatch();

  IUnknown* m_owner;
  ShrPool* m_heap;
  IQX_SourceControl* m_client;
  IQX_SourceControlMap* m_map = nullptr;
  LPCWSTR* m_handles = nullptr;
  LONG m_handleCount = 0;
  LONG m_open = 0;
  LPWSTR m_libraryPath = nullptr;
  LPWSTR m_targetPath = nullptr;
  ShrList* m_records = nullptr;
  ShrList* m_items = nullptr;
};
