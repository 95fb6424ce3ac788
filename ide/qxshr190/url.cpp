// url.cpp - URLs between their text and their parsed name-to-value form.
#include "qxshr190/url.h"

#include "property_set.h"
#include "ref_counted.h"
#include "string_object.h"
#include "url_text.h"

SHRAPI HRESULT ShrUrlParse(IStringObject* url, IPropertySetObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!url) return E_POINTER;
  return shr::Guarded([&] {
    auto parts = shr::ParseUrl(shr::TextOf(url));
    if (!parts) return E_INVALIDARG;
    shr::ComRef<IPropertySetObject> set(shr::MakePropertySet());
    if (!set) return E_OUTOFMEMORY;
    for (auto& [name, value] : *parts) {
      shr::ComRef<IStringObject> text(shr::MakeString(std::move(value)));
      if (!text) return E_OUTOFMEMORY;
      if (HRESULT hr = set->Set(name.c_str(), text.Get()); FAILED(hr)) return hr;
    }
    *out = set.Detach();
    return S_OK;
  });
}

SHRAPI HRESULT ShrUrlFormat(IPropertySetObject* set, IStringObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!set) return E_POINTER;
  return shr::Guarded([&] {
    shr::ComRef<IEnumObjects> keys;
    if (HRESULT hr = set->EnumKeys(keys.Out()); FAILED(hr)) return hr;
    shr::UrlParts parts;
    for (;;) {
      shr::ComRef<IUnknown> key;
      if (keys->Next(1, key.Out(), nullptr) != S_OK) break;
      std::u16string name;
      std::u16string value;
      shr::ComRef<IUnknown> object;
      if (!shr::TextOfObject(key.Get(), name) || FAILED(set->Get(name.c_str(), object.Out())) ||
          !shr::TextOfObject(object.Get(), value))
        return E_INVALIDARG;  // every value of a URL is a string object
      parts.emplace_back(std::move(name), std::move(value));
    }
    auto url = shr::FormatUrl(parts);
    if (!url) return E_INVALIDARG;
    *out = shr::MakeString(std::move(*url));
    return *out ? S_OK : E_OUTOFMEMORY;
  });
}
