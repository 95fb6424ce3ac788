// building_window.cpp - the "Building" window: shows the build's status and takes the person's cancel.
#include "building_window.h"

#include <qxsys190.h>

#include "build_state.h"
#include "module_instance.h"

namespace qxapl {

namespace {

HWND g_building = nullptr;
HWND g_returnFocus = nullptr;

INT_PTR CALLBACK BuildingProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // The close box and Escape come here as Cancel too. The window stays until the build closes it.
      if (LOWORD(wParam) == IDCANCEL) {
        CancelBuild();
        EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // Destroyed with its owner rather than closed by the bracket: its build is over all the same.
      if (dialog == g_building) {
        g_building = nullptr;
        FinishBuild();
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool OpenBuildingWindow(HWND requester, HWND returnFocus) {
  if (IsBuildingWindowOpen()) return true;
  IdeContext* context = SysGetContext();
  HWND owner = context && context->frameWindow && IsWindow(context->frameWindow) ? context->frameWindow : requester;
  HWND window = CreateDialogParamW(ModuleInstance(), MAKEINTRESOURCEW(kBuildingDialog), owner, BuildingProcedure, 0);
  if (!window) return false;
  g_building = window;
  g_returnFocus = returnFocus;
  StartBuild();
  return true;
}

bool IsBuildingWindowOpen() { return g_building != nullptr; }

bool CloseBuildingWindow() {
  if (!g_building) return false;
  HWND window = g_building;
  g_building = nullptr;
  DestroyWindow(window);
  FinishBuild();
  if (g_returnFocus && IsWindow(g_returnFocus)) SetFocus(g_returnFocus);
  g_returnFocus = nullptr;
  return true;
}

void ShowBuildingStatus(const std::u16string& status) {
  if (IsBuildingWindowOpen()) SetDlgItemTextW(g_building, kBuildingStatus, status.c_str());
}

}  // namespace qxapl
