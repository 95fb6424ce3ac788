// directory_listing.cpp - the printed directory of a library: the lines of the IDE's entry listing, collected
// into a hidden list box as the painter collects them.
#include "directory_listing.h"

#include <qxshr190.h>

#include <algorithm>

namespace qxudo {
namespace {

// Opens the library for reading, takes its comment and lets ShrLibraryListEntriesEx pass the
// entries to ShrCollectEntry, which fills the box. The library is closed before the rows are
// copied out behind the heading, and the box is destroyed last.
constexpr int kListingBoxId = 10059;

std::u16string FormatPattern(LPCWSTR templateText) {
  WCHAR pattern[64];
  int length = ShrFormatDateTime(templateText, pattern, 64);
  // A failed format gives an empty pattern.
  return std::u16string(pattern, static_cast<size_t>(length > 0 ? length : 0));
}

}  // namespace

bool DirectoryLines(const std::u16string& library, std::vector<std::u16string>* lines) {
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
  if (!handle) return false;
  ShrLibraryInfo info{};
  std::u16string comment;
  // Without the information the comment stays empty and the listing goes on.
  if (ShrLibraryGetInfo(handle, &info) == 0) comment = text::View(info.comment);
  // Unsorted: the library lists its entries in name order.
  HWND list = CreateWindowExW(0, u"listbox", u"", WS_CHILD, 0, 0, 0, 0, GetDesktopWindow(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListingBoxId)), nullptr, nullptr);
  if (!list) {
    // Saved first because closing the library may change it, and callers read it.
    DWORD error = GetLastError();
    ShrLibraryClose(handle);
    SetLastError(error);
    return false;
  }
  std::u16string date = FormatPattern(u"[SHORTDATE]");
  std::u16string time = FormatPattern(u"[TIME]");
  // Borrows the buffers of date and time, so both must outlive the listing call.
  EntryListContext listing{date.data(), time.data(), list};
  ShrLibraryListEntriesEx(handle, u"^.*$", ShrCollectEntry, &listing);
  ShrLibraryClose(handle);

  lines->push_back(u"Library: " + library);
  lines->push_back(u"Comment: " + comment);
  lines->emplace_back();
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0) continue;
    // One more for the terminator: a row of 12 gets 13 characters and is cut back to 12. An error
    // answer of -1 becomes 0, an empty line.
    std::u16string line(static_cast<size_t>(length) + 1, u'\0');
    line.resize(static_cast<size_t>(
        std::max<LRESULT>(0, SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line.data())))));
    lines->push_back(std::move(line));
  }
  DestroyWindow(list);
  return true;
}

}  // namespace qxudo
