// A module with a few exports for the module tests.
#include "test_modules.h"

namespace {
// Taken while the module loads, as a module registering its resources does.
const HMODULE g_instanceAtLoad = platform::ModuleOf(reinterpret_cast<const void*>(&g_instanceAtLoad));
}  // namespace

QX_TEST_MODULE_EXPORT int QxTestAnswer() { return 42; }

QX_TEST_MODULE_EXPORT HMODULE QxTestInstanceAtLoad() { return g_instanceAtLoad; }

// The instance the platform gives the module holding this function, asked now.
QX_TEST_MODULE_EXPORT HMODULE QxTestOwnInstance() {
  return platform::ModuleOf(reinterpret_cast<const void*>(&QxTestOwnInstance));
}
