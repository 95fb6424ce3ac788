// config_registry.h - the configuration registry the host offers, kept in memory for the host's life.
#pragma once

#include <ide_config_registry.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "com_object.h"

namespace qxhost {

class ConfigurationRegistry final : public ComObject<IQX_ConfigurationRegistry> {
 public:
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT SetIdentifierValue(LPCWSTR key, LPCWSTR name, REFGUID value) override;
  HRESULT GetIdentifierValue(LPCWSTR key, LPCWSTR name, GUID* value) override;
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT SetFunctionValue(REFGUID key, LPCWSTR name, FARPROC value) override;
  HRESULT GetFunctionValue(REFGUID key, LPCWSTR name, FARPROC* value) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  // Upper-cased key text and value name.
  using Name = std::pair<std::u16string, std::u16string>;
  std::mutex m_lock;
  std::map<Name, GUID> m_identifiers;
  std::map<Name, FARPROC> m_functions;  // key: the identifier's text
};

}  // namespace qxhost
