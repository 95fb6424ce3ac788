// notification_data.h - CUB_BrowserNotificationData: what a browser's outgoing notification carries, the
// browser and the item concerned.
#pragma once

#include <windows.h>

#include <atomic>

#include "framework/browser/browser_interface.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/shared_allocation.h"
#include "framework/items/item_interfaces.h"

// {98194881-F652-11D1-98AE-0060B01AC697}
inline constexpr IID IID_IUB_BrowserNotificationData = {
    0x98194881, 0xF652, 0x11D1, {0x98, 0xAE, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

struct IUB_BrowserNotificationData : IUnknown {
  // 3: the browser, referenced for the caller; E_INVALIDARG for a null out.
  virtual HRESULT GetBrowser(IUB_Browser** browser) = 0;
  // 4: the item, referenced for the caller; E_FAIL when the notification has none.
  virtual HRESULT GetItem(IUB_ProviderItem** item) = 0;
};

class CUB_BrowserNotificationData final : public IUB_BrowserNotificationData, public qxlib::SharedAllocation {
 public:
  // Holds a reference to the browser and, when there is one, to the item; the count starts at 1.
  CUB_BrowserNotificationData(IUB_Browser* browser, IUB_ProviderItem* item) : m_browser(browser), m_item(item) {}
  CUB_BrowserNotificationData(const CUB_BrowserNotificationData&) = delete;
  CUB_BrowserNotificationData& operator=(const CUB_BrowserNotificationData&) = delete;

  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetBrowser(IUB_Browser** browser) override;
  HRESULT GetItem(IUB_ProviderItem** item) override;

 private:
  ~CUB_BrowserNotificationData() = default;

  InterfacePtr<IUB_Browser> m_browser;
  InterfacePtr<IUB_ProviderItem> m_item;
  std::atomic<LONG> m_references{1};
};

// A new notification for (browser, item or null), answered through the asked interface with the caller's
// only reference. E_INVALIDARG for a null browser or out, E_OUTOFMEMORY without memory, E_NOINTERFACE (and
// nothing kept) for an interface it does not have.
HRESULT CreateBrowserNotificationData(REFIID riid, IUB_Browser* browser, IUB_ProviderItem* item, void** out);
