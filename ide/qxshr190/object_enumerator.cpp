// object_enumerator.cpp - an enumerator over a snapshot of object references.
#include "object_enumerator.h"

namespace shr {
namespace {

class ObjectEnumerator final : public RefCounted<IEnumObjects, &IID_IEnumObjects> {
 public:
  ObjectEnumerator(const std::vector<IUnknown*>& objects, size_t position) : m_objects(objects), m_position(position) {
    for (IUnknown* object : m_objects) object->AddRef();
  }
  ~ObjectEnumerator() override {
    for (IUnknown* object : m_objects) object->Release();
  }

  HRESULT Next(ULONG count, IUnknown** out, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!out && count) return E_POINTER;
    ULONG given = 0;
    while (given < count && m_position < m_objects.size()) {
      out[given] = m_objects[m_position++];
      out[given]->AddRef();
      ++given;
    }
    for (ULONG i = given; i < count; ++i) out[i] = nullptr;
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    size_t left = m_objects.size() - m_position;
    m_position += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    m_position = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumObjects** out) override {
    if (!out) return E_POINTER;
    return Guarded([&] {
      *out = new ObjectEnumerator(m_objects, m_position);
      return S_OK;
    });
  }

 private:
  const std::vector<IUnknown*> m_objects;
  size_t m_position;
};

}  // namespace

HRESULT MakeEnumerator(const std::vector<IUnknown*>& objects, IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return Guarded([&] {
    *out = new ObjectEnumerator(objects, 0);
    return S_OK;
  });
}

}  // namespace shr
