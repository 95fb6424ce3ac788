// painter_services.h - what the painter's views call of parts of the painter library built elsewhere. Each is
// a weak reference: callers check the address and skip the step when it is missing.
#pragma once

#include <qxshr190/services.h>

#include "framework/browser/browser_interface.h"

// Runs the "Set Root" dialog over the browser modally; its end code. Defined beside CPL_SetBrowserRootDialog,
// which it builds with (parent, host, browser), runs with DoModal and destroys.
__attribute__((weak)) INT_PTR RunSetBrowserRootDialog(HWND parent, IQX_ServiceContainer* host, IUB_Browser* browser);
