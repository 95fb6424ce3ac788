// view_state.cpp - what the tree and list views share of their state text, their browser's properties and
// the events the browsers publish.
#include <ide_property_set.h>

#include "framework/browser/notification_data.h"
#include "framework/providers/provider_interfaces.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "providers/file_items.h"

// Sets properties on the view's browser, opens its root, turns the root and selection into state
// text and back, and takes the item out of a browser notification. State text is a run of
// bracketed values, the root's URL first and the selected item's second; NextGroup reads them back
// one at a time from a position its caller keeps. The two property setters query the browser for
// its property set on each call, release it afterwards, and return E_FAIL when there is no browser
// or no property set.
HRESULT CPL_View::SetBrowserLong(LPCWSTR name, LONG value) {
  IQX_PropertySet* properties = nullptr;
  if (!m_browser || FAILED(m_browser->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(&properties))) ||
      !properties)
    return E_FAIL;
  HRESULT result = properties->SetLongProperty(StringObjectPtr(name).Get(), value);
  properties->Release();
  return result;
}

HRESULT CPL_View::SetBrowserText(LPCWSTR name, LPCWSTR value) {
  IQX_PropertySet* properties = nullptr;
  if (!m_browser || FAILED(m_browser->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(&properties))) ||
      !properties)
    return E_FAIL;
  HRESULT result = properties->SetProperty(StringObjectPtr(name).Get(), StringObjectPtr(value).Get());
  properties->Release();
  return result;
}

void CPL_View::OpenComputerRoot() {
  SetBrowserLong(u"DisplayContextMenu", 1);
  RECT client = {};
  GetClientRect(Window(), &client);
  // GetClientRect gives left and top as 0, so right and bottom are also the width and height of
  // the client area.
  m_browser->Move(client.left, client.top, client.right, client.bottom);
  SetBrowserLong(u"EnableNotifications", 0);
  InterfacePtr<IUB_ProviderItem> computer;
  if (SUCCEEDED(PL_CreateComputerItem(m_host.Get(), StringObjectPtr(u"file://").Get(), IID_IUB_ProviderItem,
                                      reinterpret_cast<void**>(computer.Out()))) &&
      computer)
    m_browser->OpenRoot(computer.Get());
  // This stands outside the condition above, so notifications are switched on again even when the
  // computer item could not be made.
  SetBrowserLong(u"EnableNotifications", 1);
  UpdateCaption();
}

HRESULT CPL_View::SaveRootAndSelection(std::u16string& state) const {
  if (!m_browser) return E_FAIL;
  std::u16string root;
  InterfacePtr<IUB_ProviderItem> rootItem;
  if (SUCCEEDED(m_browser->GetRootItem(rootItem.Out())) && rootItem) qxlib::ReadItemText(rootItem.Get(), u"URL", root);
  BracketStateValue(root);
  std::u16string selected;
  InterfacePtr<IUB_ProviderItem> first;
  if (SUCCEEDED(GetFirstSelectedItem(first.Out())) && first) qxlib::ReadItemText(first.Get(), u"URL", selected);
  // A missing root or selection is no error: its empty text goes through the same bracketing, and
  // the method still returns S_OK.
  BracketStateValue(selected);
  state = root + selected;
  return S_OK;
}

bool CPL_View::NextGroup(const std::u16string& text, size_t& at, std::u16string& group) {
  if (at > text.size()) return false;
  // With "[a][b]" and at 0, the bracket is found at 2, the group is "[a]" before unbracketing, and
  // at moves to 3. The next call takes "[b]" and moves at to 6, and a third finds no bracket and
  // returns false, leaving at and group as they were.
  size_t close = text.find(u']', at);
  if (close == std::u16string::npos) return false;
  group = text.substr(at, close + 1 - at);
  UnbracketStateValue(group);
  at = close + 1;
  return true;
}

void CPL_View::OpenStateRoot(const std::u16string& url) {
  auto manager = qxlib::QueryServiceAs<IUB_ProviderManager>(m_host.Get(), IID_IUB_ProviderManager);
  InterfacePtr<IUB_ProviderItem> item;
  if (manager && SUCCEEDED(manager->CreateItem(StringObjectPtr(url.c_str()).Get(), item.Out())) && item)
    m_browser->OpenRoot(item.Get());
}

IUB_ProviderItem* CPL_View::EventItem(LPARAM data, bool* own) const {
  if (own) *own = false;
  auto* notification = reinterpret_cast<IUnknown*>(data);
  IUB_BrowserNotificationData* carried = nullptr;
  if (!notification || FAILED(notification->QueryInterface(IID_IUB_BrowserNotificationData,
                                                           reinterpret_cast<void**>(&carried))) ||
      !carried)
    return nullptr;
  // Takes over the reference QueryInterface added, so the notification data is released on return.
  InterfacePtr<IUB_BrowserNotificationData> held = InterfacePtr<IUB_BrowserNotificationData>::Adopt(carried);
  InterfacePtr<IUB_Browser> sender;
  // True only when the sender is this view's own browser; a caller that does not care passes null
  // for own.
  if (own && SUCCEEDED(carried->GetBrowser(sender.Out())) && sender) *own = sender.Get() == m_browser.Get();
  IUB_ProviderItem* item = nullptr;
  if (FAILED(carried->GetItem(&item))) item = nullptr;
  return item;
}
