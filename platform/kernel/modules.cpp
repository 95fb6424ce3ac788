// modules.cpp - LoadLibrary and friends over the dynamic loader.
#include "win/modules.h"
#include "win/module_stand_in.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <map>
#include <mutex>

#include "kernel/host_names.h"
#include "kernel/module_registry.h"
#include "win/error.h"
#include "win/paths.h"
#include "win/text.h"

using platform::CheckInstance;
using platform::EndsWithNoCase;
using platform::HasFolder;
using platform::InstanceOf;

namespace {

// Windows libraries whose functions this layer itself provides.
const char16_t* const kSystemLibraries[] = {u"kernel32", u"user32", u"gdi32",    u"comctl32", u"comdlg32", u"shell32",
                                            u"shlwapi",  u"ole32",  u"oleaut32", u"advapi32", u"crypt32"};

// "x.dll" becomes "x.so" and "x.exe" the program "x"; a name without extension gets ".so" as Windows
// gives it ".dll".
std::u16string HostModuleName(std::u16string_view name) {
  std::u16string result(name);
  // Both extensions are four characters long, hence the 4. The test ignores case but the stem
  // keeps its own: "Codec.DLL" becomes "Codec.so".
  if (EndsWithNoCase(result, u".dll")) return result.substr(0, result.size() - 4) + u".so";
  if (EndsWithNoCase(result, u".exe")) return result.substr(0, result.size() - 4);
  if (!result.empty() && result.back() == u'.') {
    result.pop_back();  // a trailing dot means "no extension"
    return result;
  }
  // Only the base name is searched for a dot, so "C:\v1.2\codec" still gets ".so", while
  // "codec.ocx" keeps its own extension.
  if (platform::BaseName(result).find(u'.') == std::u16string_view::npos) result += u".so";
  return result;
}

// Expects a name already put through HostModuleName: "KERNEL32.DLL" arrives as "KERNEL32.so" and
// matches. A name with a folder matches nothing here.
bool IsSystemLibrary(std::u16string_view hostName) {
  for (auto* library : kSystemLibraries)
    if (text::EqualNoCase(hostName, std::u16string(library) + u".so")) return true;
  return false;
}

// Null when the address lies in no loaded object.
link_map* LinkMapOf(const void* address) {
  Dl_info info;
  link_map* map = nullptr;
  if (!::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return nullptr;
  return map;
}

std::string PlatformPath() {
  return platform::ModuleHostPath(platform::ModuleOf(reinterpret_cast<void*>(&LoadLibraryW)));
}

// Modules that tests have stand in for others, by lower-case host name.
std::mutex g_standInLock;
std::map<std::u16string, std::u16string> g_standIns;

std::u16string StandInFor(const std::u16string& hostName) {
  std::lock_guard<std::mutex> hold(g_standInLock);
  auto found = g_standIns.find(text::ToLower(hostName));
  return found == g_standIns.end() ? hostName : found->second;
}

// Where a module of that name lives, as a host path, or the plain name for the system's search.
std::string LocateModule(std::u16string_view fileName, const void* caller) {
  std::u16string hostName = HasFolder(fileName) ? HostModuleName(fileName) : StandInFor(HostModuleName(fileName));
  if (HasFolder(fileName)) {
    std::string hostPath;
    return platform::ToHostPath(hostName, hostPath) ? hostPath : std::string();
  }
  if (IsSystemLibrary(hostName)) return PlatformPath();
  std::string name = text::ToUtf8(hostName);
  std::string callerFolder = platform::HostFolderOf(platform::ModuleHostPath(platform::ModuleOf(caller)));
  // The caller's own folder goes first, so a plug-in finds the libraries beside it before those
  // beside the program.
  for (const std::string& folder : {callerFolder, platform::ProgramFolder()}) {
    std::string found = platform::FindInFolder(folder, name);
    if (!found.empty()) return found;
  }
  return name;
}

HMODULE Load(LPCWSTR fileName, const void* caller) {
  if (!fileName || !*fileName) {
    SetLastError(fileName ? ERROR_MOD_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string path = LocateModule(fileName, caller);
  // RTLD_NOW makes an unresolved function fail the load here instead of at its first call;
  // RTLD_LOCAL keeps the module's symbols out of the lookups of modules loaded later.
  void* handle = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  link_map* map = nullptr;
  if (handle) ::dlinfo(handle, RTLD_DI_LINKMAP, &map);
  ModuleInstance* instance = InstanceOf(map);
  if (!instance) {
    // Without an instance nobody could free the module later, so the count dlopen took is given
    // back at once.
    if (handle) ::dlclose(handle);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // The handle stays open with this reference until FreeLibrary takes it back and closes it.
  platform::AddLoadReference(instance, handle);
  return instance;
}

// The loaded object whose file matches: by base name, or by full path when one is given.
struct NameSearch {
  std::string wanted;
  bool byPath;
  std::string programPath;
  const void* address = nullptr;
};

// Called by dl_iterate_phdr for each loaded object; 0 moves on to the next one and 1 ends the
// search.
int MatchLoadedObject(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<NameSearch*>(data);
  // The loader reports the main program with an empty name, so its path has to come from the
  // search data.
  std::string path = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : search->programPath;
  // Without a slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  if (!search->byPath) path = path.substr(path.rfind('/') + 1);
  if (!text::EqualNoCase(text::FromUtf8(path), text::FromUtf8(search->wanted))) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type == PT_LOAD) {
      // Segment addresses are relative to the load address: 0x7f0000000000 plus a p_vaddr of
      // 0x1000 gives 0x7f0000001000. An address inside the object is enough, since ModuleOf leads
      // from it back to the module.
      search->address = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
      return 1;
    }
  }
  return 0;
}

}  // namespace

namespace platform {

HMODULE ModuleOf(const void* address) { return InstanceOf(LinkMapOf(address)); }

std::string ModuleHostPath(HMODULE module) {
  ModuleInstance* instance = CheckInstance(module);
  return instance ? instance->hostPath : std::string();
}

std::u16string ModuleFileName(std::u16string_view name) { return HostModuleName(name); }

// Both names are stored in host form, so StandInFor can return the value as it is. An empty
// standIn removes the entry, and modules already loaded are not affected.
void SetModuleStandIn(std::u16string_view name, std::u16string_view standIn) {
  std::lock_guard<std::mutex> hold(g_standInLock);
  const std::u16string key = text::ToLower(HostModuleName(name));
  if (standIn.empty())
    g_standIns.erase(key);
  else
    g_standIns[key] = HostModuleName(standIn);
}

}  // namespace platform

// The return address must be taken here, in the exported function, to lie in the calling module,
// whose folder LocateModule searches.
WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) { return Load(fileName, __builtin_return_address(0)); }

WINBASEAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD) {
  return Load(fileName, __builtin_return_address(0));
}

WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE module) {
  ModuleInstance* instance = CheckInstance(module);
  if (!instance) return FALSE;
  bool wasLast = false;
  // A module this code never loaded (the program, a dependency) holds no reference to drop.
  if (void* handle = platform::DropLoadReference(instance, &wasLast)) ::dlclose(handle);
  // This follows the dlclose because the loader may unload the object only then, and may still
  // keep it for another module that depends on it.
  if (wasLast) platform::RetireIfUnused(instance);
  return TRUE;
}

WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
  ModuleInstance* instance = module ? CheckInstance(module) : InstanceOf(platform::ProgramLinkMap());
  if (!instance) return nullptr;
  // An ordinal is a small number in place of a pointer, such as 5, and dlsym would read it as a
  // string address. A null name is caught here as well.
  if (IS_INTRESOURCE(procName)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // A handle of our own for the lookup, so it works for modules the loader brought in too.
  void* handle =
      instance->isProgram ? ::dlopen(nullptr, RTLD_NOW) : ::dlopen(instance->hostPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  void* symbol = handle ? ::dlsym(handle, procName) : nullptr;
  // dlsym also searches the module's dependencies; Windows finds only the module's own exports.
  if (symbol && LinkMapOf(symbol) != instance->linkMap) symbol = nullptr;
  // Gives back only the count taken for this lookup; the symbol stays valid as long as something
  // else keeps the module loaded.
  if (handle) ::dlclose(handle);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
  if (!moduleName) return InstanceOf(platform::ProgramLinkMap());
  std::u16string hostName = HostModuleName(moduleName);
  if (IsSystemLibrary(hostName)) return platform::ModuleOf(reinterpret_cast<void*>(&LoadLibraryW));
  NameSearch search;
  search.byPath = HasFolder(moduleName);
  search.programPath = platform::ModuleHostPath(InstanceOf(platform::ProgramLinkMap()));
  if (search.byPath) {
    // An untranslatable path leaves wanted empty, which skips the search and ends in
    // ERROR_MOD_NOT_FOUND.
    if (!platform::ToHostPath(hostName, search.wanted)) search.wanted.clear();
  } else {
    search.wanted = text::ToUtf8(hostName);
  }
  if (!search.wanted.empty()) ::dl_iterate_phdr(MatchLoadedObject, &search);
  if (!search.address) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Unlike Load, this adds no load reference, so the caller has none to give back through
  // FreeLibrary.
  return platform::ModuleOf(search.address);
}

WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  ModuleInstance* instance = module ? CheckInstance(module) : InstanceOf(platform::ProgramLinkMap());
  if (!instance) return 0;
  std::u16string path = platform::FromHostPath(instance->hostPath);
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);  // no drive maps the folder the module lives in
    return 0;
  }
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Equal sizes are too small as well, because the terminator needs a place. With size 10 and a
  // path of 12 characters, 9 are copied, the null goes to index 9 and 10 is returned.
  if (path.size() >= size) {
    std::memcpy(fileName, path.data(), (size - 1) * sizeof(WCHAR));
    fileName[size - 1] = u'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  // The extra character is the terminator, which the returned length leaves out.
  std::memcpy(fileName, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(path.size());
}
