// com_object.h - reference counting and interface queries for the host's objects.
#pragma once

#include <ide_objects.h>

#include <atomic>
#include <initializer_list>
#include <utility>

namespace qxhost {

// Implements slots 0 to 2 of Interface; QueryInterface answers IUnknown and the identifiers the object
// names in Answers(). The object starts with its creator's reference.
template <typename Interface>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsSameIid(riid, IID_IUnknown)) {
      *out = static_cast<Interface*>(this);
    } else {
      *out = Answer(riid);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;
  // The interface pointer for riid, or null.
  virtual void* Answer(REFIID riid) = 0;

 private:
  std::atomic<ULONG> m_refs{1};
};

// Owns one reference: the platform's holder.
template <typename T>
using Ref = platform::ComRef<T>;

}  // namespace qxhost
