// tls.cpp - thread-local storage slots.
#include <atomic>
#include <mutex>
#include <vector>

#include "win/error.h"
#include "win/threads.h"

namespace {

constexpr DWORD kSlotCount = 1088;  // as many as Windows offers a process

// Each slot has a generation: odd while allocated, bumped by every TlsAlloc and TlsFree. A thread's value
// counts only when it was stored under the current generation, so a reused slot starts null everywhere.
std::atomic<uint64_t> g_generation[kSlotCount];
std::mutex g_allocation;

struct SlotValue {
  uint64_t generation = 0;
  LPVOID value = nullptr;
};
thread_local std::vector<SlotValue> t_values;

bool IsAllocated(uint64_t generation) { return (generation & 1) != 0; }

}  // namespace

WINBASEAPI DWORD WINAPI TlsAlloc() {
  std::lock_guard lock(g_allocation);
  for (DWORD i = 0; i < kSlotCount; ++i) {
    if (!IsAllocated(g_generation[i].load())) {
      g_generation[i].fetch_add(1);
      return i;
    }
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

WINBASEAPI BOOL WINAPI TlsFree(DWORD index) {
  std::lock_guard lock(g_allocation);
  if (index >= kSlotCount || !IsAllocated(g_generation[index].load())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_generation[index].fetch_add(1);
  return TRUE;
}

WINBASEAPI LPVOID WINAPI TlsGetValue(DWORD index) {
  if (index >= kSlotCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Success clears the last error, so a caller can tell a stored null from a failure.
  SetLastError(ERROR_SUCCESS);
  if (index >= t_values.size()) return nullptr;
  const SlotValue& slot = t_values[index];
  return slot.generation == g_generation[index].load(std::memory_order_acquire) ? slot.value : nullptr;
}

WINBASEAPI BOOL WINAPI TlsSetValue(DWORD index, LPVOID value) {
  uint64_t generation = index < kSlotCount ? g_generation[index].load(std::memory_order_acquire) : 0;
  if (!IsAllocated(generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (index >= t_values.size()) t_values.resize(index + 1);
  t_values[index] = {generation, value};
  return TRUE;
}
