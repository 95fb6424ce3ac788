// dialog_items.cpp - helpers that reach a dialog's controls by id, and dialog units.
#include <climits>

#include "user/dialog_manager.h"
#include "win/controls.h"
#include "win/error.h"
#include "win/text.h"
#include "win/user.h"

using namespace platform::user;

// Reads and changes a dialog's controls by id and converts dialog units to pixels. Most calls look
// the control up with GetDlgItem and then pass a message or text to it; a missing control makes
// them return 0 or FALSE. The integer calls work on the control's text, and MapDialogRect uses the
// base units kept in the dialog's DialogInfo.
WINBASEAPI LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

WINBASEAPI UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount) {
  if (buffer && maxCount > 0) buffer[0] = 0;
  HWND control = GetDlgItem(dialog, id);
  if (!control) return 0;
  return static_cast<UINT>(GetWindowTextW(control, buffer, maxCount));
}

WINBASEAPI BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowTextW(control, text) : FALSE;
}

WINBASEAPI UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Cleared first because every failure returns 0, which is also a valid number; only this flag
  // tells them apart.
  if (translated) *translated = FALSE;
  HWND control = GetDlgItem(dialog, id);
  if (!control) return 0;
  WCHAR buffer[64];
  GetWindowTextW(control, buffer, 64);
  // Leading blanks are skipped; the number ends at the first character that is not a digit.
  const WCHAR* p = buffer;
  while (*p == u' ' || *p == u'\t') ++p;
  bool negative = false;
  if (isSigned && (*p == u'-' || *p == u'+')) negative = *p++ == u'-';
  if (*p < u'0' || *p > u'9') return 0;
  unsigned long long value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + static_cast<unsigned>(*p - u'0');
    // Stopping at the first value past 32 bits keeps the 64-bit product from overflowing, however
    // many digits follow.
    if (value > UINT_MAX) return 0;
  }
  // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
  if (isSigned && value > (negative ? static_cast<unsigned long long>(INT_MAX) + 1 : INT_MAX)) return 0;
  if (translated) *translated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

WINBASEAPI BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  auto text = isSigned ? text::Format(u"%d", static_cast<int>(value)) : text::Format(u"%u", value);
  return SetDlgItemTextW(dialog, id, text.c_str());
}

WINBASEAPI BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return TRUE;
}

WINBASEAPI UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

WINBASEAPI BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!CheckWindow(dialog)) return FALSE;
  for (HWND child : ChildrenOf(dialog)) {
    int id = GetDlgCtrlID(child);
    // Buttons in the range other than check are cleared, so if check lies outside the range, the
    // whole group ends up unchecked.
    if (id >= first && id <= last) SendMessageW(child, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

WINBASEAPI LONG WINAPI GetDialogBaseUnits() { return MAKELONG(8, 16); }

WINBASEAPI BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  if (!CheckWindow(dialog) || !rect) return FALSE;
  // Looked up without create, so a window that has no dialog state is refused rather than given
  // one.
  DialogInfo* info = DialogInfoOf(dialog);
  if (!info) {
    SetLastError(ERROR_WINDOW_NOT_DIALOG);
    return FALSE;
  }
  // Multiplying before dividing keeps the fraction: with a baseX of 7, 50 units give 350 / 4 = 87
  // pixels, while 7 / 4 taken first would give 50.
  rect->left = rect->left * info->baseX / 4;
  rect->right = rect->right * info->baseX / 4;
  rect->top = rect->top * info->baseY / 8;
  rect->bottom = rect->bottom * info->baseY / 8;
  return TRUE;
}
