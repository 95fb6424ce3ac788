// task_data.h - the hand-over between a task's worker step and the painter's commit dialog.
#pragma once

#include <atomic>

#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

// The worker stores the list and then sets the flag; the dialog on the user-interface thread polls the
// flag and reads the list afterwards, so both are atomics with release and acquire order.
class CTaskData final : public ITaskData {
 public:
  BYTE IsReady() override { return m_ready.load(std::memory_order_acquire); }
  void* GetList() override { return m_list.load(std::memory_order_acquire); }
  void SetReady(BYTE flag) override { m_ready.store(flag, std::memory_order_release); }
  void SetList(void* list) { m_list.store(list, std::memory_order_release); }
  void Reset() {
    m_ready.store(0, std::memory_order_release);
    m_list.store(nullptr, std::memory_order_release);
  }

 private:
  std::atomic<BYTE> m_ready{0};
  std::atomic<void*> m_list{nullptr};  // not owned
};

}  // namespace SourceControlNS
