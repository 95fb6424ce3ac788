// object_map.h - names to object references, in the order the names were first set.
#pragma once

#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qxshr190/objects.h"

namespace shr {

class ObjectMap {
 public:
  ObjectMap() = default;
  ObjectMap(const ObjectMap&) = delete;
  ObjectMap& operator=(const ObjectMap&) = delete;
  ~ObjectMap() { Clear(); }

  // Takes a reference to the value; a name that is present keeps its place. May throw std::bad_alloc.
  void Set(const std::u16string& name, IUnknown* value);
  // The value without a reference, or null.
  IUnknown* Find(const std::u16string& name) const;
  bool Remove(const std::u16string& name);
  void Clear();
  size_t Size() const { return m_entries.size(); }
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (const auto& entry : m_entries) visit(entry.first, entry.second);
  }

 private:
  using Entries = std::list<std::pair<std::u16string, IUnknown*>>;
  Entries m_entries;
  std::unordered_map<std::u16string, Entries::iterator> m_index;
};

}  // namespace shr
