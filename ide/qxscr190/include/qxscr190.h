// qxscr190.h - the IDE's script editor, as the system calls it.
#pragma once

#include <windows.h>

#define SCRAPI extern "C" __attribute__((visibility("default")))

// The run request record the library painter hands to the IDE: zero-filled, the texts NUL-terminated. The
// text pointer is pointer-sized, so callers allocate sizeof(IdeRunRequest) bytes.
struct IdeRunRequest {
  WCHAR objectName[260];
  WCHAR libraryPath[260];
  WORD use;      // 2 preview or publish, 6 inherit, 9 script editor
  LPCWSTR text;  // the entry text (preview, inherit), "1" (publish); null for the script editor
  WORD code;     // the message a preview is sent with; the object kind code for the script editor
  DWORD reserved;
};
#define SCR_REQUEST_SCRIPT 9
#define SCR_OPEN_OBJECT_SCRIPT 1060

// Opens a script window on the source of the request's object: the entry "<object>.sr<letter>"
// of its library, the letter given by the object kind code (1000 application "a", 1002 window "w", 1004
// menu "m", 1006 Gridlet "d", 1008 structure "s", 1018 function "f", 1022 user object "u", 1032 query "q",
// 1064 pipeline "p", 1076 project "j"). command is SCR_OPEN_OBJECT_SCRIPT and request->use
// SCR_REQUEST_SCRIPT. The window is owned by owner, or with a null owner by the IDE's frame window when
// there is one; when a window on that object is open already it is brought to the front instead. The
// application object is not read. 1 when a window shows the script; 0 otherwise, with last error:
// ERROR_INVALID_PARAMETER for a missing or malformed request, command or kind code,
// ERROR_INVALID_WINDOW_HANDLE for an owner that is not a window, ERROR_FILE_NOT_FOUND for a missing source,
// ERROR_INVALID_DATA for a source that is not UTF-16 text, or the library's error.
// The window's script can be edited; its File Save writes the text into the source entry and compiles it
// through the IDE context's VM session (with none, a session over the library alone). When the compile
// fails, the library keeps its old source and compiled entry, the edit stays in the window and a message
// box "Compile Errors" shows the compiler's lines ("Line 3: ...").
SCRAPI LONG ScrOpenScript(HWND owner, LONG command, LONG reserved, const IdeRunRequest* request,
                          IUnknown* application);
// 1 while a script window is open, else 0.
SCRAPI LONG ScrIsScriptOpen();
