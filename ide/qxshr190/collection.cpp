// collection.cpp - the ordered collection of object references.
#include <algorithm>
#include <vector>

#include "object_enumerator.h"

namespace shr {
namespace {

class Collection final : public RefCounted<ICollectionObject, &IID_ICollectionObject> {
 public:
  ~Collection() override { ReleaseAll(); }

  HRESULT Unused3() override { return E_NOTIMPL; }
  HRESULT Append(IUnknown* element) override {
    if (!element) return E_POINTER;
    return Guarded([&] {
      m_elements.push_back(element);
      element->AddRef();
      return S_OK;
    });
  }
  HRESULT First(IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (m_elements.empty()) return S_FALSE;
    *out = m_elements.front();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT Unused6() override { return E_NOTIMPL; }
  HRESULT Unused7() override { return E_NOTIMPL; }
  HRESULT Unused8() override { return E_NOTIMPL; }
  HRESULT Unused9() override { return E_NOTIMPL; }
  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT Remove(IUnknown* element) override {
    auto found = std::find(m_elements.begin(), m_elements.end(), element);
    if (found == m_elements.end()) return S_FALSE;
    m_elements.erase(found);
    element->Release();
    return S_OK;
  }
  HRESULT Find(IUnknown* element) override {
    return std::find(m_elements.begin(), m_elements.end(), element) != m_elements.end() ? S_OK : S_FALSE;
  }
  HRESULT Enumerate(IEnumObjects** out) override { return MakeEnumerator(m_elements, out); }
  HRESULT Count(ULONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<ULONG>(m_elements.size());
    return S_OK;
  }
  HRESULT Unused15() override { return E_NOTIMPL; }
  HRESULT RemoveAll() override {
    ReleaseAll();
    return S_OK;
  }

 private:
  // Releasing may run an element's destructor, which may call back into this collection.
  void ReleaseAll() {
    std::vector<IUnknown*> elements;
    elements.swap(m_elements);
    for (IUnknown* element : elements) element->Release();
  }

  std::vector<IUnknown*> m_elements;
};

}  // namespace
}  // namespace shr

SHRAPI HRESULT ShrCollectionCreate(ICollectionObject** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) shr::Collection;
  return *out ? S_OK : E_OUTOFMEMORY;
}
