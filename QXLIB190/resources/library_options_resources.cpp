// library_options_resources.cpp - the library painter's "General" and "Include" option pages, the profile keys
// of their boxes and the kind icons of the Include page.
#include "resources/register.h"

#include <vector>

namespace qxlib {
namespace {

// Computes the layout of option pages: OptionBox makes check boxes of one size,
// RegisterGeneralPage builds a full or a short page, and RegisterIncludePage stacks boxes in one
// or two columns and derives the rest from where they end. RegisterLibraryOptions registers the
// strings first, then two General and four Include pages. A box and its key share one number, for
// example box 10084 and the string SaveBackupsOnOptimize, so a new box needs a string under the
// same id.
constexpr DWORD kOptionPageStyle = DS_SETFONT | WS_CHILD | WS_CAPTION;
constexpr DWORD kOptionBoxStyle = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kOptionGroupStyle = BS_GROUPBOX | WS_VISIBLE;

// The columns depend on the fixed width of 90: on an Include page a left box ends at 27 + 90 =
// 117, just before the right column at 120, and a right box at 140 + 90 = 230, inside the page
// width of 240.
platform::DialogControl OptionBox(int id, const char16_t* label, short x, short y) {
  return {u"Button", id, label, kOptionBoxStyle, x, y, 90, 10};
}

void RegisterGeneralPage(HINSTANCE instance, UINT id, bool full) {
  std::vector<platform::DialogControl> items = {
      {u"Button", -1, u"Display", kOptionGroupStyle, 7, 7, 213, 80},
      OptionBox(10091, u"Com&pilation Date", 15, 20),
      OptionBox(10143, u"&Modification Date", 15, 34),
      OptionBox(10092, u"&Sizes", 15, 48),
      OptionBox(10105, u"&Comments", 15, 62),
      {u"Button", -1, u"Library", kOptionGroupStyle, 7, 92, 213, 44},
      OptionBox(10084, u"Save Optimized &Backups", 15, 105),
      OptionBox(10104, u"Confirm on &Delete", 15, 119),
  };
  // SCC Version Number goes into the free right half of the first row, at x 115, so the Display
  // group keeps its size. Being appended, it comes after Confirm on Delete in the tab order.
  if (full) {
    items.push_back(OptionBox(10181, u"SCC &Version Number", 115, 20));
    items.push_back({u"Button", -1, u"Messages", kOptionGroupStyle, 7, 141, 213, 44});
    items.push_back(OptionBox(10127, u"&Information", 15, 154));
    items.push_back(OptionBox(10128, u"&Obsolete", 15, 168));
  }
  // The Library group ends at 92 + 44 = 136 and the Messages group at 141 + 44 = 185, hence the
  // heights 145 and 195. The cast is needed because braces do not let a non-constant int narrow to
  // short. After std::move, items must not be read again.
  platform::RegisterDialog(instance, id,
                           {kOptionPageStyle, 0, 0, 0, 227, static_cast<short>(full ? 195 : 145), u"General", u"Tahoma", 8, u"", {}, std::move(items)});
}

// Holds only a pointer to the label, so the text has to outlive the struct; the string literals
// passed below do.
struct IncludeBox {
  int id;
  const char16_t* label;
};

// The kinds go down the left column, the full environment's items down the right one; a hidden placeholder
// heads each column where the icons go.
void RegisterIncludePage(HINSTANCE instance, UINT id, std::vector<IncludeBox> kinds, std::vector<IncludeBox> items) {
  std::vector<platform::DialogControl> controls = {{u"Static", 10074, u"", SS_LEFT | WS_VISIBLE, 7, 7, 16, 8}};
  short y = 18;
  for (const IncludeBox& kind : kinds) {
    controls.push_back(OptionBox(kind.id, kind.label, 27, y));
    y = static_cast<short>(y + 14);
  }
  // Without items the static 10174 is not created either, so code that looks it up must expect no
  // window on such pages.
  if (!items.empty()) {
    controls.push_back({u"Static", 10174, u"", SS_LEFT | WS_VISIBLE, 120, 7, 16, 8});
    short itemY = 18;
    for (const IncludeBox& item : items) {
      controls.push_back(OptionBox(item.id, item.label, 140, itemY));
      itemY = static_cast<short>(itemY + 14);
    }
    // The edit field has to clear both columns: on 8117 the left one alone would put it at 134,
    // beside boxes of the right column.
    if (itemY > y) y = itemY;
  }
  controls.push_back({u"Static", -1, u"&Name:", SS_LEFT | WS_VISIBLE, 7, static_cast<short>(y + 6), 30, 8});
  controls.push_back({u"Edit", 10056, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 40, static_cast<short>(y + 4), 120, 12});
  platform::RegisterDialog(instance, id,
                           {kOptionPageStyle, 0, 0, 0, 240, static_cast<short>(y + 24), u"Include", u"Tahoma", 8, u"", {}, std::move(controls)});
}

void RegisterLibraryOptions(HINSTANCE instance) {
  // 30079 is registered with the same text in library_maintenance_resources.cpp, so a change
  // belongs in both places.
  platform::RegisterStrings(instance, {
                                          {10024, u"IncludeStructures"},
                                          {10025, u"IncludeUserObjects"},
                                          {10028, u"IncludeQueries"},
                                          {10031, u"IncludePipeLines"},
                                          {10032, u"IncludeProjects"},
                                          {10033, u"IncludeProxys"},
                                          {10064, u"IncludeApplications"},
                                          {10065, u"IncludeGridlets"},
                                          {10066, u"IncludeMenus"},
                                          {10067, u"IncludeWindows"},
                                          {10068, u"IncludeFunctions"},
                                          {10084, u"SaveBackupsOnOptimize"},
                                          {10091, u"DisplayDates"},
                                          {10092, u"DisplaySizes"},
                                          {10104, u"DeletePrompt"},
                                          {10105, u"DisplayComments"},
                                          {10127, u"InformationMessages"},
                                          {10128, u"ObsoleteMessages"},
                                          {10143, u"DisplayModDate"},
                                          {10169, u"IncludeFolders"},
                                          {10170, u"IncludeWorkspaces"},
                                          {10171, u"IncludeTargets"},
                                          {10172, u"IncludeFiles"},
                                          {10173, u"IncludeLibraries"},
                                          {10181, u"DisplayVersion"},
                                          {10193, u"IncludeAssemblies"},
                                          {10194, u"IncludeNetTypes"},
                                          {10195, u"IncludeNetStructs"},
                                          {10196, u"IncludeNetEnums"},
                                          {30079, u"Library"},
                                          {30097, u"qx"},
                                          {30445, u"Gridlet"},
                                          {30518, u"There must be an open workspace with Orvanta targets to complete "
                                                  u"this operation."},
                                      });
  RegisterGeneralPage(instance, 8148, true);
  RegisterGeneralPage(instance, 8151, false);
  RegisterIncludePage(instance, 8117,
                      {{10065, u"&Gridlets"},
                       {10068, u"&Functions"},
                       {10066, u"&Menus"},
                       {10031, u"&Pipelines"},
                       {10028, u"&Queries"},
                       {10024, u"&Structures"},
                       {10025, u"&User Objects"},
                       {10067, u"&Windows"}},
                      {{10064, u"&Applications"},
                       {10032, u"Pro&jects"},
                       {10033, u"Pro&xies"},
                       {10169, u"F&olders"},
                       {10170, u"Wor&kspaces"},
                       {10171, u"&Targets"},
                       {10173, u"&Libraries"},
                       {10172, u"F&iles"},
                       {10193, u"Assem&blies"},
                       {10194, u".NET T&ypes"},
                       {10195, u".NET St&ructures"},
                       {10196, u".NET &Enums"}});
  // Box 10065 is labelled Report here and Gridlets on 8117, yet the id is the same and with it the
  // key IncludeGridlets. The empty last argument leaves out the right column.
  RegisterIncludePage(instance, 8152, {{10028, u"&Query"}, {10065, u"&Report"}}, {});
  RegisterIncludePage(instance, 8153,
                      {{10031, u"Da&taPipeline"}, {10067, u"&Form"}, {10028, u"&Query"}, {10065, u"&Report"}}, {});
  RegisterIncludePage(instance, 8154, {{10065, u"&Gridlet"}, {10028, u"&Query"}}, {});
  // The kind icons, in the order of the Include page's boxes (see include_page.cpp).
  for (UINT bitmap = 8040; bitmap <= 8057; ++bitmap) platform::RegisterBitmap(instance, bitmap, {16, 16});
}

const ResourceTable kLibraryOptions(RegisterLibraryOptions);

}  // namespace
}  // namespace qxlib
