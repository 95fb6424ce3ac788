// ide_property_set.h - named properties of items, browsers and actions: the interface the painter library
// calls on its own items and on the objects the IDE's libraries hand it (the .NET metadata nodes among them),
// so both sides derive from this one declaration. Slots are fixed: 0 QueryInterface, 1 AddRef, 2 Release, then
// the numbered operations.
#pragma once

#include <qxshr190/objects.h>
#include <windows.h>

// {C025C04B-9402-11D1-9847-0060B01AC697}
inline constexpr IID IID_IQX_PropertySet = {0xC025C04B, 0x9402, 0x11D1, {0x98, 0x47, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

// Named properties of items, browsers and actions. A name the object does not have gives E_FAIL.
struct IQX_PropertySet : IUnknown {
  // 3: the value, referenced for the caller.
  virtual HRESULT GetProperty(IStringObject* name, IStringObject** value) = 0;
  // 4
  virtual HRESULT SetProperty(IStringObject* name, IStringObject* value) = 0;
  virtual HRESULT Reserved5(void* argument) = 0;
  virtual HRESULT Reserved6(void* argument) = 0;
  // 7
  virtual HRESULT GetLongProperty(IStringObject* name, LONG* value) = 0;
  // 8
  virtual HRESULT SetLongProperty(IStringObject* name, LONG value) = 0;
  virtual HRESULT Reserved9(void* first, void* second) = 0;
  virtual HRESULT Reserved10(void* first, void* second) = 0;
};
