// dialogs.cpp - dialogs from templates, modal runs, EndDialog and the default dialog procedure.

#include "gdi/dialog_fonts.h"
#include "user/dialog_manager.h"
#include "user/dialog_template.h"
#include "user/modal_hook.h"
#include "user/resource_store.h"
#include "user/window_internal.h"
#include "win/controls.h"
#include "win/error.h"
#include "win/sync.h"
#include "win/user.h"

using namespace platform::user;

namespace {

// Creates dialogs from templates, runs modal ones and supplies the window procedure of the dialog
// class. CreateDialogFromTemplate builds the window hidden, attaches its DialogInfo, adds the
// controls, sends WM_INITDIALOG and then shows it if the template asks for that. DefDlgProcW
// offers each message to the dialog procedure first and falls back to default handling. EndDialog
// only records the result and sets a flag in DialogInfo; the loop in RunModalDialog sees the flag
// and destroys the window. Handlers can destroy the dialog during nearly any call, hence the
// repeated IsWindow and DialogInfoOf checks.
const platform::user::SystemClassRegistrar kDialogClass(
    {u"#32770", DefDlgProcW, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, IDC_ARROW, 0});

// Turns dialog units into pixels, dropping the fraction: 50 units across at base 6 give 50 * 6 / 4
// = 75, and 14 down at base 13 give 182 / 8 = 22.
int Scale(int value, int base, int divisor) { return value * base / divisor; }

// Through code the caller also gets the full answer, which tells a button showing as default from
// one that could.
bool IsPushButton(HWND control, UINT* code = nullptr) {
  UINT answer = static_cast<UINT>(SendMessageW(control, WM_GETDLGCODE, 0, 0));
  if (code) *code = answer;
  return (answer & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

HWND FindDefaultButton(HWND dialog) {
  for (HWND child : Descendants(dialog))
    if (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return child;
  return nullptr;
}

// The button that shows as default follows the focus among push buttons, and goes back to the dialog's
// default button when the focus leaves them.
void MoveDefaultButton(HWND dialog, HWND newControl) {
  HWND old = FindDefaultButton(dialog);
  UINT code = 0;
  if (newControl && !IsPushButton(newControl, &code)) {
    DialogInfo* info = DialogInfoOf(dialog);
    // Off the push buttons, the look returns to the button with the stored id; without one, no
    // button shows as default.
    newControl = info && info->defId ? GetDlgItem(dialog, info->defId) : nullptr;
    // Asks again because code still holds the answer of the control that isn't a push button.
    if (newControl) IsPushButton(newControl, &code);
  }
  // The old button loses the look before the new one gets it, so two never show it at once.
  if (old && old != newControl) SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  if (newControl && newControl != old && (code & DLGC_UNDEFPUSHBUTTON))
    SendMessageW(newControl, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

BOOL SetDefaultId(HWND dialog, int id) {
  DialogInfo* info = DialogInfoOf(dialog);
  if (!info) return FALSE;
  int oldId = info->defId;
  // Stored before the checks, so DM_GETDEFID reports the id even when no such control exists.
  info->defId = id;
  HWND newButton = GetDlgItem(dialog, id);
  UINT code = 0;
  if (newButton && !((code = static_cast<UINT>(SendMessageW(newButton, WM_GETDLGCODE, 0, 0))) &
                     (DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON)))
    return FALSE;  // not a button: the id is kept, nothing changes on screen
  HWND old = GetDlgItem(dialog, oldId);
  // The look may have followed the focus to another button, so the one that shows it now is
  // searched for.
  if (!old || !(SendMessageW(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) old = FindDefaultButton(dialog);
  if (old && old != newButton) SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  if (newButton && (code & DLGC_UNDEFPUSHBUTTON)) SendMessageW(newButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  return TRUE;
}

void SaveFocus(HWND dialog) {
  HWND focus = GetFocus();
  // A focus outside the dialog leaves the earlier saved control in place.
  if (DialogInfo* info = DialogInfoOf(dialog); info && focus && IsChild(dialog, focus)) info->focus = focus;
}

void RestoreFocus(HWND dialog, bool justActivated) {
  DialogInfo* info = DialogInfoOf(dialog);
  if (!info || IsIconic(dialog) || info->ended) return;
  HWND focus = info->focus;
  // Covers both nothing saved and a saved control that has since been destroyed.
  if (!IsWindow(focus) || focus == dialog) {
    // On activation with nothing to restore, the focus stays as it is; only WM_SETFOCUS goes on to
    // pick a control.
    if (justActivated) return;
    focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (!focus) focus = dialog;
  }
  // A saved focus is used once. It is cleared before the focus moves, since handlers that run
  // during the move may save a new one.
  if (DialogInfo* again = DialogInfoOf(dialog)) again->focus = nullptr;
  // Plain SetFocus keeps the selection in an edit field when the user comes back to the window;
  // SetDialogFocus would select all its text.
  if (justActivated)
    SetFocus(focus);
  else
    SetDialogFocus(focus);
}

LRESULT NextControl(HWND dialog, WPARAM wParam, LPARAM lParam) {
  HWND target = reinterpret_cast<HWND>(wParam);
  // With lParam zero, wParam is a direction, nonzero meaning previous; otherwise wParam is the
  // control itself.
  if (!lParam) target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
  if (target) SetDialogFocus(target);
  MoveDefaultButton(dialog, target);
  return 0;
}

// What the dialog manager does with a message the dialog procedure left alone.
LRESULT DefaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      LRESULT brush = SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog));
      if (!brush) DefWindowProcW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog));
      return 1;
    }
    case WM_SHOWWINDOW:
      // Hiding the dialog takes the focus away, so it is remembered first.
      if (!wParam) SaveFocus(dialog);
      return DefWindowProcW(dialog, message, wParam, lParam);
    case WM_ACTIVATE:
      if (wParam)
        RestoreFocus(dialog, true);
      else
        SaveFocus(dialog);
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(dialog, false);
      return 0;
    case DM_SETDEFID:
      if (DialogInfo* info = DialogInfoOf(dialog); info && !info->ended) SetDefaultId(dialog, static_cast<int>(wParam));
      return 1;
    case DM_GETDEFID: {
      DialogInfo* info = DialogInfoOf(dialog);
      // The high word marks the answer as valid; PressDefaultButton falls back to IDOK without it.
      if (info && info->defId) return MAKELONG(info->defId, DC_HASDEFID);
      if (HWND button = FindDefaultButton(dialog)) return MAKELONG(GetDlgCtrlID(button), DC_HASDEFID);
      return 0;
    }
    case WM_NEXTDLGCTL:
      return NextControl(dialog, wParam, lParam);
    case WM_GETFONT: {
      DialogInfo* info = DialogInfoOf(dialog);
      return info ? reinterpret_cast<LRESULT>(info->font) : 0;
    }
    case WM_CLOSE: {
      // The close box acts as the Cancel button, unless that button is there and disabled.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      // Posted rather than sent, so the command is handled after WM_CLOSE has returned. Without a
      // Cancel button it goes out with a null handle.
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    default:
      return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

// For these messages the procedure's return value is itself the answer; for others it only says
// whether the message was handled, and the answer lies in DWLP_MSGRESULT.
bool ReturnsProcedureResult(UINT message) {
  return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_COMPAREITEM ||
         message == WM_VKEYTOITEM || message == WM_CHARTOITEM || message == WM_QUERYDRAGICON ||
         message == WM_INITDIALOG;
}

POINT DialogPosition(const platform::DialogTemplate& t, HWND owner, const RECT& frame, int baseX, int baseY) {
  POINT pos{Scale(t.x, baseX, 4), Scale(t.y, baseY, 8)};
  if (t.style & DS_CENTER) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // A popup with an owner is centred over the owner's window, otherwise over the screen.
    if (owner && !(t.style & WS_CHILD)) GetWindowRect(owner, &area);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Half of the spare room goes on each side: an area from 100 to 900 and a width of 400 give
    // 100 + (800 - 400) / 2 = 300.
    return {area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
  }
  // A popup's template position counts from the owner's client area unless DS_ABSALIGN makes it a
  // screen position.
  if (!(t.style & WS_CHILD) && !(t.style & DS_ABSALIGN) && owner) ClientToScreen(owner, &pos);
  // The template places the client area, so the window starts further out by its border: x = 75
  // with frame.left = -3 gives 72.
  pos.x += frame.left;
  pos.y += frame.top;
  return pos;
}

bool CreateControls(HWND dialog, HINSTANCE instance, const platform::DialogTemplate& t) {
  DialogInfo* info = DialogInfoOf(dialog);
  // Copied up front because creating controls runs handlers that may destroy the dialog and its
  // info. The caller must have created the info already.
  int baseX = info->baseX, baseY = info->baseY;
  HFONT font = info->font;
  for (const auto& c : t.controls) {
    HWND control = CreateWindowExW(c.exStyle | WS_EX_NOPARENTNOTIFY, c.className.c_str(), c.text.c_str(),
                                   c.style | WS_CHILD, Scale(c.x, baseX, 4), Scale(c.y, baseY, 8),
                                   Scale(c.cx, baseX, 4), Scale(c.cy, baseY, 8), dialog,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)), instance, nullptr);
    // A control's creation messages can end in the dialog's destruction, and then there is no
    // parent for the rest.
    if (!IsWindow(dialog)) return false;
    if (!control) {
      if (t.style & DS_NOFAILCREATE) continue;
      return false;
    }
    if (font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
      // Looked up again, since the messages sent above may have destroyed the dialog.
      DialogInfo* current = DialogInfoOf(dialog);
      if (!current) return false;
      // A second default button in the template takes the role from the first.
      if (current->defId) SendDlgItemMessageW(dialog, current->defId, BM_SETSTYLE, BS_PUSHBUTTON, FALSE);
      current->defId = c.id;
    }
  }
  return true;
}

void Initialize(HWND dialog, const platform::DialogTemplate& t, DLGPROC proc, LPARAM param) {
  if (!proc) return;
  HWND focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (!focus) focus = GetNextDlgGroupItem(dialog, nullptr, FALSE);
  // The procedure gets the proposed control in wParam; returning zero says that it has dealt with
  // the focus itself.
  LRESULT wantsFocus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param);
  // A hidden DS_CONTROL page must not pull the focus away from the dialog around it.
  if (!wantsFocus || !IsWindow(dialog) || ((t.style & DS_CONTROL) && !(t.style & WS_VISIBLE))) return;
  // WM_INITDIALOG may have changed the tab order: look again.
  focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (!focus) focus = GetNextDlgGroupItem(dialog, nullptr, FALSE);
  if (focus) {
    SetDialogFocus(focus);
  } else if (!(t.style & WS_CHILD)) {
    // With no control to take it, the focus goes to the dialog itself so that keys still arrive; a
    // child dialog leaves it where it is.
    SetFocus(dialog);
  }
}


}  // namespace

namespace platform::user {

// The lock covers only the lookup. The window owns the returned object, so callers must fetch it
// again after anything that might destroy the window. Without create, null also means that the
// window isn't a dialog.
DialogInfo* DialogInfoOf(HWND dialog, bool create) {
  Lock lock(Mutex());
  Window* w = FindQuiet(dialog);
  if (!w) return nullptr;
  if (!w->dialog && create) w->dialog = std::make_unique<DialogInfo>();
  return static_cast<DialogInfo*>(w->dialog.get());
}

void SetDialogFocus(HWND control) {
  // Selects the whole text of controls that support it, so typing replaces what was there.
  if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
  SetFocus(control);
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                              bool modal, HWND* disabledOwner) {
  // Cleared first so that the early failures report no disabled owner.
  if (disabledOwner) *disabledOwner = nullptr;
  if (parent && !CheckWindow(parent)) return nullptr;
  bool child = (t.style & WS_CHILD) != 0;
  if (child && !parent) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  // A popup belongs to the top-level window above parent, so passing a mere control as parent
  // still disables the whole window in a modal run.
  HWND owner = child ? parent : (parent ? GetAncestor(parent, GA_ROOT) : nullptr);
  bool hasFont = (t.style & DS_SETFONT) != 0;
  // The layer's fixed base units: the dialog font is 6 by 13 pixels, the system font 8 by 16.
  int baseX = hasFont ? 6 : 8, baseY = hasFont ? 13 : 16;
  HMENU menu = nullptr;
  if (!t.menu.Empty()) {
    menu = t.menu.IsId() ? LoadMenuW(instance, MAKEINTRESOURCEW(t.menu.Id())) : LoadMenuW(instance, t.menu.Name().c_str());
    if (!menu) return nullptr;
  }
  DWORD exStyle = t.exStyle;
  if (t.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (t.style & DS_CONTROL) exStyle |= WS_EX_CONTROLPARENT;
  // The template gives the client size: 200 by 100 units with a font become 300 by 162 pixels, and
  // the call below adds borders, caption and menu.
  RECT frame{0, 0, Scale(t.cx, baseX, 4), Scale(t.cy, baseY, 8)};
  AdjustWindowRectEx(&frame, t.style, menu != nullptr, exStyle);
  POINT pos = DialogPosition(t, owner, frame, baseX, baseY);
  const char16_t* className = t.className.empty() ? u"#32770" : t.className.c_str();
  // Created without WS_VISIBLE so that the user doesn't see the dialog fill up; it is shown at the
  // end.
  HWND dialog = CreateWindowExW(exStyle, className, t.caption.c_str(), t.style & ~WS_VISIBLE, pos.x, pos.y,
                                frame.right - frame.left, frame.bottom - frame.top, child ? parent : owner, menu,
                                instance, nullptr);
  if (!dialog) {
    // A menu is destroyed along with its window, but here no window took it over.
    if (menu) DestroyMenu(menu);
    return nullptr;
  }
  DialogInfo* info = DialogInfoOf(dialog, true);
  info->baseX = baseX;
  info->baseY = baseY;
  if (hasFont) info->font = platform::gdi::DialogFont(t.fontFace, t.pointSize);
  HWND disabled = nullptr;
  // Only an owner that was enabled is disabled and remembered; one that something else had already
  // disabled must not be enabled when this dialog ends.
  if (modal && owner && !child && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    disabled = owner;
    if (DialogInfo* again = DialogInfoOf(dialog)) again->disabledOwner = owner;
  }
  // Set after creation, so the procedure doesn't see the creation messages; WM_SETFONT and
  // WM_INITDIALOG come after this.
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (hasFont)
    SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(platform::gdi::DialogFont(t.fontFace, t.pointSize)), 0);
  if (!IsWindow(dialog) || !CreateControls(dialog, instance, t)) {
    // Read before the cleanup, whose calls may overwrite the error.
    DWORD error = GetLastError();
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (disabled) EnableWindow(disabled, TRUE);
    SetLastError(error ? error : ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // Handed out before WM_INITDIALOG, because a procedure may destroy the dialog there and the
  // caller still has to enable the owner.
  if (disabledOwner) *disabledOwner = disabled;
  Initialize(dialog, t, proc, param);
  if (!IsWindow(dialog)) return nullptr;
  // The procedure may have shown the dialog already during WM_INITDIALOG.
  if ((t.style & WS_VISIBLE) && !(GetWindowLongW(dialog, GWL_STYLE) & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
  return IsWindow(dialog) ? dialog : nullptr;
}

INT_PTR RunModalDialog(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                       ModalDescription description) {
  HWND disabledOwner = nullptr;
  HWND dialog = CreateDialogFromTemplate(instance, t, parent, proc, param, true, &disabledOwner);
  // A procedure that destroys its dialog instead of ending it must not leave the owner disabled for good.
  struct OwnerGuard {
    HWND dialog, owner;
    ~OwnerGuard() {
      // Does nothing while the dialog exists. It also covers the -1 return below, where dialog is
      // null although the owner may have been disabled.
      if (owner && !IsWindow(dialog) && IsWindow(owner) && !IsWindowEnabled(owner)) EnableWindow(owner, TRUE);
    }
  } ownerGuard{dialog, disabledOwner};
  if (!dialog) return -1;
  HWND owner = GetWindow(dialog, GW_OWNER);
  platform::ModalWindow modal;
  modal.kind = description.kind;
  modal.window = dialog;
  modal.owner = owner;
  modal.text = description.text;
  auto cancel = description.cancel;
  // Captures by value, so the callback doesn't depend on the locals of this function.
  modal.cancel = [dialog, cancel] {
    if (!IsWindow(dialog)) return;
    if (cancel)
      cancel(dialog);
    else
      EndDialog(dialog, IDCANCEL);
  };
  auto ended = [dialog] {
    DialogInfo* info = DialogInfoOf(dialog);
    // A dialog whose info is gone counts as ended, so the loop can't wait for it forever.
    return !info || info->ended;
  };
  // The first showing waits until the queue is empty, so messages posted during initialisation are
  // handled before the dialog appears.
  bool shown = false;
  auto showFirstTime = [&] {
    shown = true;
    if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    // Showing runs handlers that may already have ended the dialog; then there is nothing left to
    // announce.
    if (IsWindow(dialog) && !ended()) platform::user::AnnounceModal(modal);
  };
  for (;;) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!shown) {
        showFirstTime();
        if (!IsWindow(dialog)) return 0;
        if (ended()) break;
        // Showing may have queued new messages, so the queue is read again before the loop goes
        // idle.
        continue;
      }
      // The owner hears that the dialog is idle. Its handler may end or destroy the dialog, hence
      // the two checks that follow.
      if (!(GetWindowLongW(dialog, GWL_STYLE) & DS_NOIDLEMSG) && owner)
        SendMessageW(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog));
      if (!IsWindow(dialog)) return 0;
      if (ended()) break;
      DWORD patience = platform::user::ModalIdleTimeout();
      if (patience == INFINITE) {
        WaitMessage();
      } else if (MsgWaitForMultipleObjects(0, nullptr, FALSE, patience, QS_ALLINPUT) == WAIT_TIMEOUT) {
        platform::user::ReportStalledModal(modal);
        if (!IsWindow(dialog)) return 0;
        if (ended()) break;
      }
      continue;
    }
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop must see it too
      if (!IsWindow(dialog)) return 0;
      break;
    }
    if (!IsWindow(dialog)) return 0;
    // Messages for windows outside the dialog come back FALSE and are dispatched here, so the rest
    // of the thread's windows keep working.
    if (!ended() && !IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!IsWindow(dialog)) return 0;
    if (ended()) break;
    // A steady timer could keep the queue from ever looking empty, so the first timer message
    // shows the dialog too.
    if (!shown && msg.message == WM_TIMER) showFirstTime();
  }
  DialogInfo* info = DialogInfoOf(dialog);
  // Read before DestroyWindow, because the info goes away with the window.
  INT_PTR result = info ? info->result : 0;
  // After WM_QUIT nobody has called EndDialog, so it is ownerGuard that enables the owner once the
  // window is gone.
  DestroyWindow(dialog);
  return result;
}

}  // namespace platform::user

WINBASEAPI LRESULT WINAPI DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The info is made on the first message, so it exists before the dialog procedure is called.
  if (!DialogInfoOf(dialog, true)) return 0;
  // Cleared for each message so that an answer left from an earlier one isn't returned for this
  // one.
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  INT_PTR result = proc ? proc(dialog, message, wParam, lParam) : 0;
  // A nonzero result means that the procedure handled the message. It may also have destroyed the
  // dialog, which leaves nothing to handle.
  if (!result && IsWindow(dialog)) {
    switch (message) {
      case WM_ERASEBKGND:
      case WM_SHOWWINDOW:
      case WM_ACTIVATE:
      case WM_SETFOCUS:
      case DM_SETDEFID:
      case DM_GETDEFID:
      case WM_NEXTDLGCTL:
      case WM_GETFONT:
      case WM_CLOSE:
        return DefaultDialogHandling(dialog, message, wParam, lParam);
      // These have no default action; the procedure's zero is returned as the answer.
      case WM_INITDIALOG:
      case WM_VKEYTOITEM:
      case WM_COMPAREITEM:
      case WM_CHARTOITEM:
        break;
      default:
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
  }
  if (ReturnsProcedureResult(message)) return result;
  return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
}

WINBASEAPI HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  auto t = FindDialogTemplate(instance, platform::ResourceName(name));
  if (!t) return nullptr;
  return CreateDialogFromTemplate(instance, *t, parent, proc, param, false, nullptr);
}

WINBASEAPI HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND parent,
                                                  DLGPROC proc, LPARAM param) {
  platform::DialogTemplate t;
  if (!ParseDialogTemplate(dialog, &t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateDialogFromTemplate(instance, t, parent, proc, param, false, nullptr);
}

WINBASEAPI INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  auto t = FindDialogTemplate(instance, platform::ResourceName(name));
  // Failure is -1 because 0 is a value that a dialog may end with.
  if (!t) return -1;
  return RunModalDialog(instance, *t, parent, proc, param, {});
}

WINBASEAPI INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND parent,
                                                  DLGPROC proc, LPARAM param) {
  platform::DialogTemplate t;
  if (!ParseDialogTemplate(dialog, &t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return RunModalDialog(instance, t, parent, proc, param, {});
}

WINBASEAPI BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  if (!CheckWindow(dialog)) return FALSE;
  DialogInfo* info = DialogInfoOf(dialog);
  if (!info) {
    SetLastError(ERROR_WINDOW_NOT_DIALOG);
    return FALSE;
  }
  // The window isn't destroyed here: a modal loop does that once it sees the flag, while a
  // modeless dialog is merely hidden.
  info->result = result;
  info->ended = true;
  // Taken out of info before EnableWindow runs handlers; clearing the field keeps a second
  // EndDialog from enabling the owner again.
  HWND disabled = info->disabledOwner;
  info->disabledOwner = nullptr;
  HWND owner = GetWindow(dialog, GW_OWNER);
  // The owner is enabled before the dialog is hidden, so that it can take the activation.
  if (disabled) EnableWindow(disabled, TRUE);
  // The focus comes back to the dialog itself, which is then hidden; activation goes to the owner.
  if (IsChild(dialog, GetFocus())) SetFocus(dialog);
  SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  // Only an active dialog passes activation on; otherwise the owner would jump in front of the
  // window the user is working in.
  if (dialog == GetActiveWindow() && owner) SetForegroundWindow(owner);
  PostMessageW(dialog, WM_NULL, 0, 0);  // wakes the modal loop
  return TRUE;
}
