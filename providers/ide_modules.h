// ide_modules.h - an IDE library loaded by its file name for the calls of one operation and freed after
// them; its exports are looked up by name (QX_EXPORT(module.Get(), Name)), so a missing library or export only
// leaves the call out.
#pragma once

#include <module_export.h>
#include <qxvm190.h>
#include <windows.h>

namespace qxlib {

class IdeModule {
 public:
  explicit IdeModule(LPCWSTR fileName) : m_module(LoadLibraryW(fileName)) {}
  ~IdeModule() {
    if (m_module) FreeLibrary(m_module);
  }
  IdeModule(const IdeModule&) = delete;
  IdeModule& operator=(const IdeModule&) = delete;

  HMODULE Get() const { return m_module; }
  explicit operator bool() const { return m_module != nullptr; }

 private:
  HMODULE m_module;
};

inline constexpr WCHAR kVirtualMachineModule[] = u"qxvm190.dll";
inline constexpr WCHAR kApplicationModule[] = u"qxapl190.dll";
inline constexpr WCHAR kDevelopmentModule[] = u"qxdev190.dll";

// Whether the module has the four listing functions of the virtual machine (LMI_*).
inline bool HasListingFunctions(const IdeModule& machine) {
  return QX_EXPORT(machine.Get(), LMI_OpenLibrary) && QX_EXPORT(machine.Get(), LMI_ListEntriesExtended) &&
         QX_EXPORT(machine.Get(), LMI_GetLibEntryListInfo) && QX_EXPORT(machine.Get(), LMI_CloseLibrary);
}

// The kind of target a project entry builds (AplGetTarget of qxapl190); false when it cannot be told.
bool ProjectTargetKind(const IdeModule& application, LPCWSTR library, LPCWSTR entry, GUID* kind);
// Whether two target kinds are equal (VmGuidEqual) or match (VmGuidMatch) as qxvm190 compares them.
bool TargetKindsEqual(const IdeModule& machine, const GUID& first, const GUID& second);
bool TargetKindsMatch(const IdeModule& machine, const GUID& first, const GUID& second);

}  // namespace qxlib
