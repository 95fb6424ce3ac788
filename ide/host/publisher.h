// publisher.h - synchronous delivery of events to subscribers.
#pragma once

#include <qxhost/services.h>

#include <mutex>
#include <vector>

#include "com_object.h"

namespace qxhost {

class Publisher final : public ComObject<IQX_Publisher> {
 public:
  explicit Publisher(const IID& id) : m_id(id) {}
  HRESULT Subscribe(IQX_Subscriber* subscriber) override;
  HRESULT Unsubscribe(IQX_Subscriber* subscriber) override;
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Publish(IQX_Subscriber* sender, LONG event, LPARAM value, LONG* result) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  ~Publisher() override;
  IID m_id;
  std::recursive_mutex m_lock;
  std::vector<IQX_Subscriber*> m_subscribers;  // each holds a reference
};

}  // namespace qxhost
