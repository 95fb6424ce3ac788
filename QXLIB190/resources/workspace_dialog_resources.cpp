// workspace_dialog_resources.cpp - template 101, the log-on and Connect to Workspace dialog, laid out for Git
// log-on; the other layouts move and hide its controls.
#include "resources/register.h"

namespace qxlib {
namespace {

// Builds one template whose controls later code can move and hide, which is why each label has an
// id of its own instead of -1. The style constants build on each other, and the constant at the
// end of the file registers the template once.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kTab = WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
// Without ES_AUTOHSCROLL, typing would stop at the width of the box, too short for a long URL.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | kTab;
constexpr DWORD kGroup = BS_GROUPBOX | WS_VISIBLE;

void RegisterWorkspaceDialogResources(HINSTANCE instance) {
  // The order of the controls is also the tab order. The combo box 1036 and the static 113 lie on
  // the same spot, so only one of them should show at a time. The combo's height of 54 includes
  // its dropped-down list. The label ".qxw" stands outside the edit 1028, so the text read from
  // that edit does not include it.
  platform::RegisterDialog(
      instance, 101,
      {kDialogStyle, 0, 0, 0, 317, 259, u"Dialog", u"Tahoma", 8, u"", {},
       {{u"Button", 1023, u"Source Control Login", kGroup, 10, 3, 298, 135},
        {u"Static", 1034, u"Source Control System:", kLabel, 17, 16, 78, 8},
        {u"ComboBox", 1036, u"", CBS_DROPDOWNLIST | WS_VSCROLL | kTab, 96, 13, 203, 54},
        {u"Static", 113, u"", kLabel, 97, 16, 203, 12},
        {u"Static", 1030, u"Repository URL:", kLabel, 17, 35, 58, 8},
        {u"Edit", 1029, u"", kEdit, 96, 32, 203, 14},
        {u"Static", 1063, u"Workspace File: ", kLabel, 18, 56, 53, 13},
        {u"Edit", 1028, u"", kEdit, 96, 52, 66, 14},
        {u"Static", 135, u".qxw", kLabel, 163, 55, 17, 8},
        {u"Static", 1003, u"User ID:", kLabel, 17, 79, 41, 8},
        {u"Edit", 1004, u"", kEdit, 96, 74, 203, 14},
        {u"Static", 1005, u"Password:", kLabel, 17, 99, 49, 8},
        {u"Edit", 1006, u"", ES_PASSWORD | kEdit, 96, 96, 203, 14},
        {u"Button", 1032, u"Test Connection", kTab, 201, 118, 98, 16},
        {u"Button", 1024, u"Local Settings", kGroup, 10, 141, 298, 68},
        {u"Static", 1038, u"Checkout Directory:", kLabel, 17, 155, 72, 8},
        {u"Edit", 1025, u"", kEdit, 96, 152, 183, 14},
        {u"Button", 1009, u"...", kTab, 280, 151, 19, 16},
        {u"Static", 1040, u"Author Name:", kLabel, 17, 174, 56, 8},
        {u"Edit", 1026, u"", kEdit, 96, 171, 203, 14},
        {u"Static", 1042, u"Author Email:", kLabel, 17, 193, 52, 8},
        {u"Edit", 1027, u"", kEdit, 96, 189, 203, 14},
        {u"Static", 137, u"Static", kLabel, 10, 215, 296, 17},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | kTab, 169, 238, 60, 14},
        {u"Button", IDCANCEL, u"Cancel", kTab, 239, 238, 60, 14}}});
}

const ResourceTable kWorkspaceDialogResources(RegisterWorkspaceDialogResources);

}  // namespace
}  // namespace qxlib
