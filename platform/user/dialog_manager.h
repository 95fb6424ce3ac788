// dialog_manager.h - the state the dialog manager keeps per dialog, and dialog creation and modal runs.
#pragma once

#include <functional>
#include <string>

#include "modal_window.h"
#include "user/window_manager.h"
#include "win/dialogs.h"
#include "win/resources.h"

namespace platform::user {

struct DialogInfo : WindowExtension {
  HWND focus = nullptr;  // the control that had the focus when the dialog was last deactivated
  int defId = 0;         // DM_SETDEFID
  bool ended = false;    // EndDialog was called
  INT_PTR result = 0;
  HWND disabledOwner = nullptr;  // the owner a modal run disabled, enabled again by EndDialog
  HFONT font = nullptr;
  int baseX = 8;  // dialog base units: pixels per 4 horizontal and 8 vertical dialog units
  int baseY = 16;
};

// The dialog state of a window; made on first use when create is set (DefDlgProc of a custom dialog class).
// The pointer is valid until the next message is sent to the window.
DialogInfo* DialogInfoOf(HWND dialog, bool create = false);

// A modal dialog disables its owner; *disabledOwner tells which window that was (null when none).
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, HWND parent, DLGPROC proc,
                              LPARAM param, bool modal, HWND* disabledOwner);

// How a modal run presents itself to automation.
struct ModalDescription {
  platform::ModalKind kind = platform::ModalKind::Dialog;
  std::u16string text;                // empty: the rendering of the dialog
  std::function<void(HWND)> cancel;   // empty: EndDialog with IDCANCEL
};

INT_PTR RunModalDialog(HINSTANCE instance, const DialogTemplate& dialog, HWND parent, DLGPROC proc, LPARAM param,
                       ModalDescription description);

// A text given either as itself or as the id of a string resource of instance (MAKEINTRESOURCE), as message
// boxes and task dialogs take them; empty for null or a missing string.
std::u16string TextOrResourceString(HINSTANCE instance, LPCWSTR value);

// Moves the focus to a control as the dialog manager does: an edit control gets all its text selected.
void SetDialogFocus(HWND control);

}  // namespace platform::user
