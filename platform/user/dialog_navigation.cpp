// dialog_navigation.cpp - keyboard handling of dialogs: Tab, arrows, Enter, Escape and mnemonics.
#include <algorithm>

#include "user/dialog_manager.h"
#include "user/window_internal.h"
#include "win/controls.h"
#include "win/error.h"
#include "win/text.h"
#include "win/user.h"

using namespace platform::user;

namespace {

// Turns keyboard messages into dialog actions and finds the control that Tab or an arrow key leads
// to. IsDialogMessageW is the entry: it hands key-down messages to HandleKey and characters to
// HandleMnemonic, and translates and dispatches whatever they leave. WM_GETDLGCODE lets the
// focused control keep keys for itself. Tab, and arrows that don't land on a radio button, go to
// the dialog as WM_NEXTDLGCTL, so focus and default button change together there. Nothing is
// stored between calls; the order is read from the window tree again each time.
bool IsUsable(HWND control) {
  DWORD style = StyleOf(control);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The controls of a dialog in tab order; a visible, enabled child with WS_EX_CONTROLPARENT contributes its own
// controls instead of itself.
void CollectTabOrder(HWND parent, std::vector<HWND>* out) {
  for (HWND child : ChildrenOf(parent)) {
    // A hidden or disabled container is added as itself, so its children drop out of the order and
    // the container later fails IsUsable.
    if ((ExStyleOf(child) & WS_EX_CONTROLPARENT) && IsUsable(child))
      CollectTabOrder(child, out);
    else
      out->push_back(child);
  }
}

// Moves through a list cyclically from a start position, returning the first control the test accepts.
template <typename Test>
HWND Cycle(const std::vector<HWND>& list, long from, bool backwards, Test accept) {
  long n = static_cast<long>(list.size());
  // The last step, n, comes back to the start, so the start control is tested after the others. An
  // empty list never reaches the modulo.
  for (long step = 1; step <= n; ++step) {
    // The second modulo lifts negative remainders: with n = 4, going back from 0 gives (-1 + 4) %
    // 4 = 3. A start of -1 going forwards gives 0.
    long i = ((from + (backwards ? -step : step)) % n + n) % n;
    if (accept(list[static_cast<size_t>(i)])) return list[static_cast<size_t>(i)];
  }
  return nullptr;
}

// The mnemonic of a label: the character after a single '&'.
char16_t MnemonicOf(const std::u16string& label) {
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != u'&') continue;
    if (label[i + 1] != u'&') return label[i + 1];
    // Steps over the second half of "&&", which stands for a plain ampersand: "A && &B" yields
    // 'B'.
    ++i;
  }
  return 0;
}

// Alt+letter, or a letter where the focused control takes no characters: the control whose label has that
// mnemonic is clicked, or the control after a labelling static gets the focus.
bool HandleMnemonic(HWND dialog, HWND from, WPARAM character) {
  std::vector<HWND> order;
  CollectTabOrder(dialog, &order);
  if (order.empty()) return false;
  auto start = std::find(order.begin(), order.end(), from);
  // When the message went to a window outside the order, such as the dialog itself, -1 makes the
  // search begin at the first control.
  long at = start == order.end() ? -1 : static_cast<long>(start - order.begin());
  char16_t wanted = text::ToUpper(static_cast<char16_t>(character));
  HWND hit = Cycle(order, at, false, [&](HWND w) {
    if (!IsUsable(w)) return false;
    UINT code = static_cast<UINT>(SendMessageW(w, WM_GETDLGCODE, 0, 0));
    // Other controls are passed over because their text is content: an '&' typed into an edit
    // field is no mnemonic.
    if (!(code & (DLGC_BUTTON | DLGC_STATIC))) return false;
    char16_t mnemonic = MnemonicOf(TextOf(w));
    return mnemonic && text::ToUpper(mnemonic) == wanted;
  });
  if (!hit) return false;
  UINT code = static_cast<UINT>(SendMessageW(hit, WM_GETDLGCODE, 0, 0));
  if ((code & DLGC_STATIC) || (StyleOf(hit) & BS_TYPEMASK) == BS_GROUPBOX) {
    // The label gets the focus first because the second message steps to the next tab stop counted
    // from the focused window.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hit), TRUE);
    SendMessageW(dialog, WM_NEXTDLGCTL, 0, 0);
  } else {
    SendMessageW(hit, BM_CLICK, 0, 0);
  }
  return true;
}

void PressDefaultButton(HWND dialog) {
  HWND focus = GetFocus();
  // A focused button that shows as default wins over the dialog's stored default id.
  if (IsChild(dialog, focus) && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED), reinterpret_cast<LPARAM>(focus));
    return;
  }
  DWORD answer = static_cast<DWORD>(SendMessageW(dialog, DM_GETDEFID, 0, 0));
  if (HIWORD(answer) == DC_HASDEFID) {
    HWND button = GetDlgItem(dialog, LOWORD(answer));
    // A disabled default button swallows Enter, while an id without a control still sends its
    // command, with a null handle.
    if (!button || IsWindowEnabled(button))
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(LOWORD(answer), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return;
  }
  SendMessageW(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

// A key the dialog manager takes; false when the control gets it.
bool HandleKey(HWND dialog, MSG* msg) {
  // The message goes along so that a control can decide key by key.
  UINT code = static_cast<UINT>(SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
  if (code & DLGC_WANTMESSAGE) return false;
  switch (msg->wParam) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return false;
      // The high bit of GetKeyState means Shift is down; wParam 1 then asks for the previous
      // control.
      SendMessageW(dialog, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
      return true;
    case VK_RIGHT:
    case VK_DOWN:
    case VK_LEFT:
    case VK_UP: {
      if (code & DLGC_WANTARROWS) return false;
      bool previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
      HWND next = GetNextDlgGroupItem(dialog, msg->hwnd, previous);
      // The answer must be exactly these two flags; a control that reports more takes the plain
      // focus move below.
      if (next && SendMessageW(next, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) ==
                      (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
        // Moving onto an automatic radio button checks it.
        SetFocus(next);
        if ((StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON && SendMessageW(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
          SendMessageW(next, BM_CLICK, 1, 0);
      } else {
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), 1);
      }
      return true;
    }
    case VK_CANCEL:
    case VK_ESCAPE:
      SendMessageW(dialog, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return true;
    case VK_EXECUTE:
    case VK_RETURN:
      PressDefaultButton(dialog);
      return true;
    default:
      return false;
  }
}

}  // namespace

WINBASEAPI BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog) || IsRoot(dialog)) return FALSE;
  // Messages for other windows are refused, so the caller's loop has to dispatch them itself.
  if (dialog != msg->hwnd && !IsChild(dialog, msg->hwnd)) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
      if (HandleKey(dialog, msg)) return TRUE;
      break;
    case WM_CHAR: {
      UINT code =
          static_cast<UINT>(SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
      // A control that takes characters gets them as typing; only elsewhere does a bare letter act
      // as a mnemonic.
      if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) break;
      if (msg->wParam == u'\t' && (code & DLGC_WANTTAB)) break;
      if (HandleMnemonic(dialog, msg->hwnd, msg->wParam)) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      if (HandleMnemonic(dialog, msg->hwnd, msg->wParam)) return TRUE;
      break;
    default:
      break;
  }
  // A message not taken above is delivered here, and TRUE tells the caller not to dispatch it a
  // second time.
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

WINBASEAPI HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!CheckWindow(dialog)) return nullptr;
  if (control && control != dialog && !IsChild(dialog, control)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<HWND> order;
  CollectTabOrder(dialog, &order);
  if (order.empty()) return nullptr;
  auto it = std::find(order.begin(), order.end(), control);
  long from = it == order.end() ? (previous ? 0 : -1) : static_cast<long>(it - order.begin());
  // Without a known start, going backwards begins one past the end: with three controls, 3 leads
  // to index 2 first.
  if (it == order.end() && previous) from = static_cast<long>(order.size());
  HWND found = Cycle(order, from, previous, [](HWND w) { return (StyleOf(w) & WS_TABSTOP) && IsUsable(w); });
  // With no usable tab stop the caller gets its own control back, which may be null.
  return found ? found : control;
}

WINBASEAPI HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!CheckWindow(dialog)) return nullptr;
  // Groups are sought among the siblings under one parent; unlike the tab order, this doesn't
  // descend into containers.
  std::vector<HWND> siblings = ChildrenOf(control ? ParentOf(control) : dialog);
  if (control && control != dialog && !IsChild(dialog, control)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (siblings.empty()) return nullptr;
  if (!control || control == dialog) control = siblings.front();
  auto it = std::find(siblings.begin(), siblings.end(), control);
  if (it == siblings.end()) return nullptr;
  // The group runs from the nearest WS_GROUP control at or before this one to the next WS_GROUP control.
  auto begin = it;
  while (begin != siblings.begin() && !(StyleOf(*begin) & WS_GROUP)) --begin;
  // Starts after the control so that its own WS_GROUP doesn't end the group. For A(group) B C
  // D(group) and control C, the group is A B C, and the next item wraps to A.
  auto end = it + 1;
  while (end != siblings.end() && !(StyleOf(*end) & WS_GROUP)) ++end;
  std::vector<HWND> group(begin, end);
  long at = static_cast<long>(it - begin);
  HWND found = Cycle(group, at, previous != FALSE, [&](HWND w) { return w != control && IsUsable(w); });
  return found ? found : control;
}
