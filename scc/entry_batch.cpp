// entry_batch.cpp - one library's entries of a painter add or remove, recorded in the library's map, which
// is opened for writing once and checked in once.
#include <new>

#include "entrydialogs/records/entry_records.h"
#include "framework/holders/string_object_ptr.h"
#include "scc/map_cache.h"

// Keeps one library map open across many adds and removes. Construction only copies the path and
// creates the lists; Open fetches the map from the client and opens it, and until that succeeds
// adds and removes answer E_FAIL. Close ends the session and lets the map go, and the destructor
// calls it too. The record list is separate from the map and feeds the path array of
// GetHandleArray.
CQX_SccEntryBatch::CQX_SccEntryBatch(IUnknown* owner, ShrPool* heap, IQX_SourceControl* client, LPCWSTR targetPath)
    : m_owner(owner), m_heap(heap), m_client(client) {
  if (targetPath) m_targetPath = ShrHeapStrDup(m_heap, targetPath, 0);
  m_records = ShrListCreate(m_heap, 0);
  m_items = ShrListCreate(m_heap, 0);
}

CQX_SccEntryBatch::~CQX_SccEntryBatch() {
  Close();
  ShrHeapFree(m_heap, m_libraryPath);
  ShrHeapFree(m_heap, m_targetPath);
  // The handle array only borrows its strings from these records, so below it is freed as a bare
  // array.
  if (m_records) PL_UtilFreeRecordList(m_heap, m_records);
  ShrFree(m_handles);
  if (m_items) ShrListDestroy(m_items);
}

// Frees the previous copy, so a pointer obtained from LibraryPath is no longer valid after this
// call.
void CQX_SccEntryBatch::SetLibraryPath(LPCWSTR path) {
  ShrHeapFree(m_heap, m_libraryPath);
  m_libraryPath = path ? ShrHeapStrDup(m_heap, path, 0) : nullptr;
}

LPCWSTR CQX_SccEntryBatch::LibraryPath() { return m_libraryPath ? m_libraryPath : u""; }

// Repeated calls answer 1 without opening again, so a single Close matches them. If opening fails,
// the map is kept and the next call tries it again.
LONG CQX_SccEntryBatch::Open() {
  if (m_open) return 1;
  if (!m_map && m_client && m_targetPath) {
    StringObjectPtr path(m_targetPath);
    if (path) m_client->GetTargetMap(m_owner, path.Get(), kMapCacheLibraryMap, &m_map);
  }
  if (m_map && SUCCEEDED(m_map->Open(m_owner, 1))) m_open = 1;
  return m_open;
}

HRESULT CQX_SccEntryBatch::AddEntries(IUnknown* item, IUnknown* host) {
  return m_map && m_open ? m_map->AddItem(item, host) : E_FAIL;
}

HRESULT CQX_SccEntryBatch::RemoveEntries(IUnknown* item, IUnknown* host) {
  return m_map && m_open ? m_map->RemoveItem(item, host) : E_FAIL;
}

// The array is built on the first call that finds records and then kept: with three records at
// that time it stays at three, even if a fourth is added later. The array and its strings belong
// to the batch, so the caller must not free them.
LONG CQX_SccEntryBatch::GetHandleArray(LPCWSTR** paths) {
  if (!m_records) {
    if (paths) *paths = m_handles;
    return 0;
  }
  const LONG count = static_cast<LONG>(ShrListCount(m_records));
  if (count > 0 && !m_handles) {
    m_handles = static_cast<LPCWSTR*>(ShrAlloc(sizeof(LPCWSTR) * static_cast<size_t>(count)));
    if (m_handles) {
      LONG i = 0;
      for (ShrListNode* node = m_records->first; node && i < count; node = node->next)
        m_handles[i++] = static_cast<SccFileRecord*>(node->data)->fullPath;
      m_handleCount = i;
    }
  }
  if (paths) *paths = m_handles;
  return m_handles ? m_handleCount : 0;
}

// The open flag goes with the map, so that a later Open opens the map again instead of answering 1 for a
// batch whose adds and removes would all fail.
void CQX_SccEntryBatch::Close() {
  // Makes a second call harmless, such as the destructor's after an explicit Close.
  if (!m_map) return;
  if (m_open) m_map->Close(1);
  m_open = 0;
  m_map->Release();
  m_map = nullptr;
}

// Requires an object made with new, as SCC_CreateEntryBatch does; the pointer is dead afterwards.
void CQX_SccEntryBatch::Destroy() { delete this; }

extern "C" __attribute__((visibility("default"))) SCC_EntryBatch* SCC_CreateEntryBatch(IUnknown* host, ShrPool* pool,
                                                                                   IQX_SourceControl* client,
                                                                                   LPCWSTR mapPath) {
  // Returns null when memory runs out. The map is not opened yet; the caller does that with Open.
  return new (std::nothrow) CQX_SccEntryBatch(host, pool, client, mapPath);
}
