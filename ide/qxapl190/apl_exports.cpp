// apl_exports.cpp - the build bracket, the executable state and the build's status line.
#include <cstdarg>
#include <new>
#include <string>

#include "build_state.h"
#include "building_window.h"
#include "qxapl190.h"

// Forwards the build bracket's exports to the window and the build state behind them. Opening the
// window also starts a build and closing it finishes that build, on the same nesting depth that
// AplStartBuild and AplFinishBuild move. While the depth is above 0 a cancel can be read
// repeatedly; after that the first query takes it.
APLAPI LONG AplOpenBuildWindow(HWND requester, HWND returnFocus) {
  try {
    return qxapl::OpenBuildingWindow(requester, returnFocus) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

APLAPI LONG AplIsBuildWindowOpen() { return qxapl::IsBuildingWindowOpen() ? 1 : 0; }

APLAPI LONG AplCloseBuildWindow() { return qxapl::CloseBuildingWindow() ? 1 : 0; }

APLAPI LONG AplGetExecutableState() { return qxapl::ExecutableState(); }

APLAPI LONG AplReportStatus(IdeContext* context, HINSTANCE module, UINT id, LONG reserved, ...) {
  try {
    LPCWSTR stored = nullptr;
    // A buffer size of 0 makes LoadStringW store a pointer to the resource's own text, which need
    // not end in a null, so the copy below goes by the returned length.
    int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&stored), 0);
    if (length <= 0 || !stored) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    std::u16string format(stored, static_cast<size_t>(length));
    va_list args;
    va_start(args, reserved);
    std::u16string status = text::FormatV(format.c_str(), args);
    va_end(args);
    qxapl::ShowBuildingStatus(status);
    // The IDE's status line, as SysShowStatus shows it.
    qxsys::RecordIdeEvent({"AplReportStatus", id, 0, 0, status});
    if (!context) context = SysGetContext();
    // Without a frame window the answer is still 1, as the status is already recorded.
    if (context && context->frameWindow && IsWindow(context->frameWindow))
      SendMessageW(context->frameWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(status.c_str()));
    return 1;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

APLAPI void AplStartBuild() { qxapl::StartBuild(); }

APLAPI void AplFinishBuild() { qxapl::FinishBuild(); }
