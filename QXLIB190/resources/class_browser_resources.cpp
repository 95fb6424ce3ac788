// class_browser_resources.cpp - the Class Browser's dialog and texts, and the Orvalang branch's folders and
// pictures. The kind names and labels are the Inherit From dialog's; two folder names are the namespace items'.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterClassBrowserResources(HINSTANCE instance) {
  platform::RegisterDialog(
      instance, 8133,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 270, 136, u"Class Browser", u"Tahoma", 8,
       u"", {},
       {{u"Static", 10018, u"", SS_LEFT | WS_VISIBLE, 6, 4, 200, 8},
        {u"QXTreeView32_100", 10114, u"", WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE | 0x13, 6, 14, 200, 116},
        {u"Button", 1, u"&Inherit From", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 212, 14, 52, 14},
        {u"Button", 2, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 212, 32, 52, 14},
        {u"Button", 10116, u"&Help", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 212, 50, 52, 14}}});
  platform::RegisterStrings(instance, {
                                          {10142, u"Object Class Hierarchy:"},
                                          {30173, u"Inspecting hierarchy..."},
                                          {30593, u"Orvalang"},
                                          {30594, u"System Classes"},
                                          {30595, u"System Functions"},
                                          {30597, u"Data Types"},
                                          {30599, u"Events"},
                                          {30600, u"Functions"},
                                      });
  // The branch's closed and open folders. Its class, function, event and property pictures are the first four of
  // the class-browser items' strip 8169, registered once with them.
  platform::RegisterIcon(instance, 8168, {16, 16});
  platform::RegisterIcon(instance, 8167, {16, 16});
}

const ResourceTable kClassBrowserResources(RegisterClassBrowserResources);

}  // namespace
}  // namespace qxlib
