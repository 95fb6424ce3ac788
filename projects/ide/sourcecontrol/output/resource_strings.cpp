// resource_strings.cpp - texts of the engine's string table.
#include "output/resource_strings.h"

#include "resources/engine_strings.h"

namespace SourceControlNS {
namespace {

constexpr int kTextCapacity = 1024;

HMODULE OwnModule() {
  static const HMODULE module = platform::ModuleOf(reinterpret_cast<const void*>(&OwnModule));
  return module;
}

// The table goes in place as the engine loads, before anyone can ask for a text.
[[maybe_unused]] const bool g_stringsRegistered = [] {
  if (HMODULE module = OwnModule()) RegisterEngineStrings(module);
  return true;
}();

}  // namespace

std::u16string LoadResourceString(const char16_t* defaultText, UINT id) {
  HMODULE module = OwnModule();
  if (!module) return defaultText ? defaultText : u"";
  WCHAR buffer[kTextCapacity] = {};
  int length = LoadStringW(module, id, buffer, kTextCapacity);
  return std::u16string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace SourceControlNS
