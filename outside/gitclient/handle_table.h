// handle_table.h - handles handed across the boundary: numbers that are never reused, not addresses, so a
// stale or foreign handle is refused instead of followed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace gitclient {

template <typename Handle, typename T>
class HandleTable {
 public:
  Handle Add(std::shared_ptr<T> object) {
    std::lock_guard lock(m_mutex);
    uintptr_t key = m_next++;
    m_objects.emplace(key, std::move(object));
    return reinterpret_cast<Handle>(key);
  }
  // The object, kept alive by the caller while it works on it; null for an unknown handle.
  std::shared_ptr<T> Find(Handle handle) const {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == m_objects.end() ? nullptr : it->second;
  }
  // Takes the object out of the table; null for an unknown handle.
  std::shared_ptr<T> Remove(Handle handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == m_objects.end()) return nullptr;
    auto object = std::move(it->second);
    m_objects.erase(it);
    return object;
  }
  std::vector<std::shared_ptr<T>> RemoveAll() {
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<T>> all;
    for (auto& [key, object] : m_objects) all.push_back(std::move(object));
    m_objects.clear();
    return all;
  }

 private:
  mutable std::mutex m_mutex;
  std::map<uintptr_t, std::shared_ptr<T>> m_objects;
  // Far from small integers, so that a count or a flag passed by mistake is not taken for a handle.
  uintptr_t m_next = 0x6710001;
};

}  // namespace gitclient
