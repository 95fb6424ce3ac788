// browser_records.cpp - the records of shown items: registration under the item and its URL key, and the
// lookups and selection walks over them.
#include "framework/browser/browser.h"
#include "framework/browser/browser_item.h"

#include <algorithm>

#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/url/url_path.h"

void CUB_Browser::RegisterItem(IUB_ProviderItem* item, CUB_BrowserItem* record) {
  if (!item || !record) return;
  // A second record of a shown item takes the item's place; the item is looked up by its new keys only.
  if (CUB_BrowserItem* previous = m_records.Lookup(item)) ForgetIdentity(item, previous->Keys());
  qxlib::RegisteredKeys& keys = record->Keys();
  StringObjectPtr url;
  if (CUB_BrowserItem::GetItemProperty(item, u"URL", url)) {
    // String objects do not change, so items that share one URL object (the parent nodes of a list's rows)
    // share its keys, worked out once.
    if (url.Get() != m_keyedUrl.Get()) {
      m_keyedUrl = url;
      m_keyedUrlKey.reset();
      m_keyedIdentity.reset();
      StringObjectPtr key;
      if (SUCCEEDED(url.Get()->UrlKey(key.Out())) && key) m_keyedUrlKey = key.GetText();
      if (qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(url.Get()); parsed.IsValid())
        m_keyedIdentity = parsed.IdentityKey();
    }
    if (m_keyedUrlKey) {
      keys.url = m_keyedUrlKey;
      if (m_urlMap) m_urlMap->Set(keys.url->c_str(), item);
    }
    if (m_keyedIdentity) {
      // The item left its previous identity above, so it is new to this one.
      keys.identity = m_keyedIdentity;
      keys.order = ++m_registrations;
      m_itemsByIdentity[*keys.identity].emplace(keys.order, item);
    }
  }
  m_records.Set(item, record);
  item->AddRef();
}

void CUB_Browser::UnregisterItem(IUB_ProviderItem* item, CUB_BrowserItem* record) {
  if (!item) return;
  CUB_BrowserItem* current = m_records.Lookup(item);
  // A second record of the same item keeps the entries while it is the one registered.
  if (current && (!record || current == record)) {
    const qxlib::RegisteredKeys& keys = current->Keys();
    InterfacePtr<IUnknown> mapped;
    // Another item shown under the same URL keeps its entry.
    if (keys.url && m_urlMap && SUCCEEDED(m_urlMap->Get(keys.url->c_str(), mapped.Out())) && mapped.Get() == item)
      m_urlMap->Remove(keys.url->c_str());
    ForgetIdentity(item, keys);
    m_records.Remove(item);
  }
  // Every registration took a reference.
  item->Release();
}

void CUB_Browser::ForgetIdentity(IUB_ProviderItem* item, const qxlib::RegisteredKeys& keys) {
  auto named = keys.identity ? m_itemsByIdentity.find(*keys.identity) : m_itemsByIdentity.end();
  if (named == m_itemsByIdentity.end()) return;
  if (auto found = named->second.find(keys.order); found != named->second.end() && found->second == item)
    named->second.erase(found);
  if (named->second.empty()) m_itemsByIdentity.erase(named);
}

CUB_BrowserItem* CUB_Browser::RecordOf(IUB_ProviderItem* item) const { return item ? m_records.Lookup(item) : nullptr; }

IUB_ProviderItem* CUB_Browser::FindItemByURL(IStringObject* url) {
  if (!url) return nullptr;
  qxlib::ItemUrl wanted = qxlib::ItemUrl::Parse(url);
  if (!wanted.IsValid()) return nullptr;
  auto named = m_itemsByIdentity.find(wanted.IdentityKey());
  // Of items shown under the same name, the one shown last, as a URL map entry keeps the last item set.
  return named == m_itemsByIdentity.end() || named->second.empty() ? nullptr : named->second.rbegin()->second;
}

CUB_BrowserItem* CUB_Browser::FindRecordByPath(IStringObject* text, BOOL byObject) {
  if (!text || m_records.Count() == 0) return nullptr;
  qxlib::UrlPathMatcher matcher(text);
  for (const qxlib::RecordTable::Entry& entry : m_records.Snapshot()) {
    StringObjectPtr url;
    if (!CUB_BrowserItem::GetItemProperty(entry.first, u"URL", url)) continue;
    if (matcher.MatchesUrl(url.Get(), byObject != 0)) return entry.second;
  }
  return nullptr;
}

HRESULT CUB_Browser::ContainsItem(IUB_ProviderItem* item, LONG* contains) {
  if (!contains) return E_INVALIDARG;
  *contains = RecordOf(item) ? 1 : 0;
  return S_OK;
}

HRESULT CUB_Browser::GetRootItem(IUB_ProviderItem** item) {
  if (!item) return E_INVALIDARG;
  *item = nullptr;
  CUB_BrowserItem* root = GetRootRecord();
  if (!root || !root->Item()) return E_FAIL;
  *item = root->Item();
  (*item)->AddRef();
  return S_OK;
}

HRESULT CUB_Browser::GetParentItem(IUB_ProviderItem* item, IUB_ProviderItem** parent) {
  if (!item || !parent) return E_INVALIDARG;
  *parent = nullptr;
  CUB_BrowserItem* record = RecordOf(item);
  CUB_BrowserItem* above = record ? record->GetParentRecord() : nullptr;
  if (!above || !above->Item()) return E_FAIL;
  *parent = above->Item();
  (*parent)->AddRef();
  return S_OK;
}

HRESULT CUB_Browser::IsExpanded(IUB_ProviderItem* item, LONG* expanded) {
  if (!item || !expanded) return E_INVALIDARG;
  CUB_BrowserItem* record = RecordOf(item);
  if (!record) return E_FAIL;
  *expanded = record->IsExpanded();
  return S_OK;
}

HRESULT CUB_Browser::GetSelection(IEnumObjects** selection) {
  if (!selection) return E_INVALIDARG;
  *selection = nullptr;
  ListObjectPtr selected;
  if (!selected) return E_POINTER;
  for (const qxlib::RecordTable::Entry& entry : SnapshotRecords()) {
    if (IsStillShown(entry) && entry.second->IsSelected()) selected.Append(entry.first);
  }
  return selected.Op13(selection);
}

HRESULT CUB_Browser::ClearSelection() {
  for (const qxlib::RecordTable::Entry& entry : SnapshotRecords()) {
    if (IsStillShown(entry) && entry.second->IsSelected()) entry.second->Deselect();
  }
  return S_OK;
}

HRESULT CUB_Browser::GetItemPropertyText(IUB_ProviderItem* item, LPCWSTR name, LPWSTR buffer, LONG size) {
  if (!item || !name || !buffer || size <= 0) return E_INVALIDARG;
  StringObjectPtr value;
  // An item without the property gives an empty text.
  CUB_BrowserItem::GetItemProperty(item, name, value);
  lstrcpynW(buffer, value ? value.GetText() : u"", size);
  return S_OK;
}
