// scc_commands_resources.cpp - the target scope dialog of the source-control commands and the texts of their
// runs: status line, source-management log and the captions of the scope dialog.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers the progress, result and caption texts of source-control runs, and the dialog that
// asks how far a command reaches. Building the constant at the end of the file runs it once. The
// texts only supply words: the caller picks the number, fills the placeholders and decides where
// the result is shown.
void RegisterSccCommandResources(HINSTANCE instance) {
  // 30672 takes the object first and the version second. 30343 is also in the table of the status
  // commands; keep both wordings equal, since which table registers first is not fixed.
  platform::RegisterStrings(
      instance,
      {
          {7083, u"Unable to create rollback image for %s"},
          {7095, u"Unable to export %s. Check if QX library is read-only or disk is read-only"},
          {7097, u"Unable to open Library %s for write access."},
          {7205, u"Error checking out or updating .QXG file. Correct .QXG file manually and check in changes."},
          {7206, u"Error checking in .QXG file. Verify that new entries are correct and check in .QXG file "
                 u"manually."},
          {30185, u"Adding selected items to source control..."},
          {30186, u"Removing selected items from source control..."},
          {30193, u"Successfully removed %s"},
          {30313, u"Failed to add %s"},
          {30315, u"Failed to remove %s"},
          {30343, u"Status Refresh for library entry failed."},
          {30590, u"Operation failed"},
          {30591, u"Operation canceled"},
          {30602, u"Operation Completed"},
          {30603, u"Successfully added %s"},
          {30616, u"Exporting %s(%s)..."},
          {30654, u"SCC Get Latest Version"},
          {30655, u"SCC Check Out "},
          {30656, u"SCC Check In"},
          {30657, u"SCC Remove From Source Control"},
          {30658, u"SCC Add To Source Control"},
          {30659, u"SCC Undo Check Out"},
          {30672, u"%s version %s successfully added to source control"},
      });
  // The caption equals 30654, so for another command it has to be replaced, for example by one of
  // 30655 to 30659. The two radio buttons form one group, which ends at OK, and neither starts
  // checked.
  platform::RegisterDialog(
      instance, 8180,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 230, 80, u"SCC Get Latest Version",
       u"MS Shell Dlg", 8, u"", {},
       {{u"Button", 10179, u"Select multiple files contained in this target",
         BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 10, 10, 210, 10},
        {u"Button", 10180, u"Perform operation on this one target file only", BS_AUTORADIOBUTTON | WS_VISIBLE, 10,
         26, 210, 10},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 60, 56, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", WS_TABSTOP | WS_VISIBLE, 120, 56, 50, 14}}});
}

const ResourceTable kSccCommandResources(RegisterSccCommandResources);

}  // namespace
}  // namespace qxlib
