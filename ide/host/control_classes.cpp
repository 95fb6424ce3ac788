// control_classes.cpp - the IDE's control classes as superclasses of the platform's controls.
#include "control_classes.h"

#include <windows.h>

namespace qxhost {
namespace {

// Registers renamed copies of three common controls by reading each system class and registering
// it again under the IDE's name.
constexpr char16_t kTreeClass[] = u"QXTreeView32_100";
constexpr char16_t kListClass[] = u"QXListView32_100";
constexpr char16_t kTabClass[] = u"QXTabControl32_100";

bool Superclass(const char16_t* base, const char16_t* name) {
  WNDCLASSEXW found{};
  found.cbSize = sizeof(found);
  if (!GetClassInfoExW(nullptr, base, &found)) return false;
  found.lpszClassName = name;
  found.hInstance = platform::ModuleOf(reinterpret_cast<const void*>(&RegisterIdeControlClasses));
  // CS_GLOBALCLASS lets other modules create the class without passing this module's instance.
  found.style |= CS_GLOBALCLASS;
  return RegisterClassExW(&found) != 0;
}

}  // namespace

bool RegisterIdeControlClasses() {
  // The static runs the registrations once; later calls repeat the first answer, a failure
  // included.
  static const bool registered = Superclass(WC_TREEVIEWW, kTreeClass) && Superclass(WC_LISTVIEWW, kListClass) &&
                                  Superclass(WC_TABCONTROLW, kTabClass);
  return registered;
}

}  // namespace qxhost
