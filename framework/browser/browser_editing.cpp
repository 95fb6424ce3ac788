// browser_editing.cpp - label editing started by the host, and the New Folder command, which makes the
// directory, has every browser refresh and starts editing the new folder's label.
#include "framework/browser/browser.h"
#include "framework/browser/browser_item.h"
#include "framework/browser/new_folder.h"
#include "framework/items/provider_services.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"

namespace {

constexpr UINT kSelectedAndFocused = LVIS_SELECTED | LVIS_FOCUSED;

bool IsListBrowser(CUB_Browser* browser) {
  StringObjectPtr type;
  return SUCCEEDED(browser->GetProperty(StringObjectPtr(u"BrowserType").Get(), type.Out())) && type &&
         type.Equals(StringObjectPtr(u"List"));
}

int FindListRow(HWND list, const LVFINDINFOW& find) {
  return static_cast<int>(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

// The URL of a folder item for a directory, as the file provider names it.
StringObjectPtr FolderUrl(const std::u16string& path) {
  StringObjectPtr url;
  qxlib::ItemUrl parts = qxlib::ItemUrl::Create();
  if (!parts.IsValid() || FAILED(parts.Set(qxlib::kUrlService, qxlib::kFileService)) ||
      FAILED(parts.Set(qxlib::kUrlType, u"File")) || FAILED(parts.Set(qxlib::kUrlPath, path.c_str())) ||
      FAILED(parts.Format(url.Out())))
    url.Reset();
  return url;
}

}  // namespace

HRESULT CUB_Browser::EditLabel(IUB_ProviderItem* item) {
  if (!item) return E_INVALIDARG;
  CUB_BrowserItem* record = RecordOf(item);
  if (!record) return E_FAIL;
  // The kinds let an edit begin only while this is set.
  m_labelEdit = 1;
  HWND control = GetControlWindow();
  if (IsListBrowser(this)) {
    LVFINDINFOW find = {};
    find.flags = LVFI_PARAM;
    find.lParam = reinterpret_cast<LPARAM>(record);
    int row = FindListRow(control, find);
    if (row >= 0) SendMessageW(control, LVM_EDITLABELW, static_cast<WPARAM>(row), 0);
  } else {
    SendMessageW(control, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(record->TreeNode()));
  }
  return S_OK;
}

HRESULT CUB_Browser::NewFolder(IUB_ProviderItem* item, LONG inList, LPCWSTR targetFolder) {
  if (!item) return E_INVALIDARG;
  StringObjectPtr url;
  if (!CUB_BrowserItem::GetItemProperty(item, u"URL", url)) return E_FAIL;
  // A target's path is its file: its new folders go into the folder it is bound to.
  StringObjectPtr parentPath =
      targetFolder && *targetFolder ? StringObjectPtr(targetFolder) : qxlib::ItemUrl::Parse(url.Get()).Get(qxlib::kUrlPath);
  if (!parentPath) return E_FAIL;

  qxlib::NewFolderName made;
  HRESULT result = qxlib::CreateNewFolder(text::View(parentPath.GetText()), &made);
  if (FAILED(result)) return result;

  StringObjectPtr folderUrl = FolderUrl(made.path);
  if (folderUrl && FP_CreateFolderItem) {
    InterfacePtr<IUB_ProviderItem> folder;
    FP_CreateFolderItem(Services(), folderUrl.GetText(), IID_IUB_ProviderItem, reinterpret_cast<void**>(folder.Out()));
  }
  // Every browser, this one included, reads the directory again.
  BroadcastRefresh();

  HWND control = GetControlWindow();
  if (inList) {
    LVFINDINFOW find = {};
    find.flags = LVFI_STRING;
    find.psz = made.label.c_str();
    int row = FindListRow(control, find);
    ClearSelection();
    if (row < 0) return S_OK;
    LVITEMW state = {};
    state.state = kSelectedAndFocused;
    state.stateMask = kSelectedAndFocused;
    SendMessageW(control, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    m_labelEdit = 1;
    SendMessageW(control, LVM_EDITLABELW, static_cast<WPARAM>(row), 0);
    return S_OK;
  }
  CUB_BrowserItem* parent = FindRecordByPath(parentPath.Get(), FALSE);
  if (parent && !parent->IsExpanded()) parent->Expand(1, 0);
  ClearSelection();
  if (CUB_BrowserItem* folder = FindRecordByPath(StringObjectPtr(made.path.c_str()).Get(), FALSE))
    EditLabel(folder->Item());
  return S_OK;
}
