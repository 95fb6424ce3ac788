// tab_control.cpp - the tab control: tabs in one row, the current tab, changes by mouse and keys with
// TCN_SELCHANGING and TCN_SELCHANGE, and the display area below the tabs.
#include <algorithm>
#include <utility>
#include <vector>

#include "commctrl/image_list.h"
#include "commctrl/notify.h"
#include "user/window_manager.h"
#include "win/text.h"

namespace platform::commctrl {
namespace {

constexpr int kPadding = 6;  // left and right of a tab's text
constexpr int kMargin = 2;   // around the row of tabs

struct Tab {
  std::u16string text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

// current is -1 or a valid index into tabs; each message that adds or removes tabs adjusts it. A
// fixed width or height of 0 means that side is measured from the text and images.
struct TabState : user::WindowExtension {
  std::vector<Tab> tabs;
  int current = -1;
  int focus = -1;
  HIMAGELIST images = nullptr;
  HFONT font = nullptr;
  SIZE fixed{};  // TCM_SETITEMSIZE
  int padding = kPadding;
  int minWidth = 0;
};

// The pointer does not keep the state alive, so code that sends a notification must ask for it
// again afterwards.
TabState* TabStateOf(HWND window) { return user::ControlData<TabState>(window); }

int Count(const TabState* st) { return static_cast<int>(st->tabs.size()); }

// A fixed height wins; otherwise the taller of text and image decides. A 16 pixel cell with 16
// pixel images gives max(22, 20) = 22.
int RowHeight(const TabState* st) {
  if (st->fixed.cy > 0) return st->fixed.cy;
  int height = CellOf(st->font).height + 6;
  return std::max<int>(height, ImageSizeOf(st->images).cy + 4);
}

// Adds up the widths of the tabs before the wanted one. With a fixed width of 50, tab 2 runs from
// 2 + 50 + 50 = 102 to 152. An index without a tab gives an empty rectangle.
RECT TabRect(const TabState* st, int index) {
  int x = kMargin;
  FontCell cell = CellOf(st->font);
  for (int i = 0; i < Count(st); ++i) {
    const Tab& tab = st->tabs[static_cast<size_t>(i)];
    int width = st->fixed.cx > 0 ? st->fixed.cx
                                 : TextWidth(cell, tab.text) + 2 * st->padding +
                                       (tab.image >= 0 ? ImageSizeOf(st->images).cx : 0);
    // The minimum applies to fixed widths as well; a negative minimum has no effect.
    width = std::max(width, st->minWidth);
    if (i == index) return {x, kMargin, x + width, kMargin + RowHeight(st)};
    x += width;
  }
  return {};
}

int HitTest(const TabState* st, POINT at, UINT* flags) {
  for (int i = 0; i < Count(st); ++i) {
    RECT rect = TabRect(st, i);
    // PtInRect leaves out the right edge, so a point on the border of two tabs belongs to the
    // right one alone.
    if (PtInRect(&rect, at)) {
      if (flags) *flags = TCHT_ONITEMLABEL;
      return i;
    }
  }
  if (flags) *flags = TCHT_NOWHERE;
  return -1;
}

// A person's change of tab: the parent may refuse it.
void ChangeTo(HWND window, int index) {
  TabState* st = TabStateOf(window);
  // Callers may pass any index: a missed click (-1), a step past either end and the tab already
  // current all stop here without a notification.
  if (!st || index < 0 || index >= Count(st) || index == st->current) return;
  NMHDR header{};
  if (SendNotify(window, TCN_SELCHANGING, &header)) return;
  // The parent ran code during TCN_SELCHANGING and may have destroyed the window or deleted tabs,
  // so both state and range are checked again.
  if (!(st = TabStateOf(window)) || index >= Count(st)) return;
  st->current = st->focus = index;
  InvalidateRect(window, nullptr, TRUE);
  // Sent last, after the new tab is stored, so that a parent asking TCM_GETCURSEL sees it; the
  // state is not touched afterwards.
  SendNotify(window, TCN_SELCHANGE, &header);
}

void Fill(const Tab& tab, TCITEMW* out) {
  if (out->mask & TCIF_TEXT) CopyText(tab.text, out->pszText, out->cchTextMax);
  if (out->mask & TCIF_IMAGE) out->iImage = tab.image;
  if (out->mask & TCIF_PARAM) out->lParam = tab.param;
  if (out->mask & TCIF_STATE) out->dwState = tab.state & out->dwStateMask;
}

void Apply(Tab& tab, const TCITEMW& in) {
  // LPSTR_TEXTCALLBACKW is a marker and not a readable string, so the tab keeps the text it had.
  if ((in.mask & TCIF_TEXT) && in.pszText != LPSTR_TEXTCALLBACKW) tab.text = text::View(in.pszText);
  if (in.mask & TCIF_IMAGE) tab.image = in.iImage;
  if (in.mask & TCIF_PARAM) tab.param = in.lParam;
  // Bits outside dwStateMask keep their value: state 1 with mask 2 and new state 2 becomes 3.
  if (in.mask & TCIF_STATE) tab.state = (tab.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

LRESULT CALLBACK TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TabState* st = TabStateOf(window);
  if (!st) return DefWindowProcW(window, message, wParam, lParam);
  int index = static_cast<int>(wParam);
  switch (message) {
    case WM_SETFONT: st->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The pair marks the window as painted; without it WM_PAINT would keep coming.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      if (!(GetWindowLongW(window, GWL_STYLE) & TCS_FOCUSNEVER)) SetFocus(window);
      ChangeTo(window, HitTest(TabStateOf(window), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, nullptr));
      return 0;
    }
    case WM_LBUTTONUP: SendSimpleNotify(window, NM_CLICK); return 0;
    case WM_RBUTTONUP: SendSimpleNotify(window, NM_RCLICK); return 0;
    case WM_KEYDOWN: {
      NMTCKEYDOWN record{};
      record.wVKey = static_cast<WORD>(wParam);
      SendNotify(window, TCN_KEYDOWN, record);
      // The parent's handler for the key may have destroyed the window.
      if (!(st = TabStateOf(window))) return 0;
      if (wParam == VK_LEFT) ChangeTo(window, st->current - 1);
      if (wParam == VK_RIGHT) ChangeTo(window, st->current + 1);
      return 0;
    }
    case TCM_GETITEMCOUNT: return Count(st);
    case TCM_INSERTITEMW: {
      auto* in = reinterpret_cast<const TCITEMW*>(lParam);
      if (!in || index < 0) return -1;
      // An index past the end appends: 9 in a control with 2 tabs becomes 2, and the caller gets
      // the index really used.
      index = std::min(index, Count(st));
      Tab tab;
      Apply(tab, *in);
      st->tabs.insert(st->tabs.begin() + index, tab);
      // Keeps the same tab current when a new one goes in at or before it.
      if (st->current >= index) ++st->current;
      if (st->current < 0) st->current = 0;  // the first tab is current as soon as there is one
      InvalidateRect(window, nullptr, TRUE);
      return index;
    }
    case TCM_DELETEITEM:
      if (index < 0 || index >= Count(st)) return FALSE;
      st->tabs.erase(st->tabs.begin() + index);
      // Deleting the current tab leaves none current until the owner picks one, as the property
      // sheet does with TCM_SETCURSEL after it removes a page.
      if (st->current == index)
        st->current = -1;
      else if (st->current > index)
        --st->current;
      st->focus = st->current;
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEALLITEMS:
      st->tabs.clear();
      st->current = st->focus = -1;
      return TRUE;
    case TCM_GETITEMW: {
      auto* out = reinterpret_cast<TCITEMW*>(lParam);
      if (!out || index < 0 || index >= Count(st)) return FALSE;
      Fill(st->tabs[static_cast<size_t>(index)], out);
      return TRUE;
    }
    case TCM_SETITEMW: {
      auto* in = reinterpret_cast<const TCITEMW*>(lParam);
      if (!in || index < 0 || index >= Count(st)) return FALSE;
      Apply(st->tabs[static_cast<size_t>(index)], *in);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    }
    case TCM_GETCURSEL: return st->current;
    // Sends no notification, unlike TCM_SETCURFOCUS, so an owner may call it while handling
    // TCN_SELCHANGE without starting another change. Returns the previous index, or -1 for a bad
    // one.
    case TCM_SETCURSEL: {
      if (index < 0 || index >= Count(st)) return -1;
      int old = std::exchange(st->current, index);
      st->focus = index;
      InvalidateRect(window, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS: return st->focus;
    case TCM_SETCURFOCUS: ChangeTo(window, index); return 0;
    case TCM_DESELECTALL: return 0;
    case TCM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect || index < 0 || index >= Count(st)) return FALSE;
      *rect = TabRect(st, index);
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* hit = reinterpret_cast<TCHITTESTINFO*>(lParam);
      return hit ? HitTest(st, hit->pt, &hit->flags) : -1;
    }
    case TCM_ADJUSTRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return 0;
      // Both directions undo each other. With a row height of 22, top is 26: a control of {0, 0,
      // 200, 100} gives the display area {2, 26, 198, 98}, and with wParam set that area gives the
      // control back.
      int top = RowHeight(st) + 2 * kMargin;
      // The display area is the control less the row of tabs and a border of two pixels.
      if (wParam) {
        InflateRect(rect, kMargin, kMargin);
        rect->top -= top - kMargin;
      } else {
        rect->top += top - kMargin;
        InflateRect(rect, -kMargin, -kMargin);
      }
      return 0;
    }
    case TCM_SETITEMSIZE: {
      // Measured before the new size is stored, since the caller is owed the old one; without tabs
      // the old width is 0.
      SIZE old{TabRect(st, 0).right - TabRect(st, 0).left, RowHeight(st)};
      st->fixed = {LOWORD(lParam), HIWORD(lParam)};
      return MAKELPARAM(old.cx, old.cy);
    }
    case TCM_SETPADDING: st->padding = LOWORD(lParam); return 0;
    case TCM_SETMINTABWIDTH: return std::exchange(st->minWidth, static_cast<int>(lParam));
    case TCM_GETROWCOUNT: return Count(st) ? 1 : 0;
    case TCM_SETIMAGELIST: return reinterpret_cast<LRESULT>(std::exchange(st->images, reinterpret_cast<HIMAGELIST>(lParam)));
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(st->images);
    case TCM_SETITEMEXTRA: return TRUE;
    case CCM_SETUNICODEFORMAT:
    case CCM_GETUNICODEFORMAT: return TRUE;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

const user::SystemClassRegistrar kTabClass({WC_TABCONTROLW, TabProc, CS_DBLCLKS | CS_GLOBALCLASS, 0, IDC_ARROW,
                                            COLOR_BTNFACE + 1});

}  // namespace
}  // namespace platform::commctrl
