// registry_key.cpp - a registry key behind the key object's slots; the key is closed with the object.
#include "qxshr190/registry.h"

#include <string>
#include <vector>

#include "ref_counted.h"

namespace {

// Reads value names and string values from one open registry key. ShrRegOpenKey opens the key and
// hands it to the object, whose destructor closes it when the last reference goes. Results come
// back as new string objects, and the output is cleared before the registry is read, so a failed
// read leaves null.
class RegistryKeyObject final : public shr::RefCounted<IShrRegKey, &IID_IShrRegKey> {
 public:
  explicit RegistryKeyObject(HKEY key) : m_key(key) {}

  HRESULT Unused3() override { return E_NOTIMPL; }
  HRESULT Unused4() override { return E_NOTIMPL; }
  HRESULT Unused5() override { return E_NOTIMPL; }
  HRESULT Unused6() override { return E_NOTIMPL; }
  HRESULT Unused8() override { return E_NOTIMPL; }
  HRESULT Unused9() override { return E_NOTIMPL; }
  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT Unused11() override { return E_NOTIMPL; }

  HRESULT EnumValueName(DWORD index, IStringObject** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    WCHAR name[16384];
    DWORD length = 16384;
    LSTATUS status = RegEnumValueW(m_key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // S_FALSE marks the end of the list, so a caller can count the index up from 0 until it
    // appears.
    if (status == ERROR_NO_MORE_ITEMS) return S_FALSE;
    if (status != ERROR_SUCCESS) return E_FAIL;
    return ShrStringCreate(name, out);
  }

  HRESULT GetString(LPCWSTR name, IStringObject** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    DWORD type = 0, size = 0;
    // With no buffer, this call only fetches the type and the size in bytes.
    if (RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return E_FAIL;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return E_FAIL;
    return shr::Guarded([&]() -> HRESULT {
      // The spare unit covers data stored without a terminator: "abc" in 6 bytes gets 6 / 2 + 1 =
      // 4 units. An odd 7 bytes also fit in those 4.
      std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
      // The size still holds the first answer, so a value that has grown since then fails instead
      // of overrunning the buffer.
      if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) !=
          ERROR_SUCCESS)
        return E_FAIL;
      buffer.back() = 0;
      return ShrStringCreate(buffer.data(), out);
    });
  }

 private:
  ~RegistryKeyObject() override { RegCloseKey(m_key); }
  HKEY m_key;
};

}  // namespace

SHRAPI HRESULT ShrRegOpenKey(HKEY root, LPCWSTR path, REGSAM access, IShrRegKey** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  HKEY key = nullptr;
  if (!path || RegOpenKeyExW(root, path, 0, access, &key) != ERROR_SUCCESS) return E_FAIL;
  auto* object = new (std::nothrow) RegistryKeyObject(key);
  if (!object) {
    // No object exists to own the key yet, so it has to be closed here.
    RegCloseKey(key);
    return E_OUTOFMEMORY;
  }
  *out = object;
  return S_OK;
}
