// record_table.cpp - records by item, with removal on top of the framework's keyed table.
#include "framework/browser/record_table.h"

#include <algorithm>
#include <functional>

#include "framework/browser/browser_item.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"

namespace qxlib {
namespace {

// When the chains grow too long, the buckets double unless the removed nodes outnumber the live ones (and this
// many): then dropping those is enough, so that a browser that shows and hides items for a long time keeps its
// chains short without growing the table or rebuilding it on every removal.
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
    // Removed nodes make up half the chains or more: dropping them is enough.
    if (m_removed < std::max(m_live, kCompactionFloor)) m_buckets = 2 * m_buckets + 1;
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
  RemovePresent(item);
}

void RecordTable::RemovePresent(IUB_ProviderItem* item) {
  m_table.Set(KeyOf(item), kRemoved);
  --m_live;
  ++m_removed;
  // The last record gone (a browser cleared row by row): the nodes go, the buckets stay for the next fill.
  // Short of that the removed nodes wait for Set: a removal never makes a chain longer, and a compaction here
  // would reallocate every bucket at each halving of a table being emptied.
  if (m_live == 0) {
    m_table.RemoveAll();
    m_removed = 0;
  }
}

void RecordTable::Clear() {
  m_table.RemoveAll();
  m_live = 0;
  m_removed = 0;
}

std::vector<RecordTable::Entry> RecordTable::Snapshot() const {
  // One walk of the chains, straight into the entries.
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(m_live));
  m_table.ForEach([&](UINT_PTR key, CUB_HashTable<UINT_PTR>::Value value) {
    if (value == kRemoved || value == CUB_HashTable<UINT_PTR>::kMissing) return;
    entries.emplace_back(reinterpret_cast<IUB_ProviderItem*>(key), reinterpret_cast<CUB_BrowserItem*>(value));
  });
  return entries;
}

void RecordTable::Compact() {
  // The live records keep their nodes and their order; the removed ones go.
  if (m_table.Rehash(m_buckets, [](CUB_HashTable<UINT_PTR>::Value value) { return value != kRemoved; }))
    m_removed = 0;
  else
    m_buckets = m_table.BucketCount();
}

void ShownItems::Insert(IUB_ProviderItem* item, CUB_BrowserItem* record, IStringObject* url) {
  if (!item || !record) return;
  RegisteredKeys read = url ? KeysOf(url) : RegisteredKeys{};
  Place(item, record, std::move(read));
}

void ShownItems::Insert(IUB_ProviderItem* item, CUB_BrowserItem* record, const UrlKeyPieces& pieces) {
  if (!item || !record) return;
  // The keys as KeysOf reads them from the URL: the identity key, then the path and the object, in one text.
  RegisteredKeys read;
  read.texts.reserve(pieces.identityBefore.size() + 2 * pieces.name.size() + pieces.identityAfter.size() +
                     (pieces.path ? pieces.path->size() : 0));
  read.texts.append(pieces.identityBefore).append(pieces.name).append(pieces.identityAfter);
  read.EndKey(0);
  if (pieces.path) read.Append(1, *pieces.path);
  read.Append(2, pieces.name);
  Place(item, record, std::move(read));
}

void ShownItems::Place(IUB_ProviderItem* item, CUB_BrowserItem* record, RegisteredKeys read) {
  // A record registered before under another item leaves that item's chains first.
  DropKeys(record);
  RegisteredKeys& keys = record->Keys();
  keys = std::move(read);
  keys.order = ++m_insertions;
  keys.item = item;
  for (RegisteredKeys::Neighbours& links : keys.sharing) links = {};
  m_byIdentity.Prepare(record);
  m_byPath.Prepare(record);
  m_byObject.Prepare(record);
  if (CUB_BrowserItem* previous = m_records.Lookup(item); previous && previous != record) DropKeys(previous);
  m_byIdentity.Add(record);
  m_byPath.Add(record);
  m_byObject.Add(record);
  m_records.Set(item, record);
}

void ShownItems::Remove(IUB_ProviderItem* item, const CUB_BrowserItem* only) {
  CUB_BrowserItem* record = m_records.Lookup(item);
  if (!record || (only && record != only)) return;
  DropKeys(record);
  m_records.RemovePresent(item);
}

void ShownItems::Clear() {
  m_records.Clear();
  m_byIdentity.Clear();
  m_byPath.Clear();
  m_byObject.Clear();
}

void ShownItems::ClearAllBut(CUB_BrowserItem* kept) {
  Clear();
  RegisteredKeys& keys = kept->Keys();
  for (RegisteredKeys::Neighbours& links : keys.sharing) links = {};
  for (Index* index : {&m_byIdentity, &m_byPath, &m_byObject}) {
    index->Prepare(kept);
    index->Add(kept);
  }
  m_records.Set(keys.item, kept);
}

IUB_ProviderItem* ShownItems::FindByIdentity(const std::u16string& identity) const {
  CUB_BrowserItem* last = m_byIdentity.Last(identity);
  return last ? last->Keys().item : nullptr;
}

CUB_BrowserItem* ShownItems::FindByPart(const std::vector<std::u16string>& texts, bool byObject) const {
  const Index& index = byObject ? m_byObject : m_byPath;
  CUB_BrowserItem* first = nullptr;
  for (const std::u16string& text : texts) {
    CUB_BrowserItem* found = index.First(text);
    if (found && (!first || found->Keys().order < first->Keys().order)) first = found;
  }
  return first ? m_records.Lookup(first->Keys().item) : nullptr;
}

void ShownItems::DropKeys(CUB_BrowserItem* record) {
  m_byIdentity.Drop(record);
  m_byPath.Drop(record);
  m_byObject.Drop(record);
}

std::optional<std::u16string_view> ShownItems::Index::KeyOf(CUB_BrowserItem* record) const {
  return record->Keys().Key(m_which);
}

RegisteredKeys::Neighbours& ShownItems::Index::LinksOf(CUB_BrowserItem* record) const {
  return record->Keys().sharing[m_which];
}

void ShownItems::Index::Prepare(CUB_BrowserItem* record) {
  std::optional<std::u16string_view> key = KeyOf(record);
  if (!key) return;
  if (4 * (m_used + 1) > 3 * m_slots.size()) Grow();
  RegisteredKeys::Neighbours& links = LinksOf(record);
  links.hash = std::hash<std::u16string_view>()(*key);
}

void ShownItems::Index::Add(CUB_BrowserItem* record) {
  std::optional<std::u16string_view> key = KeyOf(record);
  if (!key) return;
  RegisteredKeys::Neighbours& links = LinksOf(record);
  size_t mask = m_slots.size() - 1;
  for (size_t at = links.hash & mask;; at = (at + 1) & mask) {
    Slot& slot = m_slots[at];
    if (!slot.first) {
      slot = Slot{links.hash, record, record};
      ++m_used;
      break;
    }
    if (slot.hash == links.hash && *KeyOf(slot.first) == *key) {
      // Orders only grow, so the newest record goes last.
      LinksOf(slot.last).next = record;
      links.previous = slot.last;
      slot.last = record;
      break;
    }
  }
  links.linked = true;
}

void ShownItems::Index::Drop(CUB_BrowserItem* record) {
  RegisteredKeys::Neighbours& links = LinksOf(record);
  if (!links.linked) return;
  if (links.previous) LinksOf(links.previous).next = links.next;
  if (links.next) LinksOf(links.next).previous = links.previous;
  if (!links.previous || !links.next) {
    // An end of its key's chain: its slot is the one of that hash that names it.
    size_t mask = m_slots.size() - 1;
    for (size_t at = links.hash & mask; m_slots[at].first; at = (at + 1) & mask) {
      Slot& slot = m_slots[at];
      if (slot.hash != links.hash || (slot.first != record && slot.last != record)) continue;
      if (slot.first == record) slot.first = links.next;
      if (slot.last == record) slot.last = links.previous;
      if (!slot.first) Erase(at);
      break;
    }
  }
  links = {};
}

void ShownItems::Index::Clear() {
  std::fill(m_slots.begin(), m_slots.end(), Slot{});
  m_used = 0;
}

void ShownItems::Index::Erase(size_t at) {
  size_t mask = m_slots.size() - 1;
  size_t hole = at;
  for (size_t next = (hole + 1) & mask; m_slots[next].first; next = (next + 1) & mask) {
    size_t home = m_slots[next].hash & mask;
    // A slot whose probe started after the hole, up to itself, stays where it is.
    bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (stays) continue;
    m_slots[hole] = m_slots[next];
    hole = next;
  }
  m_slots[hole] = Slot{};
  --m_used;
}

void ShownItems::Index::Grow() {
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(old.empty() ? 16 : 2 * old.size(), Slot{});
  size_t mask = m_slots.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.first) continue;
    size_t at = slot.hash & mask;
    while (m_slots[at].first) at = (at + 1) & mask;
    m_slots[at] = slot;
  }
}

const ShownItems::Index::Slot* ShownItems::Index::Find(std::u16string_view key) const {
  if (m_slots.empty()) return nullptr;
  size_t hash = std::hash<std::u16string_view>()(key);
  size_t mask = m_slots.size() - 1;
  for (size_t at = hash & mask; m_slots[at].first; at = (at + 1) & mask) {
    const Slot& slot = m_slots[at];
    if (slot.hash == hash && *KeyOf(slot.first) == key) return &slot;
  }
  return nullptr;
}

CUB_BrowserItem* ShownItems::Index::First(std::u16string_view key) const {
  const Slot* slot = Find(key);
  return slot ? slot->first : nullptr;
}

CUB_BrowserItem* ShownItems::Index::Last(std::u16string_view key) const {
  const Slot* slot = Find(key);
  return slot ? slot->last : nullptr;
}

const RegisteredKeys& ShownItems::KeysOf(IStringObject* url) {
  if (url == m_keyedUrl.Get()) return m_keyedUrlKeys;
  m_keyedUrl = StringObjectPtr::Share(url);
  // The keys' text keeps its buffer from URL to URL: a fill keys every row in turn.
  std::u16string texts = std::move(m_keyedUrlKeys.texts);
  texts.clear();
  m_keyedUrlKeys = {};
  m_keyedUrlKeys.texts = std::move(texts);
  // Most URLs hold nothing to decode and are read in place, without a parsed set of string objects.
  if (LPCWSTR text = nullptr; SUCCEEDED(url->GetBuffer(&text)) && text) {
    if (std::optional<ItemUrl::TextKeyParts> plain = ItemUrl::AppendPlainTextKeys(text, m_keyedUrlKeys.texts)) {
      m_keyedUrlKeys.EndKey(0);
      if (plain->path) m_keyedUrlKeys.Append(1, *plain->path);
      if (plain->object) m_keyedUrlKeys.Append(2, *plain->object);
      return m_keyedUrlKeys;
    }
  }
  ItemUrl parsed = ItemUrl::Parse(url);
  if (!parsed.IsValid()) return m_keyedUrlKeys;
  m_keyedUrlKeys.Append(0, parsed.IdentityKey());
  if (LPCWSTR path = parsed.GetText(kUrlPath)) m_keyedUrlKeys.Append(1, path);
  if (LPCWSTR object = parsed.GetText(kUrlObject)) m_keyedUrlKeys.Append(2, object);
  return m_keyedUrlKeys;
}

}  // namespace qxlib
