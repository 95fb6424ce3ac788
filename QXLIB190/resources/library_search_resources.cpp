// library_search_resources.cpp - the list of matches of the library search, the open dialog's search of the
// libraries, and their texts.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers texts for the progress, results and failures of a search, and two dialogs with a list
// box for matches. 8119 shows matches and offers actions on them, while 8132 also takes the search
// text and a choice of libraries. The lists are empty here and filled by code. Ids change their
// role between the two: 10058 is the match list in 8119 but the library list in 8132, where
// matches go into 10070.
void RegisterLibrarySearchResources(HINSTANCE instance) {
  // Counts come in pairs: 10089 is worded for 1 match and 10088 for other numbers, and 30743 and
  // 30742 likewise for incomplete results. Browse %ss forms its plural with the s after the
  // placeholder, so Function gives Browse Functions; queries have their own text, 30194, because
  // the rule would give Querys. Leading spaces set the depth of a result line, none in 30110, two
  // in 30111 and four in 30114.
  platform::RegisterStrings(
      instance,
      {
          {10088, u"%u Matches Found On \"%s\":"},
          {10089, u"%u Match Found On \"%s\":"},
          {30742, u"%u Matches Found On \"%s\" (incomplete: not everything could be read):"},
          {30743, u"%u Match Found On \"%s\" (incomplete: not everything could be read):"},
          {30744, u"Not searched: %s"},
          {30745, u"The search could not read everything it was to search, so its count is incomplete:\n%s"},
          {30109, u"Searching %s"},
          {30110, u"Entry Name: %s(%s)"},
          {30111, u"  Control/Function: %s"},
          {30112, u"  Event Name: %s"},
          {30113, u"  Properties For: %s"},
          {30114, u"    %s%s"},
          {30115, u"  Variables For: %s"},
          {30116, u"Printing..."},
          {30117, u"txt"},
          {30118, u"Replace existing file?"},
          {30119, u"Copying..."},
          {30167, u"Output text file(*.txt),*.txt,,"},
          {30176, u"  Item/Function: %s"},
          {30177, u"  Functions For: %s"},
          {30195, u"*.txt"},
          {30232, u"  Text For: %s"},
          {30267, u"Too many matches. Match list will be truncated."},
          {30268, u"Copy to failed. Possible causes:\n 1 - Invalid file name\n 2 - Insufficient disk space"},
          {30122, u"Application"},
          {30124, u"Gridlet"},
          {30126, u"Function"},
          {30130, u"Structure"},
          {30233, u"Proxy"},
          {30168, u"Browse %ss"},
          {30194, u"Browse Queries"},
          {30309, u"Match not found on \"%s\" in selected libraries."},
      });
  constexpr DWORD kVisible = WS_VISIBLE;
  constexpr DWORD kTab = WS_TABSTOP | WS_VISIBLE;
  // Go To Painter has the id IDOK and is the default button, so Enter acts like a click on it. The
  // list has no LBS_SORT and keeps matches in the order they are added.
  platform::RegisterDialog(
      instance, 8119,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 330, 180, u"Matching Library Entries",
       u"MS Shell Dlg", 8, u"", {},
       {{u"Static", 10088, u"", SS_LEFT | SS_NOPREFIX | kVisible, 7, 7, 260, 8},
        {u"ListBox", 10058, u"", LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER | kTab,
         7, 18, 260, 155},
        {u"Button", IDOK, u"&Go To Painter", BS_DEFPUSHBUTTON | kTab, 273, 18, 50, 14},
        {u"Button", 10086, u"&Print", kTab, 273, 35, 50, 14},
        {u"Button", 10087, u"&Copy To...", kTab, 273, 52, 50, 14},
        {u"Button", IDCANCEL, u"Close", kTab, 273, 69, 50, 14},
        {u"Button", 10116, u"&Help", kTab, 273, 86, 50, 14}}});
  // The default button is Search, 10021, not IDOK. Search, Open and the match list start disabled,
  // so code has to enable them once they can be used. LBS_EXTENDEDSEL allows several libraries at
  // once, so the choice has to be read with the multiple-selection messages, not with
  // LB_GETCURSEL.
  platform::RegisterDialog(
      instance, 8132,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 300, 200, u"", u"Tahoma", 8, u"", {},
       {{u"Static", -1, u"Search &For:", SS_LEFT | kVisible, 7, 7, 60, 8},
        {u"Edit", 10056, u"", ES_AUTOHSCROLL | WS_BORDER | kTab, 7, 18, 230, 12},
        {u"Button", 10085, u"M&atch Upper/Lowercase", BS_AUTOCHECKBOX | kTab, 7, 34, 120, 10},
        {u"Static", -1, u"Search &Libraries:", SS_LEFT | kVisible, 7, 48, 100, 8},
        {u"ListBox", 10058, u"", LBS_SORT | LBS_HASSTRINGS | LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER | kTab,
         7, 58, 230, 55},
        {u"Static", 10088, u"&Matches:", SS_LEFT | kVisible, 7, 116, 100, 8},
        {u"ListBox", 10070, u"", LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_DISABLED | kTab,
         7, 126, 230, 67},
        {u"Button", 10021, u"&Search", BS_DEFPUSHBUTTON | WS_DISABLED | kTab, 243, 18, 50, 14},
        {u"Button", IDCANCEL, u"Cancel", kTab, 243, 35, 50, 14},
        {u"Button", IDOK, u"Open", WS_DISABLED | kTab, 243, 52, 50, 14},
        {u"Button", 10116, u"&Help", kTab, 243, 69, 50, 14}}});
}

const ResourceTable kLibrarySearchResources(RegisterLibrarySearchResources);

}  // namespace
}  // namespace qxlib
