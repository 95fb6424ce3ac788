// services.h - the service container: objects registered under 16-byte identifiers and asked for by them.
#pragma once

#include "qxshr190/objects.h"

// Operations by slot after the three of IUnknown. A registered object gets a reference of the container;
// what QueryService hands out carries a reference for the caller.
struct IQX_ServiceContainer : IUnknown {
  // 3: the service registered under the identifier; E_NOINTERFACE and null when there is none.
  virtual HRESULT QueryService(REFGUID service, void** out) = 0;
  // 4: registers or replaces the service.
  virtual HRESULT RegisterService(REFGUID service, IUnknown* object) = 0;
  // 5: S_FALSE when nothing was registered under the identifier.
  virtual HRESULT RevokeService(REFGUID service) = 0;
  // 6: releases every service; the container answers nothing afterwards.
  virtual HRESULT Close() = 0;
};

// {00E541B4-AF00-11D1-BB3E-000086095DDA}
inline constexpr IID IID_IQX_ServiceContainer = {
    0x00E541B4, 0xAF00, 0x11D1, {0xBB, 0x3E, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};

// An empty container with one reference for the caller. E_POINTER for a null out.
SHRAPI HRESULT ShrCreateServiceContainer(IQX_ServiceContainer** out);
// An empty container that asks the parent for every service not registered in it; the parent is held until
// the container goes. E_POINTER for a null out.
SHRAPI HRESULT ShrCreateServiceContainerOver(IQX_ServiceContainer* parent, IQX_ServiceContainer** out);
