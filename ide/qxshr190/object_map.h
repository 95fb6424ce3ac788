// object_map.h - names to object references, in the order the names were first set.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qxshr190/objects.h"

namespace shr {

// Most maps are the few parts of a URL: those are searched in place, without a node per name. A map that
// grows past a handful of names gets an index; removed names leave a gap until gaps outnumber the names.
class ObjectMap {
 public:
  ObjectMap() = default;
  ObjectMap(const ObjectMap&) = delete;
  ObjectMap& operator=(const ObjectMap&) = delete;
  ~ObjectMap() { Clear(); }

  // Takes a reference to the value; a name that is present keeps its place. May throw std::bad_alloc.
  void Set(std::u16string_view name, IUnknown* value);
  // The value without a reference, or null.
  IUnknown* Find(std::u16string_view name) const;
  bool Remove(std::u16string_view name);
  void Clear();
  size_t Size() const { return m_live; }
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (const auto& entry : m_entries)
      if (entry.second) visit(entry.first, entry.second);
  }

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>{}(name); }
  };
  static constexpr size_t kIndexedFrom = 16;

  // The place of a present name, or npos.
  size_t Locate(std::u16string_view name) const;
  void Reindex();

  std::vector<std::pair<std::u16string, IUnknown*>> m_entries;  // a removed name: empty, with a null value
  std::unordered_map<std::u16string, size_t, NameHash, std::equal_to<>> m_index;
  size_t m_live = 0;
};

}  // namespace shr
