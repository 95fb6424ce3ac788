// idle_service.h - requests called back when the IDE has nothing else to do.
#pragma once

#include <ide_services.h>

#include <mutex>
#include <vector>

#include "com_object.h"

namespace qxhost {

class IdleService final : public ComObject<IQX_IdleService> {
 public:
  HRESULT Register(IQX_IdleRequest* request) override;
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Unregister(IQX_IdleRequest* request) override;
  HRESULT RunOnce(LONG count) override;
  // Calls every registered request once; one removed meanwhile is not called. Answers the number called.
  int RunIdle();

 protected:
  void* Answer(REFIID riid) override;

 private:
  ~IdleService() override;
  // Calls every registered request once; the number called, and in *more the number that asked for more.
  int RunRequests(int* more);
  std::recursive_mutex m_lock;
  std::vector<IQX_IdleRequest*> m_requests;  // each holds a reference
};

}  // namespace qxhost
