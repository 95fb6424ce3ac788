// painter_requests.h - what the library painter's entry commands ask of the IDE: a message box with buttons of
// its own, the switch to another workspace, items and files handed to the IDE to open, and the object painter
// the IDE shows. What the IDE is handed is recorded (qxsys::TakeIdeEvents).
#pragma once

#include "qxsys190/context.h"

// A message box whose buttons are labelled by the lines of `buttons` ("&Yes\nYes to &All\n&No\nCancel"); the
// style's MB_DEFBUTTONn chooses the default one and its icon bits the icon. 21 for the first button, 22 for
// the second and so on; 0 when the box was cancelled or could not be shown.
SYSAPI int SysMessageBoxButtons(IdeContext* context, HWND owner, LPCWSTR text, LPCWSTR caption, LPCWSTR buttons,
                                UINT style);

// The workspace switch, in the order the caller makes the calls:
// 0 when the IDE can switch to the workspace file at `path` (it exists and the IDE opens such files), else 1.
SYSAPI LONG SysGetObjectPath(LPCWSTR path, IUnknown* application);
// Opens the workspace file; the application object's workspace (IID_IQX_IdeWorkspace) with a reference for
// the caller. E_FAIL when it did not open.
SYSAPI HRESULT SysQueryObject(LPCWSTR path, IUnknown* application, IUnknown** workspace);
// The IDE shows the opened workspace's name; recorded as "SysReleaseObject" with the name.
SYSAPI void SysReleaseObject(IdeContext* context, LPCWSTR name);
// The IDE keeps the path as its most recent workspace; recorded as "SysGetObjectName" with the path.
SYSAPI void SysGetObjectName(IdeContext* context, LPCWSTR path);

// The IDE opens the painter an item URL names ("Window://?path=...&action=open&entry=w_main&event=open");
// recorded as "SysOpenItemUrl" with the URL. E_INVALIDARG without a URL.
SYSAPI HRESULT SysOpenItemUrl(IdeContext* context, LPCWSTR url);
// The IDE opens a file in its editor for the kind (open 1) or only answers that it can (0); recorded as
// "SysSetOutputText" with the path and `open`. 1 when a path was given, else 0.
SYSAPI LONG SysSetOutputText(LPCWSTR path, LONG open);
// The object painter the IDE shows on top: the first child of the context's client window that has no owner
// and whose word at kPainterWindowWord is 0. 1 with *painter set, else 0 with *painter null.
SYSAPI LONG SysGetOpenPainter(IdeContext* context, HWND* painter);
