// module_registry.h - one ModuleInstance per loaded shared object, made when first asked for.
#pragma once

#include <link.h>

#include <string>

#include "win/types.h"

struct ModuleInstance {
  link_map* linkMap;     // null once the object was unloaded
  std::string hostPath;  // the object's file, resolved
  std::string loaderName;  // the loader's name of it, from which hostPath was resolved
  bool isProgram;
  int loadCount = 0;       // LoadLibrary references not yet freed
  void* handle = nullptr;  // the dlopen handle while loadCount > 0
};

namespace platform {

// The instance of a loaded object (created on first use); null for null.
ModuleInstance* InstanceOf(link_map* object);
link_map* ProgramLinkMap();
// The instance, if it names a module that is still loaded; otherwise null with ERROR_INVALID_HANDLE.
ModuleInstance* CheckInstance(HMODULE module);
// Adds a LoadLibrary reference held by a dlopen handle, or drops one (the caller closes the handle).
void AddLoadReference(ModuleInstance* instance, void* handle);
// Returns the handle to close, or null when the instance held no LoadLibrary reference.
void* DropLoadReference(ModuleInstance* instance, bool* wasLast);
// Forgets an instance whose object is gone, so stale handles to it fail.
void RetireIfUnused(ModuleInstance* instance);

}  // namespace platform
