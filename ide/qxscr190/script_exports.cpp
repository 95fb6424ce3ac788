// script_exports.cpp - the script editor's entry points.
#include "qxscr190.h"

#include <qxsys190/context.h>

#include <new>

#include "script_source.h"
#include "script_window.h"

namespace {

// A text field of the request: NUL-terminated inside its 260 characters, else not a text.
bool RequestText(const WCHAR (&field)[260], std::u16string* text) {
  // The view spans the whole field, so the search for the NUL stops at 260 characters even when
  // the caller left the field unterminated. An empty field is refused just as an unterminated one
  // is.
  std::u16string_view all(field, 260);
  size_t end = all.find(u'\0');
  if (end == std::u16string_view::npos || end == 0) return false;
  text->assign(all.substr(0, end));
  return true;
}

// Null when there is no context, no frame window, or a handle that no longer names a window; the
// script window then opens without an owner.
HWND IdeFrameWindow() {
  IdeContext* context = SysGetContext();
  return context && context->frameWindow && IsWindow(context->frameWindow) ? context->frameWindow : nullptr;
}

// Arguments are checked before any window or library is touched, and each refusal sets its own
// last error. The order matters to callers: a bad kind code is reported ahead of a bad owner.
LONG OpenScript(HWND owner, LONG command, const IdeRunRequest* request) {
  std::u16string object, library;
  if (command != SCR_OPEN_OBJECT_SCRIPT || !request || request->use != SCR_REQUEST_SCRIPT ||
      !RequestText(request->objectName, &object) || !RequestText(request->libraryPath, &library)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char16_t letter = qxscr::SourceLetterOfKind(request->code);
  if (!letter) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Looked up before the source is read, so an object already being edited is not loaded a second
  // time.
  if (HWND open = qxscr::FindScriptWindow(library, object)) {
    SetForegroundWindow(open);
    return 1;
  }
  std::u16string source;
  // ReadSourceEntry has set the last error by now, and it goes to the caller unchanged.
  if (!qxscr::ReadSourceEntry(library, object + u".sr" + letter, &source)) return 0;
  return qxscr::OpenScriptWindow(owner ? owner : IdeFrameWindow(), library, object, letter, source) ? 1 : 0;
}

}  // namespace

SCRAPI LONG ScrOpenScript(HWND owner, LONG command, LONG reserved, const IdeRunRequest* request,
                          IUnknown* application) {
  // Running out of memory becomes a 0 with a last error here, as callers of a C entry point cannot
  // be expected to catch a C++ exception.
  try {
    return OpenScript(owner, command, request);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

SCRAPI LONG ScrIsScriptOpen() { return qxscr::OpenScriptWindowCount() > 0 ? 1 : 0; }
