// service_container.cpp - services by identifier, for the IDE host and any object that offers services.
#include <qxshr190/services.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "ref_counted.h"

namespace {

using shr::SameIid;

// Keeps a list of services by identifier, holding one reference to each, and passes unknown
// identifiers on to an optional parent. The lock guards the list and the closed flag; parent
// calls, and the releases of replaced, revoked or closed-out services, happen after it is dropped.
// Close is final: it empties the list, and from then on registrations fail and queries no longer
// reach the parent.
class ServiceContainer final : public shr::RefCounted<IQX_ServiceContainer, &IID_IQX_ServiceContainer> {
 public:
  explicit ServiceContainer(IQX_ServiceContainer* parent = nullptr) : m_parent(parent) {
    if (m_parent) m_parent->AddRef();
  }
  ~ServiceContainer() override {
    Close();
    if (m_parent) m_parent->Release();
  }

  HRESULT QueryService(REFGUID service, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    IUnknown* found = nullptr;
    {
      std::lock_guard guard(m_lock);
      for (const auto& entry : m_services)
        if (SameIid(entry.id, service)) found = entry.object;
      if (found) {
        // The caller's reference is taken under the lock; otherwise a concurrent revoke could
        // release the last one between the lookup and this call.
        found->AddRef();
      } else if (m_closed || !m_parent) {
        return E_NOINTERFACE;
      }
    }
    // The parent answers what is not registered here, outside the lock, as it answers its own callers.
    if (!found) return m_parent->QueryService(service, out);
    *out = found;
    return S_OK;
  }

  HRESULT RegisterService(REFGUID service, IUnknown* object) override {
    if (!object) return E_POINTER;
    // This reference becomes the container's own, and is given back if the container is closed.
    object->AddRef();
    IUnknown* replaced = nullptr;
    {
      std::lock_guard guard(m_lock);
      if (m_closed) {
        object->Release();
        return E_FAIL;
      }
      auto found = std::find_if(m_services.begin(), m_services.end(),
                                [&](const Entry& entry) { return SameIid(entry.id, service); });
      // A known identifier keeps its place in the list and only its object changes, so it also
      // keeps its turn when Close releases the services.
      if (found != m_services.end())
        replaced = std::exchange(found->object, object);
      else
        m_services.push_back({service, object});
    }
    // Released outside the lock: a service's destruction may ask the container for others.
    if (replaced) replaced->Release();
    return S_OK;
  }

  HRESULT RevokeService(REFGUID service) override {
    IUnknown* revoked = nullptr;
    {
      std::lock_guard guard(m_lock);
      for (auto it = m_services.begin(); it != m_services.end(); ++it) {
        if (!SameIid(it->id, service)) continue;
        revoked = it->object;
        m_services.erase(it);
        break;
      }
    }
    if (!revoked) return S_FALSE;
    revoked->Release();
    return S_OK;
  }

  HRESULT Close() override {
    std::vector<Entry> services;
    {
      std::lock_guard guard(m_lock);
      // Set in the same locked step as the swap, so no service can be registered after the list
      // was emptied.
      m_closed = true;
      services.swap(m_services);
    }
    // Last registered, first released: A, B, C go as C, B, A. A second Close finds an empty list
    // and does nothing, so the destructor can call it again.
    for (auto it = services.rbegin(); it != services.rend(); ++it) it->object->Release();
    return S_OK;
  }

 private:
  struct Entry {
    GUID id;
    IUnknown* object;
  };
  std::mutex m_lock;
  std::vector<Entry> m_services;
  bool m_closed = false;
  // Set once and held until destruction, even after Close, which is why QueryService can use it
  // outside the lock.
  IQX_ServiceContainer* m_parent;
};

}  // namespace

SHRAPI HRESULT ShrCreateServiceContainer(IQX_ServiceContainer** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) ServiceContainer();
  return *out ? S_OK : E_OUTOFMEMORY;
}

SHRAPI HRESULT ShrCreateServiceContainerOver(IQX_ServiceContainer* parent, IQX_ServiceContainer** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) ServiceContainer(parent);
  return *out ? S_OK : E_OUTOFMEMORY;
}
