// listbox.cpp - list boxes: single, multiple and extended selection, sorted rows, owner-drawn rows.
#include <algorithm>

#include "controls/control_common.h"
#include "controls/list_model.h"
#include "user/input_state.h"
#include "user/metrics.h"
#include "win/text.h"

namespace platform::controls {
namespace {

// Worked out from the window style on each call and not stored, so a changed style counts from the
// next message on. In a None list the keyboard still moves the caret, but nothing gets selected.
enum class Selection { Single, Multiple, Extended, None };

// One per list box, fetched with ControlData at the start of each message. A message sent to the
// owner can destroy the list or change its rows, so code that goes on afterwards must fetch the
// pointer again and stop if it is null.
struct ListBoxState : user::WindowExtension {
  ListModel model;
  // -1 means no selection. Multiple and extended lists keep their selection in each row's selected
  // flag instead.
  int current = -1;  // the selected row of a single-selection list
  int caret = 0;     // the row with the focus rectangle
  int anchor = -1;   // where an extended selection with Shift starts
  // Index of the row drawn at y = 0. RowRect and RowAt both measure from here, so scrolling means
  // changing this number and repainting.
  int top = 0;
  // Used for each row whose own height is 0, and for estimating how many rows fit in the client
  // area.
  UINT itemHeight = user::kItemHeight;
  int horizontalExtent = 0;
  int columnWidth = 0;
  LCID locale = LOCALE_USER_DEFAULT;
  // Cleared and set by WM_SETREDRAW. While it is false, Refresh does nothing.
  bool redraw = true;
  // True from a press on a row until the button is released, which is when the owner hears of the
  // change.
  bool tracking = false;
  FontSlot font;
};

// The order of the tests decides when styles are combined: LBS_NOSEL beats the others, and a list
// with both LBS_EXTENDEDSEL and LBS_MULTIPLESEL counts as Extended.
Selection SelectionOf(HWND list) {
  DWORD style = StyleOf(list);
  if (style & LBS_NOSEL) return Selection::None;
  if (style & LBS_EXTENDEDSEL) return Selection::Extended;
  if (style & LBS_MULTIPLESEL) return Selection::Multiple;
  return Selection::Single;
}

bool IsMulti(HWND list) {
  auto s = SelectionOf(list);
  return s == Selection::Multiple || s == Selection::Extended;
}

bool IsVariable(HWND list) { return (StyleOf(list) & LBS_OWNERDRAWVARIABLE) != 0; }

// Bundles the owner, the list, the control type and the control id for model calls that may have
// to ask or tell the owner something.
ListOwner ListOwnerFor(HWND list) {
  return {OwnerOf(list), list, ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(list))};
}

// Asks for a repaint of the whole list, unless redrawing is off through WM_SETREDRAW or
// LBS_NOREDRAW. Methods that change rows, selection or scroll position call this after the change.
void Refresh(HWND list, ListBoxState* st) {
  if (!st->redraw) return;
  {
    // A list filled row by row asks once: while a paint of the whole list and its background is still due,
    // asking again would change nothing.
    user::Lock lock(user::Mutex());
    if (const user::Window* w = user::FindQuiet(list)) {
      if (w->style & LBS_NOREDRAW) return;
      RECT area{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
      // The pending area must equal the full client area: for a client of 100 by 60 that is {0, 0,
      // 100, 60}. A smaller pending area, or one without an erase, still leads to a new request.
      if (w->needsPaint && w->needsErase && EqualRect(&w->update, &area)) return;
    }
  }
  // The block above has ended, so the window manager's lock is already released when this call is
  // made.
  InvalidateRect(list, nullptr, TRUE);
}

// A stored height of 0 means the row has none of its own. An invalid index also gets the default,
// which lets RowRect answer for row 0 of an empty list.
UINT RowHeight(const ListBoxState* st, int index) {
  if (st->model.Valid(index) && st->model.Row(index).height) return st->model.Row(index).height;
  return st->itemHeight;
}

// Counts whole rows at the default height, even when rows differ in height: a client 50 high with
// rows of 16 gives 3. The result is at least 1 so that paging still moves, and the divisor is at
// least 1 because LB_SETITEMHEIGHT accepts 0.
int VisibleRows(HWND list, const ListBoxState* st) {
  RECT client;
  GetClientRect(list, &client);
  return std::max(1, static_cast<int>((client.bottom - client.top) / std::max<UINT>(st->itemHeight, 1)));
}

// Scrolls as little as possible to bring the row into view. With top 0 and 5 visible rows, index 7
// gives top 3, so rows 3 to 7 show. It changes only top; the caller must refresh.
void ShowRow(HWND list, ListBoxState* st, int index) {
  if (index < 0) return;
  int visible = VisibleRows(list, st);
  if (index < st->top) st->top = index;
  if (index >= st->top + visible) st->top = index - visible + 1;
}

// Adds up the heights between top and the row. Rows scrolled off above get negative positions:
// with top 2 and rows of 16, row 0 starts at -32.
RECT RowRect(HWND list, const ListBoxState* st, int index) {
  RECT client;
  GetClientRect(list, &client);
  LONG y = 0;
  if (index >= st->top)
    for (int i = st->top; i < index; ++i) y += static_cast<LONG>(RowHeight(st, i));
  else
    for (int i = index; i < st->top; ++i) y -= static_cast<LONG>(RowHeight(st, i));
  return {0, y, client.right, y + static_cast<LONG>(RowHeight(st, index))};
}

// Returns -1 above the client area or below the last row. A boundary belongs to the lower row:
// with rows of 16, y = 15 hits the first and y = 16 the second. The bottom of the client area is
// not checked here.
int RowAt(const ListBoxState* st, int y) {
  if (y < 0) return -1;
  int at = 0;
  for (int i = st->top; i < st->model.Count(); ++i) {
    at += static_cast<int>(RowHeight(st, i));
    if (y < at) return i;
  }
  return -1;
}

// Asks the owner for a height with WM_MEASUREITEM. A negative index sets the list's default
// height, any other index the height of that row. The structure starts with the current default,
// so an owner that leaves it alone keeps that value.
void Measure(HWND list, ListBoxState* st, int index) {
  // A fixed-height list measures once, as row 0.
  MEASUREITEMSTRUCT measure{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(list)), static_cast<UINT>(std::max(index, 0)), 0,
                            st->itemHeight, st->model.Valid(index) ? st->model.Row(index).data : 0};
  RECT client;
  GetClientRect(list, &client);
  measure.itemWidth = static_cast<UINT>(client.right);
  SendMessageW(OwnerOf(list), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  // The owner's handler has run by now, so for a single row the state is fetched again and the
  // index checked before the height is stored.
  if (index < 0)
    st->itemHeight = measure.itemHeight;
  else if (auto* again = ControlData<ListBoxState>(list); again && again->model.Valid(index))
    again->model.Row(index).height = measure.itemHeight;
}

// In a multiple or extended list the index must be valid, because the row is read without a check.
bool IsSelected(const ListBoxState* st, HWND list, int index) {
  return IsMulti(list) ? st->model.Row(index).selected : index == st->current;
}

// Passing -1 matches no row and so clears every flag; the Shift ranges use that before marking
// their rows.
void SelectOnly(ListBoxState* st, int index) {
  for (int i = 0; i < st->model.Count(); ++i) st->model.Row(i).selected = i == index;
}

// Clearing with -1 also answers LB_ERR, although the selection was removed; the caret stays where
// it was. No LBN_SELCHANGE is sent, since the change comes from a message and not from the user.
LRESULT SetCurrent(HWND list, ListBoxState* st, int index) {
  if (IsMulti(list)) return LB_ERR;
  if (index == -1) {
    st->current = -1;
    Refresh(list, st);
    return LB_ERR;
  }
  if (!st->model.Valid(index)) return LB_ERR;
  st->current = index;
  st->caret = index;
  ShowRow(list, st, index);
  Refresh(list, st);
  return index;
}

// Indexes at or after an inserted row move down by one.
void RowInserted(ListBoxState* st, int at) {
  // With row 2 selected, a row inserted at 2 moves the selection to 3, while one inserted at 5
  // leaves it alone.
  if (st->current >= at) ++st->current;
  // The count already includes the new row. Without the test, the first row of an empty list would
  // push the caret from 0 to 1, past the end.
  if (st->caret >= at && st->model.Count() > 1) ++st->caret;
  if (st->anchor >= at) ++st->anchor;
}

// The order matters: the row goes in, the stored indexes shift, a variable-height row is measured,
// and then the list repaints. Measuring needs the row to exist, because its height is stored
// there.
LRESULT AddRow(HWND list, ListBoxState* st, LPARAM value, int at, bool insert) {
  // Rows with strings sort without asking the owner: no message runs while the row goes in.
  bool asksOwner = !insert && st->model.Sorted() && !st->model.HasStrings();
  // An explicit insert keeps the caller's position even in a sorted list. Add chooses the position
  // itself, so it does not get the value of at.
  int index = insert ? st->model.Insert(at, value)
                     : st->model.Add(asksOwner ? ListOwnerFor(list) : ListOwner{}, value);
  if (asksOwner) st = ControlData<ListBoxState>(list);  // WM_COMPAREITEM may have run
  if (!st) return LB_ERR;
  RowInserted(st, index);
  if (IsVariable(list)) {
    Measure(list, st, index);
    st = ControlData<ListBoxState>(list);  // and WM_MEASUREITEM
    if (!st) return index;
  }
  Refresh(list, st);
  return index;
}

LRESULT DeleteRow(HWND list, ListBoxState* st, int index) {
  if (!st->model.Valid(index)) return LB_ERR;
  // Compared before Remove, because the state may be gone or changed once the model has dealt with
  // the owner.
  bool wasCurrent = st->current == index;
  st->model.Remove(ListOwnerFor(list), index);
  st = ControlData<ListBoxState>(list);
  if (!st) return LB_ERR;
  // Deleting the selected row leaves nothing selected. Otherwise the selection follows its row:
  // with row 4 selected, deleting row 2 makes it 3.
  if (wasCurrent)
    st->current = -1;
  else if (st->current > index)
    --st->current;
  if (st->caret > index) --st->caret;
  // Deleting the last of 3 rows with the caret on it brings the caret from 2 to 1. The inner max
  // keeps the upper bound at 0 for an empty list, as std::clamp needs bounds in order.
  st->caret = std::clamp(st->caret, 0, std::max(st->model.Count() - 1, 0));
  if (st->anchor >= st->model.Count()) st->anchor = -1;
  st->top = std::clamp(st->top, 0, std::max(st->model.Count() - 1, 0));
  Refresh(list, st);
  return st->model.Count();
}

// Both ends are included, may come in either order and are cut to the existing rows: 8 and 2 in a
// list of 5 rows cover rows 2 to 4. Caret and anchor stay put, and the owner is not notified.
LRESULT SelectRange(HWND list, ListBoxState* st, bool select, int first, int last) {
  if (!IsMulti(list)) return LB_ERR;
  if (first > last) std::swap(first, last);
  for (int i = std::max(first, 0); i <= std::min(last, st->model.Count() - 1); ++i) st->model.Row(i).selected = select;
  Refresh(list, st);
  return LB_OKAY;
}

// The owner hears of selection changes only if the list has LBS_NOTIFY. Callers make this their
// last step, so no state pointer is used after the owner has reacted.
void NotifySelection(HWND list) {
  if (StyleOf(list) & LBS_NOTIFY) Notify(list, LBN_SELCHANGE);
}

// Expects a valid row, as RowAt delivers. It does not notify the owner; WM_LBUTTONUP does that.
void ClickRow(HWND list, ListBoxState* st, int index, WPARAM keys) {
  st->caret = index;
  switch (SelectionOf(list)) {
    case Selection::Single:
      st->current = index;
      break;
    case Selection::Multiple:
      st->model.Row(index).selected = !st->model.Row(index).selected;
      break;
    case Selection::Extended:
      // Shift selects from the anchor to the clicked row and leaves the anchor in place: with
      // anchor 2, a click on 5 selects 2 to 5, and a further one on 1 selects 1 to 2. Holding Ctrl
      // as well keeps the rows already selected.
      if ((keys & MK_SHIFT) && st->anchor >= 0) {
        if (!(keys & MK_CONTROL)) SelectOnly(st, -1);
        for (int i = std::min(st->anchor, index); i <= std::max(st->anchor, index); ++i) st->model.Row(i).selected = true;
      } else if (keys & MK_CONTROL) {
        st->model.Row(index).selected = !st->model.Row(index).selected;
        st->anchor = index;
      } else {
        SelectOnly(st, index);
        st->anchor = index;
      }
      break;
    case Selection::None:
      break;
  }
  Refresh(list, st);
}

// Moves the caret with the keyboard; single and extended lists select what the caret reaches.
void MoveCaret(HWND list, ListBoxState* st, int to) {
  int count = st->model.Count();
  // Must come before the clamp, whose upper bound would be -1 here.
  if (count == 0) return;
  // Callers pass targets past the ends and rely on this: paging down by 5 from row 8 of 10 asks
  // for 13 and gets 9.
  to = std::clamp(to, 0, count - 1);
  bool changed = false;
  st->caret = to;
  ShowRow(list, st, to);
  switch (SelectionOf(list)) {
    case Selection::Single:
      // Pressing Up on the selected first row changes nothing, so the owner is not told.
      changed = st->current != to;
      st->current = to;
      break;
    case Selection::Extended:
      // A key message carries no modifier flags in wParam as a mouse message does, so Shift is
      // looked up separately.
      if (user::IsKeyDown(VK_SHIFT) && st->anchor >= 0) {
        SelectOnly(st, -1);
        for (int i = std::min(st->anchor, to); i <= std::max(st->anchor, to); ++i) st->model.Row(i).selected = true;
      } else {
        SelectOnly(st, to);
        st->anchor = to;
      }
      changed = true;
      break;
    // In a Multiple list only the caret moves; Space toggles the row under it.
    default:
      break;
  }
  Refresh(list, st);
  if (changed) NotifySelection(list);
}

void KeyDown(HWND list, ListBoxState* st, WPARAM key) {
  int page = VisibleRows(list, st);
  // With LBS_WANTKEYBOARDINPUT the owner sees the key first. An answer of -2 means it did all the
  // work, 0 or more names the row to move to, and -1 continues with the default handling below.
  if (StyleOf(list) & LBS_WANTKEYBOARDINPUT) {
    auto answer = static_cast<int>(SendMessageW(OwnerOf(list), WM_VKEYTOITEM, MAKEWPARAM(key, st->caret),
                                                reinterpret_cast<LPARAM>(list)));
    st = ControlData<ListBoxState>(list);
    if (!st || answer == -2) return;
    if (answer >= 0) {
      MoveCaret(list, st, answer);
      return;
    }
  }
  switch (key) {
    case VK_UP: MoveCaret(list, st, st->caret - 1); break;
    case VK_DOWN: MoveCaret(list, st, st->caret + 1); break;
    case VK_PRIOR: MoveCaret(list, st, st->caret - page); break;
    case VK_NEXT: MoveCaret(list, st, st->caret + page); break;
    case VK_HOME: MoveCaret(list, st, 0); break;
    case VK_END: MoveCaret(list, st, st->model.Count() - 1); break;
    case VK_SPACE:
      if (SelectionOf(list) == Selection::Multiple && st->model.Valid(st->caret)) {
        st->model.Row(st->caret).selected = !st->model.Row(st->caret).selected;
        Refresh(list, st);
        NotifySelection(list);
      }
      break;
    default: break;
  }
}

// Typing a letter moves to the next row that starts with it.
void TypeAhead(HWND list, ListBoxState* st, WPARAM character) {
  if (!st->model.HasStrings()) return;
  std::u16string prefix(1, static_cast<char16_t>(character));
  // The last argument false asks for a match on the beginning of the text, as LB_FINDSTRING does;
  // true would demand the whole string.
  int found = st->model.Find(st->caret, reinterpret_cast<LPARAM>(prefix.c_str()), false);
  if (found >= 0) MoveCaret(list, st, found);
}

// Draws rows only for owner-drawn lists, by sending the owner one request per visible row.
void PaintRows(HWND list, ListBoxState* st, HDC dc) {
  if (!st->model.OwnerDraw()) return;
  int visible = VisibleRows(list, st);
  UINT id = static_cast<UINT>(GetDlgCtrlID(list));
  HWND owner = OwnerOf(list);
  bool focused = GetFocus() == list;
  for (int i = st->top; i < std::min(st->top + visible, st->model.Count()); ++i) {
    UINT state = (IsSelected(st, list, i) ? ODS_SELECTED : 0) | (focused && i == st->caret ? ODS_FOCUS : 0) |
                 (IsWindowEnabled(list) ? 0 : ODS_DISABLED);
    DrawItem(owner, {ODT_LISTBOX, id, static_cast<UINT>(i), ODA_DRAWENTIRE, state, list, dc, RowRect(list, st, i),
                     st->model.Row(i).data});
    // The owner's drawing code may have destroyed the list or removed rows. The loop condition
    // then works with the fresh state and its current count.
    st = ControlData<ListBoxState>(list);
    if (!st) return;
  }
}

LRESULT CALLBACK ListBoxProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* st = ControlData<ListBoxState>(list);
  if (!st) return DefWindowProcW(list, message, wParam, lParam);
  LRESULT result;
  if (st->font.Handle(list, message, wParam, lParam, &result)) return result;
  // Holds a row index for many messages, but a buffer size, a width or a row count for others. The
  // cast turns a wParam of -1 back into -1.
  int index = static_cast<int>(wParam);
  switch (message) {
    case WM_CREATE: {
      DWORD style = StyleOf(list);
      bool ownerDraw = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
      // Ordinary lists hold strings; owner-drawn ones do so only with LBS_HASSTRINGS and otherwise
      // keep just the caller's value.
      st->model.Configure((style & LBS_SORT) != 0, !ownerDraw || (style & LBS_HASSTRINGS), ownerDraw);
      if (style & LBS_OWNERDRAWFIXED) Measure(list, st, -1);
      return 0;
    }
    case WM_DESTROY:
      st->model.Clear(ListOwnerFor(list));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      Refresh(list, st);
      Notify(list, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Refresh(list, st);
      Notify(list, LBN_KILLFOCUS);
      return 0;
    case WM_SETREDRAW:
      st->redraw = wParam != 0;
      // Goes around Refresh, so changes made while redrawing was off show up even in a list with
      // LBS_NOREDRAW.
      if (st->redraw) InvalidateRect(list, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, which keeps the default procedure from filling it before
      // WM_PAINT.
      return 1;
    case WM_PAINT:
      Paint(list, WM_CTLCOLORLISTBOX, [&](HDC dc, const RECT&) { PaintRows(list, st, dc); });
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != list) SetFocus(list);
      // Changing the focus sends messages, and their handlers may have destroyed the list.
      st = ControlData<ListBoxState>(list);
      if (!st) return 0;
      int row = RowAt(st, GET_Y_LPARAM(lParam));
      if (row < 0 || SelectionOf(list) == Selection::None) return 0;
      ClickRow(list, st, row, wParam);
      st->tracking = true;
      SetCapture(list);
      return 0;
    }
    case WM_LBUTTONUP:
      if (!st->tracking) return 0;
      st->tracking = false;
      if (GetCapture() == list) ReleaseCapture();
      NotifySelection(list);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (RowAt(st, GET_Y_LPARAM(lParam)) >= 0 && (StyleOf(list) & LBS_NOTIFY)) Notify(list, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN:
      KeyDown(list, st, wParam);
      return 0;
    case WM_CHAR:
      TypeAhead(list, st, wParam);
      return 0;
    case WM_VSCROLL: {
      // The highest top that still fills the page: 20 rows with 6 visible give 14, and a list that
      // fits gives 0.
      int page = VisibleRows(list, st), last = std::max(st->model.Count() - page, 0);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: st->top = std::max(st->top - 1, 0); break;
        case SB_LINEDOWN: st->top = std::min(st->top + 1, last); break;
        case SB_PAGEUP: st->top = std::max(st->top - page, 0); break;
        case SB_PAGEDOWN: st->top = std::min(st->top + page, last); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: st->top = std::clamp(static_cast<int>(HIWORD(wParam)), 0, last); break;
        case SB_TOP: st->top = 0; break;
        case SB_BOTTOM: st->top = last; break;
        default: break;
      }
      Refresh(list, st);
      return 0;
    }
    case LB_ADDSTRING:
      return AddRow(list, st, lParam, -1, false);
    case LB_INSERTSTRING:
      return AddRow(list, st, lParam, index, true);
    case LB_DELETESTRING:
      return DeleteRow(list, st, index);
    case LB_RESETCONTENT:
      st->model.Clear(ListOwnerFor(list));
      // Clearing may involve the owner, so the indexes are reset only if the list still exists.
      if ((st = ControlData<ListBoxState>(list))) {
        st->current = -1;
        st->caret = 0;
        st->anchor = -1;
        st->top = 0;
        Refresh(list, st);
      }
      return LB_OKAY;
    case LB_GETCOUNT:
      return st->model.Count();
    case LB_GETTEXT:
      return st->model.CopyText(index, lParam);
    case LB_GETTEXTLEN:
      return st->model.CopyText(index, 0);
    case LB_GETITEMDATA:
      return st->model.Valid(index) ? static_cast<LRESULT>(st->model.Row(index).data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!st->model.Valid(index)) return LB_ERR;
      st->model.SetData(index, static_cast<ULONG_PTR>(lParam));
      return TRUE;
    case LB_GETCURSEL:
      // Lists with several selected rows answer with the caret. In a single-selection list, -1 for
      // no selection is the same value as LB_ERR.
      if (IsMulti(list)) return st->model.Count() ? st->caret : LB_ERR;
      return st->current;
    case LB_SETCURSEL:
      return SetCurrent(list, st, index);
    case LB_GETSEL:
      return st->model.Valid(index) ? (IsSelected(st, list, index) ? 1 : 0) : LB_ERR;
    case LB_SETSEL: {
      int row = static_cast<int>(lParam);
      if (!IsMulti(list) || (row != -1 && !st->model.Valid(row))) return LB_ERR;
      // Row -1 stands for all rows. On an empty list the range covers nothing and the call still
      // succeeds.
      if (row == -1) return SelectRange(list, st, wParam != 0, 0, st->model.Count() - 1);
      st->model.Row(row).selected = wParam != 0;
      if (wParam) st->caret = row;
      Refresh(list, st);
      return LB_OKAY;
    }
    case LB_SELITEMRANGE:
      return SelectRange(list, st, wParam != 0, LOWORD(lParam), HIWORD(lParam));
    case LB_SELITEMRANGEEX:
      // The order of the two ends tells what to do: 2 then 5 selects rows 2 to 5, 5 then 2
      // deselects them.
      return static_cast<int>(lParam) >= index ? SelectRange(list, st, true, index, static_cast<int>(lParam))
                                               : SelectRange(list, st, false, static_cast<int>(lParam), index);
    case LB_GETSELCOUNT: {
      if (!IsMulti(list)) return LB_ERR;
      int count = 0;
      for (int i = 0; i < st->model.Count(); ++i) count += st->model.Row(i).selected ? 1 : 0;
      return count;
    }
    case LB_GETSELITEMS: {
      if (!IsMulti(list)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int count = 0;
      // Here index is the number of entries the caller's buffer holds, so copying stops when it is
      // full.
      for (int i = 0; i < st->model.Count() && count < index; ++i)
        if (st->model.Row(i).selected) out[count++] = i;
      return count;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return st->model.Find(index, lParam, message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      int found = st->model.Find(index, lParam, false);
      if (found < 0) return LB_ERR;
      if (IsMulti(list)) {
        st->caret = found;
        ShowRow(list, st, found);
        Refresh(list, st);
      } else {
        SetCurrent(list, st, found);
      }
      return found;
    }
    case LB_GETTOPINDEX:
      return st->top;
    case LB_SETTOPINDEX:
      // Index 0 is accepted even for an empty list, so a reset to the top succeeds.
      if (index < 0 || (index >= st->model.Count() && index != 0)) return LB_ERR;
      st->top = index;
      Refresh(list, st);
      return LB_OKAY;
    case LB_GETITEMRECT:
      // An empty list still answers for row 0, with a rectangle of the default height.
      if (!st->model.Valid(index) && !(index == 0 && st->model.Count() == 0)) return LB_ERR;
      if (lParam) *reinterpret_cast<RECT*>(lParam) = RowRect(list, st, index);
      return 1;
    case LB_ITEMFROMPOINT: {
      RECT client;
      GetClientRect(list, &client);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int row = RowAt(st, pt.y);
      bool outside = !PtInRect(&client, pt) || row < 0;
      if (row < 0) row = std::max(st->model.Count() - 1, 0);
      // The low word is the row and the high word tells whether the point missed: below the last
      // of 3 rows the answer is row 2 with 1 in the high word.
      return MAKELONG(row, outside ? 1 : 0);
    }
    case LB_GETITEMHEIGHT:
      return IsVariable(list) && st->model.Valid(index) ? RowHeight(st, index) : st->itemHeight;
    case LB_SETITEMHEIGHT:
      if (LOWORD(lParam) > 255) return LB_ERR;
      if (IsVariable(list)) {
        if (!st->model.Valid(index)) return LB_ERR;
        st->model.Row(index).height = LOWORD(lParam);
      } else {
        st->itemHeight = LOWORD(lParam);
      }
      Refresh(list, st);
      return LB_OKAY;
    case LB_GETCARETINDEX:
      return st->caret;
    case LB_SETCARETINDEX:
      if (!st->model.Valid(index)) return LB_ERR;
      st->caret = index;
      ShowRow(list, st, index);
      Refresh(list, st);
      return LB_OKAY;
    case LB_GETANCHORINDEX:
      return st->anchor;
    case LB_SETANCHORINDEX:
      if (!st->model.Valid(index)) return LB_ERR;
      st->anchor = index;
      return LB_OKAY;
    case LB_GETHORIZONTALEXTENT:
      return st->horizontalExtent;
    case LB_SETHORIZONTALEXTENT:
      st->horizontalExtent = index;
      return 0;
    case LB_SETCOLUMNWIDTH:
      st->columnWidth = index;
      return 0;
    case LB_SETTABSTOPS:
      return TRUE;
    case LB_INITSTORAGE:
      // Reserves nothing and answers with the total the caller prepared for: 10 rows plus 50 gives
      // 60.
      return st->model.Count() + index;
    case LB_GETLOCALE:
      return st->locale;
    case LB_SETLOCALE: {
      LCID old = st->locale;
      st->locale = static_cast<LCID>(wParam);
      return old;
    }
    case LB_GETLISTBOXINFO:
      return VisibleRows(list, st);
    case LB_SETCOUNT:
    case LB_DIR:
    case LB_ADDFILE:
      return LB_ERR;  // no data-less lists and no directory listings here
    default:
      return DefWindowProcW(list, message, wParam, lParam);
  }
}

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, and so for LBN_DBLCLK.
const user::SystemClassRegistrar kListBoxClass({u"ListBox", ListBoxProc, CS_DBLCLKS, 0, IDC_ARROW, 0});

}  // namespace
}  // namespace platform::controls
