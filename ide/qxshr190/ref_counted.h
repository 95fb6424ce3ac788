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

// Owns one reference: adopts a creator's reference, releases it when it goes.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(T* adopted) : m_ptr(adopted) {}
  ComRef(const ComRef& other) : m_ptr(other.m_ptr) {
    if (m_ptr) m_ptr->AddRef();
  }
  ComRef(ComRef&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
  ComRef& operator=(ComRef other) noexcept {
    std::swap(m_ptr, other.m_ptr);
    return *this;
  }
  ~ComRef() {
    if (m_ptr) m_ptr->Release();
  }
  static ComRef Share(T* borrowed) {
    if (borrowed) borrowed->AddRef();
    return ComRef(borrowed);
  }
  T* Get() const { return m_ptr; }
  T* operator->() const { return m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }
  // Hands the reference to the caller.
  T* Detach() { return std::exchange(m_ptr, nullptr); }
  // For out parameters: releases what is held first.
  T** Out() {
    *this = ComRef();
    return &m_ptr;
  }

 private:
  T* m_ptr = nullptr;
};

}  // namespace shr
