// config_registry.cpp - identifiers and creation functions by key and value name.
#include "config_registry.h"

#include <windows.h>

namespace qxhost {
namespace {

// Keeps identifiers and creation functions in two in-memory maps behind one mutex. Names are
// upper-cased both when stored and when looked up, so case does not matter. The functions' GUID
// keys are turned into text, which lets both maps share one pair type.
std::u16string KeyText(REFGUID key) {
  WCHAR text[40] = {};
  StringFromGUID2(key, text, 40);
  return text;
}

}  // namespace

void* ConfigurationRegistry::Answer(REFIID riid) {
  return IsSameIid(riid, IID_IQX_ConfigurationRegistry) ? static_cast<IQX_ConfigurationRegistry*>(this) : nullptr;
}

HRESULT ConfigurationRegistry::SetIdentifierValue(LPCWSTR key, LPCWSTR name, REFGUID value) {
  if (!key || !name) return E_POINTER;
  std::lock_guard guard(m_lock);
  m_identifiers[{text::ToUpper(key), text::ToUpper(name)}] = value;
  return S_OK;
}

HRESULT ConfigurationRegistry::GetIdentifierValue(LPCWSTR key, LPCWSTR name, GUID* value) {
  if (!key || !name || !value) return E_POINTER;
  *value = GUID_NULL;
  std::lock_guard guard(m_lock);
  auto found = m_identifiers.find({text::ToUpper(key), text::ToUpper(name)});
  // The output already holds GUID_NULL here, so a failed lookup leaves no stale value with the
  // caller.
  if (found == m_identifiers.end()) return E_FAIL;
  *value = found->second;
  return S_OK;
}

HRESULT ConfigurationRegistry::SetFunctionValue(REFGUID key, LPCWSTR name, FARPROC value) {
  if (!name) return E_POINTER;
  Name entry{KeyText(key), text::ToUpper(name)};
  std::lock_guard guard(m_lock);
  // A null function removes the entry, so a later lookup gives E_FAIL and not S_OK with null.
  if (value)
    m_functions[entry] = value;
  else
    m_functions.erase(entry);
  return S_OK;
}

HRESULT ConfigurationRegistry::GetFunctionValue(REFGUID key, LPCWSTR name, FARPROC* value) {
  if (!name || !value) return E_POINTER;
  *value = nullptr;
  std::lock_guard guard(m_lock);
  auto found = m_functions.find({KeyText(key), text::ToUpper(name)});
  if (found == m_functions.end()) return E_FAIL;
  *value = found->second;
  return S_OK;
}

}  // namespace qxhost
