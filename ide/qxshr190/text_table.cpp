// text_table.cpp - the table of distinct texts.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "qxshr190/objects.h"

namespace {

// The texts of an exact table: their copies packed one after another in large blocks that never move, so that
// a key's copy stays where it was for the table's life; and one flat array of slots (hash, length, copy) probed
// in a row. Callers fill it with thousands of paths: an insert then reads one slot's line, where a table of
// nodes would follow pointers to a node and a string of its own each, lines scattered over the heap.
class TextSet {
 public:
  // 1 added, 2 present; hash is the key's, as Prefetch answered it.
  int Insert(std::u16string_view key, uint64_t hash) {
    if ((m_count + 1) * 4 > m_slots.size() * 3) Grow();
    Slot* slot = Probe(key, hash);
    if (slot->text) return 2;
    // The copy is made before the slot is filled: a failed allocation leaves the table as it was.
    const char16_t* copy = Keep(key);
    *slot = Slot{copy, static_cast<uint32_t>(hash), static_cast<uint32_t>(key.size())};
    ++m_count;
    return 1;
  }
  const char16_t* Find(std::u16string_view key) const {
    if (m_slots.empty()) return nullptr;
    return const_cast<TextSet*>(this)->Probe(key, Hash(key))->text;
  }
  uint64_t Prefetch(std::u16string_view key) const {
    const uint64_t hash = Hash(key);
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
    return hash;
  }
  // Slots enough for count keys in all, made at once: a caller about to add thousands saves the tables each
  // doubling would zero and fill again. Never shrinks.
  void Reserve(size_t count) {
    size_t size = m_slots.empty() ? kFirstSlots : m_slots.size();
    while (count * 4 > size * 3) size *= 2;
    if (size > m_slots.size()) Rehash(size);
  }

 private:
  struct Slot {
    const char16_t* text;  // null: empty
    uint32_t hash;         // the low half of the key's hash, which places it
    uint32_t length;
  };
  static constexpr size_t kFirstSlots = 64;
  // Blocks grow from 512 bytes to 32 KB: most tables hold a few texts.
  static constexpr size_t kFirstBlockUnits = 256;
  static constexpr size_t kBlockUnits = 16384;

  static uint64_t Hash(std::u16string_view key) { return std::hash<std::u16string_view>()(key); }

  // The slot holding the key, else the empty slot where it goes.
  Slot* Probe(std::u16string_view key, uint64_t hash) {
    const size_t mask = m_slots.size() - 1;
    const auto low = static_cast<uint32_t>(hash);
    for (size_t at = low & mask;; at = (at + 1) & mask) {
      Slot& slot = m_slots[at];
      if (!slot.text) return &slot;
      if (slot.hash == low && slot.length == key.size() &&
          std::memcmp(slot.text, key.data(), key.size() * sizeof(char16_t)) == 0)
        return &slot;
    }
  }

  void Grow() { Rehash(m_slots.empty() ? kFirstSlots : m_slots.size() * 2); }
  void Rehash(size_t size) {
    std::vector<Slot> old(size, Slot{nullptr, 0, 0});
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.text) continue;
      size_t at = slot.hash & mask;
      while (m_slots[at].text) at = (at + 1) & mask;
      m_slots[at] = slot;
    }
  }

  // A copy of the key with its terminating zero, in the current block or a new one; a text longer than a
  // block has one of its own.
  const char16_t* Keep(std::u16string_view key) {
    const size_t units = key.size() + 1;
    if (units > kBlockUnits) return Fill(Take(m_long, units), key);
    if (m_blockSize - m_blockUsed < units) {
      const size_t size = std::max(units, m_blocks.empty() ? kFirstBlockUnits : std::min(kBlockUnits, 2 * m_blockSize));
      Take(m_blocks, size);
      m_blockSize = size;
      m_blockUsed = 0;
    }
    char16_t* copy = m_blocks.back().get() + m_blockUsed;
    m_blockUsed += units;
    return Fill(copy, key);
  }
  static char16_t* Take(std::vector<std::unique_ptr<char16_t[]>>& blocks, size_t units) {
    std::unique_ptr<char16_t[]> block(new char16_t[units]);
    blocks.push_back(std::move(block));
    return blocks.back().get();
  }
  static const char16_t* Fill(char16_t* copy, std::u16string_view key) {
    std::memcpy(copy, key.data(), key.size() * sizeof(char16_t));
    copy[key.size()] = 0;
    return copy;
  }

  std::vector<Slot> m_slots;  // a power of two of them, at most three quarters used
  size_t m_count = 0;
  std::vector<std::unique_ptr<char16_t[]>> m_blocks;
  size_t m_blockSize = 0;  // units of the last block
  size_t m_blockUsed = 0;  // of which taken
  std::vector<std::unique_ptr<char16_t[]>> m_long;
};

}  // namespace

// Without an order of its own the table hashes its texts (above). An order given by the caller (e.g. one that
// ignores case) keeps a tree ordered by it.
struct ShrTable {
  struct Order {
    ShrTableCompare compare;
    bool operator()(const std::u16string& a, const std::u16string& b) const {
      return compare(a.c_str(), b.c_str()) < 0;
    }
  };
  explicit ShrTable(ShrTableCompare compare) : ordered(Order{compare}), byOrder(compare != nullptr) {}
  std::set<std::u16string, Order> ordered;
  TextSet hashed;
  bool byOrder;
};

SHRAPI ShrTable* ShrTableCreate(DWORD, ShrTableCompare compare, DWORD, DWORD, ShrPool*, DWORD) {
  try {
    return new ShrTable(compare);
  } catch (...) {
    return nullptr;
  }
}

SHRAPI int ShrTableInsert(ShrTable* table, LPCWSTR key) {
  if (!table || !key) return -1;
  const auto length = static_cast<ULONG>(std::char_traits<char16_t>::length(key));
  return ShrTableInsertHashed(table, key, length, ShrTablePrefetch(table, key, length));
}

SHRAPI BOOL ShrTableReserve(ShrTable* table, ULONG count) {
  if (!table) return FALSE;
  try {
    // A tree has nothing to make ahead.
    if (!table->byOrder) table->hashed.Reserve(count);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

SHRAPI LPCWSTR ShrTableFind(ShrTable* table, LPCWSTR key) {
  if (!table || !key) return nullptr;
  try {
    if (!table->byOrder) return table->hashed.Find(key);
    auto found = table->ordered.find(std::u16string(key));
    return found == table->ordered.end() ? nullptr : found->c_str();
  } catch (...) {
    return nullptr;
  }
}

SHRAPI ULONGLONG ShrTablePrefetch(ShrTable* table, LPCWSTR key, ULONG length) {
  if (!table || !key || table->byOrder) return 0;
  return table->hashed.Prefetch(std::u16string_view(key, length));
}

SHRAPI int ShrTableInsertHashed(ShrTable* table, LPCWSTR key, ULONG length, ULONGLONG hash) {
  if (!table || !key) return -1;
  try {
    if (!table->byOrder) return table->hashed.Insert(std::u16string_view(key, length), hash);
    return table->ordered.emplace(key, length).second ? 1 : 2;
  } catch (...) {
    return -1;
  }
}

SHRAPI void ShrTableDestroy(ShrTable* table) { delete table; }
