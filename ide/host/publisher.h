// publisher.h - synchronous delivery of events to subscribers.
#pragma once

#include <qxhost/services.h>

#include <mutex>
#include <vector>

#include "com_object.h"

namespace qxhost {

class Publisher final : public ComObject<IQX_Publisher> {
 public:
  // The IDE's event service carries the event's second argument where the publisher counts who it reached.
  Publisher(const IID& id, bool carriesSecond) : m_id(id), m_carriesSecond(carriesSecond) {}
  HRESULT Subscribe(IQX_Subscriber* subscriber) override;
  HRESULT Unsubscribe(IQX_Subscriber* subscriber) override;
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Publish(IQX_Subscriber* sender, LONG event, LPARAM value, LONG* result) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  ~Publisher() override;
  IID m_id;
  bool m_carriesSecond;
  std::recursive_mutex m_lock;
  std::vector<IQX_Subscriber*> m_subscribers;  // each holds a reference
};

}  // namespace qxhost
