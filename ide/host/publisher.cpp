// publisher.cpp - events go to a snapshot of the subscribers; one that leaves during the delivery is
// skipped, one that joins waits for the next event.
#include "publisher.h"

#include <algorithm>

namespace qxhost {

Publisher::~Publisher() {
  // A subscriber's last release may unsubscribe others (a browser lets go of its items): the list is taken
  // out first.
  std::vector<IQX_Subscriber*> subscribers;
  {
    std::lock_guard guard(m_lock);
    subscribers.swap(m_subscribers);
  }
  for (IQX_Subscriber* subscriber : subscribers) subscriber->Release();
}

void* Publisher::Answer(REFIID riid) {
  return IsSameIid(riid, m_id) || IsSameIid(riid, IID_IQX_Publisher) ? static_cast<IQX_Publisher*>(this) : nullptr;
}

HRESULT Publisher::Subscribe(IQX_Subscriber* subscriber) {
  if (!subscriber) return E_POINTER;
  std::lock_guard guard(m_lock);
  if (std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) != m_subscribers.end()) return S_FALSE;
  subscriber->AddRef();
  m_subscribers.push_back(subscriber);
  return S_OK;
}

HRESULT Publisher::Unsubscribe(IQX_Subscriber* subscriber) {
  IQX_Subscriber* removed = nullptr;
  {
    std::lock_guard guard(m_lock);
    auto found = std::find(m_subscribers.begin(), m_subscribers.end(), subscriber);
    if (found == m_subscribers.end()) return S_FALSE;
    removed = *found;
    m_subscribers.erase(found);
  }
  removed->Release();
  return S_OK;
}

HRESULT Publisher::Publish(IQX_Subscriber* sender, LONG event, LPARAM value, LONG* result) {
  const bool counts = m_delivery == Delivery::kSenderAndCount;
  const LPARAM second = counts ? reinterpret_cast<LPARAM>(sender) : reinterpret_cast<LPARAM>(result);
  if (counts && result) *result = 0;
  std::vector<Ref<IQX_Subscriber>> snapshot;
  {
    std::lock_guard guard(m_lock);
    for (IQX_Subscriber* subscriber : m_subscribers) snapshot.push_back(Ref<IQX_Subscriber>::Share(subscriber));
  }
  // The publisher stays alive while it delivers, even when a subscriber drops the last other reference.
  Ref<IQX_Publisher> self = Ref<IQX_Publisher>::Share(this);
  LONG reached = 0;
  for (const auto& subscriber : snapshot) {
    if (subscriber.Get() == sender) continue;
    {
      std::lock_guard guard(m_lock);
      if (std::find(m_subscribers.begin(), m_subscribers.end(), subscriber.Get()) == m_subscribers.end()) continue;
    }
    subscriber->OnNotify(event, value, second);
    ++reached;
  }
  if (counts && result) *result = reached;
  return S_OK;
}

}  // namespace qxhost
