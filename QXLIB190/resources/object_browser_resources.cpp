// object_browser_resources.cpp - the object Browser: its dialog, the context menus of its two panes, the
// images of classes, members and entries, and its texts.
#include "resources/register.h"

namespace qxlib {
namespace {

// Puts the object Browser's dialog, its two context menus, its bitmaps and its texts under one
// module instance, each by a numeric id. The registration runs straight through and returns
// nothing, so the ids are the only link between these entries and the code that loads them. Dialog
// 8142 has no menu of its own; menus 20046 and 20047 stand apart and share the ids of the commands
// they have in common. A new command or image needs an id not yet taken for its kind, and a
// changed id must change wherever it is used.
void RegisterObjectBrowserResources(HINSTANCE instance) {
  // Sizes are dialog units, which scale with the Tahoma 8 font that DS_SETFONT turns on. The tab
  // control fills the middle: 4 + 292 leaves a margin of 4 in a width of 300, and 20 + 260 = 280
  // ends just above the legend row at 284. WS_THICKFRAME lets the user resize the window, so this
  // is only the starting layout. The class QXTabControl32_100 must be registered before the dialog
  // is created, or creation fails. The combo box's height of 80 includes its dropped list, and its
  // owner must draw the items, while CBS_HASSTRINGS still keeps their text.
  platform::RegisterDialog(
      instance, 8142,
      {WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_SETFONT, 0, 0, 0,
       300, 300, u"Browser", u"Tahoma", 8, u"", {},
       {{u"Static", 10160, u"Target:", SS_LEFT | WS_VISIBLE, 4, 5, 28, 8},
        {u"ComboBox", 10159, u"",
         CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 34, 3, 160,
         80},
        {u"QXTabControl32_100", 10039, u"", WS_TABSTOP | WS_VISIBLE, 4, 20, 292, 260},
        {u"Button", 10044, u"", BS_OWNERDRAW | WS_VISIBLE, 4, 284, 16, 10},
        {u"Static", 10043, u"Legend", SS_LEFT | WS_VISIBLE, 22, 284, 180, 10},
        {u"Static", 10500, u"0 items", SS_LEFT | WS_VISIBLE, 210, 284, 60, 10}}});
  // The commands sit one level down, under "Left", because TrackPopupMenu shows a popup and not a
  // menu bar; the popup is submenu 0. Separators have id 0 and count as positions: Edit is 0, the
  // first separator 1 and Copy 2, so adding an entry shifts whatever is addressed by position
  // below it.
  platform::RegisterMenu(instance, 20046,
                         {{u"Left",
                           0,
                           0,
                           {{u"&Edit", 20060},
                            {u"", 0, MF_SEPARATOR},
                            {u"&Copy", 20050},
                            {u"&Paste", 20048},
                            {u"Expand All", 20049},
                            {u"Regenerate", 20059},
                            {u"", 0, MF_SEPARATOR},
                            {u"Show Hierarchy", 20055},
                            {u"", 0, MF_SEPARATOR},
                            {u"Document...", 20051},
                            {u"Help", 20052}}}});
  // Copy, Paste, Expand All, Document and Help have the same ids as in menu 20046, so the id alone
  // does not tell which pane a command came from. Show Inherited and Show Legend exist only here,
  // as Edit, Regenerate and Show Hierarchy exist only on the left.
  platform::RegisterMenu(instance, 20047,
                         {{u"Right",
                           0,
                           0,
                           {{u"&Copy", 20050},
                            {u"&Paste", 20048},
                            {u"Expand All", 20049},
                            {u"", 0, MF_SEPARATOR},
                            {u"Show Inherited", 20053},
                            {u"Show Legend", 20054},
                            {u"", 0, MF_SEPARATOR},
                            {u"Document...", 20051},
                            {u"Help", 20052}}}});
  // Class kinds, 16 x 16 in one strip; members 26 x 15 in two strips; the Uses tab's entry kinds.
  platform::RegisterBitmap(instance, 4565, {16 * 53, 16});
  // 58 cells of 26 make a strip 1508 wide. Cell i starts at 26 * i, so the last one, 57, starts at
  // 1482; the count in the product must grow with the strip.
  platform::RegisterBitmap(instance, 4566, {26 * 58, 15});
  // 48 cells of the same size, 1248 wide in all. Cell numbers start again from 0 here, so an image
  // is named by strip and cell together.
  platform::RegisterBitmap(instance, 4567, {26 * 48, 15});
  // The upper bound is included: eleven separate 16 x 16 images, 3000 to 3010, and not a strip
  // like those above.
  for (int id = 3000; id <= 3010; ++id) platform::RegisterBitmap(instance, id, {16, 16});
  // Some texts are pieces to be joined and carry their own separators: 30403 followed by 30404
  // reads "Inherited, Private", so the trailing space must stay. In 30169 the letter after %s is a
  // literal plural, which turns "Menu" into "Loading Menus...". The long messages are adjacent
  // literals that the compiler joins without adding a space, so each piece has to end with its
  // own.
  platform::RegisterStrings(instance, {
                                          {4088, u"Finding referenced objects . . ."},
                                          {30091, u"Regenerating %s . . ."},
                                          {30122, u"Application"},
                                          {30124, u"Gridlet"},
                                          {30126, u"Function"},
                                          {30128, u"Menu"},
                                          {30130, u"Structure"},
                                          {30132, u"User Object"},
                                          {30134, u"Window"},
                                          {30169, u"Loading %ss..."},
                                          {30172, u"(Untitled)"},
                                          {30233, u"Proxy"},
                                          {30237, u"System"},
                                          {30238, u"Enumerated"},
                                          {30239, u"Datatype"},
                                          {30240, u"OLE"},
                                          {30246, u"Uses"},
                                          {30370, u"< Empty List >"},
                                          {30371, u"Properties"},
                                          {30372, u"Events"},
                                          {30373, u"Functions"},
                                          {30374, u"External Functions"},
                                          {30375, u"System Functions"},
                                          {30376, u"Global Variables"},
                                          {30377, u"Instance Variables"},
                                          {30378, u"Shared Variables"},
                                          {30379, u"Structures"},
                                          {30381, u"Browser"},
                                          {30382, u"Window"},
                                          {30391, u"Show Hierarchy"},
                                          {30392, u"Show Inherited"},
                                          {30393, u"Show Legend"},
                                          {30394, u"TRUE"},
                                          {30395, u"FALSE"},
                                          {30402, u"Icon Legend - describes selected Property, Function, Event, or "
                                                  u"Variable."},
                                          {30403, u"Inherited, "},
                                          {30404, u"Private"},
                                          {30405, u"Protected"},
                                          {30406, u"Public"},
                                          {30407, u", restricted to "},
                                          {30408, u", "},
                                          {30409, u"Private-Read"},
                                          {30410, u"Protected-Read"},
                                          {30411, u"Public-Read"},
                                          {30412, u"Non-Readable"},
                                          {30413, u"Private-Write"},
                                          {30414, u"Protected-Write"},
                                          {30415, u"Public-Write"},
                                          {30416, u"Non-Writable"},
                                          {30727, u"A build has been interrupted and some objects are invalid. "
                                                  u"Perform a full build before continuing."},
                                          {30728, u"Some menu items inherit from items removed from an ancestor and "
                                                  u"will be deleted.Click Cancel\r\nif you want to make a backup copy "
                                                  u"of  %s and its scripts before continuing."},
                                          {30729, u"There are inconsistencies in the inheritance hierarchy for this "
                                                  u"menu because items have been deleted from an ancestor. \r\n You "
                                                  u"must regenerate or open the parent of this menu to remove "
                                                  u"references to these items in the parent before continuing."},
                                      });
}

// The registering function is local to this source file and this object is its only user, so
// without it nothing would refer to the function. C++ leaves the order of such objects across
// source files open; none may count on another having gone first.
const ResourceTable kObjectBrowserResources(RegisterObjectBrowserResources);

}  // namespace
}  // namespace qxlib
