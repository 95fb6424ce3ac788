// record_table.cpp - records by item, with removal on top of the framework's keyed table.
#include "framework/browser/record_table.h"

#include <algorithm>

namespace qxlib {
namespace {

// Removed nodes are dropped once they outnumber the live ones (and this many), so that a browser that shows
// and hides items for a long time keeps its chains short without rebuilding the table on every removal.
constexpr int kCompactionFloor = 64;
// The table starts with the buckets it was given and doubles them once the chains grow longer than this on
// average, so that a tree of tens of thousands of nodes registers each one in constant time.
constexpr int kLongestAverageChain = 2;

UINT_PTR KeyOf(IUB_ProviderItem* item) { return reinterpret_cast<UINT_PTR>(item); }

}  // namespace

RecordTable::RecordTable(int buckets) : m_buckets(buckets) { m_table.Init(buckets); }

void RecordTable::Set(IUB_ProviderItem* item, CUB_BrowserItem* record) {
  if (!item || !record) return;
  CUB_HashTable<UINT_PTR>::Value previous = m_table.Lookup(KeyOf(item));
  if (!m_table.Set(KeyOf(item), reinterpret_cast<CUB_HashTable<UINT_PTR>::Value>(record))) return;
  if (previous == kRemoved) --m_removed;
  if (previous == kRemoved || previous == CUB_HashTable<UINT_PTR>::kMissing) ++m_live;
  if (m_live + m_removed > kLongestAverageChain * m_buckets) {
    m_buckets = 2 * m_buckets + 1;
    Compact();
  }
}

CUB_BrowserItem* RecordTable::Lookup(IUB_ProviderItem* item) const {
  CUB_HashTable<UINT_PTR>::Value value = m_table.Lookup(KeyOf(item));
  if (value == kRemoved || value == CUB_HashTable<UINT_PTR>::kMissing) return nullptr;
  return reinterpret_cast<CUB_BrowserItem*>(value);
}

void RecordTable::Remove(IUB_ProviderItem* item) {
  if (!Lookup(item)) return;
  m_table.Set(KeyOf(item), kRemoved);
  --m_live;
  ++m_removed;
  if (m_removed > std::max(m_live, kCompactionFloor)) Compact();
}

std::vector<RecordTable::Entry> RecordTable::Snapshot() const {
  int count = m_table.Count();
  std::vector<UINT_PTR> keys(static_cast<size_t>(count));
  std::vector<CUB_HashTable<UINT_PTR>::Value> values(static_cast<size_t>(count));
  if (count > 0) m_table.GetAll(keys.data(), values.data());
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(m_live));
  for (size_t i = 0; i < keys.size(); ++i) {
    if (values[i] == kRemoved || values[i] == CUB_HashTable<UINT_PTR>::kMissing) continue;
    entries.emplace_back(reinterpret_cast<IUB_ProviderItem*>(keys[i]), reinterpret_cast<CUB_BrowserItem*>(values[i]));
  }
  return entries;
}

void RecordTable::Compact() {
  std::vector<Entry> live = Snapshot();
  m_table.Init(m_buckets);
  m_live = 0;
  m_removed = 0;
  for (const Entry& entry : live) Set(entry.first, entry.second);
}

}  // namespace qxlib
