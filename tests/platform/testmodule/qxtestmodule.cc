// A module with two exports for the module tests.
#include <windows.h>

extern "C" __attribute__((visibility("default"))) int QxTestAnswer() { return 42; }

// The instance the platform gives the module holding this function.
extern "C" __attribute__((visibility("default"))) HMODULE QxTestOwnInstance() {
  return platform::ModuleOf(reinterpret_cast<const void*>(&QxTestOwnInstance));
}
