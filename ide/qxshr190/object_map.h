// object_map.h - names to object references, in the order the names were first set.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qxshr190/objects.h"

namespace shr {

// The names and values of a map in blocks that never move: 8 places, then each block twice the last up to
// 1,024 places. A large map is then never one large block, whose freeing after thousands of small ones made
// the allocator give the whole heap back to the system, to fault it in again on the next fill.
class EntryBlocks {
 public:
  using Entry = std::pair<std::u16string, IUnknown*>;

  EntryBlocks() = default;
  EntryBlocks(EntryBlocks&& other) noexcept : m_blocks(std::move(other.m_blocks)), m_size(other.m_size) {
    other.m_size = 0;
  }
  EntryBlocks& operator=(const EntryBlocks&) = delete;
  ~EntryBlocks() {
    while (m_size) pop_back();
  }

  size_t size() const { return m_size; }
  Entry& operator[](size_t place) {
    size_t offset = 0;
    return m_blocks[BlockOf(place, &offset)][offset];
  }
  const Entry& operator[](size_t place) const {
    size_t offset = 0;
    return m_blocks[BlockOf(place, &offset)][offset];
  }
  // May throw std::bad_alloc, leaving the blocks as they were.
  void emplace_back(std::u16string&& name, IUnknown* value) {
    size_t offset = 0;
    size_t block = BlockOf(m_size, &offset);
    if (block == m_blocks.size()) {
      m_blocks.reserve(block + 1);
      m_blocks.push_back(std::make_unique<Entry[]>(BlockSize(block)));
    }
    m_blocks[block][offset] = Entry(std::move(name), value);
    ++m_size;
  }
  void pop_back() {
    Entry& last = (*this)[--m_size];
    std::u16string().swap(last.first);
    last.second = nullptr;
  }
  void swap(EntryBlocks& other) noexcept {
    m_blocks.swap(other.m_blocks);
    std::swap(m_size, other.m_size);
  }
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    size_t left = m_size;
    for (size_t block = 0; left; ++block) {
      size_t count = std::min(left, BlockSize(block));
      for (size_t i = 0; i < count; ++i) visit(m_blocks[block][i]);
      left -= count;
    }
  }
  // Empties the blocks front to back, giving each entry to `visit` and each block back once its entries were
  // visited: emptying a large map reads each entry once, in the order it was written, while it is still near.
  template <typename Visit>
  void Drain(Visit&& visit) {
    size_t left = std::exchange(m_size, 0);
    for (size_t block = 0; left; ++block) {
      size_t count = std::min(left, BlockSize(block));
      for (size_t i = 0; i < count; ++i) visit(m_blocks[block][i]);
      m_blocks[block].reset();
      left -= count;
    }
    m_blocks.clear();
  }

 private:
  static constexpr size_t kFirst = 8;
  static constexpr size_t kLargest = 1024;
  static constexpr size_t kGrowing = 8;  // blocks before the size stops doubling: 8 to 1,024
  static constexpr size_t kGrown = kFirst * ((size_t{1} << kGrowing) - 1);  // places in those blocks

  static size_t BlockSize(size_t block) { return block < kGrowing ? kFirst << block : kLargest; }
  static size_t BlockOf(size_t place, size_t* offset) {
    if (place >= kGrown) {
      *offset = (place - kGrown) % kLargest;
      return kGrowing + (place - kGrown) / kLargest;
    }
    size_t block = std::bit_width(place / kFirst + 1) - 1;
    *offset = place - kFirst * ((size_t{1} << block) - 1);
    return block;
  }

  std::vector<std::unique_ptr<Entry[]>> m_blocks;
  size_t m_size = 0;
};

// Most maps are the few parts of a URL: those are searched in place, without a node per name. A map that
// grows past a handful of names gets an index: one flat table of the names' hashes and places, so that a
// large map costs no allocation per name beyond the name itself; it is at most two thirds full, so that a
// large map's index stays small beside its names. Removed names leave a gap until gaps outnumber the names.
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
    m_entries.ForEach([&](const EntryBlocks::Entry& entry) {
      if (entry.second) visit(entry.first, entry.second);
    });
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
  // A table of the present names, at places counted without the gaps when `closed`, at most two thirds full.
  std::vector<uint64_t> MakeIndex(bool closed) const;
  // The index in a table twice the size.
  void GrowIndex();
  static void Put(std::vector<uint64_t>& table, uint32_t hash, size_t place);
  // Takes the slot's name out of the index, moving later names of its run back so that no probe stops short.
  void Unindex(size_t slot);
  // Drops the gaps and reindexes; without the memory for a new index the gaps stay, until a later removal.
  void CloseGaps();

  EntryBlocks m_entries;  // a removed name: empty, with a null value
  // Open addressing with linear probing, a power of two in size: a name's hash in the high half, its place
  // plus one in the low half; 0 is a free slot.
  std::vector<uint64_t> m_slots;
  size_t m_live = 0;
  bool m_foldCase;
};

}  // namespace shr
