// framework_options_resources.cpp - the browser options dialog.
#include "resources/register.h"

namespace qxlib {
namespace {

// Describes one modal dialog as data: a sorted list on the left, and beside it a group box with a
// second sorted list and three radio buttons. The template brings no list entries, so code has to
// add them. LBS_SORT places added strings alphabetically, so an item's index does not tell when it
// was added.
constexpr DWORD kListStyle =
    LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;

void RegisterOptionsResources(HINSTANCE instance) {
  // The order of the controls matters: WS_GROUP on 10144 opens the radio group and WS_GROUP on OK
  // ends it, so checking one of 10144 to 10146 clears the other two.
  platform::RegisterDialog(
      instance, 3300,
      {DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 309, 202, u"Browser Options",
       u"Tahoma", 8, u"", {},
       {
           {u"ListBox", 10147, u"", kListStyle, 7, 17, 107, 178},
           {u"ListBox", 10148, u"", kListStyle, 131, 33, 100, 85},
           {u"Button", 10144, u"&No Reaction", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 131, 143,
            68, 10},
           {u"Button", 10145, u"&Select Object", BS_AUTORADIOBUTTON | WS_VISIBLE, 131, 158, 68, 10},
           {u"Button", 10146, u"&Expand Object at Root", BS_AUTORADIOBUTTON | WS_VISIBLE, 131, 173, 86, 10},
           {u"Button", 1, u"OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 252, 7, 50, 14},
           {u"Button", 2, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 252, 24, 50, 14},
           {u"Static", -1, u"Select Object Type:", SS_LEFT | WS_VISIBLE, 7, 7, 68, 8},
           {u"Button", -1, u"Options for Selected Object Type:", BS_GROUPBOX | WS_VISIBLE, 119, 7, 124, 188},
           {u"Static", -1, u"Default Expansion:", SS_LEFT | WS_VISIBLE, 131, 22, 88, 8},
           {u"Static", -1, u"Notification Response:", SS_LEFT | WS_VISIBLE, 131, 127, 81, 8},
       }});
}

const ResourceTable kOptionsResources(RegisterOptionsResources);

}  // namespace
}  // namespace qxlib
