// source_control_settings_resources.cpp - the source-control settings dialog (106), its diff viewer page (120)
// and show-log page (123), and the page images.
#include "resources/register.h"

namespace qxlib {
namespace {

constexpr DWORD kSettingsDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
constexpr DWORD kSettingsPageStyle = WS_CHILD | DS_CONTROL | DS_SETFONT;
constexpr DWORD kSettingsTab = WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kSettingsLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kSettingsEdit = ES_AUTOHSCROLL | WS_BORDER | kSettingsTab;

void RegisterSourceControlSettingsResources(HINSTANCE instance) {
  platform::RegisterIcon(instance, 1059, {16, 16});  // diff viewer page
  platform::RegisterIcon(instance, 1060, {16, 16});  // show log page

  // No caption of its own: the caller's title is set when the dialog opens.
  platform::RegisterDialog(
      instance, 106,
      {kSettingsDialogStyle, 0, 0, 0, 444, 265, u"", u"MS Shell Dlg", 8, u"", {},
       {{u"SysTreeView32", 121, u"", TVS_SHOWSELALWAYS | TVS_FULLROWSELECT | WS_BORDER | kSettingsTab, 2, 3, 134, 236},
        {u"Static", 123, u"", SS_BLACKFRAME, 148, 3, 288, 235},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | kSettingsTab, 285, 245, 60, 15},
        {u"Button", IDCANCEL, u"Cancel", kSettingsTab, 353, 245, 60, 15}}});

  platform::RegisterDialog(
      instance, 120,
      {kSettingsPageStyle, 0, 0, 0, 293, 201, u"", u"MS Shell Dlg", 8, u"", {},
       {{u"Static", 120, u"Diff Viewer", kSettingsLabel, 7, 7, 200, 12},
        {u"Static", 124, u"Specify the program to use for comparing different revisions of files: ", kSettingsLabel,
         7, 27, 279, 8},
        {u"Static", 133, u"Diff Tool:", kSettingsLabel, 7, 46, 70, 8},
        {u"ComboBox", 125, u"", CBS_DROPDOWNLIST | WS_VSCROLL | kSettingsTab, 80, 44, 206, 120},
        {u"Static", -1, u"Executable:", kSettingsLabel, 7, 66, 70, 8},
        {u"Edit", 128, u"", kSettingsEdit, 80, 64, 206, 12},
        {u"Static", 130, u"Path to Executable:", kSettingsLabel, 7, 86, 70, 8},
        {u"Edit", 121, u"", kSettingsEdit, 80, 84, 184, 12},
        {u"Button", 122, u"...", kSettingsTab, 268, 84, 18, 12},
        {u"Static", 132, u"Arguments:", kSettingsLabel, 7, 106, 70, 8},
        {u"Edit", 126, u"", kSettingsEdit, 80, 104, 206, 12},
        {u"Static", 131, u"", kSettingsLabel, 80, 124, 188, 33}}});

  platform::RegisterDialog(
      instance, 123,
      {kSettingsPageStyle, 0, 0, 0, 316, 182, u"", u"MS Shell Dlg", 8, u"", {},
       {{u"Static", 127, u"Show Log", kSettingsLabel, 7, 7, 200, 12},
        {u"Static", 136, u"", kSettingsLabel, 7, 27, 259, 24},
        {u"Edit", 128, u"", kSettingsEdit, 7, 56, 255, 12},
        {u"Button", 129, u"...", kSettingsTab, 266, 56, 18, 12}}});
}

const ResourceTable kSourceControlSettingsResources(RegisterSourceControlSettingsResources);

}  // namespace
}  // namespace qxlib
