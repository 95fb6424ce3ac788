// module_instance.cpp - finds the module that holds this code and registers its strings once.
#include "resources/compiler_strings.h"

namespace qxcmp {

namespace {

HINSTANCE CompilerInstance() {
  static const HINSTANCE instance = [] {
    HINSTANCE module = platform::ModuleOf(reinterpret_cast<const void*>(&CompilerInstance));
    if (module) RegisterCompilerStrings(module);
    return module;
  }();
  return instance;
}

}  // namespace

bool LoadCompilerText(UINT id, std::u16string* text) {
  LPCWSTR stored = nullptr;
  int length = LoadStringW(CompilerInstance(), id, reinterpret_cast<LPWSTR>(&stored), 0);
  if (length <= 0 || !stored) return false;
  text->assign(stored, static_cast<size_t>(length));
  return true;
}

}  // namespace qxcmp
