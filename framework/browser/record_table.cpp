// record_table.cpp - records by item, with removal on top of the framework's keyed table.
#include "framework/browser/record_table.h"

#include <algorithm>

#include "framework/browser/browser_item.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"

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

void ShownItems::Insert(IUB_ProviderItem* item, CUB_BrowserItem* record, IStringObject* url) {
  if (!item || !record) return;
  if (CUB_BrowserItem* previous = m_records.Lookup(item)) DropKeys(item, previous->Keys());
  RegisteredKeys& keys = record->Keys();
  keys = url ? KeysOf(url) : RegisteredKeys{};
  keys.order = ++m_insertions;
  Add(m_byIdentity, keys.identity, keys.order, item);
  Add(m_byPath, keys.path, keys.order, item);
  Add(m_byObject, keys.object, keys.order, item);
  m_records.Set(item, record);
}

void ShownItems::Remove(IUB_ProviderItem* item) {
  CUB_BrowserItem* record = m_records.Lookup(item);
  if (!record) return;
  DropKeys(item, record->Keys());
  m_records.Remove(item);
}

IUB_ProviderItem* ShownItems::FindByIdentity(const std::u16string& identity) const {
  auto named = m_byIdentity.find(identity);
  return named == m_byIdentity.end() ? nullptr : named->second.rbegin()->second;
}

CUB_BrowserItem* ShownItems::FindByPart(const std::vector<std::u16string>& texts, bool byObject) const {
  const Index& index = byObject ? m_byObject : m_byPath;
  IUB_ProviderItem* first = nullptr;
  unsigned long long firstOrder = 0;
  for (const std::u16string& text : texts) {
    auto named = index.find(text);
    if (named == index.end()) continue;
    const auto& [order, item] = *named->second.begin();
    if (!first || order < firstOrder) {
      first = item;
      firstOrder = order;
    }
  }
  return first ? m_records.Lookup(first) : nullptr;
}

void ShownItems::Add(Index& index, const std::optional<std::u16string>& key, unsigned long long order,
                     IUB_ProviderItem* item) {
  if (key) index[*key].emplace(order, item);
}

void ShownItems::Drop(Index& index, const std::optional<std::u16string>& key, unsigned long long order,
                      IUB_ProviderItem* item) {
  auto named = key ? index.find(*key) : index.end();
  if (named == index.end()) return;
  if (auto found = named->second.find(order); found != named->second.end() && found->second == item)
    named->second.erase(found);
  if (named->second.empty()) index.erase(named);
}

void ShownItems::DropKeys(IUB_ProviderItem* item, const RegisteredKeys& keys) {
  Drop(m_byIdentity, keys.identity, keys.order, item);
  Drop(m_byPath, keys.path, keys.order, item);
  Drop(m_byObject, keys.object, keys.order, item);
}

const RegisteredKeys& ShownItems::KeysOf(IStringObject* url) {
  if (url == m_keyedUrl.Get()) return m_keyedUrlKeys;
  m_keyedUrl = StringObjectPtr::Share(url);
  m_keyedUrlKeys = {};
  ItemUrl parsed = ItemUrl::Parse(url);
  if (!parsed.IsValid()) return m_keyedUrlKeys;
  m_keyedUrlKeys.identity = parsed.IdentityKey();
  if (LPCWSTR path = parsed.GetText(kUrlPath)) m_keyedUrlKeys.path = path;
  if (LPCWSTR object = parsed.GetText(kUrlObject)) m_keyedUrlKeys.object = object;
  return m_keyedUrlKeys;
}

}  // namespace qxlib
