// property_strings.cpp - the property pages and the destination-library box, with their texts.
#include "resources/register.h"

#include <vector>

namespace qxlib {
namespace {

// Builds the "General" pages for files, directories and library entries, the box that picks a
// destination library, and the texts that go with them. One function makes both the file and the
// directory page, with a flag for the size row; the entry page and the library box have their own.
// RegisterPropertyStrings calls them all with the same instance. Controls that code must fill have
// real ids, while fixed labels have -1.
constexpr DWORD kPageStyle = DS_SETFONT | WS_CHILD | WS_CAPTION;
// Leaves out SS_NOPREFIX, so an ampersand in a label marks its mnemonic, as in "&Comments:".
constexpr DWORD kLabelStyle = SS_LEFT | WS_VISIBLE;

// The "General" page of a file (with its size) or of a directory.
void RegisterFilePage(HINSTANCE instance, UINT id, bool withSize) {
  // Name and location have SS_NOPREFIX because an ampersand is legal in a path: without it "R&D"
  // would show as "RD" with an underline. Location is at 40 and Date at 70, which leaves the row
  // at 55 free.
  std::vector<platform::DialogControl> items = {
      {u"Static", 10056, u"", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 40, 14, 170, 8},
      {u"Static", -1, u"Location:", kLabelStyle, 7, 40, 40, 8},
      {u"Static", 10162, u"", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 50, 40, 170, 8},
      {u"Static", -1, u"Date:", kLabelStyle, 7, 70, 40, 8},
      {u"Static", 10163, u"", SS_LEFT | WS_VISIBLE, 50, 70, 170, 8},
      {u"Button", -1, u"Attributes", BS_GROUPBOX | WS_VISIBLE, 7, 90, 213, 30},
      {u"Button", 10164, u"Read Only", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 15, 103, 80, 10},
  };
  // Only a file shows a size. Its row fills the gap at 55, and a directory page just keeps the
  // gap, so no other control has to move.
  if (withSize) {
    items.push_back({u"Static", -1, u"Size:", kLabelStyle, 7, 55, 40, 8});
    items.push_back({u"Static", 10161, u"", SS_LEFT | WS_VISIBLE, 50, 55, 170, 8});
  }
  // The last use of the list, so it can be moved instead of copied; nothing may read it after this
  // call.
  platform::RegisterDialog(instance, id,
                           {kPageStyle, 0, 0, 0, 227, 130, u"General", u"Tahoma", 8, u"", {}, std::move(items)});
}

// The "General" page of a library entry.
void RegisterEntryPage(HINSTANCE instance) {
  // Values come from outside, so ampersands in them are shown as they are.
  constexpr DWORD kFact = SS_LEFT | SS_NOPREFIX | WS_VISIBLE;
  // ES_WANTRETURN lets Enter start a new line in the comments instead of pressing the sheet's
  // default button.
  platform::RegisterDialog(
      instance, 8128,
      {kPageStyle, 0, 0, 0, 227, 200, u"General", u"Tahoma", 8, u"", {},
       {
           {u"Static", -1, u"Object Name:", kLabelStyle, 7, 10, 60, 8},
           {u"Static", 10056, u"", kFact, 72, 10, 148, 8},
           {u"Static", -1, u"Library:", kLabelStyle, 7, 24, 60, 8},
           {u"Static", 10055, u"", kFact, 72, 24, 148, 8},
           {u"Static", -1, u"Last Modified:", kLabelStyle, 7, 38, 60, 8},
           {u"Static", 10019, u"", kFact, 72, 38, 148, 8},
           {u"Static", -1, u"Last Compiled:", kLabelStyle, 7, 52, 60, 8},
           {u"Static", 10034, u"", kFact, 72, 52, 148, 8},
           {u"Static", -1, u"Size in Bytes:", kLabelStyle, 7, 66, 60, 8},
           {u"Static", 10054, u"", kFact, 72, 66, 148, 8},
           {u"Static", -1, u"SCC Version:", kLabelStyle, 7, 82, 60, 8},
           {u"Edit", 30675, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 72, 80, 148, 12},
           {u"Static", -1, u"&Comments:", kLabelStyle, 7, 100, 60, 8},
           {u"Edit", 10023, u"",
            ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 112,
            213, 80},
       }});
}

// "Select Destination Library".
void RegisterLibraryBox(HINSTANCE instance) {
  // Ids 1 and 2 are IDOK and IDCANCEL, so Enter and Escape work as usual. The list has no LBS_SORT
  // and keeps the order in which libraries are added. A horizontal scroll bar appears only once
  // code sets the list's horizontal extent.
  platform::RegisterDialog(
      instance, 8137,
      {DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 260, 120,
       u"Select Destination Library", u"Tahoma", 8, u"", {},
       {
           {u"Static", -1, u"&Libraries:", kLabelStyle, 7, 7, 60, 8},
           {u"ListBox", 10058, u"",
            LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 18,
            190, 95},
           {u"Button", 1, u"OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 203, 18, 50, 14},
           {u"Button", 2, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 203, 35, 50, 14},
           {u"Button", 10116, u"&Help", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 203, 52, 50, 14},
       }});
}

// Registers the texts and then four templates: 8128, 8137, 8161 and 8162. The ids are distinct and
// no step uses another's result, so the order is free.
void RegisterPropertyStrings(HINSTANCE instance) {
  // 30548 takes one unsigned int and adds no digit grouping: 2048 gives "2048 bytes".
  platform::RegisterStrings(instance, {
                                          {30148, u"Properties"},
                                          {30548, u"%u bytes"},
                                          {30549, u"AM"},
                                          {30550, u"PM"},
                                          {30250, u"Modification of comments failed. Possible causes:\n 1 - "
                                                  u"Library does not exist\n 2 - Invalid library name\n 3 - "
                                                  u"Invalid path name"},
                                      });
  RegisterEntryPage(instance);
  RegisterLibraryBox(instance);
  // The file page, with its size row; the directory page below passes false.
  RegisterFilePage(instance, 8161, true);
  RegisterFilePage(instance, 8162, false);
}

// Reaches the helpers too, as the function above calls each of them.
const ResourceTable kPropertyStrings(RegisterPropertyStrings);

}  // namespace
}  // namespace qxlib
