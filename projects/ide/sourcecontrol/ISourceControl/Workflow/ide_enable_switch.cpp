// ide_enable_switch.cpp - the IDE enable switch, looked up once and cached.
#include "ISourceControl/Workflow/ide_enable_switch.h"

#include <module_export.h>
#include <qxvm190.h>

#include <mutex>

#include "bridges/library_binding.h"

namespace SourceControlNS {
namespace {

using EnableIdeFunc = decltype(&QX_EnableIDE);
using IsEnableIdeFunc = decltype(&QX_IsEnableIDE);

// Workers switch the IDE back on from their own threads, so the cache has a lock.
struct VmLibrary {
  std::mutex lock;
  std::u16string name = u"qxvm190.dll";
  HMODULE module = nullptr;
  // Set before the load, so a library that failed to load is not tried again until
  // FreeIdeEnableSwitch clears the flag.
  bool loadTried = false;
  EnableIdeFunc enable = nullptr;
  IsEnableIdeFunc isEnabled = nullptr;
};

VmLibrary& Vm() {
  static VmLibrary vm;
  return vm;
}

// Under the lock.
HMODULE Module(VmLibrary& vm) {
  if (!vm.loadTried) {
    vm.loadTried = true;
    vm.module = LoadLibraryW(vm.name.c_str());
  }
  return vm.module;
}

template <typename Function, typename Lookup>
Function Entry(Function& cached, Lookup lookup) {
  VmLibrary& vm = Vm();
  std::lock_guard<std::mutex> guard(vm.lock);
  // A found entry is kept. A null one is looked up again on the next call, though the load itself
  // is not repeated.
  if (!cached) cached = lookup(Module(vm));
  return cached;
}

}  // namespace

LONG EnableIde(LONG flag) {
  EnableIdeFunc enable = Entry(Vm().enable, [](HMODULE module) { return QX_EXPORT(module, QX_EnableIDE); });
  // Entry has released the lock by now, so a slow switch does not hold up lookups on other
  // threads.
  return enable ? enable(flag) : 0;
}

LONG IsIdeEnabled() {
  IsEnableIdeFunc isEnabled =
      Entry(Vm().isEnabled, [](HMODULE module) { return QX_EXPORT(module, QX_IsEnableIDE); });
  return isEnabled ? isEnabled() : 0;
}

void EnsureIdeEnabled() {
  if (!IsIdeEnabled()) EnableIde(1);
}

void FreeIdeEnableSwitch() {
  VmLibrary& vm = Vm();
  std::lock_guard<std::mutex> guard(vm.lock);
  // The cached entries point into the library, so they are cleared under the same lock as the
  // module.
  if (vm.module) FreeLibrary(vm.module);
  vm.module = nullptr;
  vm.loadTried = false;
  vm.enable = nullptr;
  vm.isEnabled = nullptr;
}

void SetVmLibraryNameForTesting(std::u16string name) {
  // Must come before the guard: it takes the same lock, and a std::mutex cannot be locked twice by
  // one thread.
  FreeIdeEnableSwitch();
  std::lock_guard<std::mutex> guard(Vm().lock);
  Vm().name = std::move(name);
}

}  // namespace SourceControlNS
