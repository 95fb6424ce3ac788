// object_enumerator.cpp - an enumerator over a snapshot of object references.
#include "object_enumerator.h"

#include <utility>

namespace shr {
namespace {

class ObjectEnumerator final : public RefCounted<IEnumObjects, &IID_IEnumObjects> {
 public:
  // Clone passes its current position here; MakeEnumerator starts at 0.
  ObjectEnumerator(std::shared_ptr<const ObjectList> list, size_t position)
      : m_list(std::move(list)), m_position(position) {}

  HRESULT Next(ULONG count, IUnknown** out, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!out && count) return E_POINTER;
    const std::vector<IUnknown*>& objects = m_list->objects;
    ULONG given = 0;
    while (given < count && m_position < objects.size()) {
      out[given] = objects[m_position++];
      out[given]->AddRef();
      ++given;
    }
    // Clears the places left over: with 5 objects, position 3 and a count of 4, two are given,
    // out[2] and out[3] become null, and the answer is S_FALSE.
    for (ULONG i = given; i < count; ++i) out[i] = nullptr;
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // The position never passes the list's size, so this cannot wrap; capping the step at what is
    // left keeps it so.
    size_t left = m_list->objects.size() - m_position;
    m_position += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    m_position = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumObjects** out) override {
    if (!out) return E_POINTER;
    // The copy shares the list, so no object gains a reference, but from here on each moves its
    // own position.
    return Guarded([&] {
      *out = new ObjectEnumerator(m_list, m_position);
      return S_OK;
    });
  }

 private:
  const std::shared_ptr<const ObjectList> m_list;
  size_t m_position;
};

}  // namespace

HRESULT MakeEnumerator(const std::vector<IUnknown*>& objects, IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return Guarded([&] {
    auto list = std::make_shared<ObjectList>();
    // With the room made first, push_back cannot throw between storing an object and its AddRef;
    // if a later allocation fails, the list's destructor releases exactly the references taken.
    list->objects.reserve(objects.size());
    for (IUnknown* object : objects) {
      list->objects.push_back(object);
      object->AddRef();
    }
    *out = new ObjectEnumerator(std::move(list), 0);
    return S_OK;
  });
}

HRESULT MakeEnumerator(std::shared_ptr<const ObjectList> objects, IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // No AddRef per object: the shared list's own references keep them alive.
  return Guarded([&] {
    *out = new ObjectEnumerator(std::move(objects), 0);
    return S_OK;
  });
}

}  // namespace shr
