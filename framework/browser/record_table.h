// record_table.h - a browser's records by the item they show: the framework's keyed table, keyed by item
// pointer, which also lets records go away; and the shown items with the indexes of their URLs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/holders/hash_table.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/items/item_interfaces.h"
#include "framework/items/provider_item.h"

class CUB_BrowserItem;

namespace qxlib {

// The keys under which the browser registered a shown item, kept with its record so that the item leaves the
// browser's lookups under the same keys even when its URL changed meanwhile.
struct RegisteredKeys {
  // The URL's identity key, its "path" part and its "object" part, one after the other in one text, so that a
  // record holds its keys in a single allocation; a part the URL lacks is absent.
  std::u16string texts;
  uint32_t ends[3] = {0, 0, 0};  // where each key ends in texts
  bool present[3] = {false, false, false};

  // 0 the identity key, 1 the path, 2 the object.
  [[nodiscard]] std::optional<std::u16string_view> Key(int which) const {
    if (!present[which]) return std::nullopt;
    uint32_t start = which == 0 ? 0 : ends[which - 1];
    return std::u16string_view(texts).substr(start, ends[which] - start);
  }
  void Append(int which, std::u16string_view key) {
    texts += key;
    EndKey(which);
  }
  // The text appended to texts since the key before is the key.
  void EndKey(int which) {
    for (int later = which; later < 3; ++later) ends[later] = static_cast<uint32_t>(texts.size());
    present[which] = true;
  }
  unsigned long long order = 0;            // the registration's place among the items that share a key

  // The records that share each key with this one, in registration order: the lookups' chains run through
  // the records themselves, so that registering an item allocates nothing per key.
  struct Neighbours {
    CUB_BrowserItem* previous = nullptr;
    CUB_BrowserItem* next = nullptr;
    size_t hash = 0;  // of the key, so that leaving the index reads no text
    bool linked = false;
  };
  IUB_ProviderItem* item = nullptr;  // the item registered with these keys
  Neighbours sharing[3];             // by identity, by path, by object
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
  // The same for an item known to have a record: one look-up fewer.
  void RemovePresent(IUB_ProviderItem* item);
  // Every record goes; the buckets stay for the next fill.
  void Clear();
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

// A browser's shown items: the record of each (the table above, whose order every walk keeps) and the
// indexes that find an item by the identity key of its URL or by the URL's "path" or "object" part. The keys
// are worked out once, when the item is inserted, and kept with its record; the indexes change only in
// Insert and Remove, together with the table, so that no look-up names an item the table no longer holds.
class ShownItems {
 public:
  explicit ShownItems(int buckets) : m_records(buckets) {}

  // The record shows the item, whose URL (null: none) gives its keys. A second record of a shown item takes
  // its place everywhere: the item is found by the new keys only.
  void Insert(IUB_ProviderItem* item, CUB_BrowserItem* record, IStringObject* url);
  // The same with the URL's keys given in pieces by the item, which knows them (see UrlKeyPieces).
  void Insert(IUB_ProviderItem* item, CUB_BrowserItem* record, const UrlKeyPieces& pieces);
  // The item leaves the table and every index; given a record, only while that record is the one shown.
  void Remove(IUB_ProviderItem* item, const CUB_BrowserItem* only = nullptr);
  [[nodiscard]] CUB_BrowserItem* Lookup(IUB_ProviderItem* item) const { return m_records.Lookup(item); }
  // Every item leaves the table and the indexes, which keep their room for the next fill.
  void Clear();
  // The same, except for the record kept, which stays under the item and the keys it was inserted with.
  void ClearAllBut(CUB_BrowserItem* kept);
  [[nodiscard]] int Count() const { return m_records.Count(); }
  [[nodiscard]] std::vector<RecordTable::Entry> Snapshot() const { return m_records.Snapshot(); }
  // Of the items shown under the identity key, the one inserted last; null when none.
  [[nodiscard]] IUB_ProviderItem* FindByIdentity(const std::u16string& identity) const;
  // Of the items whose "object" (byObject) or "path" part is one of the texts, the one inserted first; null
  // when none.
  [[nodiscard]] CUB_BrowserItem* FindByPart(const std::vector<std::u16string>& texts, bool byObject) const;

 private:
  // The records under one of the three keys, in insertion order: many items may share a key (the parent
  // nodes of a list's rows) and leave in any order. The index holds no text of its own: a key is found by its
  // hash in a flat table and told apart by the first record's own copy, so that tens of thousands of keys
  // cost one slot each instead of a node and a bucket touched at random.
  class Index {
   public:
    explicit Index(int which) : m_which(which) {}
    // Makes room for the record's key and works out its hash; Add then links the record in.
    void Prepare(CUB_BrowserItem* record);
    void Add(CUB_BrowserItem* record);
    void Drop(CUB_BrowserItem* record);
    void Clear();
    // The record registered first or last under the key; null when none.
    [[nodiscard]] CUB_BrowserItem* First(std::u16string_view key) const;
    [[nodiscard]] CUB_BrowserItem* Last(std::u16string_view key) const;

   private:
    // The ends of one key's chain; a slot without a first record is free.
    struct Slot {
      size_t hash = 0;
      CUB_BrowserItem* first = nullptr;
      CUB_BrowserItem* last = nullptr;
    };
    std::optional<std::u16string_view> KeyOf(CUB_BrowserItem* record) const;
    RegisteredKeys::Neighbours& LinksOf(CUB_BrowserItem* record) const;
    // The slot of the key, or null.
    [[nodiscard]] const Slot* Find(std::u16string_view key) const;
    // Frees a slot, moving up the slots probed past it.
    void Erase(size_t at);
    void Grow();

    std::vector<Slot> m_slots;  // open addressing, linear probing; the size is a power of two
    size_t m_used = 0;
    int m_which;
  };

  void DropKeys(CUB_BrowserItem* record);
  // Links the record in under the keys read; the item's place in the table was asked for beforehand.
  void Place(IUB_ProviderItem* item, CUB_BrowserItem* record, RegisteredKeys read);
  // The keys of a URL; items that share one URL object (string objects do not change) share one parse.
  const RegisteredKeys& KeysOf(IStringObject* url);

  RecordTable m_records;
  Index m_byIdentity{0};
  Index m_byPath{1};
  Index m_byObject{2};
  unsigned long long m_insertions = 0;
  StringObjectPtr m_keyedUrl;
  RegisteredKeys m_keyedUrlKeys;
};

}  // namespace qxlib
