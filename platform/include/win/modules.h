// modules.h - shared libraries as modules: loading, exports, names and the instance of each module.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000

// "name.dll" loads "name.so". A bare name is looked for beside the module that calls, then beside the
// program, then on the system's library path; a path is used as given. Missing: null, ERROR_MOD_NOT_FOUND.
// NOTE: the calling module is known by the return address, so `return LoadLibraryW(...)` compiled as a
// tail call searches beside the caller's caller instead.
WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR fileName);
WINBASEAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE module);
// Only exports of the module itself are found; ordinals are not supported (ERROR_PROC_NOT_FOUND).
WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
// Null names the program. Does not load anything, nor add a reference.
WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName);
// The Windows path of the module's file; truncates to size - 1 characters with ERROR_INSUFFICIENT_BUFFER.
WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

namespace platform {
// The instance of the module that holds an address, or null when no loaded module does.
PLATFORM_API HMODULE ModuleOf(const void* address);
// The host path of a module's file; empty for an unknown instance.
PLATFORM_API std::string ModuleHostPath(HMODULE module);
// The file name that LoadLibraryW looks for under a module name: "x.dll" is "x.so". Wildcards pass through,
// so a search for "x*.dll" lists the files that load as modules.
PLATFORM_API std::u16string ModuleFileName(std::u16string_view name);
}  // namespace platform
