// ide_messages.h - message boxes from string resources and what the system tells the IDE. Everything the
// IDE is told is recorded, so that the host and tests can see it.
#pragma once

#include <string>
#include <vector>

#include "qxsys190/context.h"

// The text of string id of the module, formatted with the inserts that follow, in a message box. A
// caption that is a resource number (MAKEINTRESOURCE) is loaded from the same module; null gives the IDE's
// name. 0 (nothing shown, ERROR_RESOURCE_NAME_NOT_FOUND) when the string does not exist.
SYSAPI int SysMessageBoxRes(IdeContext* context, HWND owner, LPCWSTR caption, UINT style, HINSTANCE instance,
                            UINT id, ...);
// A question the user may have told the IDE not to ask again: a non-zero answer kept in the profile under
// section and key is given without showing the box.
SYSAPI int SysMessageBoxDontAsk(IdeContext* context, HWND owner, LPCWSTR text, LPCWSTR caption, UINT style,
                                LPCWSTR section, LPCWSTR key);
SYSAPI void SysShowStatus(IdeContext* context, HINSTANCE instance, UINT id, LONG reserved, LPCWSTR insert);
SYSAPI void SysInitDialog(IdeContext* context, HWND dialog);
SYSAPI void SysShowDialogHelp(IdeContext* context, UINT helpId);
SYSAPI void SysNotifyIde(IdeContext* context, UINT message, WPARAM wParam);
SYSAPI void SysRefreshIde(IdeContext* context, HWND window);
// Both hand the message to the frame window and answer what it answers (0 without a frame window): the
// callers of the posting form test the answer too.
SYSAPI LRESULT SysSendIdeMessage(IdeContext* context, UINT message, WPARAM wParam, LPARAM lParam);
SYSAPI LRESULT SysPostIdeMessage(IdeContext* context, UINT message, WPARAM wParam, LPARAM lParam);
SYSAPI void SysSetBusy(IdeContext* context, LONG busy);
SYSAPI void SysLockPainters(IdeContext* context, LONG lock);

// Exports the source-control engine looks up by name.
SYSAPI LONG QX_SetSourceControlParam(LONG value, void* hostRecord);
// Answers E_FAIL when automatic clearing was on before, S_OK when it was off.
SYSAPI LONG QX_SourceControl_SetAutoClearOutput(LONG on);
SYSAPI LONG QX_OpenWorkspace_SrcCtrl(IUnknown* context, LPCWSTR path);
SYSAPI LONG QX_CloseWorkspace_SrcCtrl(IUnknown* context);
SYSAPI LONG QX_Refresh_Painter_SrcCtrl(IUnknown* workspace, void* painter);
// The open painters as an array freed with QX_FreePainters_SrcCtrl; null with a count of 0 when none.
SYSAPI void** QX_GetPainters_SrcCtrl(IUnknown* workspace, LONG* count);
SYSAPI LONG QX_GetPainterFullPath_SrcCtrl(void* painter, LPWSTR buffer, LONG size);
SYSAPI void QX_FreePainters_SrcCtrl(void** painters, LONG count);

namespace qxsys {

struct IdeEvent {
  std::string call;     // the function: "SysNotifyIde", "SysShowStatus", ...
  UINT message = 0;     // message, id or flag the call carried
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::u16string text;  // the text shown or formatted, where there is one
};

__attribute__((visibility("default"))) std::vector<IdeEvent> TakeIdeEvents();
__attribute__((visibility("default"))) void RecordIdeEvent(IdeEvent event);
// The painters open in the IDE, by their objects' full paths.
__attribute__((visibility("default"))) void AddOpenPainter(std::u16string path);
__attribute__((visibility("default"))) void RemoveOpenPainter(const std::u16string& path);
__attribute__((visibility("default"))) bool AutoClearOutput();
__attribute__((visibility("default"))) LONG SourceControlParam();

}  // namespace qxsys
