// message_box.cpp - message boxes: a modal dialog built from the text, icon and buttons asked for.
#include <algorithm>

#include "user/dialog_manager.h"
#include "user/window_manager.h"
#include "win/controls.h"
#include "win/error.h"
#include "win/user.h"

using namespace platform::user;

namespace {

// Turns a message box request into a dialog template, runs it modally and returns the id of the
// button chosen. The exported calls end in Show, which picks the icon, has Layout build the
// template and passes a BoxParams to MessageBoxProc as the dialog's init parameter. ButtonsOf
// decides which buttons a style has for layout, default button and accepted commands alike, so
// these agree. Show has to turn away a style without buttons first, because Layout and
// MessageBoxProc both compute the index of the last button.
constexpr int kIconId = 20;
constexpr int kTextId = 0xFFFF;

struct ButtonSpec {
  int id;
  const char16_t* text;
};

std::vector<ButtonSpec> ButtonsOf(UINT style) {
  std::vector<ButtonSpec> buttons;
  switch (style & MB_TYPEMASK) {
    case MB_OK: buttons = {{IDOK, u"OK"}}; break;
    case MB_OKCANCEL: buttons = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}}; break;
    case MB_YESNOCANCEL: buttons = {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}}; break;
    case MB_YESNO: buttons = {{IDYES, u"&Yes"}, {IDNO, u"&No"}}; break;
    case MB_RETRYCANCEL: buttons = {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}}; break;
    case MB_CANCELTRYCONTINUE:
      buttons = {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}};
      break;
    default: break;
  }
  // An unknown type stays empty even with MB_HELP, so Show can still recognise it as invalid.
  if (!buttons.empty() && (style & MB_HELP)) buttons.push_back({IDHELP, u"Help"});
  return buttons;
}

bool HasButton(UINT style, int id) {
  auto buttons = ButtonsOf(style);
  return std::any_of(buttons.begin(), buttons.end(), [id](auto& b) { return b.id == id; });
}

// What a box answers when it is cancelled: Cancel when it has one, OK for a lone OK button, else the
// answer that does least (No, Abort).
int CancelAnswer(UINT style) {
  // The order decides: OK/Cancel answers IDCANCEL, Yes/No answers IDNO, and Abort/Retry/Ignore
  // reaches the end of the list and answers IDABORT.
  for (int id : {IDCANCEL, IDOK, IDNO, IDABORT})
    if (HasButton(style, id)) return id;
  return IDCANCEL;
}

struct BoxParams {
  UINT style;
  HICON icon;
  HWND owner;
  MSGBOXCALLBACK help;
  DWORD_PTR helpId;
};

INT_PTR CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* params = reinterpret_cast<BoxParams*>(lParam);
      // Kept on the window because later messages such as WM_COMMAND do not carry the parameters.
      SetWindowLongPtrW(box, DWLP_USER, lParam);
      if (params->icon) SendDlgItemMessageW(box, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(params->icon), 0);
      auto buttons = ButtonsOf(params->style);
      size_t chosen = (params->style & MB_DEFMASK) >> 8;
      // MB_DEFBUTTON2 is 0x100, so chosen is 1, the second button. A number beyond the last button
      // falls back to the last; Layout uses the same rule for the button's style.
      int defaultId = buttons[std::min(chosen, buttons.size() - 1)].id;
      SendMessageW(box, DM_SETDEFID, static_cast<WPARAM>(defaultId), 0);
      SetFocus(GetDlgItem(box, defaultId));
      // FALSE tells the dialog code that the focus has been set here and must not be moved to the
      // first control.
      return FALSE;
    }
    case WM_COMMAND: {
      auto* params = reinterpret_cast<BoxParams*>(GetWindowLongPtrW(box, DWLP_USER));
      if (!params) return FALSE;
      int id = LOWORD(wParam);
      if (id == IDHELP) {
        // Help goes to the owner and the box stays open, so it never becomes the box's answer.
        if (params->owner) SendMessageW(params->owner, WM_HELP, 0, 0);
        return TRUE;
      }
      // Escape and the close box: Cancel when there is one, OK when OK stands alone, else nothing.
      if (id == IDCANCEL && !HasButton(params->style, IDCANCEL)) {
        if ((params->style & MB_TYPEMASK) == MB_OK) EndDialog(box, IDOK);
        return TRUE;
      }
      // Commands from anything but one of the box's own buttons are swallowed without closing it.
      if (HasButton(params->style, id)) EndDialog(box, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

HICON IconOf(UINT style, HINSTANCE instance, LPCWSTR userIcon) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return LoadIconW(nullptr, IDI_HAND);
    case MB_ICONQUESTION: return LoadIconW(nullptr, IDI_QUESTION);
    case MB_ICONEXCLAMATION: return LoadIconW(nullptr, IDI_EXCLAMATION);
    case MB_ICONASTERISK: return LoadIconW(nullptr, IDI_ASTERISK);
    case MB_USERICON: return userIcon ? LoadIconW(instance, userIcon) : nullptr;
    default: return nullptr;
  }
}

// Lays the box out in dialog units of the system font (2 pixels each way).
platform::DialogTemplate Layout(const std::u16string& caption, const std::u16string& message, UINT style, bool icon) {
  // Sizes the text by its longest line, with \r not counted: "Save\r\nnow" has 2 lines and a
  // longest of 4.
  int lines = 1, longest = 0, current = 0;
  for (char16_t c : message) {
    if (c == u'\n') {
      ++lines;
      current = 0;
    } else if (c != u'\r') {
      longest = std::max(longest, ++current);
    }
  }
  auto buttons = ButtonsOf(style);
  // Allows 3.5 units a character, so 20 characters need 70 units; short texts get at least 20.
  short textWidth = static_cast<short>(std::max(longest * 7 / 2, 20));
  short textHeight = static_cast<short>(lines * 8);
  // With an icon the text starts at 26: a margin of 5, the icon's 16 and a gap of 5.
  short left = icon ? 26 : 5;
  // Buttons are 37 wide and 4 apart, hence a step of 41 with no gap after the last: two buttons
  // take 78.
  short buttonRow = static_cast<short>(buttons.size() * 41 - 4);
  // The wider of text and button row sets the width. For OK/Cancel without an icon and 20
  // characters, that is max(75, 78) + 10 = 88, and the row then starts at x = 5.
  short width = static_cast<short>(std::max<int>(left + textWidth, buttonRow) + 10);
  short top = static_cast<short>(std::max<int>(textHeight, icon ? 16 : 0) + 12);
  platform::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.cx = width;
  t.cy = static_cast<short>(top + 19);
  t.caption = caption;
  if (icon) t.controls.push_back({u"Static", kIconId, u"", SS_ICON | WS_VISIBLE, 5, 5, 16, 16});
  t.controls.push_back({u"Static", kTextId, message, SS_LEFT | SS_NOPREFIX | WS_VISIBLE, left, 5, textWidth, textHeight});
  short x = static_cast<short>((width - buttonRow) / 2);
  for (size_t i = 0; i < buttons.size(); ++i) {
    DWORD kind = i == std::min<size_t>((style & MB_DEFMASK) >> 8, buttons.size() - 1) ? BS_DEFPUSHBUTTON
                                                                                       : BS_PUSHBUTTON;
    auto style = static_cast<DWORD>(kind | WS_TABSTOP | WS_VISIBLE | (i == 0 ? WS_GROUP : 0));
    t.controls.push_back({u"Button", buttons[i].id, buttons[i].text, style, static_cast<short>(x + i * 41), top, 37, 14});
  }
  return t;
}

int Show(HWND owner, HINSTANCE instance, const std::u16string& text, const std::u16string& caption, UINT style,
         LPCWSTR userIcon, MSGBOXCALLBACK help, DWORD_PTR helpId) {
  if (ButtonsOf(style).empty()) {
    SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return 0;
  }
  if (owner && !CheckWindow(owner)) return 0;
  HICON icon = IconOf(style, instance, userIcon);
  // The dialog holds a pointer to this local, so it must stay in place until RunModalDialog
  // returns.
  BoxParams params{style, icon, owner, help, helpId};
  // A task-modal box without an owner disables every top-level window of the thread while it is up.
  std::vector<HWND> disabled;
  if (!owner && (style & MB_MODEMASK) == MB_TASKMODAL) {
    for (HWND w : ChildrenOf(DesktopHandle()))
      if (GetWindowThreadProcessId(w, nullptr) == platform::CurrentThreadId() && IsWindowEnabled(w)) {
        EnableWindow(w, FALSE);
        disabled.push_back(w);
      }
  }
  ModalDescription description;
  description.kind = platform::ModalKind::MessageBox;
  description.text = text;
  // Captures the style by value, so it does not depend on this frame. Unlike Escape, it also
  // closes a Yes/No box, with IDNO.
  description.cancel = [style](HWND box) { EndDialog(box, CancelAnswer(style)); };
  INT_PTR answer = RunModalDialog(nullptr, Layout(caption.empty() ? u"Error" : caption, text, style, icon != nullptr),
                                  owner, MessageBoxProc, reinterpret_cast<LPARAM>(&params), std::move(description));
  for (HWND w : disabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  // A negative result from the dialog is reported as 0, the failure value of a message box.
  return answer < 0 ? 0 : static_cast<int>(answer);
}

}  // namespace

namespace platform::user {

std::u16string TextOrResourceString(HINSTANCE instance, LPCWSTR value) {
  if (!value) return {};
  if (!IS_INTRESOURCE(value)) return value;
  const WCHAR* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself. That text
  // need not end in a null, so the string is built from the returned length.
  int length = LoadStringW(instance, static_cast<UINT>(reinterpret_cast<uintptr_t>(value)),
                           reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::u16string(text, static_cast<size_t>(length)) : std::u16string();
}

}  // namespace platform::user

WINBASEAPI int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return Show(owner, nullptr, text ? text : u"", caption ? caption : u"Error", type, nullptr, nullptr, 0);
}

WINBASEAPI int WINAPI MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD) {
  return MessageBoxW(owner, text, caption, type);
}

WINBASEAPI int WINAPI MessageBoxIndirectW(LPCMSGBOXPARAMSW params) {
  if (!params || params->cbSize != sizeof(MSGBOXPARAMSW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string caption = TextOrResourceString(params->hInstance, params->lpszCaption);
  // A null caption becomes "Error" here; a caption that resolves to an empty string gets the same
  // title in Show.
  return Show(params->hwndOwner, params->hInstance, TextOrResourceString(params->hInstance, params->lpszText),
              params->lpszCaption ? caption : u"Error", params->dwStyle, params->lpszIcon,
              params->lpfnMsgBoxCallback, params->dwContextHelpId);
}
