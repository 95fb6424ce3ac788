// library_painter_resources.cpp - the library painter's menus, accelerators, icon, record bitmaps and texts.
#include "resources/register.h"

namespace qxlib {
namespace {

using platform::MenuEntry;

// Builds menu bars from five functions that each return one complete popup, so the same popup can
// go into several menus. RegisterLibraryPainterResources joins them into three menus and adds
// accelerators, an icon, bitmaps and strings. Command ids tie these together: an accelerator or
// string with the id of a menu item belongs to that item. This separator is defined ahead of the
// ResourceTable in the same source file, so it is constructed before a registration can use it.
const MenuEntry kSeparator = {u"", 0, MF_SEPARATOR};

// The popup itself has id 0, since opening it sends no command. Equal labels in other popups have
// other ids: Delete is 20012 here and 1266 in EntryMenu, Search is 20090 here and 1612 there.
MenuEntry LibraryMenu() {
  return {u"&Library", 0, 0,
          {{u"&Create...", 1610}, {u"&Delete", 20012}, {u"&Optimize", 20014}, {u"Build Runtime &Library...", 20015},
           kSeparator, {u"&Search...", 20090}, {u"&Print Directory", 20027}, {u"P&roperties...", 20022},
           // Folders and files of the targets.
           {u"Re&name", 20101}}};
}

// 1630, 1266 and 1268 are also sent by the accelerators below, so a changed id has to be changed
// there too.
MenuEntry EntryMenu() {
  return {u"&Entry", 0, 0,
          {{u"&Edit", 1630}, {u"&Copy...", 1262}, {u"&Move...", 1618}, {u"&Delete", 1266}, kSeparator,
           {u"E&xport...", 1614}, {u"&Import...", 1616}, {u"Re&generate", 1620}, {u"&Search...", 1612},
           {u"&Print...", 20016}, {u"P&roperties...", 20025}, kSeparator, {u"Select A&ll", 1268},
           {u"&Most Recent Object", 1640}}};
}

// Run is 1634 here but 20095 in TargetMenu, so handlers have to go by id and not by label.
MenuEntry SourceControlMenu() {
  return {u"&Source Control", 0, 0,
          {{u"Get Latest Version...", 20104}, {u"Check Out...", 1624}, {u"Check In...", 1622},
           {u"Undo Check Out", 20023}, kSeparator, {u"Add to Source Control...", 20028},
           {u"Remove from Source Control...", 20030}, {u"Show Differences...", 1632}, {u"Show History...", 20036},
           {u"P&roperties...", 20110}, {u"Refresh Status", 20058}, kSeparator, {u"Run...", 1634},
           {u"Advanced Options...", 20037}, {u"Backup Scc Status Cache", 20115}}};
}

MenuEntry TargetMenu() {
  return {u"&Target", 0, 0,
          {{u"&Full Build", 20056}, {u"&Incremental Build", 20057}, {u"&Deploy", 20092}, {u"&Migrate...", 20026},
           {u"R&un", 20095}, {u"D&ebug", 20096}, kSeparator, {u"Im&port Folder...", 20112},
           {u"Create E&xecutable...", 2288},
           // Web targets.
           {u"&Migrate Web", 20123}}};
}

// Back, Forward, Up One Level, Set Root and Refresh have the same ids as in NavigationEntries of
// framework_menus_resources.cpp, so one handler can serve both the menu bar and the context menus.
MenuEntry ViewMenu() {
  return {u"&View", 0, 0,
          {{u"&Back", 20077}, {u"&Forward", 20079}, {u"&Up One Level", 20081}, {u"&Set Root...", 20083},
           {u"&Refresh", 20088}, kSeparator, {u"New &Tree View", 20065}, {u"New &List View", 20066}, kSeparator,
           {u"&Options...", 1322}}};
}

void RegisterLibraryPainterResources(HINSTANCE instance) {
  // 20010 has the five popups, 3201 leaves out source control and targets, and 20001 leaves out
  // Library as well. Code that enables or checks items must cope with commands its menu does not
  // have.
  platform::RegisterMenu(instance, 20010, {LibraryMenu(), EntryMenu(), SourceControlMenu(), TargetMenu(), ViewMenu()});
  platform::RegisterMenu(instance, 3201, {LibraryMenu(), EntryMenu(), ViewMenu()});
  platform::RegisterMenu(instance, 20001, {EntryMenu(), ViewMenu()});
  // FVIRTKEY makes the key a virtual-key code, so Ctrl+A works whatever the state of Caps Lock.
  // The Delete key sends 1266, the command of the entry, not 20012, that of the library.
  const std::vector<ACCEL> accelerators = {{FVIRTKEY, VK_DELETE, 1266},
                                           {FVIRTKEY | FCONTROL, 'A', 1268},
                                           {FVIRTKEY, VK_F5, 20088},
                                           {FVIRTKEY | FCONTROL, 'E', 1630}};
  // Two ids get the same keys; passing one vector to both calls keeps the tables alike.
  platform::RegisterAccelerators(instance, 8002, accelerators);
  platform::RegisterAccelerators(instance, 8000, accelerators);
  platform::RegisterIcon(instance, 9001, {32, 32});
  // The painter record's pictures; those other tables register are left to them.
  for (UINT bitmap : {8017u, 8018u, 4568u, 8033u, 8034u, 8030u, 8031u, 8029u, 8165u, 8012u, 8013u, 8022u, 8020u,
                      8014u, 8025u, 8028u, 8032u, 8026u, 8024u, 8021u, 8019u, 8107u, 8038u, 8173u, 8174u, 8175u,
                      8176u, 8177u, 8183u, 8182u, 8184u, 8187u, 8188u, 8189u, 8190u, 8191u, 8192u})
    platform::RegisterBitmap(instance, bitmap, {16, 16});
  // 1268, 1322 and the texts from 20077 to 20088 have the ids of menu commands and describe them,
  // so they must follow when such an id changes.
  platform::RegisterStrings(instance, {
                                          {1268, u"Select all library entries within selected library"},
                                          {1322, u"Change painter options"},
                                          {2290, u"Close painter"},
                                          {20077, u"Go back one step"},
                                          {20079, u"Go forward one step"},
                                          {20081, u"Go up one level"},
                                          {20083, u"Display the set root dialog"},
                                          {20088, u"Refresh all views"},
                                          {30002, u"Compilation Date"},
                                          {30005, u"Open"},
                                          {30010, u"Version"},
                                          {30242, u"Options"},
                                          {30484, u"Library List"},
                                          {30534, u"%s is not the application object of the current target."},
                                          {30535, u"Select the target for this operation."},
                                          {30646, u" SCC - Offline"},
                                          {30748, u".NET Types"},
                                          {30749, u".NET Type"},
                                          {30751, u".NET Structures"},
                                          {30752, u".NET Structure"},
                                          {30753, u".NET Enumerations"},
                                          {30754, u".NET Enumeration"},
                                      });
}

const ResourceTable kLibraryPainterResources(RegisterLibraryPainterResources);

}  // namespace
}  // namespace qxlib
