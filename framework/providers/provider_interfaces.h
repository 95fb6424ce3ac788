// provider_interfaces.h - a provider turns an item URL into an item; the provider manager routes a URL to
// the provider of its service. Both are reached by slot: 0 QueryInterface, 1 AddRef, 2 Release, then these.
#pragma once

#include <qxshr190/objects.h>
#include <windows.h>

#include "framework/items/item_interfaces.h"

// {C025C047-9402-11D1-9847-0060B01AC697}
inline constexpr IID IID_IUB_Provider = {0xC025C047, 0x9402, 0x11D1, {0x98, 0x47, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};
// {C025C048-9402-11D1-9847-0060B01AC697}: also the service under which a browser's manager is registered.
inline constexpr IID IID_IUB_ProviderManager = {
    0xC025C048, 0x9402, 0x11D1, {0x98, 0x47, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

struct IUB_Provider : IUnknown {
  virtual HRESULT Reserved3(void* first, void* second) = 0;
  // 4: the item the URL names, referenced for the caller.
  virtual HRESULT CreateItem(IStringObject* url, IUB_ProviderItem** out) = 0;
  // 5: destroys the object; bit 0 of the flags also gives its memory back.
  virtual void DeletingDestructor(UINT flags) = 0;
};

struct IUB_ProviderManager : IUnknown {
  virtual HRESULT Reserved3(void* first, void* second) = 0;
  // 4: the item the URL names, made by the provider of the URL's "service".
  virtual HRESULT CreateItem(IStringObject* url, IUB_ProviderItem** out) = 0;
  // 5
  virtual void DeletingDestructor(UINT flags) = 0;
};
