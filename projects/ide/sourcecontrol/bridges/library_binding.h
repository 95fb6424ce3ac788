// library_binding.h - the libraries the engine loads by file name: the painter library and the IDE's
// system library.
#pragma once

#include <windows.h>

#include <string>

namespace SourceControlNS {

// "QXLIB190.dll" and "qxsys190.dll".
std::u16string PainterLibraryName();
std::u16string SystemLibraryName();

// The painter library, loaded on first use and kept for the life of the process; a failed load is not
// retried. Null when it cannot be loaded.
HMODULE PainterModule();

// A library loaded for one piece of work and freed when the object goes.
class ScopedLibrary {
 public:
  explicit ScopedLibrary(const std::u16string& name);
  ~ScopedLibrary();
  ScopedLibrary(const ScopedLibrary&) = delete;
  ScopedLibrary& operator=(const ScopedLibrary&) = delete;

  // Its exports are looked up with QX_EXPORT(library.Get(), Name).
  HMODULE Get() const { return m_module; }

 private:
  HMODULE m_module;
};

// Tests load stand-ins of the painter and the system library under names of their own, so that these
// never meet the real libraries; the painter is then looked for afresh.
void SetLibraryNamesForTesting(std::u16string painter, std::u16string system);

}  // namespace SourceControlNS
