// notify.cpp - notifications of the common controls and the measures they share.
#include "commctrl/notify.h"

#include "gdi/font_metrics.h"

namespace platform::commctrl {

// Completes the header before looking for a parent, so the caller's record is filled in even when
// nothing is sent. The send is synchronous, so a record on the caller's stack lasts long enough.
LRESULT SendNotify(HWND control, UINT code, NMHDR* header) {
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  HWND parent = GetParent(control);
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT SendSimpleNotify(HWND control, UINT code) {
  NMHDR header{};
  return SendNotify(control, code, &header);
}

FontCell CellOf(HFONT font) {
  LOGFONTW described{};
  // A null font, or a handle that does not yield a whole LOGFONTW, is measured as the system font.
  if (!font || GetObjectW(font, sizeof(described), &described) != static_cast<int>(sizeof(described)))
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(described), &described);
  auto metrics = gdi::MetricsOf(described);
  return {metrics.height, metrics.averageWidth};
}

void CopyText(std::u16string_view text, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return;
  // One place is kept for the terminator: ten characters into a buffer of 5 leave 4 and a zero.
  size_t count = std::min(text.size(), static_cast<size_t>(size - 1));
  text.copy(buffer, count);
  buffer[count] = 0;
}

}  // namespace platform::commctrl
