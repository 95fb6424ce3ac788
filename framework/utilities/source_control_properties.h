// source_control_properties.h - the settings of a workspace's SCC client that the entry services read: the
// log file, the user, the configured log level and the unattended flag. Slots named Reserved are the
// properties object's other operations.
#pragma once

#include <qxshr190.h>
#include <windows.h>

// {D1A20970-88A8-11D3-9D8F-00104BA05EBE}: asked of the SCC client.
inline constexpr IID IID_IQX_SourceControlProperties = {
    0xD1A20970, 0x88A8, 0x11D3, {0x9D, 0x8F, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xBE}};

struct IQX_SourceControlProperties : IUnknown {
  // 3: the log file, referenced for the caller; fails with null when none is set.
  virtual HRESULT GetLogFile(IStringObject** out) = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  // 6: the provider's name, such as the menus show it; referenced for the caller.
  virtual HRESULT GetProvider(IStringObject** out) = 0;
  virtual HRESULT Reserved7() = 0;
  // 8: the user id; its text is the user name.
  virtual HRESULT GetUserId(IStringObject** out) = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  virtual HRESULT Reserved12() = 0;
  virtual HRESULT Reserved13() = 0;
  virtual HRESULT Reserved14() = 0;
  virtual HRESULT Reserved15() = 0;
  virtual HRESULT Reserved16() = 0;
  virtual HRESULT Reserved17() = 0;
  virtual HRESULT Reserved18() = 0;
  virtual HRESULT Reserved19() = 0;
  virtual HRESULT Reserved20() = 0;
  virtual HRESULT Reserved21() = 0;
  virtual HRESULT Reserved22() = 0;
  virtual HRESULT Reserved23() = 0;
  virtual HRESULT Reserved24() = 0;
  virtual HRESULT Reserved25() = 0;
  virtual HRESULT Reserved26() = 0;
  // 27: 0 while logging is off, else the level kept when it was switched on.
  virtual HRESULT GetLogLevel(LONG* level) = 0;
  virtual HRESULT Reserved28() = 0;
  // 29
  virtual HRESULT GetUnattended(LONG* unattended) = 0;
};

// The properties of the workspace that the object (IDE object or service provider) leads to, referenced for
// the caller; a negative code or null when there are none. Weak, so that the module links without the SCC
// client; callers check the address.
extern "C" __attribute__((weak)) HRESULT QX_GetSourceControlProperties(IUnknown* object,
                                                                        IQX_SourceControlProperties** out);
