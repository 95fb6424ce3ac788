// browser_item.cpp - the record of a shown item: its registration with the browser and the questions the
// kinds ask of its item.
#include "framework/browser/browser_item.h"

#include <atomic>

#include "framework/browser/browser.h"
#include "framework/url/url_compare.h"
#include "framework/utilities/item_utilities.h"

namespace {

std::atomic<LONG> g_liveRecords{0};

}  // namespace

namespace qxlib {

// Empties the holder before anything else, so a false return leaves no item from an earlier step
// behind. The reference that Next hands out is adopted rather than added to, which is why loops
// can reuse one holder without leaking.
bool NextItem(IEnumObjects* items, InterfacePtr<IUB_ProviderItem>& item) {
  item.Reset();
  if (!items) return false;
  IUnknown* next = nullptr;
  if (items->Next(1, &next, nullptr) != S_OK || !next) return false;
  // Collections of items hold each item's primary interface.
  item = InterfacePtr<IUB_ProviderItem>::Adopt(static_cast<IUB_ProviderItem*>(next));
  return true;
}

}  // namespace qxlib

// Registration runs while only the base part of the record exists, so RegisterItem must not call
// the operations the kinds supply. A record made with a null browser is simply not registered.
CUB_BrowserItem::CUB_BrowserItem(CUB_Browser* browser, IUB_ProviderItem* item) : m_browser(browser), m_item(item) {
  if (m_browser) m_browser->RegisterItem(item, this);
  ++g_liveRecords;
}

CUB_BrowserItem::~CUB_BrowserItem() {
  // This has to happen in the destructor body, where the item reference and the keys are still
  // alive; the members go only afterwards.
  if (m_browser) m_browser->UnregisterItem(m_item.Get(), this);
  --g_liveRecords;
}

LONG CUB_BrowserItem::LiveCount() { return g_liveRecords; }

HRESULT CUB_BrowserItem::GetDefaultParentItem(IUB_ProviderItem** parent) {
  if (!parent) return E_INVALIDARG;
  *parent = nullptr;
  InterfacePtr<IEnumObjects> children;
  if (!m_item || FAILED(m_item->GetChildren(children.Out())) || !children) return E_FAIL;
  for (InterfacePtr<IUB_ProviderItem> child; qxlib::NextItem(children.Get(), child);) {
    LONG isParents = 0;
    if (!GetItemLongProperty(child.Get(), u"IsDefaultParents", &isParents) || isParents != 1) continue;
    InterfacePtr<IEnumObjects> members;
    InterfacePtr<IUB_ProviderItem> first;
    // The first marked child decides: if it has no members the search ends with E_FAIL, and later
    // children are not tried.
    if (FAILED(child->GetChildren(members.Out())) || !qxlib::NextItem(members.Get(), first)) return E_FAIL;
    *parent = first.Get();
    (*parent)->AddRef();
    return S_OK;
  }
  return E_FAIL;
}

BOOL CUB_BrowserItem::IsSameURL(CUB_BrowserItem* other) {
  if (!other) return 0;
  StringObjectPtr mine;
  StringObjectPtr theirs;
  // Both results are ignored, so an item that has no URL enters the comparison with whatever its
  // holder contains, normally nothing.
  GetItemProperty(u"URL", mine);
  other->GetItemProperty(u"URL", theirs);
  return qxlib::SameUrlText(mine.Get(), theirs.Get());
}

BOOL CUB_BrowserItem::HasDisplayableChildren() {
  LONG has = 0;
  if (!m_browser || FAILED(m_browser->HasDisplayableChildren(m_item.Get(), &has))) return 0;
  return has;
}

BOOL CUB_BrowserItem::GetItemProperty(LPCWSTR name, StringObjectPtr& value) const {
  return GetItemProperty(m_item.Get(), name, value);
}

BOOL CUB_BrowserItem::GetItemLongProperty(LPCWSTR name, LONG* value) const {
  return GetItemLongProperty(m_item.Get(), name, value);
}

BOOL CUB_BrowserItem::GetItemProperty(IUnknown* item, LPCWSTR name, StringObjectPtr& value) {
  return qxlib::ItemUtilities::GetItemProperty(item, StringObjectPtr(name), value);
}

// The value counts only when the result is nonzero; GetDefaultParentItem therefore tests the
// result before it looks at the number.
BOOL CUB_BrowserItem::GetItemLongProperty(IUnknown* item, LPCWSTR name, LONG* value) {
  if (!item || !value) return 0;
  InterfacePtr<IQX_PropertySet> properties;
  if (FAILED(item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))) || !properties)
    return 0;
  return SUCCEEDED(properties->GetLongProperty(StringObjectPtr(name).Get(), value));
}
