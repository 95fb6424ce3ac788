// item_dialog_resources.cpp - the function and structure choosers of an object, and the texts of failed
// opens and of ambiguous ancestors.
#include "resources/register.h"

namespace qxlib {
namespace {

constexpr DWORD kItemList = LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                            WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kItemDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

void RegisterItemDialogs(HINSTANCE instance) {
  platform::RegisterStrings(
      instance,
      {
          {30216, u"Inherit From Menu"},
          {30217, u"Inherit From User Object"},
          {30218, u"Inherit From Window"},
          {30219, u"'%s' was found defined in multiple objects of different types within the current library list. "
                  u"Object cannot be inherited from."},
          {31950, u"Structure %s not found."},
          {31951, u"Function %s not found."},
          {31952, u"Delete structure %s?"},
          {31953, u"Delete function %s?"},
          {31954, u"Open of %s %s failed. %s"},
          {31955, u"It must be migrated to current version format."},
          {31956, u"It has been migrated to current version format, but must also be successfully regenerated."},
          {31957, u"Possible causes:\n 1 - Object does not exist\n 2 - Its ancestor has been deleted\n 3 - An object "
                  u"it references has been deleted\n 4 - Object was created in newer version of Orvanta\n 5 - One of "
                  u"its ancestors or descendants is open"},
          {31958, u"&Close"},
          {31959, u"%s could not be deleted: the object still needs it."},
      });
  platform::RegisterDialog(instance, 8146,
                           {kItemDialogStyle, 0, 0, 0, 265, 104, u"", u"MS Shell Dlg", 8, u"", {},
                            {{u"Static", 10018, u"", SS_LEFT | WS_VISIBLE, 7, 7, 190, 8},
                             {u"ListBox", 10058, u"", kItemList, 7, 18, 195, 79},
                             {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 208, 18, 50, 14},
                             {u"Button", IDCANCEL, u"Cancel", WS_TABSTOP | WS_VISIBLE, 208, 36, 50, 14},
                             {u"Button", 10022, u"&Delete", WS_TABSTOP | WS_VISIBLE, 208, 54, 50, 14},
                             {u"Button", 10116, u"&Help", WS_TABSTOP | WS_VISIBLE, 208, 72, 50, 14}}});
  platform::RegisterDialog(
      instance, 8123,
      {kItemDialogStyle, 0, 0, 0, 265, 120, u"", u"MS Shell Dlg", 8, u"", {},
       {{u"Static", 10018, u"", SS_LEFT | WS_VISIBLE, 7, 7, 190, 8},
        {u"Edit", 10056, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 18, 195, 12},
        {u"ListBox", 10058, u"", kItemList, 7, 34, 195, 79},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 208, 18, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", WS_TABSTOP | WS_VISIBLE, 208, 36, 50, 14},
        {u"Button", 10022, u"&Delete", WS_TABSTOP | WS_VISIBLE, 208, 54, 50, 14},
        {u"Button", 10116, u"&Help", WS_TABSTOP | WS_VISIBLE, 208, 72, 50, 14}}});
}

const ResourceTable kItemDialogs(RegisterItemDialogs);

}  // namespace
}  // namespace qxlib
