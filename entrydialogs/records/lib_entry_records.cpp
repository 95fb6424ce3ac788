// lib_entry_records.cpp - entry records: made with their texts from the context's pool, freed with their
// children and, on request, with their rows in an owner-drawn list box.
#include "entrydialogs/records/entry_records.h"

#include <new>
#include <string_view>
#include <utility>

namespace {

void* EntryPoolAllocate(ShrPool* pool, SIZE_T size) { return ShrHeapAlloc(pool, size, 0); }
void EntryPoolRelease(ShrPool* pool, void* block) { ShrHeapFree(pool, block); }

constexpr qxlib::EntryRecordMemory kEntryPoolMemory = {EntryPoolAllocate, EntryPoolRelease};
const qxlib::EntryRecordMemory* g_entryMemory = &kEntryPoolMemory;

ShrPool* EntryPoolOf(IdeContext* context) { return context ? context->pool : nullptr; }

// Frees what a half-made record took; every field is null until its block was taken.
class EntryRecordBuilder {
 public:
  explicit EntryRecordBuilder(ShrPool* pool) : m_pool(pool) {}
  ~EntryRecordBuilder() {
    if (!m_record) return;
    for (LPWSTR text : {m_record->column1, m_record->column3, m_record->name, m_record->key, m_record->comment,
                        m_record->column2, m_record->entryText})
      g_entryMemory->release(m_pool, text);
    g_entryMemory->release(m_pool, m_record);
  }
  EntryRecordBuilder(const EntryRecordBuilder&) = delete;
  EntryRecordBuilder& operator=(const EntryRecordBuilder&) = delete;

  LibEntryRecord* Begin() {
    void* block = g_entryMemory->allocate(m_pool, sizeof(LibEntryRecord));
    if (block) m_record = new (block) LibEntryRecord{};
    return m_record;
  }
  // The text followed by the blanks; false when out of memory.
  bool Copy(LPWSTR& field, std::u16string_view text, size_t blanks) {
    size_t length = text.size() + blanks;
    auto* copy = static_cast<LPWSTR>(g_entryMemory->allocate(m_pool, (length + 1) * sizeof(WCHAR)));
    if (!copy) return false;
    text.copy(copy, text.size());
    for (size_t i = text.size(); i < length; ++i) copy[i] = u' ';
    copy[length] = 0;
    field = copy;
    return true;
  }
  bool CopyIfGiven(LPWSTR& field, LPCWSTR text, size_t blanks) { return !text || Copy(field, text, blanks); }
  LibEntryRecord* Release() { return std::exchange(m_record, nullptr); }

 private:
  ShrPool* m_pool;
  LibEntryRecord* m_record = nullptr;
};

void RemoveEntryRow(HWND listWindow, const LibEntryRecord* record) {
  // Without strings, an owner-drawn list box finds a row by its item data.
  LRESULT row = SendMessageW(listWindow, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(record));
  if (row != LB_ERR) SendMessageW(listWindow, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) LibEntryRecord* PL_UtilEntryAdd(
    IdeContext* context, LibEntryRecord* link, LONG kindCode, LPCWSTR name, LPCWSTR key, LPCWSTR column1,
    LPCWSTR column2, LPCWSTR comment, LONG depth, LPCWSTR column3) {
  EntryRecordBuilder builder(EntryPoolOf(context));
  LibEntryRecord* record = builder.Begin();
  if (!record) return nullptr;
  record->link = link;
  record->kindCode = kindCode;
  record->depth = depth;
  if (!builder.CopyIfGiven(record->column1, column1, 2) || !builder.CopyIfGiven(record->column3, column3, 2) ||
      !builder.Copy(record->name, text::View(name), 0) || !builder.CopyIfGiven(record->key, key, 0) ||
      !builder.CopyIfGiven(record->comment, comment, 0) || !builder.CopyIfGiven(record->column2, column2, 1) ||
      !builder.Copy(record->entryText, {}, 0))
    return nullptr;
  if (record->key) CharLowerW(record->key);
  return builder.Release();
}

void PL_UtilFreeEntryTree(HWND listWindow, IdeContext* context, LibEntryRecord* record, LONG removeRows) {
  if (!record) return;
  ShrPool* pool = EntryPoolOf(context);
  for (LPWSTR text : {record->column1, record->column3, record->comment, record->name, record->key, record->column2,
                      record->extraText, record->entryText})
    g_entryMemory->release(pool, text);
  PL_UtilFreeEntryChildren(listWindow, context, record, removeRows);
  g_entryMemory->release(pool, record);
}

void PL_UtilFreeEntryChildren(HWND listWindow, IdeContext* context, LibEntryRecord* record, LONG removeRows) {
  if (!record || !record->children) return;
  ShrList* children = record->children;
  children->cursor = nullptr;  // from the first node, wherever an earlier walk stopped
  children->previous = nullptr;
  while (auto* child = static_cast<LibEntryRecord*>(ShrListNext(children))) {
    if (removeRows && listWindow) RemoveEntryRow(listWindow, child);
    PL_UtilFreeEntryTree(listWindow, context, child, removeRows);
    ShrListRemoveCurrent(children);
  }
  ShrListDestroy(children);
  record->children = nullptr;
}

namespace qxlib {

void SetEntryRecordMemory(const EntryRecordMemory* memory) { g_entryMemory = memory ? memory : &kEntryPoolMemory; }

}  // namespace qxlib

extern "C" __attribute__((visibility("default"))) void PL_UtilEntryDelete(IdeContext* context, LibEntryRecord* record,
                                                                         LONG) {
  PL_UtilFreeEntryTree(nullptr, context, record, 0);
}

namespace {

// Frees each item's owned words in the order given, then the item, then the list. Each node is taken out
// before its item goes: a node may lie in its item's block (PL_UtilAppendWithNode), where the list's pool
// does not free it and the item takes it along.
template <size_t N>
void FreeItemList(ShrPool* pool, ShrList* list, const int (&order)[N]) {
  if (list) {
    list->cursor = nullptr;
    list->previous = nullptr;
    while (auto* item = static_cast<void**>(ShrListNext(list))) {
      ShrListRemoveCurrent(list);
      for (int word : order) g_entryMemory->release(pool, item[word]);
      g_entryMemory->release(pool, item);
    }
  }
  ShrListDestroy(list);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void PL_UtilDeleteImpList(IdeContext* context, ShrList* list) {
  static constexpr int kImportWords[] = {0, 1};
  FreeItemList(EntryPoolOf(context), list, kImportWords);
}

void PL_UtilFreeRecordList(ShrPool* pool, ShrList* list) {
  // Three texts, then the two blocks, the fifth word before the fourth.
  static constexpr int kRecordWords[] = {0, 1, 2, 4, 3};
  FreeItemList(pool, list, kRecordWords);
}

void PL_UtilAppendWithNode(ShrList* list, void* item, ShrListNode* node) { ShrListLink(list, node, item); }

void PL_UtilFreeBlockList(ShrPool* pool, ShrList* list) {
  if (list) {
    list->cursor = nullptr;
    list->previous = nullptr;
    while (void* block = ShrListNext(list)) {
      g_entryMemory->release(pool, block);
      ShrListRemoveCurrent(list);
    }
  }
  ShrListDestroy(list);
}
