// list_input.cpp - what a person does with a list view: clicks with and without Shift and Control, double
// clicks, drags, keys and scrolling.
#include <algorithm>
#include <cstdlib>

#include "commctrl/list_view.h"
#include "user/input_state.h"

namespace platform::commctrl::list {
namespace {

using user::StyleOf;

// Turns mouse, key and scroll messages into changes of selection, focus and scroll position, and
// tells the parent about them. ButtonDown stores the press in st->press; MouseMove turns it into a
// drag or ButtonUp into a click, and whichever comes first clears it. Items change through
// ChangeState and SelectOnly, and positions come from HitTest through Hit. Notifications run the
// parent's code, so indexes are checked again after them where they are still needed.
int Hit(ListState& st, POINT at, UINT* flags, int* subItem = nullptr) {
  LVHITTESTINFO hit{};
  hit.pt = at;
  int index = HitTest(st, &hit, subItem != nullptr);
  *flags = hit.flags;
  if (subItem) *subItem = hit.iSubItem;
  return index;
}

// State image 2 is the ticked box and 1 the empty one, kept in the state from bit 12 up: 0x2000
// reads as 2 and becomes 0x1000. An item without a state image gets 2. The index must be valid.
void ToggleCheck(const std::shared_ptr<ListState>& st, int index) {
  UINT image = (At(*st, index)->state & LVIS_STATEIMAGEMASK) >> 12;
  ChangeState(st, index, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Also deselects what lies outside the range, so it replaces the selection. The ends may come in
// either order: 5 and 2 select 2 to 5.
void SelectRange(const std::shared_ptr<ListState>& st, int from, int to) {
  int low = std::min(from, to), high = std::max(from, to);
  for (int index = 0; index < Count(*st); ++index)
    ChangeState(st, index, index >= low && index <= high ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

UINT KeyFlags() {
  UINT flags = 0;
  if (user::IsKeyDown(VK_SHIFT)) flags |= LVKF_SHIFT;
  if (user::IsKeyDown(VK_CONTROL)) flags |= LVKF_CONTROL;
  if (user::IsKeyDown(VK_MENU)) flags |= LVKF_ALT;
  return flags;
}

void MoveFocus(const std::shared_ptr<ListState>& st, int target) {
  // Callers pass targets that may not exist: -1 when an arrow key finds no neighbour, or when End
  // is pressed in an empty list. The selection then stays as it is.
  if (!Valid(*st, target)) return;
  SelectOnly(st, target);
  EnsureVisible(*st, target, false);
}

}  // namespace

LRESULT NotifyActivate(ListState& st, UINT code, int index, int subItem, POINT at) {
  NMITEMACTIVATE record{};
  record.iItem = index;
  record.iSubItem = subItem;
  record.ptAction = at;
  record.uKeyFlags = KeyFlags();
  // For a click in empty space index is -1, and the item's parameter and states stay 0 in the
  // record.
  if (ListItem* item = At(st, index)) {
    record.lParam = item->param;
    record.uNewState = record.uOldState = item->state;
  }
  return SendNotify(st.window, code, record);
}

void ButtonDown(const std::shared_ptr<ListState>& st, POINT at, UINT button, WPARAM keys) {
  if (st->edit) EndEdit(st, false);
  if (GetFocus() != st->window) SetFocus(st->window);
  UINT flags = 0;
  // No sub-item is asked for here, so in a report without full row selection a press on another
  // column counts as empty space.
  int index = Hit(*st, at, &flags);
  bool multi = !(StyleOf(st->window) & LVS_SINGLESEL);
  // Stored even when no item was hit, so that the release still sends its click; the negative item
  // keeps MouseMove from starting a drag.
  st->press = {index, at, button, false};
  if (index < 0) {
    // A click in empty space lets go of the selection, unless Control adds to it.
    if (!(keys & MK_CONTROL) && multi) ChangeState(st, -1, 0, LVIS_SELECTED);
    else if (!(keys & MK_CONTROL)) {
      int selected = NextItem(st, -1, LVNI_SELECTED);
      if (selected >= 0) ChangeState(st, selected, 0, LVIS_SELECTED);
    }
    return;
  }
  // A click on the check box leaves selection and focus alone.
  if (button == MK_LBUTTON && (flags & LVHT_ONITEMSTATEICON) && (st->extendedStyle & LVS_EX_CHECKBOXES)) {
    ToggleCheck(st, index);
    return;
  }
  bool selected = At(*st, index)->state & LVIS_SELECTED;
  if (multi && (keys & MK_CONTROL) && button == MK_LBUTTON) {
    ChangeState(st, index, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    ChangeState(st, index, LVIS_FOCUSED, LVIS_FOCUSED);
    // The mark is the fixed end of later Shift clicks. The Shift branch below doesn't move it:
    // with the mark at 3, a click on 7 selects 3 to 7 and a further one on 1 selects 1 to 3.
    st->selectionMark = index;
  } else if (multi && (keys & MK_SHIFT) && button == MK_LBUTTON && Valid(*st, st->selectionMark)) {
    SelectRange(st, st->selectionMark, index);
    ChangeState(st, index, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (selected && multi) {
    // Several selected items may be dragged together; a click without a drag selects this one alone.
    st->press.selectOnRelease = button == MK_LBUTTON;
    ChangeState(st, index, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    SelectOnly(st, index);
  }
}

void ButtonUp(const std::shared_ptr<ListState>& st, POINT at, UINT button) {
  if (st->press.button != button) return;
  // Copied and cleared first, so that messages arriving during the notifications below find no
  // press pending.
  auto press = st->press;
  st->press = {};
  if (press.selectOnRelease) SelectOnly(st, press.item);
  UINT flags = 0;
  int subItem = 0;
  int index = Hit(*st, at, &flags, &subItem);
  if (button == MK_RBUTTON) {
    // A nonzero answer from the parent suppresses the context menu. The parent may also have
    // destroyed the list while handling the click, hence the window check.
    if (NotifyActivate(*st, NM_RCLICK, index, subItem, at) == 0 && IsWindow(st->window)) {
      POINT screen = at;
      ClientToScreen(st->window, &screen);
      SendMessageW(st->window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(st->window), MAKELPARAM(screen.x, screen.y));
    }
    return;
  }
  NotifyActivate(*st, NM_CLICK, index, subItem, at);
}

void MouseMove(const std::shared_ptr<ListState>& st, POINT at, WPARAM keys) {
  auto press = st->press;
  if (press.item < 0 || !(keys & press.button)) return;
  // Both distances must stay within the limits for the press to remain a click: with a limit of 4,
  // a move of 5 in one direction is a drag.
  if (std::abs(at.x - press.at.x) <= GetSystemMetrics(SM_CXDRAG) &&
      std::abs(at.y - press.at.y) <= GetSystemMetrics(SM_CYDRAG))
    return;
  // Clearing the press gives one drag notice per press and drops selectOnRelease, so the dragged
  // selection stays whole.
  st->press = {};
  if (!Valid(*st, press.item)) return;
  NotifyList(*st, press.button == MK_LBUTTON ? LVN_BEGINDRAG : LVN_BEGINRDRAG, press.item, 0, 0, 0, 0, press.at);
}

void DoubleClick(const std::shared_ptr<ListState>& st, POINT at, UINT button) {
  st->press = {};
  UINT flags = 0;
  int subItem = 0;
  int index = Hit(*st, at, &flags, &subItem);
  if (button == MK_RBUTTON) {
    NotifyActivate(*st, NM_RDBLCLK, index, subItem, at);
    return;
  }
  NotifyActivate(*st, NM_DBLCLK, index, subItem, at);
  // The parent may have removed items while handling the double click, so the index is checked
  // again before activation.
  if (index >= 0 && Valid(*st, index)) NotifyActivate(*st, LVN_ITEMACTIVATE, index, subItem, at);
}

void KeyDown(const std::shared_ptr<ListState>& st, WPARAM key) {
  NMLVKEYDOWN record{};
  record.wVKey = static_cast<WORD>(key);
  SendNotify(st->window, LVN_KEYDOWN, record);
  // Read after LVN_KEYDOWN has been sent, because the parent may move the focus while handling it.
  int focused = NextItem(st, -1, LVNI_FOCUSED);
  DWORD view = View(st->window);
  switch (key) {
    case VK_RETURN:
      SendSimpleNotify(st->window, NM_RETURN);
      // Enter activates the focused item only while it is selected too; Control with a click can
      // leave the focus on an unselected one.
      if (focused >= 0 && Valid(*st, focused) && (At(*st, focused)->state & LVIS_SELECTED))
        NotifyActivate(*st, LVN_ITEMACTIVATE, focused, 0, {});
      return;
    case VK_SPACE:
      if (focused < 0) return;
      if (st->extendedStyle & LVS_EX_CHECKBOXES)
        ToggleCheck(st, focused);
      else
        ChangeState(st, focused, LVIS_SELECTED, LVIS_SELECTED);
      return;
    case VK_HOME: MoveFocus(st, 0); return;
    case VK_END: MoveFocus(st, Count(*st) - 1); return;
    case VK_PRIOR:
    case VK_NEXT: {
      int page = RowsPerPage(*st);
      int target = focused < 0 ? 0 : focused + (key == VK_NEXT ? page : -page);
      MoveFocus(st, std::clamp(target, 0, Count(*st) - 1));
      return;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT: {
      if (focused < 0) {
        MoveFocus(st, 0);
        return;
      }
      UINT direction = key == VK_UP ? LVNI_ABOVE : key == VK_DOWN ? LVNI_BELOW : key == VK_LEFT ? LVNI_TOLEFT : LVNI_TORIGHT;
      // In the report Left and Right scroll sideways, as rows have no neighbours in those
      // directions.
      if (view == LVS_REPORT && (key == VK_LEFT || key == VK_RIGHT)) {
        Scroll(st, false, key == VK_LEFT ? SB_LINELEFT : SB_LINERIGHT);
        return;
      }
      MoveFocus(st, NextItem(st, focused, direction));
      return;
    }
    case 'A':
      if (user::IsKeyDown(VK_CONTROL) && !(StyleOf(st->window) & LVS_SINGLESEL))
        ChangeState(st, -1, LVIS_SELECTED, LVIS_SELECTED);
      return;
    default:
      return;
  }
}

void Scroll(const std::shared_ptr<ListState>& st, bool vertical, WPARAM request) {
  if (!vertical) {
    // The list view moves by a whole column of items, the others by 8 pixels; a page is eight such
    // steps, 64 pixels in the report.
    int step = View(st->window) == LVS_LIST ? st->listColumnWidth : 8;
    switch (LOWORD(request)) {
      case SB_LINELEFT: st->scrollX -= step; break;
      case SB_LINERIGHT: st->scrollX += step; break;
      case SB_PAGELEFT: st->scrollX -= 8 * step; break;
      case SB_PAGERIGHT: st->scrollX += 8 * step; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: st->scrollX = static_cast<SHORT>(HIWORD(request)); break;
      case SB_LEFT: st->scrollX = 0; break;
      default: break;
    }
    // A step left from 5 gives -3 and is cut to 0. The header is laid out afterwards because its
    // position is derived from scrollX.
    st->scrollX = std::max(0, st->scrollX);
    LayoutHeader(*st);
    UpdateScrollBars(*st);
    Refresh(*st);
    return;
  }
  // The requests below may overshoot at either end, such as top - 1 at the first row or Count for
  // the bottom; ScrollRows brings them back into range.
  int page = RowsPerPage(*st);
  switch (LOWORD(request)) {
    case SB_LINEUP: ScrollRows(*st, st->top - 1); break;
    case SB_LINEDOWN: ScrollRows(*st, st->top + 1); break;
    case SB_PAGEUP: ScrollRows(*st, st->top - page); break;
    case SB_PAGEDOWN: ScrollRows(*st, st->top + page); break;
    case SB_TOP: ScrollRows(*st, 0); break;
    case SB_BOTTOM: ScrollRows(*st, Count(*st)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollRows(*st, static_cast<SHORT>(HIWORD(request))); break;
    default: break;
  }
}

}  // namespace platform::commctrl::list
