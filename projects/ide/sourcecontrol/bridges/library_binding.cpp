// library_binding.cpp - the libraries the engine loads by file name.
#include "bridges/library_binding.h"

#include <mutex>

namespace SourceControlNS {
namespace {

struct Binding {
  std::mutex lock;
  std::u16string painterName = u"QXLIB" u"190" u".dll";
  std::u16string systemName = u"qxsys" u"190" u".dll";
  bool painterTried = false;
  HMODULE painter = nullptr;
};

Binding& State() {
  static Binding* binding = new Binding;  // outlives every caller, also during exit
  return *binding;
}

}  // namespace

std::u16string PainterLibraryName() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().painterName;
}

std::u16string SystemLibraryName() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().systemName;
}

// Worker threads write output while the user-interface thread does, so the one load is under the lock.
HMODULE PainterModule() {
  Binding& binding = State();
  std::lock_guard<std::mutex> guard(binding.lock);
  if (!binding.painterTried) {
    binding.painterTried = true;
    binding.painter = LoadLibraryW(binding.painterName.c_str());
  }
  return binding.painter;
}

ScopedLibrary::ScopedLibrary(const std::u16string& name) : m_module(LoadLibraryW(name.c_str())) {}

ScopedLibrary::~ScopedLibrary() {
  if (m_module) FreeLibrary(m_module);
}

void SetLibraryNamesForTesting(std::u16string painter, std::u16string system) {
  Binding& binding = State();
  std::lock_guard<std::mutex> guard(binding.lock);
  binding.painterName = std::move(painter);
  binding.systemName = std::move(system);
  // The module loaded before stays loaded: a caller may still hold one of its objects.
  binding.painterTried = false;
  binding.painter = nullptr;
}

}  // namespace SourceControlNS
