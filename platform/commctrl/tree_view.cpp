// tree_view.cpp - the tree view control's window: its class, its messages and the state it keeps. The
// work is in tree_items.cpp, tree_geometry.cpp, tree_input.cpp and tree_label_edit.cpp.
#include "commctrl/tree_view.h"

#include <algorithm>
#include <utility>

namespace platform::commctrl {
namespace {

using namespace tree;

// Registers the tree view window class and routes the messages of such a window to the shared
// handlers or to fields of its TreeState. WM_NCCREATE attaches the state; later messages look it
// up first and go to DefWindowProcW when there is none. Handlers that may call out to the parent
// receive the shared reference, so the state outlives a window destroyed during the call, while
// simple getters and setters work on the fields directly. Changes of layout end in Refresh, which
// does nothing while WM_SETREDRAW has turned drawing off.
void DeleteAll(const std::shared_ptr<TreeState>& st) { DeleteItem(st, TVI_ROOT); }

// The caller passes the item's handle in the first bytes of the same RECT that receives the
// answer, so the handle is read before anything is written. An unknown item, or one that is not
// visible, gives FALSE and leaves the buffer as it was.
BOOL GetItemRect(const std::shared_ptr<TreeState>& st, BOOL textOnly, RECT* rect) {
  if (!rect) return FALSE;
  TreeItem* item = st->model.Find(*reinterpret_cast<HTREEITEM*>(rect));
  if (!item || !st->model.IsVisible(item)) return FALSE;
  RowLayout layout = Layout(*st, item, st->model.RowOf(item));
  *rect = textOnly ? layout.label : layout.row;
  return TRUE;
}

LRESULT CALLBACK TreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto st = AttachSharedState<TreeState>(window);
    // Check boxes asked for at creation are made here, because WM_STYLECHANGED comes only when the
    // style changes later.
    if (StyleOf(window) & TVS_CHECKBOXES) MakeCheckBoxImages(*st);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // These queries go through a plain pointer, without the shared reference that the messages below
  // hold. Nothing that could destroy the window may be added to this path, since the state could
  // then vanish while in use.
  if (message == TVM_GETNEXTITEM || message == TVM_GETITEMSTATE || message == TVM_GETCOUNT) {
    TreeState* read = StateOf<TreeState>(window);
    if (!read) return DefWindowProcW(window, message, wParam, lParam);
    if (message == TVM_GETCOUNT) return static_cast<LRESULT>(read->model.Count());
    if (message == TVM_GETNEXTITEM)
      return reinterpret_cast<LRESULT>(NextItem(*read, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    TreeItem* item = read->model.Find(reinterpret_cast<HTREEITEM>(wParam));
    // Only the bits asked for in lParam come back: a state of 0x22 with a mask of 0x02 gives 0x02.
    // An unknown item gives 0, the same as an item with none of the bits set.
    return item ? (item->state & static_cast<UINT>(lParam)) : 0;
  }
  auto st = TreeOf(window);
  if (!st) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      // The label edit is cancelled before the items are deleted, so that it ends while the item
      // it names can still be found.
      if (st->edit) EndEdit(st, true);
      DeleteAll(st);
      // A list handed over with TVM_SETIMAGELIST belongs to its caller; the flag tells it from the
      // check boxes made here.
      if (st->ownsStateImages) ImageList_Destroy(st->stateImages);
      st->stateImages = nullptr;
      return 0;
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) Refresh(*st);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_SETREDRAW:
      // Refresh invalidates nothing while this is false, so turning it on again invalidates the
      // whole window once to make up for the changes in between.
      st->redraw = wParam != 0;
      if (st->redraw) Refresh(*st);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      // Changes that merely invalidate the window get their scroll range brought up to date here,
      // at the next paint.
      UpdateScrollBar(*st);
      EndPaint(window, &paint);
      return 0;
    }
    // Nonzero says the background is dealt with, which keeps DefWindowProcW from filling it with
    // the class brush.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: SendSimpleNotify(window, NM_SETFOCUS); return 0;
    case WM_KILLFOCUS: SendSimpleNotify(window, NM_KILLFOCUS); return 0;
    case WM_KEYDOWN: KeyDown(st, wParam); return 0;
    case WM_CHAR: return 0;
    case WM_LBUTTONDOWN: ButtonDown(st, PointOf(lParam), MK_LBUTTON); return 0;
    case WM_RBUTTONDOWN: ButtonDown(st, PointOf(lParam), MK_RBUTTON); return 0;
    case WM_LBUTTONUP: ButtonUp(st, PointOf(lParam), MK_LBUTTON); return 0;
    case WM_RBUTTONUP: ButtonUp(st, PointOf(lParam), MK_RBUTTON); return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(st, PointOf(lParam), MK_LBUTTON); return 0;
    case WM_RBUTTONDBLCLK: DoubleClick(st, PointOf(lParam), MK_RBUTTON); return 0;
    case WM_MOUSEMOVE: MouseMove(st, PointOf(lParam), wParam); return 0;
    case WM_VSCROLL: Scroll(st, wParam); return 0;
    case WM_HSCROLL:
      st->scrollX = LOWORD(wParam) == SB_THUMBPOSITION || LOWORD(wParam) == SB_THUMBTRACK
                        ? static_cast<SHORT>(HIWORD(wParam))
                        : st->scrollX;
      return 0;
    // The high word is the signed wheel distance: 120 becomes one SB_LINEUP and -120 one
    // SB_LINEDOWN. Its size does not count, so 240 is one line as well.
    case WM_MOUSEWHEEL: Scroll(st, static_cast<SHORT>(HIWORD(wParam)) > 0 ? SB_LINEUP : SB_LINEDOWN); return 0;
    case WM_STYLECHANGED:
      if (wParam == static_cast<WPARAM>(GWL_STYLE) && (StyleOf(window) & TVS_CHECKBOXES)) MakeCheckBoxImages(*st);
      return 0;

    case TVM_INSERTITEMW: return reinterpret_cast<LRESULT>(InsertItem(st, reinterpret_cast<TVINSERTSTRUCTW*>(lParam)));
    // A null handle stands for the root, which deletes the whole tree.
    case TVM_DELETEITEM: return DeleteItem(st, lParam ? reinterpret_cast<HTREEITEM>(lParam) : TVI_ROOT);
    case TVM_EXPAND: return Expand(st, reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam), false);
    case TVM_GETITEMRECT: return GetItemRect(st, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TVM_GETINDENT: return st->indent;
    case TVM_SETINDENT:
      st->indent = std::max(0, static_cast<int>(wParam));
      Refresh(*st);
      return 0;
    case TVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? st->stateImages
                                       : wParam == TVSIL_NORMAL ? st->normalImages
                                                                : nullptr);
    case TVM_SETIMAGELIST: {
      auto list = reinterpret_cast<HIMAGELIST>(lParam);
      HIMAGELIST* slot = wParam == TVSIL_STATE ? &st->stateImages : wParam == TVSIL_NORMAL ? &st->normalImages : nullptr;
      if (!slot) return 0;
      HIMAGELIST old = std::exchange(*slot, list);
      // Clearing the flag keeps WM_DESTROY from destroying a list that now comes from the caller.
      // Replacing the normal images leaves it alone.
      if (slot == &st->stateImages && st->ownsStateImages) {
        st->ownsStateImages = false;  // the check boxes the tree made are the caller's now, as on Windows
      }
      Refresh(*st);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_SELECTITEM: {
      auto handle = reinterpret_cast<HTREEITEM>(lParam);
      // TVSI_NOSINGLEEXPAND is a modifier and not an action, so it is masked off before the
      // comparison.
      switch (wParam & ~TVSI_NOSINGLEEXPAND) {
        case TVGN_CARET: return Select(st, handle, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
          // A null handle passes and clears the highlight; a handle that names no item is refused.
          if (handle && !st->model.Find(handle)) return FALSE;
          SetDropHilite(*st, handle);
          return TRUE;
        case TVGN_FIRSTVISIBLE: {
          if (!st->model.Find(handle)) return FALSE;
          EnsureVisible(st, handle);
          // EnsureVisible can notify the parent, which may delete the item, so it is looked up
          // again. Its row is asked for afterwards too, because rows may have moved.
          TreeItem* item = st->model.Find(handle);
          if (item) ScrollToRow(*st, st->model.RowOf(item));
          return item != nullptr;
        }
        default: return FALSE;
      }
    }
    case TVM_GETITEMW: return GetItem(st, reinterpret_cast<TVITEMEXW*>(lParam));
    case TVM_SETITEMW: return SetItem(st, reinterpret_cast<const TVITEMEXW*>(lParam));
    case TVM_EDITLABELW: return reinterpret_cast<LRESULT>(EditLabel(st, reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(st->edit);
    case TVM_ENDEDITLABELNOW: return EndEdit(st, wParam != 0);
    case TVM_GETVISIBLECOUNT: return PageRows(*st);
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      info->hItem = HitTest(*st, info->pt, &info->flags);
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_ENSUREVISIBLE: return EnsureVisible(st, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_SORTCHILDREN: return SortByText(st, lParam ? reinterpret_cast<HTREEITEM>(lParam) : TVI_ROOT, wParam != 0);
    case TVM_SORTCHILDRENCB: return SortByCallback(st, reinterpret_cast<const TVSORTCB*>(lParam));
    case TVM_CREATEDRAGIMAGE: {
      TreeItem* item = st->model.Find(reinterpret_cast<HTREEITEM>(lParam));
      if (!item || !st->model.IsVisible(item)) return 0;
      RowLayout layout = Layout(*st, item, st->model.RowOf(item));
      // The width runs from the start of the item's own part to the end of its label: 19 to 120
      // gives 101. It is at least 1, as an image list needs a positive size. The caller owns the
      // list returned.
      HIMAGELIST image = ImageList_Create(std::max<int>(1, layout.label.right - layout.levelLeft), ItemHeight(*st),
                                          ILC_COLOR32 | ILC_MASK, 1, 1);
      ImageList_SetImageCount(image, 1);
      return reinterpret_cast<LRESULT>(image);
    }
    case TVM_SETINSERTMARK:
      // An unknown handle clears the mark and reports failure, while a null one clears it and
      // reports success.
      st->insertMark = st->model.Find(reinterpret_cast<HTREEITEM>(lParam)) ? reinterpret_cast<HTREEITEM>(lParam) : nullptr;
      st->insertMarkAfter = static_cast<BOOL>(wParam);
      return lParam == 0 || st->insertMark != nullptr;
    case TVM_SETITEMHEIGHT: {
      int old = ItemHeight(*st);
      // Read as a signed 16-bit value, so -1 stays negative and stores 0, meaning no custom
      // height. Without TVS_NONEVENHEIGHT 17 becomes 16, and 1 becomes 0, which also removes the
      // custom height.
      int height = static_cast<SHORT>(LOWORD(wParam));
      if (height > 0 && !(StyleOf(window) & TVS_NONEVENHEIGHT)) height &= ~1;  // even, unless asked otherwise
      st->customHeight = height > 0 ? height : 0;
      Refresh(*st);
      return old;
    }
    case TVM_GETITEMHEIGHT: return ItemHeight(*st);
    case TVM_SETBKCOLOR: return static_cast<LRESULT>(std::exchange(st->background, static_cast<COLORREF>(lParam)));
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(st->background);
    case TVM_SETTEXTCOLOR: return static_cast<LRESULT>(std::exchange(st->textColor, static_cast<COLORREF>(lParam)));
    case TVM_GETTEXTCOLOR: return static_cast<LRESULT>(st->textColor);
    case TVM_SETLINECOLOR: return static_cast<LRESULT>(std::exchange(st->lineColor, static_cast<COLORREF>(lParam)));
    case TVM_GETLINECOLOR: return static_cast<LRESULT>(st->lineColor);
    case TVM_SETEXTENDEDSTYLE: {
      DWORD old = st->extendedStyle;
      // A mask of 0 means all bits. An old style of 0x05 with mask 0x04 and value 0 becomes 0x01;
      // with mask 0 it becomes 0.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
      st->extendedStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      return S_OK;
    }
    case TVM_GETEXTENDEDSTYLE: return st->extendedStyle;
    case TVM_GETISEARCHSTRINGW: return 0;
    case CCM_SETUNICODEFORMAT:
    case CCM_GETUNICODEFORMAT: return TRUE;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// CS_DBLCLKS makes the double-click messages arrive; without it the second press would come as
// another button-down.
const user::SystemClassRegistrar kTreeClass({WC_TREEVIEWW, TreeProc, CS_DBLCLKS | CS_GLOBALCLASS, 0, IDC_ARROW,
                                             COLOR_WINDOW + 1});

}  // namespace

}  // namespace platform::commctrl
