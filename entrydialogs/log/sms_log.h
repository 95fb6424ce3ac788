// sms_log.h - the source-management log: reports of the source-control clients, the import pipeline and the
// engine, written to the workspace's log file and to the "Source Control" tab of the output window.
#pragma once

#include <painter_exports.h>
#include <qxsys190/context.h>
#include <windows.h>

#include <functional>

#define QX_LOG_EXPORT extern "C" __attribute__((visibility("default")))

// Levels decide file and pane: 0 file only (whenever a file is named), 1 file at configured level 1 or more
// and the pane, 2 and 3 file at that configured level, 4 pane only. Modes matter for the pane: 0 start,
// 1 append, 2 finish, 3 no pane. 1 when the file step was skipped (level 4) or written, else 0. Declared as
// PL_UtilWriteSmsLog in painter_exports.h.
// The string of the module, formatted with the inserts, to the writer.
extern "C" LONG PL_UtilLogMessageId(HINSTANCE instance, LONG level, LONG mode, UINT id, ...);
// Every message of the last compilation, file only.
extern "C" void PL_UtilLogCompileErrors(IdeContext* context);
// A message box of the module's string with the inserts; the same text goes to the log at level 1.
QX_LOG_EXPORT int _PL_UtilLogMsgBox(IdeContext* context, HWND owner, LPCWSTR caption, UINT style, HINSTANCE instance,
                                    LONG reserved, LONG mode, UINT id, ...);
// "<date>   <hh:mm> " into a buffer of at least 30 characters; the length written.
QX_LOG_EXPORT int PL_UtilFormatDateTime(LPWSTR buffer);

// One call on the output window "Default": 0 when a line was written, else E_FAIL. Runs on the thread of the
// context's frame window; calls from other threads are handed to it, in order.
extern "C" HRESULT PL_UtilOutputPane(IdeContext* context, IStringObject* window, IStringObject* tab, IStringObject* line,
                                     LONG mode);

namespace qxlib {

// Runs the pane calls that other threads handed to this thread's output window; the UI thread does so
// whenever it writes to the log itself.
void RunPendingPaneCalls();
// Runs the call on the thread of the context's frame window, after the pane calls handed over before it: now
// when that is this thread (or there is no frame), else queued for it (with a copy of the context) in order.
void RunOnUiThread(IdeContext* context, std::function<void(IdeContext*)> call);

}  // namespace qxlib
