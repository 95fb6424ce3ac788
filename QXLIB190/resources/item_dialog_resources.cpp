// item_dialog_resources.cpp - the function and structure choosers of an object, and the texts of failed
// opens and of ambiguous ancestors.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers message texts and three dialog templates that share control ids: 10018 is the label on
// top, 10058 the main list, 10056 the edit field where there is one, and IDOK, IDCANCEL and 10116
// are common buttons. Code that handles more than one of the templates relies on these ids staying
// equal. The lists and several captions are empty here and show nothing until code fills them. The
// main lists take their style from this constant, so a change to it reaches the three dialogs.
constexpr DWORD kItemList = LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                            WS_TABSTOP | WS_VISIBLE;
// DS_SETFONT tells Windows that the template names a font; without it the font name and size would
// not be used.
constexpr DWORD kItemDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

void RegisterItemDialogs(HINSTANCE instance) {
  // 31954 takes three strings, while 31955 to 31957 have no placeholder and can stand as they are.
  // 30147 ends in a space so that text can be appended.
  platform::RegisterStrings(
      instance,
      {
          {30128, u"Menu"},
          {30129, u"&Menus:"},
          {30132, u"User Object"},
          {30133, u"&User Objects:"},
          {30134, u"Window"},
          {30135, u"&Windows:"},
          {30147, u"Inherit From "},
          {30482, u"&Object:"},
          {30483, u"Object"},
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
  // The height follows from the list, which ends at 18 + 79 = 97; a margin of 7 gives 104.
  platform::RegisterDialog(instance, 8146,
                           {kItemDialogStyle, 0, 0, 0, 265, 104, u"", u"MS Shell Dlg", 8, u"", {},
                            {{u"Static", 10018, u"", SS_LEFT | WS_VISIBLE, 7, 7, 190, 8},
                             {u"ListBox", 10058, u"", kItemList, 7, 18, 195, 79},
                             {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 208, 18, 50, 14},
                             {u"Button", IDCANCEL, u"Cancel", WS_TABSTOP | WS_VISIBLE, 208, 36, 50, 14},
                             {u"Button", 10022, u"&Delete", WS_TABSTOP | WS_VISIBLE, 208, 54, 50, 14},
                             {u"Button", 10116, u"&Help", WS_TABSTOP | WS_VISIBLE, 208, 72, 50, 14}}});
  // The same layout with an edit field above the list: the list moves from 18 to 34, and the
  // dialog grows by the same 16 units, from 104 to 120.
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
  // The & key of a static label moves the focus to the next control that can take it, so a label
  // must stay directly before its field, as Object &Type before 10153. The main list drops
  // WS_HSCROLL; the cast keeps the complement unsigned. 10070 has no LBS_SORT and so keeps the
  // order in which entries are added. The 60 of 10153 is its height with the list dropped down.
  platform::RegisterDialog(
      instance, 8125,
      {kItemDialogStyle, 0, 0, 0, 215, 208, u"Inherit From ", u"MS Shell Dlg", 8, u"", {},
       {{u"Static", 10018, u"", SS_LEFT | WS_VISIBLE, 7, 7, 140, 8},
        {u"Edit", 10056, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 18, 145, 12},
        {u"ListBox", 10058, u"", kItemList & ~static_cast<DWORD>(WS_HSCROLL), 7, 33, 145, 60},
        {u"Static", -1, u"&Comments:", SS_LEFT | WS_VISIBLE, 7, 96, 140, 8},
        {u"Edit", 10023, u"", ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 106, 145, 24},
        {u"Static", 10157, u"&Application Libraries:", SS_LEFT | WS_VISIBLE, 7, 134, 140, 8},
        {u"ListBox", 10070, u"", LBS_NOTIFY | LBS_HASSTRINGS | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP |
                                 WS_VISIBLE, 7, 144, 145, 36},
        {u"Static", -1, u"Object &Type:", SS_LEFT | WS_VISIBLE, 7, 184, 60, 8},
        {u"ComboBox", 10153, u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 67, 182, 85, 60},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 158, 18, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", WS_TABSTOP | WS_VISIBLE, 158, 36, 50, 14},
        {u"Button", 10021, u"&Browse...", WS_TABSTOP | WS_VISIBLE, 158, 54, 50, 14},
        {u"Button", 10116, u"&Help", WS_TABSTOP | WS_VISIBLE, 158, 72, 50, 14}}});
}

const ResourceTable kItemDialogs(RegisterItemDialogs);

}  // namespace
}  // namespace qxlib
