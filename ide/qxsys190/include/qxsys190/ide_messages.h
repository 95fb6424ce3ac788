// ide_messages.h - message boxes from string resources and what the system tells the IDE. Everything the
// IDE is told is recorded, so that the host and tests can see it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "qxsys190/context.h"

// The text of string id of the module, formatted with the inserts that follow, in a message box. A
// caption that is a resource number (MAKEINTRESOURCE) is loaded from the same module; null gives the IDE's
// name. 0 (nothing shown, ERROR_RESOURCE_NAME_NOT_FOUND) when the string does not exist.
// The request that comes with a message asking the IDE to open a library entry in its painter (1000
// application, 1002 window, 1004 menu, 1006 Gridlet, 1008 structure, 1018 function, 1022 user object, 1030
// window and 1034 Gridlet of the reduced modes, 1032 query, 1064 pipeline, 1076 project). It is a block of the
// sender's context pool, and so is its extra text; the IDE owns both and frees them once it has read them.
#pragma pack(push, 1)
struct SysOpenEntryRequest {
  WCHAR entryName[260];
  WCHAR libraryPath[260];
  WORD value;        // given by the sender
  LPWSTR extraText;  // e.g. a search match's URL, or null
  BYTE reserved[6];
};
#pragma pack(pop)
// The request of a preview (1050 window, 1060 Gridlet, wParam 0) and of a publish or deploy (1076, wParam 0):
// the layout of SysOpenEntryRequest, with the message a preview is sent with behind the text. The IDE owns it
// and its text once sent, and frees both from the IDE's pool.
#pragma pack(push, 1)
struct SysRunRequest {
  WCHAR objectName[260];
  WCHAR libraryPath[260];
  WORD kind;         // 2
  LPWSTR text;       // the entry's text, "1" to publish, null to deploy
  WORD message;      // 1050 or 1060 for a preview, else 0
  BYTE reserved[4];
};
#pragma pack(pop)
static_assert(sizeof(SysRunRequest) == sizeof(SysOpenEntryRequest));
inline bool SysIsRunRequestMessage(UINT message, WPARAM parameter) {
  return parameter == 0 && (message == 1050 || message == 1060 || message == 1076);
}
// Whether the message and its first parameter are one of the open requests above (1000 with 1012, 1002 with
// 1013, 1004 with 1014, 1006 with 0, 1008 with 1022, 1018 with 1015, 1022 with 1024, 1030 with 1027, 1032
// with 1029, 1034 with 1028, 1064 with 1035, 1076 with 1036); the same numbers carry other things too.
inline bool SysIsOpenEntryMessage(UINT message, WPARAM parameter) {
  static constexpr struct {
    UINT message;
    WPARAM parameter;
  } kOpens[] = {{1000, 1012}, {1002, 1013}, {1004, 1014}, {1006, 0},    {1008, 1022}, {1018, 1015},
                {1022, 1024}, {1030, 1027}, {1032, 1029}, {1034, 1028}, {1064, 1035}, {1076, 1036}};
  for (const auto& open : kOpens)
    if (open.message == message && open.parameter == parameter) return true;
  return false;
}

SYSAPI int SysMessageBoxRes(IdeContext* context, HWND owner, LPCWSTR caption, UINT style, HINSTANCE instance,
                            UINT id, ...);
// A question the user may have told the IDE not to ask again: a non-zero answer kept in the profile under
// section and key is given without showing the box.
SYSAPI int SysMessageBoxDontAsk(IdeContext* context, HWND owner, LPCWSTR text, LPCWSTR caption, UINT style,
                                LPCWSTR section, LPCWSTR key);
SYSAPI void SysShowStatus(IdeContext* context, HINSTANCE instance, UINT id, LONG reserved, LPCWSTR insert);
SYSAPI void SysInitDialog(IdeContext* context, HWND dialog);
// Source-control commands: a status text formatted by the caller (several inserts), shown as SysShowStatus
// shows one and recorded under the id it came from.
SYSAPI void SysShowStatusText(IdeContext* context, UINT id, LPCWSTR text);
SYSAPI void SysShowDialogHelp(IdeContext* context, UINT helpId);
SYSAPI void SysNotifyIde(IdeContext* context, UINT message, WPARAM wParam);
// The notice a command gives when work the user chose was left undone: a file not imported, updates whose
// compile failed. wParam: the message the user was shown about it, 0 when none.
inline constexpr UINT kIdeNoticeWorkFailed = 0x40A;
SYSAPI void SysRefreshIde(IdeContext* context, HWND window);
// Both hand the message to the frame window and answer what it answers (0 without a frame window): the
// callers of the posting form test the answer too.
SYSAPI LRESULT SysSendIdeMessage(IdeContext* context, UINT message, WPARAM wParam, LPARAM lParam);
SYSAPI LRESULT SysPostIdeMessage(IdeContext* context, UINT message, WPARAM wParam, LPARAM lParam);
SYSAPI void SysSetBusy(IdeContext* context, LONG busy);
SYSAPI void SysLockPainters(IdeContext* context, LONG lock);
// The menu the IDE shows for its painters: the frame window's menu; null without a frame or a menu.
SYSAPI HMENU SysGetPainterMenu(IdeContext* context);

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
// 1 when the library's object equals its export file, else 0. With a library (".qxl") the file is the
// export name in the library's source folder; with an export file, the library is the one whose source
// folder holds it. Source folders lie in the workspace's "ws_objects" tree, or beside the library when it
// is outside the workspace; a null workspace object means the IDE's open workspace.
SYSAPI LONG QX_IsObjectSrcSame(IUnknown* workspace, LPCWSTR path, LONG exportName, LPCWSTR name);

namespace qxsys {

struct IdeEvent {
  std::string call;     // the function: "SysNotifyIde", "SysShowStatus", ...
  UINT message = 0;     // message, id or flag the call carried
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::u16string text;  // the text shown or formatted, where there is one
};

// Without a sink the events wait to be taken; a host that never takes them keeps only the newest ones.
inline constexpr size_t kKeptIdeEvents = 4096;
// The events recorded since they were last taken, oldest first.
__attribute__((visibility("default"))) std::vector<IdeEvent> TakeIdeEvents();
// How many of the oldest events were let go, since the process began, to keep kKeptIdeEvents.
__attribute__((visibility("default"))) size_t DroppedIdeEvents();
__attribute__((visibility("default"))) void RecordIdeEvent(IdeEvent event);
// A host that follows the events as they happen: each one is handed to the sink, on the thread that records it,
// instead of waiting to be taken; an empty sink sets the store back. Answers the sink it replaces.
using IdeEventSink = std::function<void(const IdeEvent&)>;
__attribute__((visibility("default"))) IdeEventSink SetIdeEventSink(IdeEventSink sink);
// The painters open in the IDE, by their objects' full paths.
__attribute__((visibility("default"))) void AddOpenPainter(std::u16string path);
__attribute__((visibility("default"))) void RemoveOpenPainter(const std::u16string& path);
__attribute__((visibility("default"))) bool AutoClearOutput();
__attribute__((visibility("default"))) LONG SourceControlParam();

}  // namespace qxsys
