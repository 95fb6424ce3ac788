// property_set.cpp - the name-to-value set, also the parsed form of a URL.
#include "property_set.h"

#include "object_enumerator.h"
#include "object_map.h"
#include "string_object.h"

namespace shr {
namespace {

// Maps names to reference-counted objects behind an interface whose unused slots answer E_NOTIMPL.
// Methods that take pointers check them first, and the work that may throw runs inside Guarded,
// which turns an exception into an HRESULT. The entries live in one ObjectMap, which OwnMapOf
// hands to callers inside the module without copying it.
class PropertySet final : public RefCounted<IPropertySetObject, &IID_IPropertySetObject> {
 public:
  HRESULT Set(LPCWSTR name, IUnknown* value) override {
    if (!name || !value) return E_POINTER;
    return Guarded([&] {
      m_map.Set(name, value);
      return S_OK;
    });
  }
  HRESULT Unused4() override { return E_NOTIMPL; }
  HRESULT Remove(LPCWSTR name) override {
    if (!name) return E_POINTER;
    return Guarded([&] { return m_map.Remove(name) ? S_OK : S_FALSE; });
  }
  HRESULT Unused6() override { return E_NOTIMPL; }
  HRESULT Unused7() override { return E_NOTIMPL; }
  HRESULT Get(LPCWSTR name, IUnknown** value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    // The output is already null here, so a null name and a name not found (E_FAIL) both leave the
    // caller with null.
    if (!name) return E_POINTER;
    return Guarded([&] {
      IUnknown* found = m_map.Find(name);
      if (!found) return E_FAIL;
      found->AddRef();
      *value = found;
      return S_OK;
    });
  }
  HRESULT Unused9() override { return E_NOTIMPL; }
  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT EnumKeys(IEnumObjects** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guarded([&] {
      // This vector owns the strings while objects only borrows their pointers, so it has to
      // outlive the MakeEnumerator call.
      std::vector<ComRef<IStringObject>> keys;
      std::vector<IUnknown*> objects;
      bool complete = true;
      m_map.ForEach([&](const std::u16string& name, IUnknown*) {
        ComRef<IStringObject> key(MakeString(name));
        // The inner lambda cannot return from EnumKeys, so a failed string is noted here and
        // reported after the loop, before its null pointer could reach the enumerator.
        if (!key) complete = false;
        objects.push_back(key.Get());
        keys.push_back(std::move(key));
      });
      if (!complete) return E_OUTOFMEMORY;
      return MakeEnumerator(objects, out);
    });
  }
  HRESULT Unused12() override { return E_NOTIMPL; }
  HRESULT Unused13() override { return E_NOTIMPL; }
  HRESULT Clear() override {
    m_map.Clear();
    return S_OK;
  }

 private:
  friend const ObjectMap* shr::OwnMapOf(IPropertySetObject* set);
  ObjectMap m_map;
};

}  // namespace

IPropertySetObject* MakePropertySet() { return new (std::nothrow) PropertySet; }

const ObjectMap* OwnMapOf(IPropertySetObject* set) {
  // A null set or another implementation gives null. No reference is taken, so the map is valid
  // only while the set lives.
  auto* own = dynamic_cast<PropertySet*>(set);
  return own ? &own->m_map : nullptr;
}

}  // namespace shr

SHRAPI HRESULT ShrPropertySetCreate(IPropertySetObject** out) {
  if (!out) return E_POINTER;
  *out = shr::MakePropertySet();
  return *out ? S_OK : E_OUTOFMEMORY;
}
