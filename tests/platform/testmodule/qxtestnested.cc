// A module that loads another module by bare name, as a module of the system does.
#include <windows.h>

extern "C" __attribute__((visibility("default"))) HMODULE QxNestedLoad(LPCWSTR name) { return LoadLibraryW(name); }
