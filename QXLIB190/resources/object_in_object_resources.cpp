// object_in_object_resources.cpp - the chooser of an object for use inside another: the open dialog's controls
// without the kind list. Its prompts, captions and messages are the open dialog's.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers dialog 8131, a chooser with a name box, a list of objects, their comments and the
// application libraries. It adds no texts of its own beyond those in the template. The controls
// are found by id, and those ids match the open dialog's, so they must be changed together.
void RegisterObjectInObjectResources(HINSTANCE instance) {
  // Used by the edit and list boxes as well as the buttons: visible and reachable with Tab.
  constexpr DWORD kButton = WS_TABSTOP | WS_VISIBLE;
  // Each label comes right before its control because a static's mnemonic moves the focus to the
  // next control that can take it.
  platform::RegisterDialog(
      instance, 8131,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 0, 215, 208, u"Open", u"MS Shell Dlg", 8,
       u"", {},
       {{u"Static", 10018, u"&Queries:", SS_LEFT | WS_VISIBLE, 7, 7, 140, 8},
        {u"Edit", 10056, u"", ES_LOWERCASE | ES_AUTOHSCROLL | WS_BORDER | kButton, 7, 18, 145, 12},
        {u"ListBox", 10058, u"", LBS_SORT | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kButton, 7, 33,
         145, 72},
        {u"Static", 10197, u"&Comments:", SS_LEFT | WS_VISIBLE, 7, 108, 100, 8},
        {u"Edit", 10023, u"", ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | kButton, 7, 118, 145, 24},
        {u"Static", 10157, u"&Application Libraries:", SS_LEFT | WS_VISIBLE, 7, 146, 145, 8},
        {u"ListBox", 10070, u"",
         LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
             kButton,
         7, 156, 145, 45},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | kButton, 158, 7, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", kButton, 158, 24, 50, 14},
        {u"Button", 10021, u"&Browse...", kButton, 158, 41, 50, 14},
        {u"Button", 10116, u"&Help", kButton, 158, 58, 50, 14}}});
}

// Hands the function above to the table; nothing else here refers to it.
const ResourceTable kObjectInObjectResources(RegisterObjectInObjectResources);

}  // namespace
}  // namespace qxlib
