// edit_subclass.cpp - an edit control that shows its text but takes no input.
#include "entrydialogs/prototypes/prototypes.h"

// Lets an edit control show its text while keys and left clicks are swallowed and the arrow
// replaces the text cursor; the remaining messages go to the procedure saved in this variable.
WNDPROC g_editSubClassPrevious = nullptr;

extern "C" __attribute__((visibility("default"))) LRESULT PL_UtilEditSubClass(HWND window, UINT message,
                                                                              WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
      return 1;
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return 1;
    default:
      // One global serves all controls subclassed this way, so they must share the same previous
      // procedure.
      return g_editSubClassPrevious ? CallWindowProcW(g_editSubClassPrevious, window, message, wParam, lParam)
                                    : DefWindowProcW(window, message, wParam, lParam);
  }
}
