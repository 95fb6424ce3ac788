// ide_config_registry.h - the IDE's configuration registry: identifiers and creation functions stored under a
// key and a value name. The browsers' provider manager finds the provider of a URL service through it:
// under the key "Browser" one value per service name holds the provider's service identifier, and under
// that identifier the value "CreateFunc" holds the function that creates the provider.
#pragma once

#include <qxshr190/services.h>

// {00E541AD-AF00-11D1-BB3E-000086095DDA}
inline constexpr IID IID_IQX_ConfigurationRegistry = {
    0x00E541AD, 0xAF00, 0x11D1, {0xBB, 0x3E, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};

// Keys and value names compare without regard to case. Slots named Reserved answer E_NOTIMPL.
struct IQX_ConfigurationRegistry : IUnknown {
  virtual HRESULT Reserved3() = 0;
  // 4: stores an identifier, replacing what the value held.
  virtual HRESULT SetIdentifierValue(LPCWSTR key, LPCWSTR name, REFGUID value) = 0;
  // 5: E_FAIL when the value is absent; *value is then all zero.
  virtual HRESULT GetIdentifierValue(LPCWSTR key, LPCWSTR name, GUID* value) = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  // 8: stores a function under an identifier; null removes it.
  virtual HRESULT SetFunctionValue(REFGUID key, LPCWSTR name, FARPROC value) = 0;
  // 9: E_FAIL when the value is absent; *value is then null.
  virtual HRESULT GetFunctionValue(REFGUID key, LPCWSTR name, FARPROC* value) = 0;
};

// What a provider's "CreateFunc" is: creates the provider, registers it in the container under its own
// service identifier and answers the asked interface.
typedef HRESULT (*QX_ProviderCreateFunc)(IQX_ServiceContainer* services, REFIID riid, void** out);
