// common_controls.cpp - InitCommonControls(Ex): the classes of the common controls exist from the start.
#include "win/commctrl.h"
#include "win/error.h"

WINBASEAPI void WINAPI InitCommonControls() {}

WINBASEAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;  // the classes register themselves when the layer loads
}
