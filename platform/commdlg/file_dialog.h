// file_dialog.h - the state of an open or save dialog, shared by its creation, its procedure and the code that
// fills the caller's buffers.
#pragma once

#include <string>
#include <vector>

#include "win/commdlg.h"

namespace platform::commdlg {

struct Filter {
  std::u16string description;
  std::u16string patterns;  // "*.a;*.b"
};

struct FileDialog {
  LPOPENFILENAMEW ofn = nullptr;
  bool save = false;
  bool explorer = true;  // hooks get a child dialog and WM_NOTIFY; otherwise they hook the dialog itself
  HWND window = nullptr;
  HWND hook = nullptr;  // the child dialog of an Explorer-style hook
  std::u16string folder;  // shown now: "T:\" or "T:\a\b"
  std::u16string pattern;  // typed by the person (a name with wildcards), overriding the filter
  std::vector<Filter> filters;
  int filterIndex = 0;
  std::u16string defaultExtension;
  std::vector<std::pair<std::u16string, bool>> rows;  // the list: names, true for folders
  UINT fileOkMessage = 0;
  UINT selectionMessage = 0;
  UINT helpMessage = 0;
  DWORD error = 0;  // CommDlgExtendedError when the dialog ends without a choice
  bool chosen = false;
};

// The dialog procedure; lParam of WM_INITDIALOG is the FileDialog.
INT_PTR CALLBACK FileDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Writes a choice into the caller's record as Windows does: a full path, or (several names with
// OFN_ALLOWMULTISELECT) the folder and the names, each ended by a null, then a null. False with
// FNERR_BUFFERTOOSMALL in error when lpstrFile cannot hold it; its first character then says how much it needs.
bool FillResult(FileDialog& dialog, const std::u16string& folder, const std::vector<std::u16string>& names);
// "a" "b c" -> {a, b c}; a name without quotes is one name.
std::vector<std::u16string> SplitNames(std::u16string_view typed);
// The folder joined with a name ("T:\" + "a" gives "T:\a").
std::u16string Join(std::u16string_view folder, std::u16string_view name);

}  // namespace platform::commdlg
