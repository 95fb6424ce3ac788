// notify.h - WM_NOTIFY from a common control to its parent, and what the controls share about text and fonts.
#pragma once

#include <string>

#include "win/commctrl.h"

namespace platform::commctrl {

// Fills the header (control, its id, the code) and sends WM_NOTIFY to the control's parent; 0 without one.
LRESULT SendNotify(HWND control, UINT code, NMHDR* header);
template <typename Record>
LRESULT SendNotify(HWND control, UINT code, Record& record) {
  return SendNotify(control, code, &record.hdr);
}
// A bare NMHDR notification (NM_CLICK, NM_SETFOCUS...).
LRESULT SendSimpleNotify(HWND control, UINT code);

// The character cell of a font (null: the system font), for row heights and label widths.
struct FontCell {
  int height = 16;
  int averageWidth = 7;
};
FontCell CellOf(HFONT font);
inline int TextWidth(const FontCell& cell, std::u16string_view text) {
  return static_cast<int>(text.size()) * cell.averageWidth;
}

// Copies text into a caller's buffer of size characters, cut to fit, always terminated (when size > 0).
void CopyText(std::u16string_view text, LPWSTR buffer, int size);

}  // namespace platform::commctrl
