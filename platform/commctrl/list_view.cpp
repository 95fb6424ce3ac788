// list_view.cpp - the list view control's window: its class, its messages, its header and the state it keeps.
// The work is in list_items.cpp, list_columns.cpp, list_geometry.cpp, list_input.cpp and list_label_edit.cpp.
#include "commctrl/list_view.h"

#include <algorithm>
#include <utility>

#include "win/text.h"

namespace platform::commctrl {
namespace list {

// Receives the list view's window messages and turns them into calls on the list's state. ListProc
// attaches a ListState at WM_NCCREATE, looks it up for each later message, unpacks wParam and
// lParam and hands the work to the item, column, geometry, input and label methods. The small
// helpers at the top are shared by those methods: they check indexes, find items by id, request
// repaints and send notifications. Destroy runs at WM_DESTROY and releases the items and image
// lists. Notifications go out in the middle of operations, so an index or item pointer taken
// before one has to be looked up again after it.
DWORD View(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & LVS_TYPEMASK; }
int Count(const ListState& st) { return static_cast<int>(st.items.size()); }
bool Valid(const ListState& st, int index) { return index >= 0 && index < Count(st); }
ListItem* At(ListState& st, int index) { return Valid(st, index) ? st.items.At(static_cast<size_t>(index)) : nullptr; }

// Walks the whole list, so the cost grows with the item count. Ids come from a counter and are not
// reused when items move, which makes them the way to find an item again after a notification.
// Returns -1 if the item is gone.
int IndexOf(ListState& st, uint64_t id) {
  int found = -1;
  st.items.ForEach([&](size_t at, ListItem* item) {
    if (item->id == id) found = static_cast<int>(at);
  });
  return found;
}

// Tries the place where the item was last seen before walking the list. A stale or out-of-range
// hint is harmless, since At gives null for it and the id is compared.
int IndexOf(ListState& st, uint64_t id, int hint) {
  if (ListItem* item = At(st, hint); item && item->id == id) return hint;
  return IndexOf(st, id);
}

void Refresh(ListState& st) {
  // While WM_SETREDRAW has drawing turned off nothing is invalidated; turning it on again
  // refreshes the whole window once for all changes made meanwhile.
  if (st.redraw) InvalidateRect(st.window, nullptr, TRUE);
}

LRESULT NotifyList(ListState& st, UINT code, int index, int subItem, UINT changed, UINT newState, UINT oldState,
                   POINT at) {
  NMLISTVIEW record{};
  record.iItem = index;
  record.iSubItem = subItem;
  record.uChanged = changed;
  record.uNewState = newState;
  record.uOldState = oldState;
  record.ptAction = at;
  // For index -1, which stands for the list as a whole, there is no item and lParam stays 0. The
  // data is read before sending, so the record does not depend on what the parent does to the
  // item.
  if (ListItem* item = At(st, index)) record.lParam = item->param;
  return SendNotify(st.window, code, record);
}

}  // namespace list

namespace {

using namespace list;

// Gives the address of the slot, so that LVM_GETIMAGELIST can read it and LVM_SETIMAGELIST replace
// it through one mapping. An unknown kind gives null, which callers must check.
HIMAGELIST* ImageSlot(ListState& st, WPARAM kind) {
  switch (kind) {
    case LVSIL_NORMAL: return &st.normalImages;
    case LVSIL_SMALL: return &st.smallImages;
    case LVSIL_STATE: return &st.stateImages;
    default: return nullptr;
  }
}

// Runs while the window handle still exists, because ending the edit and deleting the items both
// notify the parent through it. The image lists go last, after the items that refer to them by
// index.
void Destroy(const std::shared_ptr<ListState>& st) {
  if (st->edit) EndEdit(st, true);
  DeleteAllItems(st, true);
  // As on Windows, a list that does not share its image lists destroys them with itself.
  bool shared = GetWindowLongW(st->window, GWL_STYLE) & LVS_SHAREIMAGELISTS;
  if (!shared) {
    ImageList_Destroy(st->normalImages);
    ImageList_Destroy(st->smallImages);
  }
  // With LVS_SHAREIMAGELISTS set, the state images are destroyed only if the list made them itself
  // for its check boxes; a list the application supplied is left to it.
  if (!shared || st->ownsStateImages) ImageList_Destroy(st->stateImages);
  st->normalImages = st->smallImages = st->stateImages = nullptr;
}

LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // Messages that arrive before this point have no state and take the default path below.
    AttachSharedState<ListState>(window);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // This shared pointer keeps the state alive until the message is done, even if a parent destroys
  // the window from inside a notification.
  auto st = ListOf(window);
  if (!st) return DefWindowProcW(window, message, wParam, lParam);
  // The macros sign-extend each half, so points left of or above the client area, as with captured
  // mouse moves, stay negative. The value has meaning only for messages that carry a point.
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_CREATE:
      // The header starts with no size and without WS_VISIBLE; LayoutHeader then sets it up for
      // the current view.
      st->header = CreateWindowExW(0, WC_HEADERW, u"", WS_CHILD | HDS_BUTTONS | HDS_HORZ, 0, 0, 0, 0, window, nullptr,
                                   nullptr, nullptr);
      LayoutHeader(*st);
      return 0;
    case WM_DESTROY: Destroy(st); return 0;
    case WM_SIZE: LayoutHeader(*st); return 0;
    case WM_STYLECHANGED: LayoutHeader(*st); Refresh(*st); return 0;
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      if (st->header) SendMessageW(st->header, WM_SETFONT, wParam, lParam);
      LayoutHeader(*st);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_SETREDRAW:
      st->redraw = wParam != 0;
      if (st->redraw) Refresh(*st);
      return 0;
    case WM_PAINT: {
      // BeginPaint and EndPaint validate the window; without them WM_PAINT would keep coming.
      // Updating the scroll bars here lets several changes that merely call Refresh share one
      // update.
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      UpdateScrollBars(*st);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    // Inside a dialog this makes the arrow keys and characters reach the list instead of moving
    // the focus between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: SendSimpleNotify(window, NM_SETFOCUS); return 0;
    case WM_KILLFOCUS: SendSimpleNotify(window, NM_KILLFOCUS); return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // Header codes are negative numbers held as unsigned and count downwards, so HDN_LAST is the
      // lower bound and HDN_FIRST the upper.
      if (header && header->code >= HDN_LAST && header->code <= HDN_FIRST) return HeaderNotification(st, header);
      return 0;
    }
    case WM_KEYDOWN: KeyDown(st, wParam); return 0;
    case WM_CHAR: return 0;
    case WM_LBUTTONDOWN: ButtonDown(st, at, MK_LBUTTON, wParam); return 0;
    case WM_RBUTTONDOWN: ButtonDown(st, at, MK_RBUTTON, wParam); return 0;
    case WM_LBUTTONUP: ButtonUp(st, at, MK_LBUTTON); return 0;
    case WM_RBUTTONUP: ButtonUp(st, at, MK_RBUTTON); return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(st, at, MK_LBUTTON); return 0;
    case WM_RBUTTONDBLCLK: DoubleClick(st, at, MK_RBUTTON); return 0;
    case WM_MOUSEMOVE: MouseMove(st, at, wParam); return 0;
    case WM_VSCROLL: Scroll(st, true, wParam); return 0;
    case WM_HSCROLL: Scroll(st, false, wParam); return 0;
    // Only the sign of the wheel delta counts: 120 and 240 both give one SB_LINEUP, and -120 gives
    // one SB_LINEDOWN.
    case WM_MOUSEWHEEL: Scroll(st, true, static_cast<SHORT>(HIWORD(wParam)) > 0 ? SB_LINEUP : SB_LINEDOWN); return 0;

    case LVM_GETITEMCOUNT: return Count(*st);
    case LVM_SETITEMCOUNT: return TRUE;
    case LVM_INSERTITEMW: return InsertItem(st, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_DELETEITEM: return DeleteItem(st, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS: return DeleteAllItems(st, false);
    case LVM_GETITEMW: return GetItem(st, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMW: return SetItem(st, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMTEXTW: return GetItemText(st, static_cast<int>(wParam), reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW: return SetItemText(st, static_cast<int>(wParam), reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMSTATE: {
      ListItem* item = At(*st, static_cast<int>(wParam));
      return item ? (item->state & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_SETITEMSTATE: {
      auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      // Index -1 is passed on unchecked, as ChangeState takes it to mean all items.
      return item ? ChangeState(st, static_cast<int>(wParam), item->state, item->stateMask) : FALSE;
    }
    case LVM_GETNEXTITEM: return NextItem(st, static_cast<int>(wParam), LOWORD(lParam));
    case LVM_FINDITEMW: return FindItem(st, static_cast<int>(wParam), reinterpret_cast<const LVFINDINFOW*>(lParam));
    case LVM_GETSELECTEDCOUNT: return SelectedCount(*st);
    case LVM_GETSELECTIONMARK: return st->selectionMark;
    case LVM_SETSELECTIONMARK: return std::exchange(st->selectionMark, static_cast<int>(lParam));
    // The two sort messages differ in what the callback is given: the items' lParam values here,
    // their indexes for LVM_SORTITEMSEX.
    case LVM_SORTITEMS: return SortItems(st, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), false);
    case LVM_SORTITEMSEX: return SortItems(st, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), true);
    case LVM_ENSUREVISIBLE: return EnsureVisible(*st, static_cast<int>(wParam), LOWORD(lParam) != 0);
    case LVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      // The rectangle is input as well as output: left comes in holding the LVIR_ code of the part
      // wanted.
      return rect && ItemRect(*st, static_cast<int>(wParam), rect->left, rect);
    }
    case LVM_GETSUBITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      // On input top holds the sub-item's index and left the LVIR_ code; both are overwritten by
      // the result.
      return rect && SubItemRect(*st, static_cast<int>(wParam), rect->top, rect->left, rect);
    }
    case LVM_GETITEMPOSITION: {
      auto* point = reinterpret_cast<POINT*>(lParam);
      RECT bounds{};
      if (!point || !ItemRect(*st, static_cast<int>(wParam), LVIR_BOUNDS, &bounds)) return FALSE;
      *point = {bounds.left, bounds.top};
      return TRUE;
    }
    case LVM_SETITEMPOSITION:
    case LVM_SETITEMPOSITION32: {
      ListItem* item = At(*st, static_cast<int>(wParam));
      if (!item) return FALSE;
      // LVM_SETITEMPOSITION packs two signed 16-bit coordinates into lParam, while the 32-bit
      // message passes a pointer to a POINT.
      POINT where = message == LVM_SETITEMPOSITION ? POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}
                                                   : *reinterpret_cast<POINT*>(lParam);
      item->position = where;
      item->placed = true;
      Refresh(*st);
      return TRUE;
    }
    case LVM_HITTEST: return HitTest(*st, reinterpret_cast<LVHITTESTINFO*>(lParam), false);
    case LVM_SUBITEMHITTEST: return HitTest(*st, reinterpret_cast<LVHITTESTINFO*>(lParam), true);
    case LVM_GETTOPINDEX: return View(window) == LVS_REPORT || View(window) == LVS_LIST ? st->top : 0;
    case LVM_GETCOUNTPERPAGE: return RowsPerPage(*st);
    case LVM_SCROLL:
      if (static_cast<int>(wParam)) Scroll(st, false, MAKEWPARAM(SB_THUMBPOSITION, st->scrollX + static_cast<int>(wParam)));
      // The vertical distance is in pixels but the list scrolls by whole rows, and the division
      // drops the remainder: with rows 20 high, 50 moves two rows and 15 moves none.
      if (lParam) ScrollRows(*st, st->top + static_cast<int>(lParam) / RowHeight(*st));
      return TRUE;
    case LVM_GETORIGIN: {
      auto* point = reinterpret_cast<POINT*>(lParam);
      if (!point) return FALSE;
      *point = {st->scrollX, st->top * RowHeight(*st)};
      return TRUE;
    }
    case LVM_GETVIEWRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return FALSE;
      GetClientRect(window, rect);
      return TRUE;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
    case LVM_ARRANGE: Refresh(*st); return TRUE;
    // Width goes in the low word and height in the high word; a nonzero wParam asks for the small
    // icon cell.
    case LVM_GETITEMSPACING: {
      SIZE cell = IconCell(*st, wParam != 0);
      return MAKELONG(cell.cx, cell.cy);
    }
    case LVM_GETSTRINGWIDTHW: return StringWidth(*st, text::View(reinterpret_cast<LPCWSTR>(lParam)));
    case LVM_EDITLABELW: return reinterpret_cast<LRESULT>(EditLabel(st, static_cast<int>(wParam)));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(st->edit);
    case LVM_INSERTCOLUMNW: return InsertColumn(st, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN: return DeleteColumn(st, static_cast<int>(wParam));
    case LVM_GETCOLUMNW: return GetColumn(*st, static_cast<int>(wParam), reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNW: return SetColumn(st, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNWIDTH: return ColumnWidth(*st, static_cast<int>(wParam));
    // The low word is read as signed so that the special widths survive: 0xFFFF becomes -1,
    // LVSCW_AUTOSIZE.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(st, static_cast<int>(wParam), static_cast<SHORT>(LOWORD(lParam)));
    case LVM_GETCOLUMNORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lParam);
      auto order = ColumnOrder(*st);
      // wParam is the number of entries the caller's array holds; one too short for all columns
      // fails before anything is written.
      if (!out || static_cast<size_t>(wParam) < order.size()) return FALSE;
      std::copy(order.begin(), order.end(), out);
      return TRUE;
    }
    case LVM_SETCOLUMNORDERARRAY:
      // The header keeps the column order, so the request is passed straight to it.
      return st->header ? SendMessageW(st->header, HDM_SETORDERARRAY, wParam, lParam) : FALSE;
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(st->header);
    case LVM_GETIMAGELIST: {
      HIMAGELIST* slot = ImageSlot(*st, wParam);
      return reinterpret_cast<LRESULT>(slot ? *slot : nullptr);
    }
    case LVM_SETIMAGELIST: {
      HIMAGELIST* slot = ImageSlot(*st, wParam);
      if (!slot) return 0;
      // State images set from outside are no longer the list's own, which Destroy relies on when
      // image lists are shared. The previous list is not destroyed here but returned to the
      // caller.
      if (slot == &st->stateImages) st->ownsStateImages = false;
      HIMAGELIST old = std::exchange(*slot, reinterpret_cast<HIMAGELIST>(lParam));
      Refresh(*st);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = st->extendedStyle;
      // A zero mask means all bits. With old style 0x21 and lParam 0x4, mask 0x4 gives 0x25, while
      // mask 0 gives 0x4.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
      st->extendedStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      // Done only when check boxes go from off to on; items inserted later get their unchecked
      // state image in InsertItem.
      if ((st->extendedStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES)) MakeCheckBoxImages(*st);
      Refresh(*st);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return st->extendedStyle;
    case LVM_SETVIEW: {
      // The LV_VIEW_ values 0 to 3 equal the LVS_ type bits, so they can be written into the style
      // directly. A larger one, such as the tile view, would spill outside LVS_TYPEMASK and is
      // refused.
      if (wParam > LV_VIEW_LIST) return -1;
      DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
      SetWindowLongW(window, GWL_STYLE, static_cast<LONG>((style & ~LVS_TYPEMASK) | wParam));
      LayoutHeader(*st);
      return 1;
    }
    case LVM_GETVIEW: return View(window);
    case LVM_SETBKCOLOR: st->background = static_cast<COLORREF>(lParam); return TRUE;
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(st->background);
    case LVM_SETTEXTCOLOR: st->textColor = static_cast<COLORREF>(lParam); return TRUE;
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(st->textColor);
    case LVM_SETTEXTBKCOLOR: st->textBackground = static_cast<COLORREF>(lParam); return TRUE;
    case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(st->textBackground);
    case LVM_SETCALLBACKMASK: st->callbackMask = static_cast<UINT>(wParam); return TRUE;
    case LVM_GETCALLBACKMASK: return st->callbackMask;
    case LVM_GETHOTITEM: return st->hot;
    case LVM_SETHOTITEM: return std::exchange(st->hot, static_cast<int>(wParam));
    case LVM_CREATEDRAGIMAGE: {
      RECT bounds{};
      if (!ItemRect(*st, static_cast<int>(wParam), LVIR_SELECTBOUNDS, &bounds)) return 0;
      // The image is as large as the item's selection bounds, with each side at least 1 so that an
      // empty rectangle still gives a valid size. The list keeps no handle to it, so the caller
      // has to destroy it.
      HIMAGELIST image = ImageList_Create(std::max<int>(1, bounds.right - bounds.left),
                                          std::max<int>(1, bounds.bottom - bounds.top), ILC_COLOR32 | ILC_MASK, 1, 1);
      ImageList_SetImageCount(image, 1);
      if (auto* point = reinterpret_cast<POINT*>(lParam)) *point = {bounds.left, bounds.top};
      return reinterpret_cast<LRESULT>(image);
    }
    case CCM_SETUNICODEFORMAT:
    case CCM_GETUNICODEFORMAT: return TRUE;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// CS_DBLCLKS is what makes Windows send the double-click messages that ListProc handles; without
// it they would arrive as plain button presses.
const user::SystemClassRegistrar kListClass({WC_LISTVIEWW, ListProc, CS_DBLCLKS | CS_GLOBALCLASS, 0, IDC_ARROW,
                                             COLOR_WINDOW + 1});

}  // namespace

}  // namespace platform::commctrl
