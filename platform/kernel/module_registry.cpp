// module_registry.cpp - the instances of loaded shared objects.
#include "kernel/module_registry.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "win/error.h"

namespace platform {
namespace {

// The dynamic loader calls module constructors with its own lock held, and those may ask for their
// instance; so no dl* call is ever made while this lock is held.
struct Registry {
  std::mutex mutex;
  std::unordered_map<link_map*, ModuleInstance*> live;
  // Instances are never freed: a stale handle stays safe to look at and simply fails.
  std::vector<std::unique_ptr<ModuleInstance>> all;
  std::unordered_set<const ModuleInstance*> known;
};

Registry& Modules() {
  static auto* registry = new Registry;
  return *registry;
}

std::string ResolvedPath(const char* path) {
  char resolved[PATH_MAX];
  if (path && *path && ::realpath(path, resolved)) return resolved;
  return path ? path : "";
}

std::string ProgramPath() {
  char path[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

}  // namespace

link_map* ProgramLinkMap() {
  static link_map* program = [] {
    link_map* map = nullptr;
    void* self = ::dlopen(nullptr, RTLD_NOW);
    if (self) ::dlinfo(self, RTLD_DI_LINKMAP, &map);
    return map;
  }();
  return program;
}

ModuleInstance* InstanceOf(link_map* object) {
  if (!object) return nullptr;
  bool isProgram = object == ProgramLinkMap();
  const std::string loaderName = object->l_name ? object->l_name : "";
  auto& registry = Modules();
  {
    // Known under the same name: the same file, without resolving its path again.
    std::lock_guard lock(registry.mutex);
    auto it = registry.live.find(object);
    if (it != registry.live.end() && !isProgram && it->second->loaderName == loaderName) return it->second;
  }
  std::string path = isProgram ? ProgramPath() : ResolvedPath(object->l_name);
  std::lock_guard lock(registry.mutex);
  auto it = registry.live.find(object);
  if (it != registry.live.end()) {
    // The loader may reuse the record of an unloaded object for another one.
    if (it->second->hostPath == path) return it->second;
    it->second->linkMap = nullptr;
    registry.live.erase(it);
  }
  auto instance = std::make_unique<ModuleInstance>(ModuleInstance{object, path, loaderName, isProgram});
  ModuleInstance* raw = instance.get();
  registry.all.push_back(std::move(instance));
  registry.known.insert(raw);
  registry.live.emplace(object, raw);
  return raw;
}

ModuleInstance* CheckInstance(HMODULE module) {
  auto& registry = Modules();
  std::lock_guard lock(registry.mutex);
  if (!registry.known.count(module) || !module->linkMap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return module;
}

void AddLoadReference(ModuleInstance* instance, void* handle) {
  std::lock_guard lock(Modules().mutex);
  ++instance->loadCount;
  instance->handle = handle;
}

void* DropLoadReference(ModuleInstance* instance, bool* wasLast) {
  std::lock_guard lock(Modules().mutex);
  *wasLast = false;
  if (instance->loadCount == 0) return nullptr;
  void* handle = instance->handle;
  if (--instance->loadCount == 0) {
    instance->handle = nullptr;
    *wasLast = true;
  }
  return handle;
}

void RetireIfUnused(ModuleInstance* instance) {
  if (instance->isProgram) return;
  // Still loaded for someone else (a dependency of another module, say): the instance stays valid.
  if (void* probe = ::dlopen(instance->hostPath.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    ::dlclose(probe);
    return;
  }
  auto& registry = Modules();
  std::lock_guard lock(registry.mutex);
  if (instance->loadCount > 0 || !instance->linkMap) return;
  auto it = registry.live.find(instance->linkMap);
  if (it != registry.live.end() && it->second == instance) registry.live.erase(it);
  instance->linkMap = nullptr;
}

}  // namespace platform
