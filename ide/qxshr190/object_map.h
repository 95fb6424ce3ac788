// object_map.h - names to object references, in the order the names were first set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qxshr190/objects.h"

namespace shr {

// Most maps are the few parts of a URL: those are searched in place, without a node per name. A map that
// grows past a handful of names gets an index: one flat table of the names' hashes and places, so that a
// large map costs no allocation per name beyond the name itself. Removed names leave a gap until gaps
// outnumber the names.
class ObjectMap {
 public:
  // With foldCase names compare without regard to letter case, and a name keeps the spelling it was first
  // set with.
  explicit ObjectMap(bool foldCase = false) : m_foldCase(foldCase) {}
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
  static constexpr size_t kIndexedFrom = 16;
  static constexpr size_t kNowhere = std::u16string_view::npos;

  uint32_t Hash(std::u16string_view name) const;
  bool Same(std::u16string_view a, std::u16string_view b) const;
  // The place of a present name, or kNowhere; *slot is the index slot that holds it, or the free slot where
  // it would go.
  size_t Locate(std::u16string_view name, uint32_t hash, size_t* slot) const;
  size_t Locate(std::u16string_view name) const;
  // A table of the present names, at places counted without the gaps when `closed`, at most half full.
  std::vector<uint64_t> MakeIndex(bool closed) const;
  // The index in a table twice the size.
  void GrowIndex();
  static void Put(std::vector<uint64_t>& table, uint32_t hash, size_t place);
  // Takes the slot's name out of the index, moving later names of its run back so that no probe stops short.
  void Unindex(size_t slot);
  // Drops the gaps and reindexes; without the memory for a new index the gaps stay, until a later removal.
  void CloseGaps();

  std::vector<std::pair<std::u16string, IUnknown*>> m_entries;  // a removed name: empty, with a null value
  // Open addressing with linear probing, a power of two in size: a name's hash in the high half, its place
  // plus one in the low half; 0 is a free slot.
  std::vector<uint64_t> m_slots;
  size_t m_live = 0;
  bool m_foldCase;
};

}  // namespace shr
