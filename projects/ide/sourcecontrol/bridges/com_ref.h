// com_ref.h - one reference to an IDE object, released when the holder goes.
#pragma once

#include <utility>

#include "ide_objects.h"

namespace SourceControlNS {

template <typename T>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(T* adopted) : m_ptr(adopted) {}
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ComRef(ComRef&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
  ComRef& operator=(ComRef&& other) noexcept {
    std::swap(m_ptr, other.m_ptr);
    return *this;
  }
  ~ComRef() {
    if (m_ptr) m_ptr->Release();
  }
  T* Get() const { return m_ptr; }
  T* operator->() const { return m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }
  // For out parameters: drops what is held first.
  T** Out() {
    *this = ComRef();
    return &m_ptr;
  }

 private:
  T* m_ptr = nullptr;
};

// The object's interface of the given id, referenced for the caller, or an empty holder.
template <typename T>
ComRef<T> QueryObject(IUnknown* object, REFIID iid) {
  ComRef<T> result;
  if (!object) return result;
  void* out = nullptr;
  if (SUCCEEDED(object->QueryInterface(iid, &out)) && out) result = ComRef<T>(static_cast<T*>(out));
  return result;
}

}  // namespace SourceControlNS
