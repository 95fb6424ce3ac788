// list.cpp - the IDE's singly linked list of caller data.
#include <algorithm>
#include <new>
#include <vector>

#include "qxshr190/lists.h"

namespace {

// Walks from the head, so the cost grows with the list. Null means that the node is the first; a
// node that is not in the list would give the last one.
ShrListNode* NodeBefore(ShrList* list, ShrListNode* node) {
  ShrListNode* before = nullptr;
  for (ShrListNode* walk = list->first; walk && walk != node; walk = walk->next) before = walk;
  return before;
}

void FreeNodes(ShrList* list, bool freeData) {
  for (ShrListNode* node = list->first; node;) {
    // Read before the node is freed, as the link goes with it.
    ShrListNode* next = node->next;
    if (freeData) ShrHeapFree(list->pool, node->data);
    ShrHeapFree(list->pool, node);
    node = next;
  }
}

}  // namespace

// The pool is kept in the list: its nodes are taken from it and go back to it.
SHRAPI ShrList* ShrListCreate(ShrPool* pool, DWORD) {
  auto* list = static_cast<ShrList*>(ShrHeapAlloc(pool, sizeof(ShrList), 0));
  if (list) list->pool = pool;
  return list;
}

// On null nothing was linked, and the data is still the caller's to free.
SHRAPI ShrListNode* ShrListAppend(ShrList* list, void* data) {
  if (!list) return nullptr;
  auto* node = static_cast<ShrListNode*>(ShrHeapAlloc(list->pool, sizeof(ShrListNode), 0));
  if (!node) return nullptr;
  ShrListLink(list, node, data);
  return node;
}

// Steps the cursor and returns its data. Past the end the cursor is null again, so a list of A and
// B gives A, B, null, then A once more. A node holding null data looks the same as the end.
SHRAPI void* ShrListNext(ShrList* list) {
  if (!list) return nullptr;
  ShrListNode* next = list->cursor ? list->cursor->next : list->first;
  list->previous = next ? list->cursor : nullptr;
  list->cursor = next;
  return next ? next->data : nullptr;
}

// Unlinks the node at the cursor and hands its data back unfreed. The cursor steps back to the
// node before: with A, B, C and the cursor on B, the next ShrListNext gives C. After the first
// node is removed the cursor is null, and the walk goes on from the new head.
SHRAPI void* ShrListRemoveCurrent(ShrList* list) {
  if (!list || !list->cursor) return nullptr;
  ShrListNode* node = list->cursor;
  // The remembered neighbour is only trusted when it still points at the cursor.
  ShrListNode* before = list->previous && list->previous->next == node ? list->previous : NodeBefore(list, node);
  if (before)
    before->next = node->next;
  else
    list->first = node->next;
  // Becomes null when the only node goes.
  if (list->last == node) list->last = before;
  list->cursor = before;
  list->previous = nullptr;
  --list->count;
  void* data = node->data;
  ShrHeapFree(list->pool, node);
  return data;
}

// Reorders the data pointers and leaves the nodes linked as they are, so a node kept from
// ShrListAppend may hold other data afterwards. Items that compare equal keep their order.
SHRAPI void ShrListSort(ShrList* list, ShrListCompare compare) {
  if (!list || !compare) return;
  try {
    std::vector<void*> data;
    data.reserve(list->count);
    for (ShrListNode* node = list->first; node; node = node->next) data.push_back(node->data);
    std::stable_sort(data.begin(), data.end(), [compare](void* a, void* b) { return compare(a, b) < 0; });
    size_t i = 0;
    for (ShrListNode* node = list->first; node; node = node->next) node->data = data[i++];
  } catch (const std::bad_alloc&) {
    return;  // left as it was
  }
  // The walk starts over, since the old position means nothing in the new order.
  list->cursor = nullptr;
  list->previous = nullptr;
}

SHRAPI ULONG ShrListCount(ShrList* list) { return list ? list->count : 0; }

// Frees the nodes and the list; the data stays with the caller.
SHRAPI void ShrListDestroy(ShrList* list) {
  if (!list) return;
  FreeNodes(list, false);
  ShrHeapFree(list->pool, list);
}

// Frees the data as well, so each item must come from the list's own pool.
SHRAPI void ShrListDestroyAll(ShrList* list) {
  if (!list) return;
  FreeNodes(list, true);
  ShrHeapFree(list->pool, list);
}
