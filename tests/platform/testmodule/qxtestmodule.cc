// A module with a few exports for the module tests.
#include <windows.h>

namespace {
// Taken while the module loads, as a module registering its resources does.
const HMODULE g_instanceAtLoad = platform::ModuleOf(reinterpret_cast<const void*>(&g_instanceAtLoad));
}  // namespace

extern "C" __attribute__((visibility("default"))) int QxTestAnswer() { return 42; }

extern "C" __attribute__((visibility("default"))) HMODULE QxTestInstanceAtLoad() { return g_instanceAtLoad; }

// The instance the platform gives the module holding this function, asked now.
extern "C" __attribute__((visibility("default"))) HMODULE QxTestOwnInstance() {
  return platform::ModuleOf(reinterpret_cast<const void*>(&QxTestOwnInstance));
}
