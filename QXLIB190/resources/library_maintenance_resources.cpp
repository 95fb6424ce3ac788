// library_maintenance_resources.cpp - the library's property page, the "Build Runtime Library" dialog and the
// texts of optimizing, building, deleting, removing and the other library maintenance.
#include "resources/register.h"

namespace qxlib {
namespace {

// Sets up a string table, a child dialog 8126 to be placed inside a property sheet, and a modal
// dialog 8130 that collects build settings. Both dialogs have a static control 10056 for the
// library name, which is empty here and has to be filled by code, as do the combo boxes of 8130.
// The function is handed to the ResourceTable at the end, which is its link to the rest of the
// program.
void RegisterLibraryMaintenance(HINSTANCE instance) {
  // The texts with a placeholder take exactly one %s. The extensions 30099, 30107 and 30356 are
  // stored without a dot, so code that builds a file name has to add it.
  platform::RegisterStrings(
      instance,
      {
          {30079, u"Library"},
          {30081, u"Delete Library"},
          {30082, u"Delete library %s?"},
          {30098, u"Optimizing library %s..."},
          {30099, u"bak"},
          {30100, u"Old backup file already exists.\nReplace with new backup anyway?"},
          {30101, u"Renaming of old library to backup file failed.\nOld library is still intact. Optimize terminated."},
          {30102, u"Deletion of old library failed. Optimize terminated."},
          {30103, u"Renaming of temporary file failed.\nTemporary is still intact."},
          {30104, u"Found object for %s, but did not find source for it. It will be deleted."},
          {30105, u"Found source for %s, but did not find object for it. Would you like to export it?."},
          {30106, u"Building runtime library from %s..."},
          {30107, u"qxd"},
          {30108, u"Replace existing %s?"},
          {30148, u"Properties"},
          {30264, u"Optimize failed. Possible causes:\n 1 - Library has no entries\n 2 - Invalid library name\n 3 - "
                  u"Insufficient disk space for optimize"},
          {30356, u"dll"},
          {30363, u"Native"},
          {7510, u"Speed"},
          {7511, u"Space"},
          {7512, u"No Optimization"},
          {7520, u"Full"},
          {7521, u"Incremental"},
          {30248, u"Delete failed. Possible causes:\n 1 - Library does not exist\n 2 - Invalid library name\n 3 - "
                  u"Invalid path name"},
          {30250, u"Modification of comments failed. Possible causes:\n 1 - Library does not exist\n 2 - Invalid "
                  u"library name\n 3 - Invalid path name"},
          {30260, u"Delete failed. Libraries in the current\nlibrary list cannot be deleted."},
          {30688, u"Remove Library"},
          {30689, u"Remove library %s?"},
          {30690, u"Library Remove Error"},
          {30691, u"Cannot Remove Main Library %s"},
      });
  // WS_CHILD lets this dialog serve as a page, and a property sheet takes the tab text from its
  // caption. SS_NOPREFIX on 10056 shows an & in a library name as it is instead of underlining the
  // next letter. 10023 lacks ES_WANTRETURN, so Enter goes to the default button and Ctrl+Enter
  // starts a new line.
  platform::RegisterDialog(
      instance, 8126,
      {DS_SETFONT | WS_CHILD | WS_CAPTION, 0, 0, 0, 227, 130, u"General", u"Tahoma", 8, u"", {},
       {
           {u"Static", -1, u"Name:", SS_LEFT | WS_VISIBLE, 7, 10, 45, 8},
           {u"Static", 10056, u"", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 55, 10, 165, 8},
           {u"Static", -1, u"Created:", SS_LEFT | WS_VISIBLE, 7, 24, 45, 8},
           {u"Static", 10019, u"", SS_LEFT | WS_VISIBLE, 55, 24, 165, 8},
           {u"Static", -1, u"&Comments:", SS_LEFT | WS_VISIBLE, 7, 40, 60, 8},
           {u"Edit", 10023, u"", ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 7,
            51, 213, 70},
       }});
  // BS_AUTOCHECKBOX toggles its own mark on a click, so a handler only has to read the state.
  constexpr DWORD kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
  // CBS_DROPDOWNLIST allows no free text, so the result is either an entry added by code or no
  // selection.
  constexpr DWORD kChoice = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE;
  // A static label comes right before its field, because its & key passes the focus on to the next
  // control: Alt+O on &Optimization lands in 10134. The combo boxes stand 18 units apart, at 68,
  // 86 and 104, with their labels 2 units lower to line up with the text. Ids 1 and 2 are the
  // values of IDOK and IDCANCEL, which Enter and Esc send.
  platform::RegisterDialog(
      instance, 8130,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 280, 178, u"Build Runtime Library",
       u"MS Shell Dlg", 8, u"", {},
       {
           {u"Static", -1, u"Name:", SS_LEFT | WS_VISIBLE, 7, 9, 50, 8},
           {u"Static", 10056, u"", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 60, 9, 150, 8},
           {u"Button", 10130, u"&Machine Code", kCheckBox, 7, 24, 120, 10},
           {u"Button", 10131, u"&Trace Information", kCheckBox, 7, 38, 120, 10},
           {u"Button", 10132, u"&Error Context Information", kCheckBox, 7, 52, 120, 10},
           {u"Static", -1, u"Build &Type:", SS_LEFT | WS_VISIBLE, 7, 70, 70, 8},
           {u"ComboBox", 10136, u"", kChoice, 80, 68, 130, 60},
           {u"Static", -1, u"E&xecutable Format:", SS_LEFT | WS_VISIBLE, 7, 88, 70, 8},
           {u"ComboBox", 10133, u"", kChoice, 80, 86, 130, 60},
           {u"Static", -1, u"&Optimization:", SS_LEFT | WS_VISIBLE, 7, 106, 70, 8},
           {u"ComboBox", 10134, u"", kChoice, 80, 104, 130, 60},
           {u"Static", -1, u"&Resource File Name:", SS_LEFT | WS_VISIBLE, 7, 126, 70, 8},
           {u"Edit", 10057, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 80, 124, 130, 12},
           {u"Button", 10129, u"&Browse...", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 216, 123, 57, 14},
           {u"Button", 1, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 216, 7, 57, 14},
           {u"Button", 2, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 216, 25, 57, 14},
           {u"Button", 10116, u"&Help", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 216, 43, 57, 14},
       }});
}

const ResourceTable kLibraryMaintenance(RegisterLibraryMaintenance);

}  // namespace
}  // namespace qxlib
