// test_modules.h - the exports of the small modules the module tests load.
#pragma once

#include <windows.h>

#define QX_TEST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// qxtestmodule: 42; its instance as it saw it while loading, and as it sees it now.
QX_TEST_MODULE_EXPORT int QxTestAnswer();
QX_TEST_MODULE_EXPORT HMODULE QxTestInstanceAtLoad();
QX_TEST_MODULE_EXPORT HMODULE QxTestOwnInstance();
// qxtestnested: loads a module by bare name, as a module of the system does.
QX_TEST_MODULE_EXPORT HMODULE QxNestedLoad(LPCWSTR name);
// qxtestleaf: 7.
QX_TEST_MODULE_EXPORT int QxLeafValue();
