// lists.h - the IDE's singly linked list of caller data.
#pragma once

#include <windows.h>

#include "qxshr190/memory.h"

// Callers walk the nodes themselves from first; the list never owns the data unless ShrListDestroyAll is
// asked to free it.
struct ShrListNode {
  ShrListNode* next;
  void* data;
};

struct ShrList {
  ShrListNode* first;
  ShrListNode* last;
  ShrListNode* cursor;    // the node ShrListNext gave last; null before the first
  ShrListNode* previous;  // the node before the cursor, when known
  ShrPool* pool;          // nodes, and with ShrListDestroyAll the data, belong to it
  ULONG count;
};

// Puts a node the caller placed at the end of the list, holding data.
inline void ShrListLink(ShrList* list, ShrListNode* node, void* data) {
  node->next = nullptr;
  node->data = data;
  if (list->last)
    list->last->next = node;
  else
    list->first = node;
  list->last = node;
  ++list->count;
}

// Returns -1, 0 or 1 for two data pointers.
typedef int (*ShrListCompare)(void* a, void* b);

SHRAPI ShrList* ShrListCreate(ShrPool* pool, DWORD flags);
// The new last node, or null.
SHRAPI ShrListNode* ShrListAppend(ShrList* list, void* data);
// Moves the cursor to the next node and gives its data; at the end gives null and puts the cursor back
// before the first node.
SHRAPI void* ShrListNext(ShrList* list);
// Takes the cursor's node out and gives its data; the next ShrListNext gives the node after it.
SHRAPI void* ShrListRemoveCurrent(ShrList* list);
// Ascending and stable; the cursor goes back before the first node.
SHRAPI void ShrListSort(ShrList* list, ShrListCompare compare);
SHRAPI ULONG ShrListCount(ShrList* list);
// Frees the nodes and the list; null is fine.
SHRAPI void ShrListDestroy(ShrList* list);
// Also frees each node's data into the list's pool.
SHRAPI void ShrListDestroyAll(ShrList* list);
