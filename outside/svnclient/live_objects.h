// live_objects.h - the objects of one kind handed to callers, so a stale or foreign pointer is refused.
#pragma once

#include <mutex>
#include <unordered_set>

namespace svnclient {

template <class T>
class LiveObjects {
 public:
  void Add(T* object) {
    std::lock_guard lock(m_mutex);
    m_objects.insert(object);
  }
  // True when object was live; it is not any more.
  bool Remove(T* object) {
    std::lock_guard lock(m_mutex);
    return m_objects.erase(object) != 0;
  }
  bool Contains(T* object) {
    std::lock_guard lock(m_mutex);
    return m_objects.count(object) != 0;
  }

 private:
  std::mutex m_mutex;
  std::unordered_set<T*> m_objects;
};

}  // namespace svnclient
