// status_list.h - the list of paths a status walk hands back.
#pragma once

#include <string>
#include <vector>

#include "svnclient.h"

namespace svnclient {

class StatusList final : public ISvnStatusList {
 public:
  void Clear() override { m_paths.clear(); }
  int32_t Count() override { return static_cast<int32_t>(m_paths.size()); }
  const char16_t* Entry(int32_t index) override;
  void Assign(std::vector<std::u16string> paths) { m_paths = std::move(paths); }

 private:
  std::vector<std::u16string> m_paths;
};

StatusList* NewStatusList();
// The list behind a pointer from NewStatusList, or null for anything else.
StatusList* LiveStatusList(ISvnStatusList* list);
void DeleteStatusList(ISvnStatusList* list);

}  // namespace svnclient
