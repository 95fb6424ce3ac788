// tree_input.cpp - what a person does with a tree view: clicks, double clicks, drags, keys and scrolling.
#include "commctrl/tree_view.h"
#include "win/tree_view_changes.h"

#include <algorithm>
#include <cstdlib>

namespace platform::commctrl::tree {

// ---- Check boxes ----------------------------------------------------------------------------------------

void MakeCheckBoxImages(TreeState& st) {
  // An existing list is kept, whoever supplied it; ownsStateImages is set only for the list made
  // here.
  if (st.stateImages) return;
  // Blank, unchecked, checked: state image 1 and 2 are the two check states.
  st.stateImages = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 1);
  ImageList_SetImageCount(st.stateImages, 3);
  st.ownsStateImages = true;
}

namespace {

// Steps the state image to the next one of the state list, past its last back to 1, and tells the parent.
void ToggleCheck(TreeState& st, HTREEITEM handle) {
  TreeItem* item = st.model.Find(handle);
  if (!item) return;
  int next = StateIndexOf(item) + 1;
  // With three images the index goes 1, 2, 1; with four it goes 1, 2, 3, 1. The lower bound of 3
  // keeps both check states reachable when the list is missing or shorter, and an item at 0 moves
  // to 1.
  if (next >= std::max(3, ImageList_GetImageCount(st.stateImages))) next = 1;
  UINT oldState = item->state;
  st.model.SetState(item, (item->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(next));
  NMTVITEMCHANGE change{};
  change.uChanged = TVIF_STATE;
  change.hItem = handle;
  change.uStateNew = item->state;
  change.uStateOld = oldState;
  change.lParam = item->param;
  Refresh(st);
  SendNotify(st.window, TVN_ITEMCHANGEDW, change);
}

}  // namespace

// ---- Mouse and keyboard ---------------------------------------------------------------------------------

POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

namespace {

void Focus(HWND window) {
  if (GetFocus() != window) SetFocus(window);
}

}  // namespace

void ButtonDown(const std::shared_ptr<TreeState>& st, POINT at, UINT button) {
  // An open label edit is finished before the hit test, since ending it may change the tree.
  if (st->edit) EndEdit(st, false);
  Focus(st->window);
  UINT flags = 0;
  HTREEITEM hit = HitTest(*st, at, &flags);
  // The expand button acts on the press itself and records none, so its release is not taken for a
  // click.
  if (button == MK_LBUTTON && (flags & TVHT_ONITEMBUTTON)) {
    Expand(st, hit, TVE_TOGGLE, true);
    return;
  }
  st->press = {hit, at, button};
}

void ButtonUp(const std::shared_ptr<TreeState>& st, POINT at, UINT button) {
  // Only a release that matches the recorded press counts. MouseMove and DoubleClick clear the
  // press, so the end of a drag or of a double click sends no further NM_CLICK.
  if (st->press.button != button) return;
  st->press = {};
  UINT flags = 0;
  HTREEITEM hit = HitTest(*st, at, &flags);
  if (button == MK_RBUTTON) {
    // The parent may have destroyed the window while handling NM_RCLICK, so the handle is checked
    // before it is used again. WM_CONTEXTMENU carries screen coordinates.
    if (SendSimpleNotify(st->window, NM_RCLICK) == 0 && IsWindow(st->window)) {
      POINT screen = at;
      ClientToScreen(st->window, &screen);
      SendMessageW(st->window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(st->window), MAKELPARAM(screen.x, screen.y));
    }
    return;
  }
  // NM_CLICK comes before the selection moves: a parent reading the selection sees the old one.
  if (SendSimpleNotify(st->window, NM_CLICK) != 0) return;
  if ((flags & TVHT_ONITEMSTATEICON) && (StyleOf(st->window) & TVS_CHECKBOXES)) ToggleCheck(*st, hit);
  // TVHT_ONITEM covers the icon, label and state icon, so a click on the indent or right of the
  // label leaves the selection alone.
  if (flags & TVHT_ONITEM) Select(st, hit, TVC_BYMOUSE);
}

void MouseMove(const std::shared_ptr<TreeState>& st, POINT at, WPARAM keys) {
  auto press = st->press;
  // The MK_ value serves both as the button's identity and as its bit in the keys of the mouse
  // message. A press on no item starts no drag.
  if (!press.item || !(keys & press.button)) return;
  // Movement must exceed the system's drag distance in at least one direction: with a distance of
  // 4, moving 4 pixels is still a click and 5 begins a drag.
  if (std::abs(at.x - press.at.x) <= GetSystemMetrics(SM_CXDRAG) &&
      std::abs(at.y - press.at.y) <= GetSystemMetrics(SM_CYDRAG))
    return;
  // Cleared before the parent is told, so one press starts at most one drag.
  st->press = {};
  if (StyleOf(st->window) & TVS_DISABLEDRAGDROP) return;
  NotifyTree(*st, press.button == MK_LBUTTON ? TVN_BEGINDRAGW : TVN_BEGINRDRAGW, 0, nullptr,
             st->model.Find(press.item), press.at);
}

void DoubleClick(const std::shared_ptr<TreeState>& st, POINT at, UINT button) {
  st->press = {};
  UINT flags = 0;
  HTREEITEM hit = HitTest(*st, at, &flags);
  if (button == MK_RBUTTON) {
    SendSimpleNotify(st->window, NM_RDBLCLK);
    return;
  }
  if (flags & TVHT_ONITEMBUTTON) {
    Expand(st, hit, TVE_TOGGLE, true);
    return;
  }
  // A parent that answers nonzero has handled the double click; otherwise the item opens or closes.
  if (SendSimpleNotify(st->window, NM_DBLCLK) == 0 && (flags & TVHT_ONITEM)) Expand(st, hit, TVE_TOGGLE, true);
}

namespace {

void SelectByKey(const std::shared_ptr<TreeState>& st, TreeItem* item) {
  if (item) Select(st, item->handle, TVC_BYKEYBOARD);
}

}  // namespace

void KeyDown(const std::shared_ptr<TreeState>& st, WPARAM key) {
  NMTVKEYDOWN record{};
  record.wVKey = static_cast<WORD>(key);
  SendNotify(st->window, TVN_KEYDOWN, record);
  // Looked up after TVN_KEYDOWN, because the parent may change the selection or delete items in
  // answer to it.
  TreeItem* caret = st->model.Find(st->caret);
  switch (key) {
    case VK_RETURN:
      SendSimpleNotify(st->window, NM_RETURN);
      return;
    case VK_UP:
      if (caret) SelectByKey(st, st->model.PrevVisible(caret));
      return;
    case VK_DOWN:
      // Without a selection Down starts at the first row, while Up does nothing.
      SelectByKey(st, caret ? st->model.NextVisible(caret) : st->model.FirstVisibleRow());
      return;
    case VK_HOME:
      SelectByKey(st, st->model.FirstVisibleRow());
      return;
    case VK_END:
      SelectByKey(st, st->model.LastVisible());
      return;
    case VK_PRIOR:
    case VK_NEXT: {
      int row = caret ? st->model.RowOf(caret) : 0;
      int page = PageRows(*st);
      // Stops at the ends: in a tree of 20 rows with a page of 8, Page Down from row 15 goes to
      // row 19.
      row = key == VK_PRIOR ? std::max(0, row - page) : std::min(st->model.VisibleRows() - 1, row + page);
      SelectByKey(st, st->model.ItemAtRow(row));
      return;
    }
    case VK_LEFT:
    case VK_BACK:
      if (!caret) return;
      // Left first closes an open branch and moves to the parent on the next press; Backspace goes
      // straight to the parent. The root is no selectable item, so top-level items stay put.
      if (key == VK_LEFT && caret->Expanded() && caret->first)
        Expand(st, caret->handle, TVE_COLLAPSE, true);
      else if (caret->parent != st->model.Root())
        SelectByKey(st, caret->parent);
      return;
    case VK_RIGHT:
      if (!caret) return;
      // Right opens a closed item and, once it is open, moves to its first child.
      if (!caret->Expanded())
        Expand(st, caret->handle, TVE_EXPAND, true);
      else
        SelectByKey(st, caret->first);
      return;
    case VK_ADD:
      if (caret) Expand(st, caret->handle, TVE_EXPAND, true);
      return;
    case VK_SUBTRACT:
      if (caret) Expand(st, caret->handle, TVE_COLLAPSE, true);
      return;
    case VK_SPACE:
      if (caret && (StyleOf(st->window) & TVS_CHECKBOXES)) ToggleCheck(*st, caret->handle);
      return;
    default:
      return;
  }
}

void Scroll(const std::shared_ptr<TreeState>& st, WPARAM request) {
  // The targets below may fall outside the tree, since ScrollToRow clamps them: Page Up from row 3
  // with a page of 10 asks for -7 and gets 0, and SB_BOTTOM asks for one past the last row and
  // gets the last full page.
  int first = std::max(0, st->model.RowOf(st->model.Find(st->firstVisible)));
  int page = PageRows(*st);
  switch (LOWORD(request)) {
    case SB_LINEUP: ScrollToRow(*st, first - 1); break;
    case SB_LINEDOWN: ScrollToRow(*st, first + 1); break;
    case SB_PAGEUP: ScrollToRow(*st, first - page); break;
    case SB_PAGEDOWN: ScrollToRow(*st, first + page); break;
    case SB_TOP: ScrollToRow(*st, 0); break;
    case SB_BOTTOM: ScrollToRow(*st, st->model.VisibleRows()); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollToRow(*st, static_cast<SHORT>(HIWORD(request))); break;
    default: break;
  }
}

}  // namespace platform::commctrl::tree
