// object_map.cpp - names to object references, in the order the names were first set.
#include "object_map.h"

namespace shr {

void ObjectMap::Set(const std::u16string& name, IUnknown* value) {
  auto found = m_index.find(name);
  if (found != m_index.end()) {
    IUnknown* old = found->second->second;
    value->AddRef();
    found->second->second = value;
    old->Release();
    return;
  }
  m_entries.emplace_back(name, value);
  try {
    m_index.emplace(name, std::prev(m_entries.end()));
  } catch (...) {
    m_entries.pop_back();
    throw;
  }
  value->AddRef();
}

IUnknown* ObjectMap::Find(const std::u16string& name) const {
  auto found = m_index.find(name);
  return found == m_index.end() ? nullptr : found->second->second;
}

bool ObjectMap::Remove(const std::u16string& name) {
  auto found = m_index.find(name);
  if (found == m_index.end()) return false;
  IUnknown* value = found->second->second;
  m_entries.erase(found->second);
  m_index.erase(found);
  value->Release();
  return true;
}

void ObjectMap::Clear() {
  // Releasing may run a value's destructor, which may come back to this map.
  Entries entries;
  entries.swap(m_entries);
  m_index.clear();
  for (auto& entry : entries) entry.second->Release();
}

}  // namespace shr
