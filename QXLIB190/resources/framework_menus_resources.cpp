// framework_menus_resources.cpp - the browsers' context menus and their texts.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers two navigation popups and a copy-or-move popup, each under one top-level entry, and
// then a set of strings. NavigationEntries makes the items of both navigation popups, so a command
// added to its list shows up in each; the flag appends Up One Level as the last item. The
// registration function is handed to the ResourceTable at the end, which links it to the rest of
// the program.
std::vector<platform::MenuEntry> NavigationEntries(bool withUpOneLevel) {
  std::vector<platform::MenuEntry> entries = {
      {u"&Back", 20077},
      {u"&Forward", 20079},
      {u"&Refresh", 20088},
      {u"&Set Root...", 20083},
  };
  if (withUpOneLevel) entries.push_back({u"&Up One Level", 20081});
  return entries;
}

void RegisterMenuResources(HINSTANCE instance) {
  platform::RegisterMenu(instance, 20063, {{u"RMB", 0, 0, NavigationEntries(false)}});
  platform::RegisterMenu(instance, 20064, {{u"RMB", 0, 0, NavigationEntries(true)}});
  // Id 2 is the value of IDCANCEL, so Cancel brings no command id of its own.
  platform::RegisterMenu(instance, 20085,
                         {{u"RMB", 0, 0, {{u"&Copy Here", 20087}, {u"&Move Here", 20086}, {u"", 0, MF_SEPARATOR}, {u"Cancel", 2}}}});
  // 30074 and 30075 end in a space so that text can follow directly; 30077 and 30078 are the forms
  // without it.
  platform::RegisterStrings(instance, {
                                          {30074, u"&Back to "},
                                          {30075, u"&Forward to "},
                                          {30077, u"&Back"},
                                          {30078, u"&Forward"},
                                          {30427, u"Drive"},
                                          {30428, u"Folders"},
                                          {30430, u"Libraries"},
                                          {30464, u"P&roperties..."},
                                          {30506, u"Current Workspace"},
                                          {30510, u"Files"},
                                          {30511, u"File"},
                                          {30579, u"S&how"},
                                          {30746, u".NET Assemblies"},
                                      });
}

const ResourceTable kMenuResources(RegisterMenuResources);

}  // namespace
}  // namespace qxlib
