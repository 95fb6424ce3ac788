// A module that loads another module by bare name, as a module of the system does.
#include "test_modules.h"

QX_TEST_MODULE_EXPORT HMODULE QxNestedLoad(LPCWSTR name) { return LoadLibraryW(name); }
