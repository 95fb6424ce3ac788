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
  // With foldCase names compare without regard to letter case, and a name keeps the spelling it was first
  // set with.
  explicit ObjectMap(bool foldCase = false) : m_index(0, NameHash{foldCase}, NameEqual{foldCase}) {}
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
    bool foldCase;
    size_t operator()(std::u16string_view name) const;
  };
  struct NameEqual {
    using is_transparent = void;
    bool foldCase;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
  };
  static constexpr size_t kIndexedFrom = 16;

  // The place of a present name, or npos.
  size_t Locate(std::u16string_view name) const;
  void Reindex();

  std::vector<std::pair<std::u16string, IUnknown*>> m_entries;  // a removed name: empty, with a null value
  std::unordered_map<std::u16string, size_t, NameHash, NameEqual> m_index;
  size_t m_live = 0;
};

}  // namespace shr
