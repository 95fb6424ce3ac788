// browser_history.cpp - the visited roots of a browser and the steps back and forward between them.
#include "framework/history/browser_history.h"

// Keeps the visited items in a list and the current item beside it, and finds the steps back and
// forward by walking the list to the current item's neighbours. SetCurrent does not list the item:
// one that was not added as well has no neighbours, as both walks reach the end and answer null.
CUB_BrowserHistory::~CUB_BrowserHistory() {
  m_entries.Op16();
  m_current.Reset();
}

void CUB_BrowserHistory::Reset() {
  m_entries.Op16();
  m_current.Reset();
}

void CUB_BrowserHistory::SetCurrent(Item* item) { m_current.AssignRaw(item); }

void CUB_BrowserHistory::Add(Item* item) {
  if (!item || !m_entries) return;
  // A listed item keeps its first place: with A, B, C listed, adding A again changes nothing, so C
  // still steps back to B.
  if (m_entries.Get()->Find(item) == S_OK) return;
  m_entries.Append(item);
}

CUB_BrowserHistory::Item* CUB_BrowserHistory::FindPrevious(Item* item) const {
  InterfacePtr<IEnumObjects> entries;
  if (!item || !m_entries || FAILED(m_entries.Get()->Enumerate(entries.Out())) || !entries) return nullptr;
  Item* previous = nullptr;
  for (;;) {
    InterfacePtr<IUnknown> entry;
    if (entries->Next(1, entry.Out(), nullptr) != S_OK) return nullptr;
    if (entry.Get() == item && previous && previous != item) return previous;
    // The holder drops its reference when this pass ends; the pointer stays valid because the list
    // holds its own.
    previous = entry.Get();
  }
}

CUB_BrowserHistory::Item* CUB_BrowserHistory::FindNext(Item* item) const {
  InterfacePtr<IEnumObjects> entries;
  if (!item || !m_entries || FAILED(m_entries.Get()->Enumerate(entries.Out())) || !entries) return nullptr;
  bool seen = false;
  for (;;) {
    InterfacePtr<IUnknown> entry;
    if (entries->Next(1, entry.Out(), nullptr) != S_OK) return nullptr;
    if (entry.Get() == item) {
      seen = true;
    } else if (seen) {
      return entry.Get();
    }
  }
}

HRESULT CUB_BrowserHistory::AnswerNeighbour(Item* neighbour, BOOL* can, Item** item) const {
  *can = neighbour ? TRUE : FALSE;
  *item = neighbour;
  // The neighbour is only borrowed from the list, so the caller gets a reference to release.
  if (neighbour) neighbour->AddRef();
  return S_OK;
}

HRESULT CUB_BrowserHistory::CanGoBackImpl(BOOL* can, Item** item) const {
  if (!can || !item) return E_INVALIDARG;
  if (!m_current) return E_FAIL;
  return AnswerNeighbour(GetPrevious(), can, item);
}

HRESULT CUB_BrowserHistory::CanGoForwardImpl(BOOL* can, Item** item) const {
  if (!can || !item) return E_INVALIDARG;
  if (!m_current) return E_FAIL;
  return AnswerNeighbour(GetNext(), can, item);
}
