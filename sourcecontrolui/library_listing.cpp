// library_listing.cpp - CollectLibraryObjects and the export names of library objects.
#include "sourcecontrolui/library_listing.h"

#include <windows.h>

#include <algorithm>

#include "entrydialogs/naming/entry_naming.h"
#include "framework/module_instance.h"

namespace SourceControlNS {
namespace {

// Lists a library's entries in sorted order and derives export file names from them.
// CollectLibraryObjects lets a temporary list box do the sorting and appends its lines to the
// caller's vector; ListingEntryName cuts the entry name out of such a line, and ExportNameOf swaps
// the name's object suffix for its source suffix.
constexpr int kListingWindowId = 10059;

constexpr std::u16string_view kListedObjectSuffixes[] = {u"apl", u"men", u"win", u"udo", u"fun", u"str",
                                                   u"gto", u"qry", u"pip", u"jjj", u"xxy"};

bool IsListedObjectSuffix(std::u16string_view suffix) {
  if (suffix.size() >= 2 && text::EqualNoCase(suffix.substr(0, 2), u"sr")) return false;
  return std::find(std::begin(kListedObjectSuffixes), std::end(kListedObjectSuffixes), suffix) != std::end(kListedObjectSuffixes);
}

}  // namespace

bool CollectLibraryObjects(HLIBRARY library, EntryListContext& listing, std::vector<std::u16string>& lines) {
  // Without WS_VISIBLE the window never shows, and for a child window the menu argument carries
  // the control id.
  HWND list = CreateWindowExW(0, u"listbox", u"", WS_CHILD | LBS_SORT, 0, 0, 0, 0, GetDesktopWindow(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListingWindowId)),
                              qxlib::ModuleInstance(), nullptr);
  if (!list) return false;
  listing.listWindow = list;
  ShrLibraryListEntriesEx(library, u"^.*$", &ShrCollectEntry, &listing);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    // LB_GETTEXTLEN answers LB_ERR, which is negative, on failure; such a line is skipped.
    if (length < 0) continue;
    // LB_GETTEXT also writes a terminator, so the string has one extra character until the resize
    // below.
    std::u16string line(static_cast<size_t>(length) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
    line.resize(static_cast<size_t>(length));
    lines.push_back(std::move(line));
  }
  // The caller's record must not keep the handle of a destroyed window.
  listing.listWindow = nullptr;
  DestroyWindow(list);
  return true;
}

std::u16string ListingEntryName(std::u16string_view line) {
  const size_t end = line.find(u" (");
  // Position 0 would leave no marker and make end - 1 wrap. In "xw_main (" the blank is at 7, so
  // six characters from position 1 give "w_main".
  if (end == std::u16string_view::npos || end < 1) return {};
  return std::u16string(line.substr(1, end - 1));
}

std::u16string ExportNameOf(std::u16string_view entry) {
  // The last dot counts, so a name may itself contain dots; the dot is kept and only the text
  // after it is replaced.
  const size_t dot = entry.rfind(u'.');
  if (dot == std::u16string_view::npos || !IsListedObjectSuffix(entry.substr(dot + 1))) return {};
  WCHAR suffix[MAX_PATH] = {};
  // An empty source suffix is refused as well, or the result would end in a bare dot.
  if (FAILED(qxlib::SetSourceSuffix(suffix, MAX_PATH, entry.substr(dot + 1))) || !suffix[0]) return {};
  return std::u16string(entry.substr(0, dot + 1)) + suffix;
}

}  // namespace SourceControlNS
