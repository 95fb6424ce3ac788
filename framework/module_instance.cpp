// module_instance.cpp - finds the module that holds this code.
#include "framework/module_instance.h"

namespace qxlib {

// Finds the module that contains this very function by its address, once, and loads strings from
// it.
HINSTANCE ModuleInstance() {
  static const HINSTANCE instance = platform::ModuleOf(reinterpret_cast<const void*>(&ModuleInstance));
  return instance;
}

std::u16string LoadModuleText(UINT id, int capacity) {
  // LoadStringW treats a size of 0 as a request for a pointer to the resource, not a copy.
  if (capacity <= 0) return {};
  std::u16string buffer(static_cast<size_t>(capacity), u'\0');
  int length = LoadStringW(ModuleInstance(), id, buffer.data(), capacity);
  buffer.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return buffer;
}

}  // namespace qxlib
