// save_dialog_resources.cpp - the save-object dialog with its proxy variant, the save-item dialog, and their
// names and messages.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers the texts and three templates for saving, and runs once when the constant at the end
// of the file is built. The templates reuse the same control ids for the same roles: 10018 for the
// top label, 10056 for the name edit and 10116 for Help. Code written against those ids can
// therefore work with each template, but it has to allow for controls that only some of them have,
// such as the list 10058.
void RegisterSaveDialogResources(HINSTANCE instance) {
  // The spaces in " in " and "Save " are part of the texts: pieces joined without them would run
  // together.
  platform::RegisterStrings(
      instance,
      {
          {30122, u"Application"},
          {30124, u"Gridlet"},
          {30126, u"Function"},
          {30130, u"Structure"},
          {30233, u"Proxy"},
          {30236, u"&Proxy:"},
          {30141, u" in "},
          {30142, u"Save "},
          {30499, u"&Library:"},
          {30200, u"Select New Application Library"},
          {30249, u"Replace existing %s?"},
          {30273, u"'%s' is an invalid library name. Library may be read only."},
          {30301, u"'%s' is checked out by another user."},
          {30308, u"Destination library must be\n in the current library list."},
          {30321, u"'%s' is not checked out and therefore cannot be overwritten."},
      });

  constexpr DWORD kVisible = WS_TABSTOP | WS_VISIBLE;
  constexpr DWORD kSizable = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT;
  // ES_LOWERCASE turns the typed name into lower case. The list 10058 sorts its rows, while 10070
  // lacks LBS_SORT and keeps the order in which rows are added. Its horizontal scroll bar appears
  // only after a horizontal extent is set on the list.
  platform::RegisterDialog(
      instance, 8122,
      {kSizable, 0, 0, 0, 280, 220, u"Save", u"Tahoma", 8, u"", {},
       {{u"Static", 10018, u"", SS_LEFT | WS_VISIBLE, 7, 7, 200, 8},
        {u"Edit", 10056, u"", ES_LOWERCASE | ES_AUTOHSCROLL | WS_BORDER | kVisible, 7, 18, 200, 12},
        {u"ListBox", 10058, u"", LBS_SORT | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kVisible, 7, 32,
         200, 72},
        {u"Static", 10197, u"&Comments:", SS_LEFT | WS_VISIBLE, 7, 108, 100, 8},
        {u"Edit", 10023, u"", ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | kVisible, 7, 118, 200, 24},
        {u"Static", 10157, u"&Application Libraries:", SS_LEFT | WS_VISIBLE, 7, 146, 200, 8},
        {u"ListBox", 10070, u"", LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER | kVisible, 7, 156,
         200, 52},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | kVisible, 215, 7, 56, 14},
        {u"Button", IDCANCEL, u"Cancel", kVisible, 215, 24, 56, 14},
        {u"Button", 10116, u"&Help", kVisible, 215, 41, 56, 14}}});
  // The same dialog without the two lists: the comments move up from 108 to 36, and the height
  // drops from 220 to 110.
  platform::RegisterDialog(
      instance, 8141,
      {kSizable, 0, 0, 0, 280, 110, u"Save", u"Tahoma", 8, u"", {},
       {{u"Static", 10018, u"", SS_LEFT | WS_VISIBLE, 7, 7, 200, 8},
        {u"Edit", 10056, u"", ES_LOWERCASE | ES_AUTOHSCROLL | WS_BORDER | kVisible, 7, 18, 200, 12},
        {u"Static", 10197, u"&Comments:", SS_LEFT | WS_VISIBLE, 7, 36, 100, 8},
        {u"Edit", 10023, u"", ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | kVisible, 7, 46, 200, 24},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | kVisible, 215, 7, 56, 14},
        {u"Button", IDCANCEL, u"Cancel", kVisible, 215, 24, 56, 14},
        {u"Button", 10116, u"&Help", kVisible, 215, 41, 56, 14}}});
  // This name edit lacks ES_LOWERCASE, so capitals stay as typed. OK starts disabled, and the
  // dialog's code has to enable it before the user can confirm.
  platform::RegisterDialog(
      instance, 8124,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 280, 150, u"Save", u"Tahoma", 8,
       u"", {},
       {{u"Static", 10018, u"", SS_LEFT | WS_VISIBLE, 7, 7, 200, 8},
        {u"Edit", 10056, u"", ES_AUTOHSCROLL | WS_BORDER | kVisible, 7, 18, 200, 12},
        {u"ListBox", 10058, u"",
         LBS_SORT | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER | kVisible, 7, 32, 200, 110},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_DISABLED | WS_TABSTOP | WS_VISIBLE, 215, 7, 56, 14},
        {u"Button", IDCANCEL, u"Cancel", kVisible, 215, 24, 56, 14},
        {u"Button", 10116, u"&Help", kVisible, 215, 41, 56, 14}}});
}

const ResourceTable kSaveDialogResources(RegisterSaveDialogResources);

}  // namespace
}  // namespace qxlib
