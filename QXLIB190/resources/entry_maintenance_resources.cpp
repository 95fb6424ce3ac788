// entry_maintenance_resources.cpp - the delete-entry dialog, the report box, and the texts of deletion,
// regeneration and the .NET code generator's import.
#include "resources/register.h"

namespace qxlib {
namespace {

// The strings and both dialogs are registered in one call, so the delete dialog 8136 and the
// report box 8139 come with the texts they may need. Control ids belong to a dialog, not to the
// module: 10056 is an edit field in 8136 but a static text in 8139.
void RegisterEntryMaintenanceResources(HINSTANCE instance) {
  // Kinds of entry come in pairs, a singular name and a plural label with access key and colon,
  // such as 30178 "Form" and 30179 "&Forms:". 30188 and 30635 end in a space because a name is to
  // follow, whereas 30189 places it through %s. The phase texts follow their number, 7076 plus the
  // phase, so phase 2 is 7078; they take two strings, the second inside the parentheses.
  platform::RegisterStrings(
      instance,
      {
          {7034, u"%s failed because object is not under source control."},
          {7076, u"One or more Orvanta objects failed to compile in your local QXL(s) after getting the latest "
                 u"revision from the source control server.\r\nPress OK to accept the imported objects even with "
                 u"compile failures.\r\n\r\n"},
          {7077, u"Compile/Import failure in Phase 1 for %s(%s)"},
          {7078, u"Compile/Import failure in Phase 2 for %s(%s)"},
          {7079, u"Compile/Import failure in Phase 3 for %s(%s)"},
          {30116, u"Printing..."},
          {30178, u"Form"},
          {30179, u"&Forms:"},
          {30180, u"Report"},
          {30181, u"&Reports:"},
          {30182, u"Query"},
          {30183, u"&Queries:"},
          {30188, u"Delete "},
          {30189, u"Delete %s?"},
          {30198, u"Data Pipeline"},
          {30199, u"&Data Pipelines:"},
          {30211, u"Project"},
          {30212, u"&Projects:"},
          {30265, u"Generation of .NET code failed. Possible causes:\n 1 - Missing or invalid assembly metadata\n"
                  u" 2 - Target file cannot be read\n 3 - Insufficient disk space"},
          {30248, u"Delete failed. Possible causes:\n 1 - Library does not exist\n 2 - Invalid library name\n 3 - "
                  u"Invalid path name"},
          {30634, u"Regenerate"},
          {30635, u"Regenerating Object "},
      });
  // Label 10018 is empty here and must be set at run time. It stands directly before edit field
  // 10056 because an access key in a static label moves the focus to the next control. LBS_SORT
  // orders the names, so a row's index need not match the order in which it was added.
  platform::RegisterDialog(
      instance, 8136,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 240, 170, u"Delete", u"MS Shell Dlg",
       8, u"", {},
       {{u"Static", 10018, u"", SS_LEFT | WS_VISIBLE, 7, 7, 160, 8},
        {u"Edit", 10056, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 18, 165, 12},
        {u"ListBox", 10058, u"",
         LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 7, 34, 165, 90},
        {u"Static", -1, u"Comments:", SS_LEFT | WS_VISIBLE, 7, 128, 60, 8},
        {u"Edit", 10023, u"", ES_MULTILINE | ES_READONLY | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 138, 165, 24},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 183, 18, 50, 14},
        {u"Button", IDCANCEL, u"Close", WS_TABSTOP | WS_VISIBLE, 183, 36, 50, 14},
        {u"Button", 10116, u"&Help", WS_TABSTOP | WS_VISIBLE, 183, 54, 50, 14}}});
  // The caption, the heading 10056 and the text 10120 start empty and have to be filled by the
  // caller. A multi-line edit control breaks lines at "\r\n", not at a bare "\n", so text put into
  // 10120 needs both characters.
  platform::RegisterDialog(
      instance, 8139,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 300, 200, u"", u"MS Shell Dlg", 8,
       u"", {},
       {{u"Static", 10056, u"", SS_LEFT | WS_VISIBLE, 7, 7, 230, 8},
        {u"Edit", 10120, u"",
         ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | WS_VISIBLE, 7,
         18, 230, 175},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 243, 18, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", WS_TABSTOP | WS_VISIBLE, 243, 36, 50, 14},
        {u"Button", 10086, u"&Print", WS_TABSTOP | WS_VISIBLE, 243, 54, 50, 14},
        {u"Button", 10116, u"&Help", WS_TABSTOP | WS_VISIBLE, 243, 72, 50, 14}}});
}

const ResourceTable kEntryMaintenanceResources(RegisterEntryMaintenanceResources);

}  // namespace
}  // namespace qxlib
