// collection.cpp - the ordered collection of object references.
#include <algorithm>
#include <memory>
#include <vector>

#include "object_enumerator.h"

namespace shr {
namespace {

// The elements are a list the enumerators made from the collection share: handing one out takes no reference
// on each element, and a change made while one is out goes to a copy of the list.
class Collection final : public RefCounted<ICollectionObject, &IID_ICollectionObject> {
 public:
  ~Collection() override { ReleaseAll(); }

  HRESULT Unused3() override { return E_NOTIMPL; }
  HRESULT Append(IUnknown* element) override {
    if (!element) return E_POINTER;
    return Guarded([&] {
      Own().objects.push_back(element);
      element->AddRef();
      return S_OK;
    });
  }
  HRESULT First(IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (Elements().empty()) return S_FALSE;
    *out = Elements().front();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT Unused6() override { return E_NOTIMPL; }
  HRESULT Unused7() override { return E_NOTIMPL; }
  HRESULT Unused8() override { return E_NOTIMPL; }
  HRESULT Unused9() override { return E_NOTIMPL; }
  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT Remove(IUnknown* element) override {
    if (std::find(Elements().begin(), Elements().end(), element) == Elements().end()) return S_FALSE;
    return Guarded([&] {
      std::vector<IUnknown*>& elements = Own().objects;
      elements.erase(std::find(elements.begin(), elements.end(), element));
      element->Release();
      return S_OK;
    });
  }
  HRESULT Find(IUnknown* element) override {
    return std::find(Elements().begin(), Elements().end(), element) != Elements().end() ? S_OK : S_FALSE;
  }
  HRESULT Enumerate(IEnumObjects** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guarded([&] {
      if (!m_list) m_list = std::make_shared<ObjectList>();
      return MakeEnumerator(m_list, out);
    });
  }
  HRESULT Count(ULONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<ULONG>(Elements().size());
    return S_OK;
  }
  HRESULT Unused15() override { return E_NOTIMPL; }
  HRESULT RemoveAll() override {
    ReleaseAll();
    return S_OK;
  }

 private:
  const std::vector<IUnknown*>& Elements() const {
    static const std::vector<IUnknown*> kNone;
    return m_list ? m_list->objects : kNone;
  }
  // The list, made the collection's own before a change: one an enumerator shares is copied, with references
  // of the copy's own.
  ObjectList& Own() {
    if (!m_list || m_list.use_count() > 1) {
      auto own = std::make_shared<ObjectList>();
      own->objects.reserve(Elements().size() + 1);
      for (IUnknown* element : Elements()) {
        own->objects.push_back(element);
        element->AddRef();
      }
      m_list = std::move(own);
    }
    return *m_list;
  }
  // Releasing may run an element's destructor, which may call back into this collection: it is empty by then.
  void ReleaseAll() {
    std::shared_ptr<ObjectList> elements = std::move(m_list);
  }

  std::shared_ptr<ObjectList> m_list;  // null: empty
};

}  // namespace
}  // namespace shr

SHRAPI HRESULT ShrCollectionCreate(ICollectionObject** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) shr::Collection;
  return *out ? S_OK : E_OUTOFMEMORY;
}
