// menu_singletons.cpp - one instance per source-control menu, made on first request from the shared
// allocator and destroyed together when a user-interface object is released.
#include <new>
#include <utility>

#include "sourcecontrolui/source_control_menus.h"

namespace SourceControlNS {
namespace {

template <typename Menu>
Menu*& Slot() {
  static Menu* instance = nullptr;
  return instance;
}

template <typename Menu>
Menu* InstanceOf() {
  Menu*& slot = Slot<Menu>();
  if (!slot) slot = new Menu;  // null when the allocator has no block
  return slot;
}

template <typename Menu>
void Destroy() {
  if (Menu* menu = std::exchange(Slot<Menu>(), nullptr)) menu->DeletingDestructor();
}

}  // namespace

#define QX_DEFINE_MENU_INSTANCE(name) \
  name* name::Instance() { return InstanceOf<name>(); }
QX_DEFINE_MENU_INSTANCE(CPubWorkspaceMenu)
QX_DEFINE_MENU_INSTANCE(CGitWorkspaceMenu)
QX_DEFINE_MENU_INSTANCE(CSvnWorkspaceMenu)
QX_DEFINE_MENU_INSTANCE(CGitTargetMenu)
QX_DEFINE_MENU_INSTANCE(CSvnTargetMenu)
QX_DEFINE_MENU_INSTANCE(CGitLibraryMenu)
QX_DEFINE_MENU_INSTANCE(CSvnLibraryMenu)
QX_DEFINE_MENU_INSTANCE(CGitObjectMenu)
QX_DEFINE_MENU_INSTANCE(CSvnObjectMenu)
#undef QX_DEFINE_MENU_INSTANCE

void DestroyMenuSingletons() {
  Destroy<CPubWorkspaceMenu>();
  Destroy<CGitWorkspaceMenu>();
  Destroy<CGitTargetMenu>();
  Destroy<CGitLibraryMenu>();
  Destroy<CGitObjectMenu>();
  Destroy<CSvnWorkspaceMenu>();
  Destroy<CSvnTargetMenu>();
  Destroy<CSvnLibraryMenu>();
  Destroy<CSvnObjectMenu>();
}

}  // namespace SourceControlNS
