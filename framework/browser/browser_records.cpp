// browser_records.cpp - the records of shown items: registration under the item and the keys of its URL,
// and the lookups and selection walks over them.
#include "framework/browser/browser.h"
#include "framework/browser/browser_item.h"

#include <algorithm>

#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/url/url_path.h"

void CUB_Browser::RegisterItem(IUB_ProviderItem* item, CUB_BrowserItem* record) {
  if (!item || !record) return;
  // An item that knows its URL's keys hands them over: a list of thousands of entries would otherwise have
  // each URL read and parsed again.
  UrlKeyPieces pieces;
  if (const auto* provider = dynamic_cast<const CUB_ProviderItem*>(item); provider && provider->GetUrlKeyPieces(pieces)) {
    m_records.Insert(item, record, pieces);
  } else {
    StringObjectPtr url;
    CUB_BrowserItem::GetItemProperty(item, u"URL", url);
    m_records.Insert(item, record, url.Get());
  }
  item->AddRef();
}

void CUB_Browser::UnregisterItem(IUB_ProviderItem* item, CUB_BrowserItem* record) {
  if (!item) return;
  // A second record of the same item keeps the entries while it is the one registered.
  if (m_droppingAll)
    ++m_dropped;
  else
    m_records.Remove(item, record);
  // Every registration took a reference.
  item->Release();
}

void CUB_Browser::EndDroppingAll() {
  if (!m_droppingAll) return;
  m_droppingAll = false;
  CUB_BrowserItem* kept = m_keptWhileDropping;
  m_keptWhileDropping = nullptr;
  if (!kept && m_dropped == m_records.Count()) m_records.Clear();
  if (kept && m_dropped + 1 == m_records.Count()) m_records.ClearAllBut(kept);
}

CUB_BrowserItem* CUB_Browser::RecordOf(IUB_ProviderItem* item) const { return item ? m_records.Lookup(item) : nullptr; }

IUB_ProviderItem* CUB_Browser::FindItemByURL(IStringObject* url) {
  if (!url) return nullptr;
  qxlib::ItemUrl wanted = qxlib::ItemUrl::Parse(url);
  // Of items shown under the same name, the one shown last.
  return wanted.IsValid() ? m_records.FindByIdentity(wanted.IdentityKey()) : nullptr;
}

CUB_BrowserItem* CUB_Browser::FindRecordByPath(IStringObject* text, BOOL byObject) {
  if (!text || m_records.Count() == 0) return nullptr;
  return m_records.FindByPart(qxlib::UrlPathMatcher(text).Texts(), byObject != 0);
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
