// control_classes.cpp - the IDE's own tree-view and list-view classes: the platform's controls under the
// names the painters use.
#include "control_classes.h"

#include <windows.h>

namespace qxhost {
namespace {

void RegisterAs(LPCWSTR base, LPCWSTR name) {
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(nullptr, name, &existing)) return;
  WNDCLASSEXW control = {};
  control.cbSize = sizeof(control);
  if (!GetClassInfoExW(nullptr, base, &control)) return;
  // Any module may create them, as the painters do with their own instance.
  control.style |= CS_GLOBALCLASS;
  control.hInstance = platform::ModuleOf(reinterpret_cast<const void*>(&RegisterControlClasses));
  control.lpszClassName = name;
  RegisterClassExW(&control);
}

}  // namespace

void RegisterControlClasses() {
  RegisterAs(WC_TREEVIEWW, u"QXTreeView32_100");
  RegisterAs(WC_LISTVIEWW, u"QXListView32_100");
}

}  // namespace qxhost
