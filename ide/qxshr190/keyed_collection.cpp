// keyed_collection.cpp - string-object keys to object references.
#include "qxshr190/keyed_visit.h"

#include "object_enumerator.h"
#include "object_map.h"
#include "string_object.h"

namespace shr {
namespace {

// Maps the text of string objects to object references on top of an ObjectMap, which does the
// storing and the comparing of names. Calls check their pointers, clear their output and then work
// on the map, the allocating ones inside Guarded. Both enumerations copy the map's content into a
// vector and build an enumerator from that. Visit goes over the map directly, and is reached
// through a free function that first makes sure the collection is of this class.
class KeyedCollection final : public RefCounted<IKeyedCollectionObject, &IID_IKeyedCollectionObject> {
 public:
  explicit KeyedCollection(bool foldCase) : m_map(foldCase) {}

  HRESULT Insert(IStringObject* key, IUnknown* value) override {
    if (!key || !value) return E_POINTER;
    return Guarded([&] {
      m_map.Set(TextOf(key), value);
      return S_OK;
    });
  }
  HRESULT Lookup(IStringObject* key, IUnknown** value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    if (!key) return E_POINTER;
    return Guarded([&] {
      IUnknown* found = m_map.Find(TextOf(key));
      if (!found) return E_FAIL;
      // The caller gets a reference of its own, to be released by it.
      found->AddRef();
      *value = found;
      return S_OK;
    });
  }
  HRESULT Remove(IStringObject* key) override {
    if (!key) return E_POINTER;
    return Guarded([&] {
      // Removing an absent key is no failure: S_FALSE tells it apart.
      return m_map.Remove(TextOf(key)) ? S_OK : S_FALSE;
    });
  }
  HRESULT Enumerate(IEnumObjects** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guarded([&] {
      std::vector<IUnknown*> values;
      values.reserve(m_map.Size());
      m_map.ForEach([&](const std::u16string&, IUnknown* value) { values.push_back(value); });
      return MakeEnumerator(values, out);
    });
  }
  HRESULT Count(ULONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<ULONG>(m_map.Size());
    return S_OK;
  }
  HRESULT RemoveAll() override {
    m_map.Clear();
    return S_OK;
  }
  void Visit(ShrKeyedCollectionVisitor visitor, void* context) const {
    // ForEach cannot be stopped, so once the visitor returns FALSE the remaining entries are
    // passed over without calling it.
    bool going = true;
    m_map.ForEach([&](const std::u16string& name, IUnknown* value) {
      if (going) going = visitor(context, name.c_str(), value) != FALSE;
    });
  }
  HRESULT EnumerateKeys(IEnumObjects** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guarded([&] {
      std::vector<IUnknown*> keys;
      keys.reserve(m_map.Size());
      HRESULT made = S_OK;
      m_map.ForEach([&](const std::u16string& name, IUnknown*) {
        IStringObject* key = nullptr;
        // After the first failure no more keys are made, and that error is the result.
        if (SUCCEEDED(made)) made = ShrStringCreate(name.c_str(), &key);
        if (key) keys.push_back(key);
      });
      if (SUCCEEDED(made)) made = MakeEnumerator(keys, out);
      // Drops the references from creating the keys, on failure too.
      for (IUnknown* key : keys) key->Release();
      return made;
    });
  }

 private:
  // Names keep the spelling they were first inserted with, which EnumerateKeys gives back; with letter case
  // not counting, the map compares them folded.
  ObjectMap m_map;
};

}  // namespace
}  // namespace shr

SHRAPI IKeyedCollectionObject* ShrObjectTableCreate(ULONG, DWORD flags) {
  return new (std::nothrow) shr::KeyedCollection((flags & kShrKeysIgnoreCase) != 0);
}

SHRAPI IKeyedCollectionObject* ShrKeyedCollectionCreate(ULONG buckets, DWORD flags) {
  return ShrObjectTableCreate(buckets, flags);
}

SHRAPI HRESULT ShrKeyedCollectionVisit(IKeyedCollectionObject* collection, ShrKeyedCollectionVisitor visitor,
                                       void* context) {
  // Gives null for a null collection and for another implementation of the interface, both refused
  // below.
  auto* table = dynamic_cast<shr::KeyedCollection*>(collection);
  if (!table || !visitor) return E_INVALIDARG;
  table->Visit(visitor, context);
  return S_OK;
}
