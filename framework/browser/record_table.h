// record_table.h - a browser's records by the item they show: the framework's keyed table, keyed by item
// pointer, which also lets records go away.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/holders/hash_table.h"
#include "framework/items/item_interfaces.h"

class CUB_BrowserItem;

namespace qxlib {

// The keys under which the browser registered a shown item, kept with its record so that the item leaves the
// browser's lookups under the same keys even when its URL changed meanwhile.
struct RegisteredKeys {
  std::optional<std::u16string> url;
  std::optional<std::u16string> identity;
  unsigned long long order = 0;  // the registration's place among the items of one identity
};

class RecordTable {
 public:
  using Entry = std::pair<IUB_ProviderItem*, CUB_BrowserItem*>;

  explicit RecordTable(int buckets);

  // A key that is present takes the new record in its place.
  void Set(IUB_ProviderItem* item, CUB_BrowserItem* record);
  // Null when the item has no record.
  [[nodiscard]] CUB_BrowserItem* Lookup(IUB_ProviderItem* item) const;
  void Remove(IUB_ProviderItem* item);
  [[nodiscard]] int Count() const { return m_live; }
  // The buckets now: the table doubles them as it fills.
  [[nodiscard]] int Buckets() const { return m_buckets; }
  // Every record, bucket by bucket and each chain in insertion order, copied out so that records may go
  // away while the caller walks them.
  [[nodiscard]] std::vector<Entry> Snapshot() const;

 private:
  void Compact();

  // A removed key keeps its node with this value until the table is compacted; the table's own miss
  // value stays -1, so both can be told apart.
  static constexpr CUB_HashTable<UINT_PTR>::Value kRemoved = 0;

  CUB_HashTable<UINT_PTR> m_table;
  int m_buckets;
  int m_live = 0;
  int m_removed = 0;
};

}  // namespace qxlib
