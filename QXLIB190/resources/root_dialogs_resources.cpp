// root_dialogs_resources.cpp - the Set Root and Select Directory dialogs and their texts.
#include "resources/register.h"

namespace qxlib {
namespace {

// Adds a set of texts and two dialog templates to the module's resources while the module loads.
// The constant at the end starts the work: building it calls the register function once, with the
// module handle. Both templates share the style below, which has no WS_THICKFRAME, so the user
// cannot resize them and the fixed control positions hold.
constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

void RegisterRootDialogResources(HINSTANCE instance) {
  // The tree browser's table registers 30079, 30514 and 30704 too. C++ does not fix the order in
  // which two source files build their constants, so keep the words the same in both.
  platform::RegisterStrings(instance, {
                                          {30079, u"Library"},
                                          {30484, u"Library List"},
                                          {30485, u"Directory"},
                                          {30486, u"Library"},
                                          {30487, u"Current Selection"},
                                          {30488, u"Up One Level"},
                                          {30506, u"Current Workspace"},
                                          {30514, u"(No Workspace)"},
                                          {30564, u"The directory specified does not exist."},
                                          {30679, u"The library specified does not exist."},
                                          {30704, u"(No Project)"},
                                          {30710, u"Current Project"},
                                      });
  // Ids 1 and 2 are IDOK and IDCANCEL, which is how Enter and Esc reach the buttons. The labels
  // with id -1 cannot be told apart by number.
  platform::RegisterDialog(
      instance, 3301,
      {kDialogStyle, 0, 0, 0, 231, 130, u"Set Root", u"Tahoma", 8, u"", {},
       {
           {u"Static", -1, u"Set root to:", SS_LEFT | WS_VISIBLE, 7, 7, 100, 8},
           {u"ListBox", 10150, u"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE,
            7, 18, 160, 70},
           {u"Static", -1, u"Path:", SS_LEFT | WS_VISIBLE, 7, 94, 30, 8},
           {u"Edit", 10152, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 105, 160, 14},
           {u"Button", 1, u"OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 174, 7, 50, 14},
           {u"Button", 2, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 174, 24, 50, 14},
           {u"Button", 10129, u"&Browse...", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 174, 105, 50, 14},
       }});
  // The bordered static ends at 7 + 169 = 176, which leaves 7 units before the buttons at 183.
  // WS_CLIPSIBLINGS keeps it from painting over a sibling window that overlaps it.
  platform::RegisterDialog(
      instance, 8150,
      {kDialogStyle, 0, 0, 0, 240, 200, u"Select Directory", u"Tahoma", 8, u"", {},
       {
           {u"Static", 10000, u"", SS_LEFT | WS_BORDER | WS_CLIPSIBLINGS | WS_VISIBLE, 7, 7, 169, 186},
           {u"Button", 1, u"OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 183, 7, 50, 14},
           {u"Button", 2, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 183, 24, 50, 14},
       }});
}

const ResourceTable kRootDialogResources(RegisterRootDialogResources);

}  // namespace
}  // namespace qxlib
