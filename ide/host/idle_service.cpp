// idle_service.cpp - idle requests, called from a snapshot so that a request may remove itself.
#include "idle_service.h"

#include <algorithm>

namespace qxhost {

// Keeps a duplicate-free list of idle requests, holding one reference on each from Register until
// Unregister or the destructor gives it back. RunIdle and RunOnce both go through RunRequests,
// which copies the list under the lock and makes the callbacks with the lock free, so a callback
// may itself register or unregister.
IdleService::~IdleService() {
  for (IQX_IdleRequest* request : m_requests) request->Release();
}

void* IdleService::Answer(REFIID riid) {
  return IsSameIid(riid, IID_IQX_IdleService) ? static_cast<IQX_IdleService*>(this) : nullptr;
}

HRESULT IdleService::Register(IQX_IdleRequest* request) {
  if (!request) return E_POINTER;
  std::lock_guard guard(m_lock);
  if (std::find(m_requests.begin(), m_requests.end(), request) != m_requests.end()) return S_FALSE;
  request->AddRef();
  m_requests.push_back(request);
  return S_OK;
}

HRESULT IdleService::Unregister(IQX_IdleRequest* request) {
  IQX_IdleRequest* removed = nullptr;
  {
    std::lock_guard guard(m_lock);
    auto found = std::find(m_requests.begin(), m_requests.end(), request);
    if (found == m_requests.end()) return S_FALSE;
    removed = *found;
    m_requests.erase(found);
  }
  // Released after the lock is gone, since the last release may run the request's own destructor.
  removed->Release();
  return S_OK;
}

int IdleService::RunIdle() {
  int more = 0;
  return RunRequests(&more);
}

HRESULT IdleService::RunOnce(LONG) {
  int more = 0;
  RunRequests(&more);
  return more ? E_PENDING : S_OK;
}

int IdleService::RunRequests(int* more) {
  std::vector<Ref<IQX_IdleRequest>> snapshot;
  {
    std::lock_guard guard(m_lock);
    for (IQX_IdleRequest* request : m_requests) snapshot.push_back(Ref<IQX_IdleRequest>::Share(request));
  }
  int called = 0;
  for (const auto& request : snapshot) {
    {
      std::lock_guard guard(m_lock);
      // Looked up again before each call: if A, B and C are listed and A unregisters B, only A and
      // C are called.
      if (std::find(m_requests.begin(), m_requests.end(), request.Get()) == m_requests.end()) continue;
    }
    if (request->OnIdle() == S_FALSE) ++*more;
    ++called;
  }
  return called;
}

}  // namespace qxhost
