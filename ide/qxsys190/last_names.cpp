// last_names.cpp - the last name the IDE opened per object type.
#include "qxsys190/last_names.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

std::mutex g_lock;
std::map<LONG, std::u16string>& LastNames() {
  static std::map<LONG, std::u16string> names;
  return names;
}

}  // namespace

SYSAPI LONG SysGetText(IdeContext*, LPWSTR buffer, LONG capacity, LONG objectType) {
  if (!buffer || capacity < 1) return 0;
  buffer[0] = 0;
  std::lock_guard guard(g_lock);
  auto found = LastNames().find(objectType);
  if (found == LastNames().end()) return 0;
  size_t length = std::min(found->second.size(), static_cast<size_t>(capacity - 1));
  found->second.copy(buffer, length);
  buffer[length] = 0;
  return length > 0 ? 1 : 0;
}

namespace qxsys {

void SetLastOpenedName(LONG objectType, std::u16string_view name) {
  // Object names hold no dot, so what follows one is an entry's suffix.
  name = name.substr(0, name.find(u'.'));
  std::lock_guard guard(g_lock);
  if (name.empty())
    LastNames().erase(objectType);
  else
    LastNames()[objectType] = std::u16string(name);
}

}  // namespace qxsys
