// ref_counted.h - the reference count and interface query every object of this module shares, and the
// holder that owns one reference.
#pragma once

#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include "qxshr190/objects.h"

namespace shr {

inline bool SameIid(REFIID a, REFIID b) { return std::memcmp(&a, &b, sizeof(IID)) == 0; }

// Runs an operation that allocates; nothing thrown leaves the module.
template <typename Body>
HRESULT Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// Implements slots 0 to 2 for one interface; the object starts with the creator's reference.
template <typename Interface, const IID* kIid>
class RefCounted : public Interface {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (SameIid(riid, IID_IUnknown) || SameIid(riid, *kIid)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~RefCounted() = default;

 private:
  std::atomic<ULONG> m_refs{1};
};

// Owns one reference: the platform's holder.
template <typename T>
using ComRef = platform::ComRef<T>;

}  // namespace shr
