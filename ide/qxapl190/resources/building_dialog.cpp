// building_dialog.cpp - the "Building" window: the build's status line and its Cancel button.
#include "resources/building_dialog.h"

#include "module_instance.h"

namespace qxapl {

void RegisterBuildingDialog(HINSTANCE instance) {
  platform::RegisterDialog(
      instance, kBuildingDialog,
      {DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 240, 58, u"Building",
       u"Tahoma", 8,
       u"", {},
       {
           {u"Static", kBuildingStatus, u"", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 7, 7, 226, 20},
           {u"Button", IDCANCEL, u"Cancel", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 95, 36, 50, 14},
       }});
}

}  // namespace qxapl
