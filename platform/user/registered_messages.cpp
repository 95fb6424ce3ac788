// registered_messages.cpp - RegisterWindowMessageW: named messages are string atoms, shared with the
// clipboard's registered formats as on Windows.
#include "win/error.h"
#include "win/window.h"

WINBASEAPI UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ATOM atom = GlobalAddAtomW(name);
  return atom >= 0xC000 ? atom : 0;  // "#123" names an integer atom, which is no message
}
