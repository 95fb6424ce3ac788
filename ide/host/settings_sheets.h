// settings_sheets.h - the IDE's settings sheets of the open workspace, of a target and of the open project:
// one modal property sheet whose page shows the object's file and lets the user change one list it keeps.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qxhost {

// What the page shows, and what the user changed in it.
struct SettingsSheet {
  std::u16string caption;
  std::u16string file;
  std::u16string detailLabel;  // a second read-only line; none when the label is empty
  std::u16string detail;
  std::u16string listLabel;
  // Edited one a line (blank lines dropped), or, with choose, the rows to choose one of.
  std::vector<std::u16string> items;
  bool choose = false;
  int chosen = -1;  // with choose: the row chosen, in and out
};

// Runs the sheet over the owner; true when the user accepted it with OK after changing the list or the
// choice (the sheet then holds what was accepted), false when cancelled or accepted unchanged.
bool RunSettingsSheet(HWND owner, SettingsSheet& sheet);

}  // namespace qxhost
