// url.cpp - URLs between their text and their parsed name-to-value form.
#include "qxshr190/url.h"

#include "object_map.h"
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

namespace {

// The parts of a set in its order; false when a value is not a string object, as every value of a URL is.
bool PartsOf(IPropertySetObject* set, shr::UrlParts& parts, HRESULT& failure) {
  if (const shr::ObjectMap* own = shr::OwnMapOf(set)) {
    // The module's own set is read in place, without an object per name.
    bool strings = true;
    parts.reserve(own->Size());
    own->ForEach([&](const std::u16string& name, IUnknown* object) {
      std::u16string value;
      if (strings && !shr::TextOfObject(object, value)) strings = false;
      parts.emplace_back(name, std::move(value));
    });
    failure = E_INVALIDARG;
    return strings;
  }
  shr::ComRef<IEnumObjects> keys;
  if (failure = set->EnumKeys(keys.Out()); FAILED(failure)) return false;
  failure = E_INVALIDARG;
  for (;;) {
    shr::ComRef<IUnknown> key;
    if (keys->Next(1, key.Out(), nullptr) != S_OK) break;
    std::u16string name;
    std::u16string value;
    shr::ComRef<IUnknown> object;
    if (!shr::TextOfObject(key.Get(), name) || FAILED(set->Get(name.c_str(), object.Out())) ||
        !shr::TextOfObject(object.Get(), value))
      return false;
    parts.emplace_back(std::move(name), std::move(value));
  }
  return true;
}

}  // namespace

SHRAPI HRESULT ShrUrlFormat(IPropertySetObject* set, IStringObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!set) return E_POINTER;
  return shr::Guarded([&] {
    shr::UrlParts parts;
    HRESULT failure = S_OK;
    if (!PartsOf(set, parts, failure)) return failure;
    auto url = shr::FormatUrl(parts);
    if (!url) return E_INVALIDARG;
    *out = shr::MakeString(std::move(*url));
    return *out ? S_OK : E_OUTOFMEMORY;
  });
}
