// entry_records.h - making and freeing library entry records, and the listing line the extended directory
// walk writes for one entry.
#pragma once

#include <qxshr190/library.h>
#include <qxsys190/context.h>
#include <windows.h>

#include "framework/utilities/lib_entry_record.h"

// A new record from the context's pool, linked to the given record (not owned), or null when the pool is
// out of memory (nothing is kept then). Only the name is required.
extern "C" __attribute__((visibility("default"))) LibEntryRecord* PL_UtilEntryAdd(
    IdeContext* context, LibEntryRecord* link, LONG kindCode, LPCWSTR name, LPCWSTR key, LPCWSTR column1,
    LPCWSTR column2, LPCWSTR comment, LONG depth, LPCWSTR column3);

// Frees the record, its texts and its children; never follows the link. With removeRows, each descendant's
// row of the list box listWindow (rows carry the records as item data) goes too. Null records are ignored.
void PL_UtilFreeEntryTree(HWND listWindow, IdeContext* context, LibEntryRecord* record, LONG removeRows);
// Frees only the record's children, as above, and clears its children list.
void PL_UtilFreeEntryChildren(HWND listWindow, IdeContext* context, LibEntryRecord* record, LONG removeRows);

// PL_UtilFreeEntryTree without a list box.
extern "C" __attribute__((visibility("default"))) void PL_UtilEntryDelete(IdeContext* context, LibEntryRecord* record,
                                                                         LONG flag);

// Lists the painter hands over, freed item by item and then destroyed (a null list too): import items of
// two texts (into the context's pool), record items of five words (three texts, two blocks) and items that
// are one block (into the pool given). Null words are skipped.
extern "C" __attribute__((visibility("default"))) void PL_UtilDeleteImpList(IdeContext* context, ShrList* list);
void PL_UtilFreeRecordList(ShrPool* pool, ShrList* list);
// Appends the item to a list of the two kinds above with node, room inside the item's own block: a list of
// thousands then takes no block per item of its own. The node goes with its item; such a list is freed only
// by the two functions above, and never sorted (a sort moves items between nodes).
void PL_UtilAppendWithNode(ShrList* list, void* item, ShrListNode* node);
void PL_UtilFreeBlockList(ShrPool* pool, ShrList* list);

// The callback of ShrLibraryListEntriesEx (context: an EntryListContext): adds the entry's listing line,
// "<kind letter><name> (<mark>) (<size>) <date> <time> <comment>", to the context's list box. The answer, 1
// when the line was added, is there only to fit the walk's callback type.
extern "C" __attribute__((visibility("default"))) int PL_UtilLibEntryListExt(const ShrEntryListRecordEx* entry,
                                                                             void* context);

namespace qxlib {

// Where records take and give back their blocks; by default the pool's own functions. Tests put a counting
// allocator here; null restores the default.
struct EntryRecordMemory {
  void* (*allocate)(ShrPool* pool, SIZE_T size);
  void (*release)(ShrPool* pool, void* block);
};
void SetEntryRecordMemory(const EntryRecordMemory* memory);

}  // namespace qxlib
