// single_instance.h - the engine's single instances, made on first use and forgotten when released.
#pragma once

#include <mutex>
#include <new>

namespace SourceControlNS {

// Worker threads and the user-interface thread both ask for an instance, so making and forgetting it are
// under one lock; once released, the next request makes a fresh one instead of handing out freed memory.
template <typename T>
class SingleInstance {
 public:
  // Null only when the instance cannot be allocated; the next call tries again.
  static T* Get() {
    std::lock_guard<std::mutex> guard(s_lock);
    if (!s_instance) s_instance = new (std::nothrow) T();
    return s_instance;
  }
  static void Forget(T* instance) {
    std::lock_guard<std::mutex> guard(s_lock);
    if (s_instance == instance) s_instance = nullptr;
  }

 private:
  static inline std::mutex s_lock;
  static inline T* s_instance = nullptr;
};

}  // namespace SourceControlNS
