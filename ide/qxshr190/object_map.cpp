// object_map.cpp - names to object references, in the order the names were first set.
#include "object_map.h"

#include <windows.h>

#include <new>

namespace shr {
namespace {

// text::ToLower, with the plain letters of most names folded here rather than in a call for each.
char16_t FoldUnit(char16_t unit) {
  if (unit < 0x80) return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
  return text::ToLower(unit);
}

}  // namespace

uint32_t ObjectMap::Hash(std::u16string_view name) const {
  size_t hash = 14695981039346656037ull;
  if (!m_foldCase)
    hash = std::hash<std::u16string_view>{}(name);
  else  // FNV-1a over the lower-case units, so that no folded copy of the name is made.
    for (char16_t unit : name) hash = (hash ^ FoldUnit(unit)) * 1099511628211ull;
  // The high bits of the product mix every bit of the hash into the low bits that pick the slot.
  return static_cast<uint32_t>((hash * 0x9E3779B97F4A7C15ull) >> 32);
}

bool ObjectMap::Same(std::u16string_view a, std::u16string_view b) const {
  if (!m_foldCase || a.size() != b.size()) return a == b;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && FoldUnit(a[i]) != FoldUnit(b[i])) return false;
  return true;
}

size_t ObjectMap::Locate(std::u16string_view name, uint32_t hash, size_t* slot) const {
  const size_t mask = m_slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    uint64_t held = m_slots[i];
    if (!held) {
      *slot = i;
      return kNowhere;
    }
    if (static_cast<uint32_t>(held >> 32) == hash) {
      size_t place = static_cast<uint32_t>(held) - 1;
      if (Same(m_entries[place].first, name)) {
        *slot = i;
        return place;
      }
    }
  }
}

size_t ObjectMap::Locate(std::u16string_view name) const {
  if (m_entries.size() >= kIndexedFrom) {
    size_t slot = 0;
    return Locate(name, Hash(name), &slot);
  }
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].second && Same(m_entries[i].first, name)) return i;
  return kNowhere;
}

void ObjectMap::Put(std::vector<uint64_t>& table, uint32_t hash, size_t place) {
  const size_t mask = table.size() - 1;
  size_t i = hash & mask;
  while (table[i]) i = (i + 1) & mask;
  table[i] = uint64_t{hash} << 32 | (place + 1);
}

std::vector<uint64_t> ObjectMap::MakeIndex(bool closed) const {
  size_t size = 32;
  while (2 * size < 3 * (m_live + 1)) size *= 2;
  std::vector<uint64_t> table(size, 0);
  size_t place = 0;
  for (size_t at = 0; at < m_entries.size(); ++at) {
    if (!m_entries[at].second) {
      if (!closed) ++place;
      continue;
    }
    Put(table, Hash(m_entries[at].first), place++);
  }
  return table;
}

void ObjectMap::GrowIndex() {
  // The slots keep the hashes, so the names need not be read again.
  std::vector<uint64_t> table(2 * m_slots.size(), 0);
  for (uint64_t held : m_slots)
    if (held) Put(table, static_cast<uint32_t>(held >> 32), static_cast<uint32_t>(held) - 1);
  m_slots.swap(table);
}

void ObjectMap::Unindex(size_t slot) {
  const size_t mask = m_slots.size() - 1;
  size_t hole = slot;
  for (size_t i = (hole + 1) & mask; m_slots[i]; i = (i + 1) & mask) {
    size_t home = static_cast<uint32_t>(m_slots[i] >> 32) & mask;
    // A name may fill the hole when the hole lies on its way from its home slot.
    if (((i - home) & mask) >= ((i - hole) & mask)) {
      m_slots[hole] = m_slots[i];
      hole = i;
    }
  }
  m_slots[hole] = 0;
}

void ObjectMap::CloseGaps() {
  std::vector<uint64_t> table;
  if (m_live >= kIndexedFrom) {
    try {
      table = MakeIndex(true);
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  size_t kept = 0;
  for (size_t at = 0; at < m_entries.size(); ++at) {
    if (!m_entries[at].second) continue;
    if (kept != at) m_entries[kept] = std::move(m_entries[at]);
    ++kept;
  }
  while (m_entries.size() > kept) m_entries.pop_back();
  m_slots.swap(table);
}

void ObjectMap::Set(std::u16string_view name, IUnknown* value) {
  const bool indexed = m_entries.size() >= kIndexedFrom;
  uint32_t hash = 0;
  size_t slot = 0;
  size_t at = indexed ? Locate(name, hash = Hash(name), &slot) : Locate(name);
  if (at != kNowhere) {
    IUnknown* old = m_entries[at].second;
    value->AddRef();
    m_entries[at].second = value;
    old->Release();
    return;
  }
  if (indexed && 3 * (m_live + 1) > 2 * m_slots.size()) {
    GrowIndex();
    Locate(name, hash, &slot);
  }
  m_entries.emplace_back(std::u16string(name), value);
  if (indexed) {
    m_slots[slot] = uint64_t{hash} << 32 | m_entries.size();
  } else if (m_entries.size() == kIndexedFrom) {
    try {
      m_slots = MakeIndex(false);
    } catch (...) {
      m_entries.pop_back();
      throw;
    }
  }
  value->AddRef();
  ++m_live;
}

IUnknown* ObjectMap::Find(std::u16string_view name) const {
  size_t at = Locate(name);
  return at == kNowhere ? nullptr : m_entries[at].second;
}

bool ObjectMap::Remove(std::u16string_view name) {
  const bool indexed = m_entries.size() >= kIndexedFrom;
  size_t slot = 0;
  size_t at = indexed ? Locate(name, Hash(name), &slot) : Locate(name);
  if (at == kNowhere) return false;
  IUnknown* value = m_entries[at].second;
  if (indexed) Unindex(slot);
  if (at + 1 == m_entries.size()) {
    m_entries.pop_back();
  } else {
    m_entries[at].first.clear();
    m_entries[at].second = nullptr;
  }
  --m_live;
  // Gaps are closed once they outnumber the names, so each removal costs a constant share of a pass.
  if (m_entries.size() - m_live > m_live)
    CloseGaps();
  else if (m_entries.size() < kIndexedFrom && !m_slots.empty())
    std::vector<uint64_t>().swap(m_slots);
  // Releasing may run the value's destructor, which may come back to this map.
  value->Release();
  return true;
}

void ObjectMap::Clear() {
  // Releasing may run a value's destructor, which may come back to this map.
  EntryBlocks entries;
  entries.swap(m_entries);
  std::vector<uint64_t>().swap(m_slots);
  m_live = 0;
  entries.Drain([](const EntryBlocks::Entry& entry) {
    if (entry.second) entry.second->Release();
  });
}

}  // namespace shr
