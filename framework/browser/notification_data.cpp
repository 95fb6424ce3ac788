// notification_data.cpp - the counted (browser, item) pair of an outgoing browser notification.
#include "framework/browser/notification_data.h"

#include <ide_objects.h>

// Carries a browser and an optional item to a notification's receiver as one counted object. The
// factory builds the pair, and the getters hand out each pointer with a reference added for the
// caller.
HRESULT CUB_BrowserNotificationData::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsSameIid(riid, IID_IUnknown) && !IsSameIid(riid, IID_IUB_BrowserNotificationData)) return E_NOINTERFACE;
  *out = static_cast<IUB_BrowserNotificationData*>(this);
  AddRef();
  return S_OK;
}

ULONG CUB_BrowserNotificationData::AddRef() { return static_cast<ULONG>(++m_references); }

ULONG CUB_BrowserNotificationData::Release() {
  // The count is read once into a local, since the member is gone after the delete.
  LONG left = --m_references;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CUB_BrowserNotificationData::GetBrowser(IUB_Browser** browser) {
  if (!browser) return E_INVALIDARG;
  *browser = m_browser.Get();
  (*browser)->AddRef();
  return S_OK;
}

HRESULT CUB_BrowserNotificationData::GetItem(IUB_ProviderItem** item) {
  if (!item) return E_INVALIDARG;
  *item = m_item.Get();
  // A notification made without an item leaves null in the out pointer here.
  if (!*item) return E_FAIL;
  (*item)->AddRef();
  return S_OK;
}

HRESULT CreateBrowserNotificationData(REFIID riid, IUB_Browser* browser, IUB_ProviderItem* item, void** out) {
  if (!browser || !out) return E_INVALIDARG;
  *out = nullptr;
  auto* data = new CUB_BrowserNotificationData(browser, item);
  if (!data) return E_OUTOFMEMORY;
  HRESULT result = data->QueryInterface(riid, out);
  // Gives up the constructor's reference: after a successful query the count goes 2 to 1, after a
  // refused one 1 to 0, which deletes the object.
  data->Release();
  return result;
}
