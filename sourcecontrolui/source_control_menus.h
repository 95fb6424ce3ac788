// source_control_menus.h - the whole context menus of workspace, target, library and library-entry items while
// the workspace is under Git, under Subversion or under no source control. One process-wide instance per
// menu, made on first request and destroyed together by DestroyMenuSingletons.
#pragma once

#include <windows.h>

#include "framework/holders/shared_allocation.h"

namespace SourceControlNS {

class ISourceControlMenu {
 public:
  // Puts the item's whole menu into the caller's command list (a collection object); E_FAIL for a null item or
  // container, or when an entry cannot be made, and then the caller's list is left as it was.
  virtual HRESULT BuildMenu(IUnknown* item, IUnknown* commands) = 0;
  // Frees the menu.
  virtual void DeletingDestructor() = 0;

 protected:
  ~ISourceControlMenu() = default;
};

#define QX_DECLARE_SOURCE_CONTROL_MENU(name)                                       \
  class name final : public ISourceControlMenu, public qxlib::SharedAllocation { \
   public:                                                                        \
    static name* Instance();                                                      \
    HRESULT BuildMenu(IUnknown* item, IUnknown* commands) override;               \
    void DeletingDestructor() override { delete this; }                           \
  };
QX_DECLARE_SOURCE_CONTROL_MENU(CPubWorkspaceMenu)
QX_DECLARE_SOURCE_CONTROL_MENU(CGitWorkspaceMenu)
QX_DECLARE_SOURCE_CONTROL_MENU(CSvnWorkspaceMenu)
QX_DECLARE_SOURCE_CONTROL_MENU(CGitTargetMenu)
QX_DECLARE_SOURCE_CONTROL_MENU(CSvnTargetMenu)
QX_DECLARE_SOURCE_CONTROL_MENU(CGitLibraryMenu)
QX_DECLARE_SOURCE_CONTROL_MENU(CSvnLibraryMenu)
QX_DECLARE_SOURCE_CONTROL_MENU(CGitObjectMenu)
QX_DECLARE_SOURCE_CONTROL_MENU(CSvnObjectMenu)
#undef QX_DECLARE_SOURCE_CONTROL_MENU

// Deletes every menu that exists and forgets it, so the next request makes it anew.
void DestroyMenuSingletons();

// A path of at least four characters that names an existing file (not a folder) ending in ".qxl".
bool IsExistingLibraryFile(LPCWSTR path);

}  // namespace SourceControlNS
