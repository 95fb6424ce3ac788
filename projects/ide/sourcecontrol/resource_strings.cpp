// resource_strings.cpp - texts of the engine's string table.
#include "resource_strings.h"

#include <algorithm>

#include "resources/engine_strings.h"

namespace SourceControlNS {
namespace {

// FIXME: the table is compiled into the engine and searched here until the platform registers each
// module's string table for LoadStringW; then this becomes LoadStringW on the engine's own instance.
const char16_t* FindEngineString(UINT id) {
  auto table = EngineStringTable();
  auto found = std::lower_bound(table.begin(), table.end(), id,
                                [](const EngineString& s, UINT wanted) { return s.id < wanted; });
  return found != table.end() && found->id == id ? found->text : nullptr;
}

}  // namespace

std::u16string LoadResourceString(const char16_t* defaultText, UINT id) {
  auto table = EngineStringTable();
  if (table.empty()) return defaultText ? defaultText : u"";
  const char16_t* text = FindEngineString(id);
  return text ? text : u"";
}

}  // namespace SourceControlNS
