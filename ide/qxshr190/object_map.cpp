// object_map.cpp - names to object references, in the order the names were first set.
#include "object_map.h"

#include <windows.h>

namespace shr {

size_t ObjectMap::NameHash::operator()(std::u16string_view name) const {
  if (!foldCase) return std::hash<std::u16string_view>{}(name);
  // FNV-1a over the lower-case units, so that no folded copy of the name is made.
  size_t hash = 14695981039346656037ull;
  for (char16_t unit : name) hash = (hash ^ text::ToLower(unit)) * 1099511628211ull;
  return hash;
}

bool ObjectMap::NameEqual::operator()(std::u16string_view a, std::u16string_view b) const {
  if (!foldCase || a.size() != b.size()) return a == b;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && text::ToLower(a[i]) != text::ToLower(b[i])) return false;
  return true;
}

size_t ObjectMap::Locate(std::u16string_view name) const {
  if (m_entries.size() >= kIndexedFrom) {
    auto found = m_index.find(name);
    return found == m_index.end() ? std::u16string_view::npos : found->second;
  }
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].second && m_index.key_eq()(m_entries[i].first, name)) return i;
  return std::u16string_view::npos;
}

void ObjectMap::Reindex() {
  m_index.clear();
  if (m_entries.size() < kIndexedFrom) return;
  m_index.reserve(m_entries.size());
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].second) m_index.emplace(m_entries[i].first, i);
}

void ObjectMap::Set(std::u16string_view name, IUnknown* value) {
  if (size_t at = Locate(name); at != std::u16string_view::npos) {
    IUnknown* old = m_entries[at].second;
    value->AddRef();
    m_entries[at].second = value;
    old->Release();
    return;
  }
  m_entries.emplace_back(std::u16string(name), value);
  try {
    if (m_entries.size() == kIndexedFrom)
      Reindex();
    else if (m_entries.size() > kIndexedFrom)
      m_index.emplace(m_entries.back().first, m_entries.size() - 1);
  } catch (...) {
    m_entries.pop_back();
    m_index.clear();
    Reindex();
    throw;
  }
  value->AddRef();
  ++m_live;
}

IUnknown* ObjectMap::Find(std::u16string_view name) const {
  size_t at = Locate(name);
  return at == std::u16string_view::npos ? nullptr : m_entries[at].second;
}

bool ObjectMap::Remove(std::u16string_view name) {
  size_t at = Locate(name);
  if (at == std::u16string_view::npos) return false;
  IUnknown* value = m_entries[at].second;
  if (m_entries.size() >= kIndexedFrom) m_index.erase(m_index.find(name));
  if (at + 1 == m_entries.size()) {
    m_entries.pop_back();
  } else {
    m_entries[at].first.clear();
    m_entries[at].second = nullptr;
  }
  --m_live;
  // Gaps are closed once they outnumber the names, so each removal costs a constant share of a pass.
  if (m_entries.size() - m_live > m_live) {
    std::erase_if(m_entries, [](const auto& entry) { return entry.second == nullptr; });
    Reindex();
  } else if (m_entries.size() < kIndexedFrom && !m_index.empty()) {
    m_index.clear();
  }
  // Releasing may run the value's destructor, which may come back to this map.
  value->Release();
  return true;
}

void ObjectMap::Clear() {
  // Releasing may run a value's destructor, which may come back to this map.
  std::vector<std::pair<std::u16string, IUnknown*>> entries;
  entries.swap(m_entries);
  m_index.clear();
  m_live = 0;
  for (auto& entry : entries)
    if (entry.second) entry.second->Release();
}

}  // namespace shr
