// status_list.cpp - status lists and their registry.
#include "status_list.h"

#include <new>

#include "live_objects.h"

namespace svnclient {

namespace {

// Allocated on first use and never deleted, so the registry still exists while other statics are
// destroyed at exit.
LiveObjects<ISvnStatusList>& Lists() {
  static auto* lists = new LiveObjects<ISvnStatusList>;
  return *lists;
}

}  // namespace

const char16_t* StatusList::Entry(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_paths.size()) return nullptr;
  return m_paths[index].c_str();
}

StatusList* NewStatusList() {
  auto* list = new (std::nothrow) StatusList;
  if (list) Lists().Add(list);
  return list;
}

StatusList* LiveStatusList(ISvnStatusList* list) {
  return list && Lists().Contains(list) ? static_cast<StatusList*>(list) : nullptr;
}

void DeleteStatusList(ISvnStatusList* list) {
  // Unregistering decides who deletes, so a repeated call with the same pointer frees nothing; the
  // cast is needed because the interface's destructor is protected.
  if (list && Lists().Remove(list)) delete static_cast<StatusList*>(list);
}

}  // namespace svnclient
