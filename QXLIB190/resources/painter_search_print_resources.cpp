// painter_search_print_resources.cpp - the painter's Search and Print commands: "Search Library Entries",
// the pieces of the search's output lines and the commands' messages.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers the texts of the Search and Print commands and the dialog "Search Library Entries",
// 8118. The dialog gathers a search text, which parts of a match to display and where to search;
// the short format texts are the pieces from which a result line is put together. Check boxes and
// texts are matched to code by id alone.
void RegisterPainterSearchPrintResources(HINSTANCE instance) {
  // Several ids hold the same format, such as ".%s" at 30571 and 30573 to 30575, so that each
  // piece can change by itself. With "open" and "12", 30568 gives "open(12)".
  platform::RegisterStrings(
      instance,
      {
          {30266, u"Match not found on \"%s\" in selected entries."},
          {30271, u"Only the current application object\ncan be reported on."},
          {30502, u"Windows cannot print due to a problem with the current printer setup."},
          {30520, u"Search"},
          {30568, u"%s(%s)"},
          {30569, u".%s."},
          {30570, u"%s."},
          {30571, u".%s"},
          {30572, u"%s %s"},
          {30573, u".%s"},
          {30574, u".%s"},
          {30575, u".%s"},
          {30576, u".%s."},
          {30626, u"Searching Target %s for '%s' "},
          {30627, u"Searching Library %s for '%s' "},
          {30628, u"Searching Object %s for '%s' "},
          {30629, u"Search"},
          {30714, u"Search returned too many records. Please refine your search criteria and try again."},
      });
  // BS_AUTOCHECKBOX flips its own mark on a click, so the dialog's code only has to set and read
  // the state.
  constexpr DWORD kBox = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
  constexpr DWORD kTab = WS_TABSTOP | WS_VISIBLE;
  // The boxes under Display step by 13 from 50 to 102, and the last ends at 112 inside a frame
  // that ends at 120. A sixth would end at 125, so the frame must grow with it. Frames and plain
  // labels share id -1 because nothing looks them up.
  platform::RegisterDialog(
      instance, 8118,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 260, 150, u"Search Library Entries",
       u"Tahoma", 8, u"", {},
       {{u"Static", -1, u"&Search For:", SS_LEFT | WS_VISIBLE, 7, 9, 45, 8},
        {u"Edit", 10056, u"", ES_AUTOHSCROLL | WS_BORDER | kTab, 55, 7, 140, 12},
        {u"Button", 10085, u"&Match Upper/Lowercase", kBox, 55, 23, 120, 10},
        {u"Button", -1, u"Display", BS_GROUPBOX | WS_VISIBLE, 7, 38, 110, 82},
        {u"Button", 10077, u"&Entry Name", kBox, 14, 50, 95, 10},
        {u"Button", 10076, u"&Control/Item Name", kBox, 14, 63, 95, 10},
        {u"Button", 10078, u"E&vent Name", kBox, 14, 76, 95, 10},
        {u"Button", 10079, u"Line &Number", kBox, 14, 89, 95, 10},
        {u"Button", 10080, u"&Line Where Found", kBox, 14, 102, 95, 10},
        {u"Button", -1, u"Search In", BS_GROUPBOX | WS_VISIBLE, 122, 38, 73, 56},
        {u"Button", 10082, u"Pr&operties", kBox, 129, 50, 60, 10},
        {u"Button", 10083, u"Scri&pts", kBox, 129, 63, 60, 10},
        {u"Button", 10090, u"Va&riables", kBox, 129, 76, 60, 10},
        {u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | kTab, 203, 7, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", kTab, 203, 24, 50, 14},
        {u"Button", 10116, u"&Help", kTab, 203, 41, 50, 14}}});
}

// Names the function above for registration; it has no other user.
const ResourceTable kPainterSearchPrintResources(RegisterPainterSearchPrintResources);

}  // namespace
}  // namespace qxlib
