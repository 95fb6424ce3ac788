// interface_ptr.h - a holder of one reference to any counted interface (query, add a reference, release).
#pragma once

#include <windows.h>

#include <type_traits>

#include <qxshr190/objects.h>

// Owns exactly one reference to what it holds; null is empty. The interface type only decides which of the
// forwarding operations compile: the substring and ordering operations need a string object.
template <typename Interface = IUnknown>
class InterfacePtr {
 public:
  InterfacePtr() = default;
  // Adds a reference of its own to the caller's pointer.
  explicit InterfacePtr(Interface* object) : m_object(object) {
    if (m_object) m_object->AddRef();
  }
  InterfacePtr(const InterfacePtr& other) : InterfacePtr(other.m_object) {}
  InterfacePtr(InterfacePtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
  ~InterfacePtr() { Reset(); }

  InterfacePtr& operator=(const InterfacePtr& other) {
    if (this != &other) AssignRaw(other.m_object);
    return *this;
  }
  InterfacePtr& operator=(InterfacePtr&& other) noexcept {
    if (this != &other) {
      Reset();
      m_object = other.m_object;
      other.m_object = nullptr;
    }
    return *this;
  }

  // Takes over the caller's reference (an object just handed out through an out parameter).
  static InterfacePtr Adopt(Interface* object) {
    InterfacePtr holder;
    holder.m_object = object;
    return holder;
  }

  // Holds the pointer with a reference of its own; nothing changes when it is held already.
  InterfacePtr& AssignRaw(Interface* object) {
    if (object == m_object) return *this;
    // The new reference comes first: dropping the old one may free whatever keeps the new one alive.
    if (object) object->AddRef();
    Interface* old = m_object;
    m_object = object;
    if (old) old->Release();
    return *this;
  }

  void Reset() {
    Interface* old = m_object;
    m_object = nullptr;
    if (old) old->Release();
  }

  Interface* Get() const { return m_object; }
  Interface* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  // For out parameters: empties the holder and gives the slot the callee fills.
  Interface** Out() {
    Reset();
    return &m_object;
  }

  // Calls an operation of the held interface that takes over the element's reference, and releases the
  // element afterwards whatever happened, E_POINTER when empty.
  template <typename A, typename Element, typename C>
  HRESULT InvokeAndRelease(HRESULT (Interface::*operation)(A, Element*, C), std::type_identity_t<A> a,
                           Element* element, std::type_identity_t<C> c) {
    HRESULT result = m_object ? (m_object->*operation)(a, element, c) : E_POINTER;
    if (element) element->Release();
    return result;
  }

  // count characters of the held string from start, into *out with the reference the string gives it.
  // Whatever *out held is released first, even when the substring then fails.
  HRESULT GetWithOutParam(ULONG start, ULONG count, Interface** out) {
    if (!m_object) return E_POINTER;
    if (!out) return E_POINTER;
    if (*out) (*out)->Release();
    *out = nullptr;
    return m_object->Substring(start, count, out);
  }

  // Orders the held string against the other holder's (0: equal). An empty holder leaves *result as the
  // caller preset it.
  HRESULT Op4Deref(const InterfacePtr* other, LONG* result) const {
    if (!m_object) return E_POINTER;
    return m_object->CompareOrder(other ? other->m_object : nullptr, result);
  }

 private:
  Interface* m_object = nullptr;
};
