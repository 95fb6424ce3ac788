// publisher.h - synchronous delivery of events to subscribers.
#pragma once

#include <ide_services.h>

#include <mutex>
#include <vector>

#include "com_object.h"

namespace qxhost {

// What a publisher hands its subscribers as the event's second argument, and what it leaves in the caller's word.
enum class Delivery {
  kSenderAndCount,  // the sender; the word counts the subscribers reached
  kSecondArgument,  // the IDE's event service: the caller's word itself is the event's second argument
  kAnswerWord,      // a painter's publisher: the caller's word, which its views answer in and which it keeps
};

class Publisher final : public ComObject<IQX_Publisher> {
 public:
  Publisher(const IID& id, Delivery delivery) : m_id(id), m_delivery(delivery) {}
  HRESULT Subscribe(IQX_Subscriber* subscriber) override;
  HRESULT Unsubscribe(IQX_Subscriber* subscriber) override;
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Publish(IQX_Subscriber* sender, LONG event, LPARAM value, LONG* result) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  ~Publisher() override;
  IID m_id;
  Delivery m_delivery;
  std::recursive_mutex m_lock;
  std::vector<IQX_Subscriber*> m_subscribers;  // each holds a reference
};

}  // namespace qxhost
