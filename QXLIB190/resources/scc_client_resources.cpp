// scc_client_resources.cpp - the SCC client's connection: the online/offline choice and the texts of
// connecting, disconnecting and the new-connection reset.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers the texts of connecting and disconnecting and one template, called once through the
// constant at the end of the file.
void RegisterSccClientResources(HINSTANCE instance) {
  // 30685 and 30686 are lower-case endings, not whole sentences.
  platform::RegisterStrings(
      instance,
      {
          {7207, u"You have chosen to change SCC provider or SCC project.\r\nLocal copies of the QXG files, QXC "
                 u"file, and SCC version information in the QXLs are obsolete. OK to delete?\r\n"},
          {30419, u"Do you want to overwrite the source control log file, %s?"},
          {30587, u"Source Management Initialization..."},
          {30588, u"Source control terminated"},
          {30592, u"Connection to source control established"},
          {30684, u"Quitting refresh SCC status..."},
          {30685, u"succeeded."},
          {30686, u"aborted."},
      });
  // WS_GROUP on 1000 and again on OK bounds the radio group, so Windows clears one choice when the
  // user picks the other. The template checks neither, so the dialog's code has to set the first
  // choice. "MS Shell Dlg" is a logical name that Windows maps to a real font.
  platform::RegisterDialog(
      instance, 8178,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 200, 74, u"Connect to Source Control",
       u"MS Shell Dlg", 8, u"", {},
       {{u"Button", 1000, u"Connect to Source Control (Online)", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE,
         10, 10, 180, 10},
        {u"Button", 1001, u"Do not connect to Source Control (Offline)", BS_AUTORADIOBUTTON | WS_VISIBLE, 10, 26, 180,
         10},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 40, 50, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", WS_TABSTOP | WS_VISIBLE, 110, 50, 50, 14}}});
}

const ResourceTable kSccClientResources(RegisterSccClientResources);

}  // namespace
}  // namespace qxlib
