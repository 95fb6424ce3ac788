// header.cpp - the header control: column items in display order, dividers that are dragged or double-clicked,
// clicks on items, and the notifications of each.
#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "commctrl/notify.h"
#include "user/window_manager.h"
#include "win/text.h"

namespace platform::commctrl {
namespace {

// Keeps the column items of a header window as data and turns mouse input and HDM_ messages into
// changes and notifications. Items stay in index order in one vector, while a second vector holds
// their display order, so hit testing and rectangles walk the second to look up widths in the
// first. A press on a divider starts a drag that moves and release carry on, and its width change
// goes through SetItem like a caller's own. Receivers of a notification can run code of their own,
// so state needed afterwards is fetched and checked again. Painting only validates the window.
constexpr int kDividerReach = 4;  // pixels either side of a divider that grab it

struct HeaderItem {
  std::u16string text;
  int width = 0;
  int format = HDF_LEFT | HDF_STRING;
  LPARAM param = 0;
  int image = 0;
};

// Per-window state. The order vector must stay a permutation of 0..items.size()-1: lookups index
// items with its entries unchecked, and Apply erases a found position without testing for the end.
// The pressed and tracking fields are -1 when idle.
struct HeaderState : user::WindowExtension {
  std::vector<HeaderItem> items;
  std::vector<int> order;  // display position -> item index
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  int pressed = -1;    // item under a pressed button
  int tracking = -1;   // item whose divider is dragged
  int trackStart = 0;  // x where the drag began
  int startWidth = 0;
};

HeaderState* HeaderStateOf(HWND window) { return user::ControlData<HeaderState>(window); }

int Count(const HeaderState* st) { return static_cast<int>(st->items.size()); }

// The left edge of each item in display order.
RECT ItemRect(HWND window, const HeaderState* st, int index) {
  RECT client;
  GetClientRect(window, &client);
  int x = 0;
  for (int position : st->order) {
    int width = st->items[static_cast<size_t>(position)].width;
    if (position == index) return {x, 0, x + width, client.bottom};
    x += width;
  }
  return {};
}

// Which item a point is on, and whether it is on the divider at an item's right edge.
int HitTest(HWND window, const HeaderState* st, POINT at, UINT* flags) {
  RECT client;
  GetClientRect(window, &client);
  UINT where = 0;
  if (at.y < 0) where |= HHT_ABOVE;
  if (at.y >= client.bottom) where |= HHT_BELOW;
  if (at.x < 0) where |= HHT_TOLEFT;
  if (at.x >= client.right) where |= HHT_TORIGHT;
  // Outside the client area the flags can combine, such as above and to the left, and no item is
  // reported.
  if (where) {
    *flags = where;
    return -1;
  }
  int x = 0;
  for (int position : st->order) {
    int right = x + st->items[static_cast<size_t>(position)].width;
    // The divider test comes before the item test, so the strip on both sides of an edge belongs
    // to the item on its left. With widths 100 and 50, x from 96 to 104 is the first item's
    // divider and 105 is already on the second item. Where two edges are in reach, the one earlier
    // in display order wins.
    if (std::abs(at.x - right) <= kDividerReach) {
      *flags = HHT_ONDIVIDER;
      return position;
    }
    if (at.x >= x && at.x < right) {
      *flags = HHT_ONHEADER;
      return position;
    }
    x = right;
  }
  *flags = HHT_NOWHERE;
  return -1;
}

// The result is the receiver's answer; for the notifications that can be refused, callers treat
// nonzero as a veto.
LRESULT NotifyItem(HWND window, UINT code, int index, HDITEMW* item = nullptr, int button = 0) {
  NMHEADERW record{};
  record.iItem = index;
  record.iButton = button;
  record.pitem = item;
  return SendNotify(window, code, record);
}

// Only the fields named in the caller's mask are written, and text is bounded by the caller's
// cchTextMax.
void Fill(const HeaderItem& from, int order, HDITEMW* out) {
  if (out->mask & HDI_WIDTH) out->cxy = from.width;
  if (out->mask & HDI_TEXT) CopyText(from.text, out->pszText, out->cchTextMax);
  if (out->mask & HDI_FORMAT) out->fmt = from.format;
  if (out->mask & HDI_LPARAM) out->lParam = from.param;
  if (out->mask & HDI_IMAGE) out->iImage = from.image;
  if (out->mask & HDI_ORDER) out->iOrder = order;
}

// The index must be valid and already present in the order; InsertItem therefore pushes it before
// calling here.
void Apply(HeaderState* st, int index, const HDITEMW& in) {
  HeaderItem& item = st->items[static_cast<size_t>(index)];
  if (in.mask & HDI_WIDTH) item.width = std::max(0, in.cxy);
  // A callback text is a marker and not a string to read, so the stored text stays as it was.
  if ((in.mask & HDI_TEXT) && in.pszText != LPSTR_TEXTCALLBACKW) item.text = text::View(in.pszText);
  if (in.mask & HDI_FORMAT) item.format = in.fmt;
  if (in.mask & HDI_LPARAM) item.param = in.lParam;
  if (in.mask & HDI_IMAGE) item.image = in.iImage;
  if (in.mask & HDI_ORDER) {
    auto at = std::find(st->order.begin(), st->order.end(), index);
    // Taking the item out first makes the requested position count among the others. Moving item 0
    // of {0, 1, 2} to 2 leaves {1, 2}, and the insert gives {1, 2, 0}. Clamping turns a position
    // past the end into the last one.
    st->order.erase(at);
    int position = std::clamp(in.iOrder, 0, static_cast<int>(st->order.size()));
    st->order.insert(st->order.begin() + position, index);
  }
}

int OrderOf(const HeaderState* st, int index) {
  auto at = std::find(st->order.begin(), st->order.end(), index);
  return at == st->order.end() ? -1 : static_cast<int>(at - st->order.begin());
}

// HDN_ITEMCHANGING may veto; HDN_ITEMCHANGED follows the change.
BOOL SetItem(HWND window, int index, const HDITEMW* in) {
  HeaderState* st = HeaderStateOf(window);
  if (!in || !st || index < 0 || index >= Count(st)) return FALSE;
  // The receiver gets a copy, so nothing it writes to the record's fields reaches the caller's
  // const structure or the values applied below.
  HDITEMW copy = *in;
  if (NotifyItem(window, HDN_ITEMCHANGINGW, index, &copy)) return FALSE;
  // The receiver may have destroyed the window or deleted items, so both the state and the index
  // are checked anew.
  st = HeaderStateOf(window);
  if (!st || index >= Count(st)) return FALSE;
  Apply(st, index, *in);
  InvalidateRect(window, nullptr, TRUE);
  NotifyItem(window, HDN_ITEMCHANGEDW, index, &copy);
  return TRUE;
}

int InsertItem(HWND window, int index, const HDITEMW* in) {
  HeaderState* st = HeaderStateOf(window);
  if (!in || !st || index < 0) return -1;
  // An index past the end appends.
  index = std::min(index, Count(st));
  st->items.insert(st->items.begin() + index, HeaderItem{});
  // Indexes at or after the new one move up before it joins the order. Inserting at 1 into {1, 0}
  // gives {2, 0}, then {2, 0, 1}, and the default position 1 makes it {2, 1, 0}.
  for (int& position : st->order)
    if (position >= index) ++position;
  st->order.push_back(index);  // a new item shows where its order says, by default at its index
  HDITEMW item = *in;
  if (!(item.mask & HDI_ORDER)) {
    item.mask |= HDI_ORDER;
    item.iOrder = index;
  }
  Apply(st, index, item);
  InvalidateRect(window, nullptr, TRUE);
  return index;
}

BOOL DeleteItem(HWND window, int index) {
  HeaderState* st = HeaderStateOf(window);
  if (!st || index < 0 || index >= Count(st)) return FALSE;
  st->items.erase(st->items.begin() + index);
  // The deleted index leaves the order first, then the higher ones close the gap: deleting 0 from
  // {2, 0, 1} gives {2, 1} and then {1, 0}.
  std::erase(st->order, index);
  for (int& position : st->order)
    if (position > index) --position;
  InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

int Height(HWND window) { return CellOf(HeaderStateOf(window)->font).height + 6; }

void ButtonDown(HWND window, POINT at) {
  HeaderState* st = HeaderStateOf(window);
  UINT flags = 0;
  int index = HitTest(window, st, at, &flags);
  if (flags & HHT_ONDIVIDER) {
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = st->items[static_cast<size_t>(index)].width;
    // A veto here means no drag begins, so later moves and the release find tracking at -1.
    if (NotifyItem(window, HDN_BEGINTRACKW, index, &item)) return;
    if ((st = HeaderStateOf(window)) && index < Count(st)) {
      st->tracking = index;
      st->trackStart = at.x;
      st->startWidth = st->items[static_cast<size_t>(index)].width;
      // Capture keeps moves and the release coming to this window when the pointer leaves it.
      SetCapture(window);
    }
    return;
  }
  if (flags & HHT_ONHEADER) st->pressed = index;
}

void MouseMove(HWND window, POINT at) {
  HeaderState* st = HeaderStateOf(window);
  if (st->tracking < 0) return;
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  // The width is measured from the start of the drag, not from the last move, so steps do not add
  // up errors. An item 100 wide grabbed at x 101 is 130 wide at x 131; dragging far left stops at
  // 0.
  item.cxy = std::max(0, st->startWidth + at.x - st->trackStart);
  int index = st->tracking;
  // A veto skips the live resize for this move only; the drag itself goes on.
  if (NotifyItem(window, HDN_TRACKW, index, &item)) return;
  if (GetWindowLongW(window, GWL_STYLE) & HDS_FULLDRAG) SetItem(window, index, &item);
}

void ButtonUp(HWND window, POINT at) {
  HeaderState* st = HeaderStateOf(window);
  if (st->tracking >= 0) {
    // Tracking ends before the capture is released and the notifications go out, so a mouse move
    // handled meanwhile no longer resizes.
    int index = std::exchange(st->tracking, -1);
    ReleaseCapture();
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = std::max(0, st->startWidth + at.x - st->trackStart);
    NotifyItem(window, HDN_ENDTRACKW, index, &item);
    // The final width is set with or without HDS_FULLDRAG, and HDN_ITEMCHANGING can still refuse
    // it.
    SetItem(window, index, &item);
    return;
  }
  int pressed = std::exchange(st->pressed, -1);
  UINT flags = 0;
  // A click needs press and release on the same item, and a release on its divider does not count.
  if (pressed >= 0 && HitTest(window, st, at, &flags) == pressed && (flags & HHT_ONHEADER))
    NotifyItem(window, HDN_ITEMCLICKW, pressed);
}

// This message takes the place of the second button-down, so a double-click starts no drag and its
// final release sends no second click.
void DoubleClick(HWND window, POINT at) {
  HeaderState* st = HeaderStateOf(window);
  UINT flags = 0;
  int index = HitTest(window, st, at, &flags);
  if (flags & HHT_ONDIVIDER)
    NotifyItem(window, HDN_DIVIDERDBLCLICKW, index);
  else if (flags & HHT_ONHEADER)
    NotifyItem(window, HDN_ITEMDBLCLICKW, index);
}

LRESULT CALLBACK HeaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HeaderState* st = HeaderStateOf(window);
  if (!st) return DefWindowProcW(window, message, wParam, lParam);
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      // The begin and end pair validates the update region; without it WM_PAINT would keep coming.
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN: ButtonDown(window, at); return 0;
    case WM_MOUSEMOVE: MouseMove(window, at); return 0;
    case WM_LBUTTONUP: ButtonUp(window, at); return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(window, at); return 0;
    case HDM_GETITEMCOUNT: return Count(st);
    case HDM_INSERTITEMW: return InsertItem(window, static_cast<int>(wParam), reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_DELETEITEM: return DeleteItem(window, static_cast<int>(wParam));
    case HDM_GETITEMW: {
      auto* out = reinterpret_cast<HDITEMW*>(lParam);
      int index = static_cast<int>(wParam);
      if (!out || index < 0 || index >= Count(st)) return FALSE;
      Fill(st->items[static_cast<size_t>(index)], OrderOf(st, index), out);
      return TRUE;
    }
    case HDM_SETITEMW: return SetItem(window, static_cast<int>(wParam), reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      int index = static_cast<int>(wParam);
      if (!rect || index < 0 || index >= Count(st)) return FALSE;
      *rect = ItemRect(window, st, index);
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* hit = reinterpret_cast<HDHITTESTINFO*>(lParam);
      if (!hit) return -1;
      hit->iItem = HitTest(window, st, hit->pt, &hit->flags);
      return hit->iItem;
    }
    case HDM_LAYOUT: {
      auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
      if (!layout || !layout->prc || !layout->pwpos) return FALSE;
      bool hidden = GetWindowLongW(window, GWL_STYLE) & HDS_HIDDEN;
      int height = hidden ? 0 : Height(window);
      RECT* area = layout->prc;
      *layout->pwpos = WINDOWPOS{window, nullptr, area->left, area->top, area->right - area->left, height, 0};
      area->top += height;
      return TRUE;
    }
    case HDM_ORDERTOINDEX: {
      int position = static_cast<int>(wParam);
      // A position out of range comes back unchanged.
      return position >= 0 && position < Count(st) ? st->order[static_cast<size_t>(position)] : position;
    }
    case HDM_GETORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lParam);
      // The caller's array may be larger than the item count, but not smaller.
      if (!out || static_cast<int>(wParam) < Count(st)) return FALSE;
      std::copy(st->order.begin(), st->order.end(), out);
      return TRUE;
    }
    case HDM_SETORDERARRAY: {
      auto* in = reinterpret_cast<const int*>(lParam);
      if (!in || static_cast<int>(wParam) != Count(st)) return FALSE;
      std::vector<int> order(in, in + wParam), sorted(order);
      // Sorting a copy and comparing it with 0, 1, 2 and so on proves that each index occurs
      // exactly once: {2, 0, 1} passes, {0, 0, 2} does not. The stored order changes only after
      // that.
      std::sort(sorted.begin(), sorted.end());
      std::vector<int> expected(order.size());
      std::iota(expected.begin(), expected.end(), 0);
      if (sorted != expected) return FALSE;  // not a permutation of the items
      st->order = std::move(order);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    }
    // The caller gets the previous list back; the header only keeps the handle.
    case HDM_SETIMAGELIST: return reinterpret_cast<LRESULT>(std::exchange(st->images, reinterpret_cast<HIMAGELIST>(lParam)));
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(st->images);
    case CCM_SETUNICODEFORMAT:
    case CCM_GETUNICODEFORMAT: return TRUE;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK, which DoubleClick depends on.
const user::SystemClassRegistrar kHeaderClass({WC_HEADERW, HeaderProc, CS_DBLCLKS | CS_GLOBALCLASS, 0, IDC_ARROW, 0});

}  // namespace
}  // namespace platform::commctrl
