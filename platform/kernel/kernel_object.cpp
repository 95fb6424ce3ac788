// kernel_object.cpp - the handle table and the wait hub.
#include "kernel/kernel_object.h"

#include <unordered_map>

#include "win/error.h"

namespace platform {
namespace {

// The mutex guards both the map and next. Each entry holds one shared reference, so an open handle
// keeps its object alive.
struct HandleTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 0x100;
};

HandleTable& Table() {
  // Never destroyed: worker threads may still close handles while the process exits.
  static auto* table = new HandleTable;
  return *table;
}

// The one condition behind all hub waits, used with WaitHub::Mutex(). Like the table, it is never
// destroyed.
std::condition_variable& HubCondition() {
  static auto* condition = new std::condition_variable;
  return *condition;
}

}  // namespace

std::mutex& WaitHub::Mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

void WaitHub::NotifyAll() { HubCondition().notify_all(); }

// Waits for a single wake-up, which may concern another object or be spurious. True therefore does
// not mean that anything is signaled: callers check their objects again under the lock and loop.
bool WaitHub::WaitUntil(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline) {
  if (deadline == std::chrono::steady_clock::time_point::max()) {
    HubCondition().wait(lock);
    return true;
  }
  // A wait reported as timed out still counts as a wake-up while the clock is short of the
  // deadline.
  return HubCondition().wait_until(lock, deadline) == std::cv_status::no_timeout ||
         std::chrono::steady_clock::now() < deadline;
}

void SetLastErrorInvalidHandle() { SetLastError(ERROR_INVALID_HANDLE); }

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  uintptr_t value = table.next;
  // Values only go up, 0x100, 0x104 and so on, so a closed handle's value is not handed to the
  // next object.
  table.next += 4;  // multiples of four, as Windows hands them out
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The caller gets its own reference, so the object survives another thread closing the handle
  // meanwhile.
  return it->second;
}

bool UnregisterHandle(HANDLE handle) {
  // Declared before the lock so that it is destroyed after it. A destructor that uses the handle
  // table would otherwise deadlock on the mutex.
  std::shared_ptr<KernelObject> doomed;  // destroyed outside the table lock
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  doomed = std::move(it->second);
  table.objects.erase(it);
  return true;
}

std::chrono::steady_clock::time_point DeadlineAfter(DWORD milliseconds) {
  // WaitUntil recognises this value and waits without a time limit.
  if (milliseconds == INFINITE) return std::chrono::steady_clock::time_point::max();
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

}  // namespace platform
