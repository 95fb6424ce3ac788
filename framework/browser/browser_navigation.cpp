// browser_navigation.cpp - opening roots, the history, removing items and selecting items by URL, by path
// and as workspace objects.
#include "framework/browser/browser.h"
#include "framework/browser/browser_item.h"
#include "framework/browser/browser_support.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/url/url_path.h"

using qxlib::TypeIs;

namespace {

constexpr WCHAR kWorkspacesType[] = u"Workspaces";

bool IsWorkspaceTreeType(const StringObjectPtr& type) {
  return TypeIs(type, kWorkspacesType) || TypeIs(type, qxlib::kTargetsType);
}

// History entries are the items themselves, kept as IUnknown.
IUB_ProviderItem* AsItem(IUnknown* entry) { return static_cast<IUB_ProviderItem*>(entry); }

// Writes the neighbour even when the result is a failure. The callers start it at null, so a
// history that supplies nothing gives the host a null item instead of a stale pointer.
HRESULT AnswerNeighbour(HRESULT result, IUnknown* neighbour, IUB_ProviderItem** item) {
  if (item) *item = AsItem(neighbour);
  return result;
}

}  // namespace

// Stays empty when nothing is shown as root or the root has no type.
StringObjectPtr CUB_Browser::RootType() {
  StringObjectPtr type;
  CUB_BrowserItem* root = GetRootRecord();
  if (root) root->GetItemProperty(u"Type", type);
  return type;
}

HRESULT CUB_Browser::OpenRoot(IUB_ProviderItem* item) {
  if (!item) return E_INVALIDARG;
  return OpenRootImpl(item, 1, 1, 1);
}

HRESULT CUB_Browser::Back() {
  IUnknown* previous = m_history.GetPrevious();
  if (!previous) return E_FAIL;
  // The 0 keeps this root out of the history, where it already stands; recording it would add an
  // entry with every step back. Expanding and notifying go on as in OpenRoot.
  return OpenRootImpl(AsItem(previous), 0, 1, 1);
}

HRESULT CUB_Browser::Forward() {
  IUnknown* next = m_history.GetNext();
  if (!next) return E_FAIL;
  return OpenRootImpl(AsItem(next), 0, 1, 1);
}

HRESULT CUB_Browser::CanGoBack(LONG* can, IUB_ProviderItem** item) {
  IUnknown* neighbour = nullptr;
  // The history is asked for the neighbour only when the host wants it. Whatever reference comes
  // with the pointer passes to the host unchanged, as nothing here adds or releases one.
  HRESULT result = m_history.CanGoBackImpl(can, item ? &neighbour : nullptr);
  return AnswerNeighbour(result, neighbour, item);
}

HRESULT CUB_Browser::CanGoForward(LONG* can, IUB_ProviderItem** item) {
  IUnknown* neighbour = nullptr;
  HRESULT result = m_history.CanGoForwardImpl(can, item ? &neighbour : nullptr);
  return AnswerNeighbour(result, neighbour, item);
}

HRESULT CUB_Browser::RemoveItem(IUB_ProviderItem* item) {
  if (!item) return E_INVALIDARG;
  // The history starts again from the root that remains.
  m_history.Reset();
  LONG removed = RemoveItemImpl(item);
  // The root is looked up only after the removal, which may have taken the root itself. In that
  // case the history stays empty; otherwise it holds the remaining root as its single, current
  // entry.
  CUB_BrowserItem* root = GetRootRecord();
  if (root) {
    m_history.SetCurrent(root->Item());
    m_history.Add(root->Item());
  }
  return removed ? S_OK : E_FAIL;
}

HRESULT CUB_Browser::OpenItem(IUB_ProviderItem* item) {
  if (!item) return E_INVALIDARG;
  // Set before the selection is made, because selection changes are not passed on while the word
  // is set. The outcome of SelectURL is dropped, so S_OK does not mean that the item was found.
  SetOpenRequest(1);
  StringObjectPtr url;
  if (CUB_BrowserItem::GetItemProperty(item, u"URL", url)) SelectURL(url.Get(), 0);
  return S_OK;
}

// Tries the records already shown first and walks the path only when none matches, so a visible
// item is selected without expanding the folders above it.
HRESULT CUB_Browser::SelectURL(IStringObject* url, LONG expand) {
  if (!url) return E_INVALIDARG;
  if (CUB_BrowserItem* record = GetRecordFromURL(url)) {
    StringObjectPtr type;
    CUB_BrowserItem::GetItemProperty(FindItemByURL(url), u"Type", type);
    // Categories and text lines are expanded but never selected.
    if (!TypeIs(type, u"category") && !TypeIs(type, u"textitem") && !record->Select(m_refreshMode)) return E_FAIL;
    if (expand) record->Expand(0, 0);
    return S_OK;
  }
  // Workspace and target trees are not laid out by path.
  if (IsWorkspaceTreeType(RootType())) return E_FAIL;
  return WalkPathToURL(url, expand);
}

// Expands the folders along the URL's path, one level at a time, until the item shows up.
HRESULT CUB_Browser::WalkPathToURL(IStringObject* url, LONG expand) {
  qxlib::WaitCursor wait;
  qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(url);
  LPCWSTR path = parsed.GetText(qxlib::kUrlPath);
  if (!path) return E_FAIL;
  for (const std::u16string& prefix : qxlib::UrlPathPrefixes(path)) {
    CUB_BrowserItem* folder = FindRecordByPath(StringObjectPtr(prefix.c_str()).Get(), FALSE);
    // The URL had no record when the walk began, so only a fresh expansion can bring one. A prefix
    // that is not shown, is already expanded or fails to expand is passed over, and the walk goes
    // on with the next.
    if (!folder || folder->IsExpanded() || !folder->Expand(0, 0)) continue;
    CUB_BrowserItem* record = GetRecordFromURL(url);
    if (!record) continue;
    record->Select(m_refreshMode);
    if (expand) record->Expand(0, 0);
    return S_OK;
  }
  return E_FAIL;
}

// Narrows the search by opening each level before looking below it: root, target, library, then
// the entry. A level that is not found ends the work with S_OK, so the result does not tell
// whether anything was selected.
HRESULT CUB_Browser::SelectWorkspaceObject(IStringObject* url, LONG byPath) {
  if (!url) return E_INVALIDARG;
  qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(url);
  StringObjectPtr path = parsed.Get(qxlib::kUrlPath);
  StringObjectPtr target = parsed.Get(qxlib::kUrlTarget);
  StringObjectPtr object = parsed.Get(qxlib::kUrlObject);
  StringObjectPtr rootType = RootType();
  if (!IsWorkspaceTreeType(rootType)) {
    SelectURL(url, 0);
    if (CUB_BrowserItem* entry = FindRecordByPath(object.Get(), TRUE)) entry->Select(0);
    return S_OK;
  }
  if (CUB_BrowserItem* root = GetRootRecord()) root->Expand(0, 0);
  // Only a "Workspaces" root has targets to open beneath it. With the other workspace tree type
  // the "target" part of the URL is not used.
  if (TypeIs(rootType, kWorkspacesType)) {
    CUB_BrowserItem* targetRecord = FindRecordByPath(target.Get(), FALSE);
    if (!targetRecord) return S_OK;
    targetRecord->Expand(0, 0);
  }
  // With byPath set the entry is looked up directly by its "object" part, and the library named by
  // "path" is neither searched for nor expanded.
  if (byPath) {
    if (CUB_BrowserItem* entry = FindRecordByPath(object.Get(), FALSE)) entry->Select(0);
    return S_OK;
  }
  CUB_BrowserItem* library = FindRecordByPath(path.Get(), FALSE);
  if (!library) return S_OK;
  library->Expand(0, 0);
  if (CUB_BrowserItem* entry = FindRecordByPath(object.Get(), TRUE)) entry->Select(0);
  return S_OK;
}

// S_OK is returned whether or not a record matches, so callers should set *item to null beforehand
// and test it afterwards. The pointer is borrowed from the record, so a caller that keeps it needs
// its own reference.
HRESULT CUB_Browser::FindWorkspaceItem(IStringObject* path, IUB_ProviderItem** item) {
  if (!item) return E_INVALIDARG;
  CUB_BrowserItem* root = GetRootRecord();
  if (!root) return S_OK;
  // Comes before the type test, so a root of another type is expanded too, although nothing is
  // then looked up.
  root->Expand(0, 0);
  if (!TypeIs(RootType(), kWorkspacesType)) return S_OK;
  if (CUB_BrowserItem* record = FindRecordByPath(path, FALSE)) *item = record->Item();
  return S_OK;
}
