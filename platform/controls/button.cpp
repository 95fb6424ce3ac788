// button.cpp - push buttons, check boxes, radio buttons and group boxes.
#include "controls/control_common.h"

namespace platform::controls {
namespace {

// Runs the window procedure of the Button class, where the type bits of the style decide how a
// button reacts. Mouse and Space input goes through Press and Release, which send the button its
// own BM_SETSTATE and BM_SETCHECK messages, so a subclass sees them too, and then report
// BN_CLICKED to the parent. State hangs on the window and can vanish while a message or
// notification runs, so later steps test the window or look the state up again. Owner-drawn
// buttons are drawn by their parent; the other kinds just ask it for colours.
struct ButtonState : user::WindowExtension {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool tracking = false;  // a mouse press is in progress
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
  FontSlot font;
};

// The mask drops flag bits such as BS_NOTIFY, so the result can be compared directly with the BS_
// type constants.
UINT TypeOf(HWND button) { return StyleOf(button) & BS_TYPEMASK; }

bool IsCheckable(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
         type == BS_3STATE || type == BS_AUTO3STATE;
}

bool IsRadio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

LRESULT DialogCode(UINT type) {
  switch (type) {
    case BS_PUSHBUTTON:
    case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

// Checking an automatic radio button unchecks the other automatic ones of its group.
void UncheckGroup(HWND button) {
  // Groups are defined among the children of a dialog, so a button without WS_CHILD has no
  // siblings to walk.
  if (!(StyleOf(button) & WS_CHILD)) return;
  HWND parent = GetParent(button);
  HWND sibling = button;
  // GetNextDlgGroupItem wraps around the group, so coming back to the starting button ends the
  // loop. Sending BST_UNCHECKED does not start another walk, because SetCheck calls UncheckGroup
  // just for BST_CHECKED.
  do {
    if (sibling != button && TypeOf(sibling) == BS_AUTORADIOBUTTON)
      SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    sibling = GetNextDlgGroupItem(parent, sibling, FALSE);
  } while (sibling && sibling != button);
}

LRESULT SetCheck(HWND button, WPARAM state) {
  UINT type = TypeOf(button);
  if (!IsCheckable(type)) return 0;
  // The clamp keeps the value in the range of the type: 2 sent to a check box becomes 1 (checked),
  // while a three-state box keeps it as indeterminate.
  UINT maximum = (type == BS_3STATE || type == BS_AUTO3STATE) ? BST_INDETERMINATE : BST_CHECKED;
  UINT value = std::min<UINT>(static_cast<UINT>(state), maximum);
  auto* st = ControlData<ButtonState>(button);
  if (st->check != value) {
    st->check = value;
    InvalidateRect(button, nullptr, FALSE);
  }
  // This runs even when the check did not change, so the tab stop is brought back in line with the
  // check on each BM_SETCHECK.
  if (IsRadio(type)) {
    // A checked radio button is where Tab lands in its group.
    DWORD style = StyleOf(button);
    DWORD wanted = value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
    if (wanted != style) SetWindowLongW(button, GWL_STYLE, static_cast<LONG>(wanted));
  }
  if (type == BS_AUTORADIOBUTTON && value == BST_CHECKED) UncheckGroup(button);
  return 0;
}

// A mouse press passes capture as true and starts tracking; a Space press passes false, so its end
// is recognised by the pushed flag instead.
void Press(HWND button, bool capture) {
  if (capture) {
    SetCapture(button);
    if (auto* st = ControlData<ButtonState>(button)) st->tracking = true;
  }
  SetFocus(button);
  SendMessageW(button, BM_SETSTATE, TRUE, 0);
}

void Release(HWND button, bool inside) {
  auto* st = ControlData<ButtonState>(button);
  if (!st) return;
  // BM_SETSTATE below clears the pushed flag, so it has to be read first. A press that was
  // cancelled earlier finds it false and makes no click.
  bool wasPushed = st->pushed;
  // Tracking ends before ReleaseCapture, so the WM_CAPTURECHANGED it causes is not taken for a
  // cancelled press.
  st->tracking = false;
  SendMessageW(button, BM_SETSTATE, FALSE, 0);
  if (GetCapture() == button) ReleaseCapture();
  if (!IsWindow(button) || !wasPushed || !inside) return;
  // Automatic kinds change their check before BN_CLICKED goes out, so the parent's handler already
  // reads the new value.
  switch (TypeOf(button)) {
    case BS_AUTOCHECKBOX:
      SendMessageW(button, BM_SETCHECK, ControlData<ButtonState>(button)->check ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Steps through the states in a circle: 0 unchecked, 1 checked, 2 indeterminate, then (2 +
      // 1) % 3 = 0 again.
      SendMessageW(button, BM_SETCHECK, (ControlData<ButtonState>(button)->check + 1) % 3, 0);
      break;
    default:
      break;
  }
  if (IsWindow(button)) Notify(button, BN_CLICKED);
}

void DrawOwnerButton(HWND button, HDC dc, const RECT& rect, UINT action) {
  auto* st = ControlData<ButtonState>(button);
  UINT state = (st->pushed ? ODS_SELECTED : 0) | (st->focused ? ODS_FOCUS : 0) |
               (IsWindowEnabled(button) ? 0 : ODS_DISABLED);
  DrawItem(OwnerOf(button), {ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID(button)), 0, action, state, button, dc, rect, 0});
}

LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  UINT type = TypeOf(button);
  auto* st = ControlData<ButtonState>(button);
  if (!st) return DefWindowProcW(button, message, wParam, lParam);
  LRESULT result;
  if (st->font.Handle(button, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_GETDLGCODE:
      return DialogCode(type);
    case WM_ENABLE:
    case WM_SETTEXT: {
      // Default processing comes first so that the repaint uses the new text or enabled state.
      LRESULT answer = DefWindowProcW(button, message, wParam, lParam);
      InvalidateRect(button, nullptr, TRUE);
      return answer;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(button, type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW ? WM_CTLCOLORBTN
                                                                                             : WM_CTLCOLORSTATIC,
            [&](HDC dc, const RECT& r) {
              if (type == BS_OWNERDRAW) DrawOwnerButton(button, dc, r, ODA_DRAWENTIRE);
            });
      return 0;
    case WM_NCHITTEST:
      // A group box lets the mouse through, so the controls it surrounds still get their clicks.
      return type == BS_GROUPBOX ? HTTRANSPARENT : DefWindowProcW(button, message, wParam, lParam);
    case WM_LBUTTONDBLCLK:
      // These kinds report a double click. The others fall through and treat it as a new press, so
      // two quick clicks on a check box toggle it twice.
      if ((StyleOf(button) & BS_NOTIFY) || type == BS_RADIOBUTTON || type == BS_USERBUTTON || type == BS_OWNERDRAW) {
        Notify(button, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      Press(button, true);
      return 0;
    case WM_LBUTTONUP: {
      if (!st->tracking) return 0;
      RECT client;
      GetClientRect(button, &client);
      Release(button, PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && type != BS_GROUPBOX) Press(button, false);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && st->pushed) Release(button, true);
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window cancels the press: the button pops up, and a later
      // WM_LBUTTONUP finds tracking off and does nothing.
      if (st->tracking && reinterpret_cast<HWND>(lParam) != button) {
        st->tracking = false;
        SendMessageW(button, BM_SETSTATE, FALSE, 0);
      }
      return 0;
    case WM_SETFOCUS:
      st->focused = true;
      InvalidateRect(button, nullptr, FALSE);
      if (StyleOf(button) & BS_NOTIFY) Notify(button, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      st->focused = false;
      // Releasing the capture brings WM_CAPTURECHANGED, which clears the tracking and pushed flags
      // without a click.
      if (st->tracking && GetCapture() == button) ReleaseCapture();
      InvalidateRect(button, nullptr, FALSE);
      if (IsWindow(button) && (StyleOf(button) & BS_NOTIFY)) Notify(button, BN_KILLFOCUS);
      return 0;
    case BM_SETSTYLE:
      user::ChangeStyle(button, static_cast<DWORD>(wParam) & BS_TYPEMASK, BS_TYPEMASK);
      if (lParam) InvalidateRect(button, nullptr, TRUE);
      return 0;
    case BM_CLICK:
      if (!IsWindowEnabled(button)) return 0;  // a disabled button cannot be clicked
      // An lParam of 0 means the point (0, 0), which lies inside a non-empty client area, so
      // Release counts it as a click.
      SendMessageW(button, WM_LBUTTONDOWN, 0, 0);
      if (IsWindow(button)) SendMessageW(button, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_GETCHECK:
      return IsCheckable(type) ? st->check : BST_UNCHECKED;
    case BM_SETCHECK:
      return SetCheck(button, wParam);
    case BM_GETSTATE:
      // The check takes the low two bits and the flags lie above them: checked (1) with focus (8)
      // gives 9.
      return st->check | (st->pushed ? BST_PUSHED : 0) | (st->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      if (st->pushed != (wParam != 0)) {
        st->pushed = wParam != 0;
        InvalidateRect(button, nullptr, FALSE);
      }
      return 0;
    case BM_SETIMAGE: {
      // There is one image slot for all types. The old handle is returned if its type matches;
      // otherwise the caller gets null.
      HANDLE old = st->imageType == wParam ? st->image : nullptr;
      st->image = reinterpret_cast<HANDLE>(lParam);
      st->imageType = static_cast<UINT>(wParam);
      InvalidateRect(button, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return st->imageType == wParam ? reinterpret_cast<LRESULT>(st->image) : 0;
    default:
      return DefWindowProcW(button, message, wParam, lParam);
  }
}

const user::SystemClassRegistrar kButtonClass({u"Button", ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0,
                                               IDC_ARROW, 0});

}  // namespace
}  // namespace platform::controls
