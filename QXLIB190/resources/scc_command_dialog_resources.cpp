// scc_command_dialog_resources.cpp - the SCC command dialog: its template and the texts it shows.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers one template and the texts around it for several commands, from check in to removal.
// The template has an empty caption, so its title has to be set at run time.
void RegisterSccCommandDialogResources(HINSTANCE instance) {
  // 30611 has the same words as the template's button 10166, and 30612 is its opposite. Both use S
  // as the access key, so Alt+S keeps working when the caption changes.
  platform::RegisterStrings(
      instance,
      {
          {30551, u"Check In"},
          {30552, u"Check Out"},
          {30553, u"Undo Checkout"},
          {30554, u"Add to Source Control"},
          {30555, u"Remove from Source Control"},
          {30577, u"Building list of source control items..."},
          {30586, u"Show History"},
          {30611, u"&Select All"},
          {30612, u"De&select All"},
          {30674, u"Are you certain you want to overwrite objects that you have checked out?"},
          {30678, u"WARNING: This operation deletes all revision history for the objects selected. Are you "
                  u"certain you want to remove objects from source control?"},
      });
  // The window class QXCheckList32_100 must be registered before this dialog is created; without
  // it, creating the dialog fails. ES_WANTRETURN lets Enter start a new line in the comments
  // instead of pressing OK.
  platform::RegisterDialog(
      instance, 8164,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 300, 200, u"",
       u"MS Shell Dlg", 8, u"", {},
       {{u"QXCheckList32_100", 10165, u"",
         LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL |
             WS_BORDER | WS_TABSTOP | WS_VISIBLE,
         7, 7, 220, 130},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 238, 7, 55, 14},
        {u"Button", IDCANCEL, u"Cancel", WS_TABSTOP | WS_VISIBLE, 238, 25, 55, 14},
        {u"Button", 10166, u"&Select All", WS_TABSTOP | WS_VISIBLE, 238, 48, 55, 14},
        {u"Button", 10167, u"&Advanced...", WS_TABSTOP | WS_VISIBLE, 238, 66, 55, 14},
        {u"Static", 10182, u"Comments:", SS_LEFT | WS_VISIBLE, 7, 142, 80, 8},
        {u"Edit", 10168, u"",
         ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 152,
         220, 40}}});
}

const ResourceTable kSccCommandDialogResources(RegisterSccCommandDialogResources);

}  // namespace
}  // namespace qxlib
