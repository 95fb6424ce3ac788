// browser_history.h - CUB_BrowserHistory: the root item a browser shows now and the root items it has shown,
// in the order they were first shown. Back and Forward step to the neighbours of the current item in that
// list; the list is not a stack, so stepping back and opening another item keeps every entry.
#pragma once

#include <windows.h>

#include <qxshr190.h>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/list_object_ptr.h"

class CUB_BrowserHistory {
 public:
  // Items are told apart by identity, so the history needs no more of them than IUnknown.
  using Item = IUnknown;

  // No current item; a new empty list (none when the collection cannot be made).
  CUB_BrowserHistory() = default;
  CUB_BrowserHistory(const CUB_BrowserHistory&) = delete;
  CUB_BrowserHistory& operator=(const CUB_BrowserHistory&) = delete;
  virtual ~CUB_BrowserHistory();

  // Empties the list and forgets the current item.
  void Reset();
  // The item shown now, with a reference of the history's own.
  void SetCurrent(Item* item);
  // Lists the item after the others unless it is listed already.
  void Add(Item* item);

  // The entry before / after the item in the list, skipping the item itself; null when there is none.
  // The answer is borrowed: it stays valid while the list holds it.
  Item* FindPrevious(Item* item) const;
  Item* FindNext(Item* item) const;
  Item* GetPrevious() const { return FindPrevious(m_current.Get()); }
  Item* GetNext() const { return FindNext(m_current.Get()); }

  // Whether there is a step back / forward: E_INVALIDARG for a missing out, E_FAIL without a current item;
  // else S_OK with *can 0 and *item null, or *can 1 and *item the neighbour with a reference for the caller.
  HRESULT CanGoBackImpl(BOOL* can, Item** item) const;
  HRESULT CanGoForwardImpl(BOOL* can, Item** item) const;

  Item* Current() const { return m_current.Get(); }
  ICollectionObject* Entries() const { return m_entries.Get(); }

 private:
  HRESULT AnswerNeighbour(Item* neighbour, BOOL* can, Item** item) const;

  InterfacePtr<Item> m_current;
  ListObjectPtr m_entries;
};
