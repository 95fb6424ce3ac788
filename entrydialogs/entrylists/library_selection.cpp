// library_selection.cpp - the libraries selected last in the entry dialogs, restored into and saved from
// their library list.
#include <qxdev190.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "entrydialogs/entrylists/entry_lists.h"

namespace {

// Carries a list box's selected libraries across dialogs as one string in which each name ends
// with a semicolon. Saving joins the selected entries into that string. Restoring splits it and
// selects the matching entries, falling back to the application's library when nothing is stored
// or nothing matches. Both work on list boxes of either selection style.
constexpr LONG kLibrarySelectionChars = 1024;

bool IsMultiSelectLibraryList(HWND list) {
  return (GetWindowLongW(list, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// LB_SETSEL works only on multiple-selection list boxes and LB_SETCURSEL only on single-selection
// ones, and the index travels in a different parameter for each.
void SelectLibraryItem(HWND list, LRESULT index) {
  if (IsMultiSelectLibraryList(list))
    SendMessageW(list, LB_SETSEL, TRUE, index);
  else
    SendMessageW(list, LB_SETCURSEL, index, 0);
}

std::u16string SavedSelection(IdeContext* context) {
  std::vector<WCHAR> buffer(kLibrarySelectionChars, 0);
  LONG size = kLibrarySelectionChars;
  LONG answer = DevFindObject(context, buffer.data(), &size);
  // An answer of -1 with a positive size means the text did not fit, so the call is repeated once
  // with a buffer of the reported size.
  if (answer == -1 && size > 0) {
    buffer.assign(static_cast<size_t>(size), 0);
    answer = DevFindObject(context, buffer.data(), &size);
  }
  return answer > 0 ? std::u16string(buffer.data()) : std::u16string();
}

// The application's library, stored as the selection from now on.
std::u16string StoreApplicationLibrary(IdeContext* context) {
  WCHAR library[DEV_PATH_CHARS] = {};
  DevGetObjectLibrary(context, library);
  DevGetObjectKind(context, library);
  return library;
}

}  // namespace

extern "C" void PL_UtilRestoreLibrarySelection(EntryDialogRecord* record, HWND dialog) {
  IdeContext* context = record ? record->context : nullptr;
  std::u16string selection = SavedSelection(context);
  if (selection.empty()) selection = StoreApplicationLibrary(context);

  HWND list = GetDlgItem(dialog, kLibraryList);
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  bool selected = false;
  size_t start = 0;
  while (start < selection.size()) {
    size_t end = selection.find(u';', start);
    if (end == std::u16string::npos) end = selection.size();
    std::u16string_view library(selection.data() + start, end - start);
    if (!library.empty())
      for (LRESULT index = 0; index < count; ++index)
        if (text::EqualNoCase(EntryListText(list, index), library)) {
          // There is no break here: a multiple-selection list gathers the matches, while in a
          // single-selection list the last match replaces earlier ones.
          SelectLibraryItem(list, index);
          selected = true;
        }
    // Steps over the semicolon; for "a;b;" start goes 0, 2, 4 and the loop ends.
    start = end + 1;
  }
  if (selected) return;

  std::u16string application = StoreApplicationLibrary(context);
  for (LRESULT index = 0; index < count; ++index)
    if (EntryListText(list, index) == application) {
      SelectLibraryItem(list, index);
      break;
    }
}

extern "C" void PL_UtilSaveLibrarySelection(EntryDialogRecord* record, HWND dialog) {
  HWND list = GetDlgItem(dialog, kLibraryList);
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  // An empty or unreadable list leaves the stored selection as it was.
  if (count <= 0 || count == LB_ERR) return;
  std::u16string selection;
  if (IsMultiSelectLibraryList(list)) {
    for (LRESULT index = 0; index < count; ++index)
      if (SendMessageW(list, LB_GETSEL, index, 0) > 0) selection += EntryListText(list, index) + u";";
  } else {
    LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (index != LB_ERR) selection = EntryListText(list, index) + u";";
  }
  DevGetObjectKind(record ? record->context : nullptr, selection.c_str());
}
