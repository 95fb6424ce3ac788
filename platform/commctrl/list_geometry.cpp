// list_geometry.cpp - where items lie in each view of a list view on the null device: rows of the report and
// list views, the grids of the icon views, hit tests and scrolling.
#include <algorithm>

#include "commctrl/image_list.h"
#include "commctrl/list_view.h"

namespace platform::commctrl::list {
namespace {

// Works out item rectangles on demand from the list state, and turns points back into items.
// PartsOf is the centre: it finds an item's place for the current view, and ItemRect, SubItemRect,
// HitTest and EnsureVisible build on it. Two scroll positions feed it, st.top in rows and
// st.scrollX in pixels. ScrollRows and EnsureVisible change these and then set the scroll bars.
// PartsOf and RowParts use the item without a null check, so their callers pass indexes that
// exist.
RECT Client(ListState& st) {
  RECT client{};
  GetClientRect(st.window, &client);
  return client;
}

SIZE SizeOf(HIMAGELIST list) { return ImageSizeOf(list); }

// At least 1, because callers divide by it. A client area 400 wide with cells of 76 holds 5.
int ItemsPerRow(ListState& st, bool small) {
  return std::max(1, static_cast<int>(Client(st).right / std::max<LONG>(1, IconCell(st, small).cx)));
}

// The x of the column that shows sub-item 0, and its width.
std::pair<int, int> LabelColumn(ListState& st) {
  // The walk follows the order on screen, since the label column may have been dragged away from
  // the left. With scrollX 10 and a column 50 wide shown before it, the label column starts at 40.
  int x = -st.scrollX;
  for (int index : ColumnOrder(st)) {
    const ListColumn& column = st.columns[static_cast<size_t>(index)];
    if (column.subItem == 0) return {x, column.width};
    x += column.width;
  }
  // No column shows sub-item 0: the label is placed at the left edge with the first column's
  // width, or 0 without columns.
  return {-st.scrollX, st.columns.empty() ? 0 : st.columns.front().width};
}

int TotalColumnWidth(ListState& st) {
  int total = 0;
  for (auto& column : st.columns) total += column.width;
  return total;
}

struct Parts {
  RECT bounds{};
  RECT stateIcon{};
  RECT icon{};
  RECT label{};
};

// A cell of a row: [state image][small image][label to the cell's right edge].
Parts RowParts(ListState& st, int left, int width, int top, int height, int index) {
  Parts parts;
  int x = left;
  ListItem* item = At(st, index);
  // Room for a state image is taken only by items that have one set, so the icon and label of the
  // others start further left.
  if (st.stateImages && (item->state & LVIS_STATEIMAGEMASK)) {
    int cx = SizeOf(st.stateImages).cx;
    parts.stateIcon = {x, top, x + cx, top + height};
    x += cx;
  }
  int cx = st.smallImages ? SizeOf(st.smallImages).cx : 0;
  parts.icon = {x, top, x + cx, top + height};
  x += cx;
  // The images keep their width even in a narrow column. With 20 of width and two images of 16,
  // the label starts at 32 and is empty instead of having a right edge before its left.
  parts.label = {x, top, std::max(x, left + width), top + height};
  parts.bounds = {left, top, left + width, top + height};
  return parts;
}

Parts PartsOf(ListState& st, int index) {
  DWORD view = View(st.window);
  int height = RowHeight(st);
  if (view == LVS_REPORT) {
    // Rows are counted from the first visible one: with a header of 20, rows of 18 and st.top at
    // 3, item 5 lies at 20 + 2 * 18 = 56. Items scrolled off get a top above the header's lower
    // edge.
    int top = HeaderHeight(st) + (index - st.top) * height;
    auto [x, width] = LabelColumn(st);
    Parts parts = RowParts(st, x, width, top, height, index);
    // Icon and label stay inside the label column, while the bounds take in the whole row across
    // the columns.
    parts.bounds = {-st.scrollX, top, TotalColumnWidth(st) - st.scrollX, top + height};
    return parts;
  }
  if (view == LVS_LIST) {
    int perColumn = RowsPerPage(st);
    // Items run down and then across. With 10 to a column, a width of 100 and scrollX 50, item 23
    // is in column 2 at x 150, in its fourth row.
    int x = (index / perColumn) * st.listColumnWidth - st.scrollX;
    return RowParts(st, x, st.listColumnWidth, (index % perColumn) * height, height, index);
  }
  bool small = view == LVS_SMALLICON;
  SIZE cell = IconCell(st, small);
  int perRow = ItemsPerRow(st, small);
  ListItem* item = At(st, index);
  // An item with a position of its own keeps it; the others fall into the grid by index. With 5 to
  // a row and cells of 76 by 60, item 7 lies at 152, 60.
  POINT origin = item->placed ? item->position
                              : POINT{(index % perRow) * cell.cx, (index / perRow) * cell.cy};
  origin.y -= st.top * cell.cy;
  if (small) return RowParts(st, origin.x, cell.cx, origin.y, cell.cy, index);
  Parts parts;
  SIZE icon = SizeOf(st.normalImages);
  if (!st.normalImages) icon = {32, 32};
  parts.bounds = {origin.x, origin.y, origin.x + cell.cx, origin.y + cell.cy};
  int iconLeft = origin.x + (cell.cx - icon.cx) / 2;
  parts.icon = {iconLeft, origin.y + 2, iconLeft + icon.cx, origin.y + 2 + icon.cy};
  if (st.stateImages && (item->state & LVIS_STATEIMAGEMASK)) {
    SIZE state = SizeOf(st.stateImages);
    // The state image sits to the left of the icon, with their lower edges level.
    parts.stateIcon = {iconLeft - state.cx, parts.icon.bottom - state.cy, iconLeft, parts.icon.bottom};
  }
  parts.label = {origin.x, parts.icon.bottom + 2, origin.x + cell.cx, origin.y + cell.cy};
  return parts;
}

}  // namespace

// The tallest of text, small image and state image, plus 2: text of 13 with images of 16 gives 18.
// The result is above 0 even without images, and the divisions by it rely on that.
int RowHeight(ListState& st) {
  int height = CellOf(st.font).height;
  height = std::max<int>(height, SizeOf(st.smallImages).cy);
  height = std::max<int>(height, SizeOf(st.stateImages).cy);
  return height + 2;
}

// Counts whole rows, so a row cut off at the bottom is left out: 200 of height less a header of 20
// gives 10 rows of 18. At least 1, as the list view divides by it.
int RowsPerPage(ListState& st) {
  int area = Client(st).bottom - (View(st.window) == LVS_REPORT ? HeaderHeight(st) : 0);
  return std::max(1, area / RowHeight(st));
}

SIZE IconCell(ListState& st, bool small) {
  FontCell cell = CellOf(st.font);
  if (small) return {SizeOf(st.smallImages).cx + 2 * kLabelPadding + 15 * cell.averageWidth, RowHeight(st)};
  SIZE icon = st.normalImages ? SizeOf(st.normalImages) : SIZE{32, 32};
  // The icon takes its height plus 4 with the gaps around it, which leaves 2 * cell.height + 2 for
  // the label, enough for two lines. An icon 32 wide gets a cell of 76, one of 64 gets 80.
  return {std::max<LONG>(76, icon.cx + 16), icon.cy + 6 + 2 * cell.height};
}

// An unknown code returns false and leaves the rectangle as it was. The select bounds join icon
// and label without the state image.
bool ItemRect(ListState& st, int index, int code, RECT* rect) {
  if (!rect || !Valid(st, index)) return false;
  Parts parts = PartsOf(st, index);
  switch (code) {
    case LVIR_BOUNDS: *rect = parts.bounds; return true;
    case LVIR_ICON: *rect = parts.icon; return true;
    case LVIR_LABEL: *rect = parts.label; return true;
    case LVIR_SELECTBOUNDS: UnionRect(rect, &parts.icon, &parts.label); return true;
    default: return false;
  }
}

// The code matters for sub-item 0 alone; another sub-item gets its whole cell whichever part is
// asked for. Returns false outside the report view and when no column shows the sub-item.
bool SubItemRect(ListState& st, int index, int subItem, int code, RECT* rect) {
  if (!rect || !Valid(st, index) || View(st.window) != LVS_REPORT) return false;
  if (subItem == 0) return ItemRect(st, index, code, rect);
  Parts parts = PartsOf(st, index);
  int x = -st.scrollX;
  for (int column : ColumnOrder(st)) {
    const ListColumn& c = st.columns[static_cast<size_t>(column)];
    if (c.subItem == subItem) {
      *rect = {x, parts.bounds.top, x + c.width, parts.bounds.bottom};
      return true;
    }
    x += c.width;
  }
  return false;
}

int HitTest(ListState& st, LVHITTESTINFO* hit, bool subItems) {
  if (!hit) return -1;
  hit->iItem = -1;
  hit->iSubItem = 0;
  RECT client = Client(st);
  POINT at = hit->pt;
  // A point beyond a corner sets two flags at once: -5, -5 is both above and to the left.
  UINT outside = 0;
  if (at.y < 0) outside |= LVHT_ABOVE;
  if (at.y >= client.bottom) outside |= LVHT_BELOW;
  if (at.x < 0) outside |= LVHT_TOLEFT;
  if (at.x >= client.right) outside |= LVHT_TORIGHT;
  if (outside) {
    hit->flags = outside;
    return -1;
  }
  hit->flags = LVHT_NOWHERE;
  DWORD view = View(st.window);
  int candidate = -1;
  if (view == LVS_REPORT) {
    if (at.y < HeaderHeight(st)) return -1;
    // The reverse of the row formula in PartsOf: header 20, rows of 18, st.top 3 and y 60 give 3 +
    // 40 / 18 = 5.
    candidate = st.top + (at.y - HeaderHeight(st)) / RowHeight(st);
  } else if (view == LVS_LIST) {
    int perColumn = RowsPerPage(st);
    int column = (at.x + st.scrollX) / std::max(1, st.listColumnWidth);
    int row = at.y / RowHeight(st);
    // The strip below the last whole row belongs to no item; without the test it would count as
    // the top of the next column.
    candidate = row < perColumn ? column * perColumn + row : -1;
  } else {
    // Items in the icon views may have been placed anywhere, so the bounds are searched one by
    // one, and where two overlap the lower index wins.
    for (int index = 0; index < Count(st) && candidate < 0; ++index) {
      RECT bounds = PartsOf(st, index).bounds;
      if (PtInRect(&bounds, at)) candidate = index;
    }
  }
  // Turns away both the -1 of a failed search and a row past the last item.
  if (!Valid(st, candidate)) return -1;
  Parts parts = PartsOf(st, candidate);
  if (view == LVS_REPORT) {
    int x = -st.scrollX;
    for (int column : ColumnOrder(st)) {
      const ListColumn& c = st.columns[static_cast<size_t>(column)];
      if (at.x >= x && at.x < x + c.width && c.subItem != 0) {
        // A sub-item: the item only for sub-item hit tests or a list that selects whole rows.
        if (!subItems && !(st.extendedStyle & LVS_EX_FULLROWSELECT)) return -1;
        hit->flags = LVHT_ONITEMLABEL;
        hit->iItem = candidate;
        hit->iSubItem = c.subItem;
        return candidate;
      }
      x += c.width;
    }
  }
  if (PtInRect(&parts.stateIcon, at))
    hit->flags = LVHT_ONITEMSTATEICON;
  else if (PtInRect(&parts.icon, at))
    hit->flags = LVHT_ONITEMICON;
  else if (PtInRect(&parts.label, at))
    hit->flags = LVHT_ONITEMLABEL;
  else
    return -1;
  hit->iItem = candidate;
  return candidate;
}

void ScrollRows(ListState& st, int top) {
  DWORD view = View(st.window);
  int rows = Count(st);
  if (view == LVS_ICON || view == LVS_SMALLICON) {
    int perRow = ItemsPerRow(st, view == LVS_SMALLICON);
    // Rounded up so that a partly filled row counts: 12 items at 5 to a row make 3 rows.
    rows = (Count(st) + perRow - 1) / perRow;
  }
  int page = view == LVS_REPORT ? RowsPerPage(st) : std::max(1, static_cast<int>(Client(st).bottom / std::max<LONG>(1, IconCell(st, view == LVS_SMALLICON).cy)));
  // The last page stays full: 50 rows with 10 to a page stop at 40. Callers may thus pass a top
  // that is too small or too large.
  st.top = std::clamp(top, 0, std::max(0, rows - page));
  UpdateScrollBars(st);
  Refresh(st);
}

BOOL EnsureVisible(ListState& st, int index, bool partialOk) {
  if (!Valid(st, index)) return FALSE;
  DWORD view = View(st.window);
  if (view == LVS_LIST) {
    RECT client = Client(st), bounds = PartsOf(st, index).bounds;
    // Scrolls by just what is cut off: bounds from 250 to 350 in a client area 300 wide add 50.
    // The left edge goes first, so an item wider than the area shows its beginning.
    if (bounds.left < 0) st.scrollX += bounds.left;
    else if (bounds.right > client.right && !(partialOk && bounds.left < client.right))
      st.scrollX += bounds.right - client.right;
    UpdateScrollBars(st);
    return TRUE;
  }
  int row = index;
  // PartsOf has already taken st.top rows off the position, so they are added back to get the row
  // in the whole grid.
  if (view != LVS_REPORT) row = PartsOf(st, index).bounds.top / std::max<LONG>(1, IconCell(st, view == LVS_SMALLICON).cy) + st.top;
  int page = RowsPerPage(st);
  if (row < st.top)
    ScrollRows(st, row);
  else if (row >= st.top + page)
    ScrollRows(st, row - page + 1);
  return TRUE;
}

void UpdateScrollBars(ListState& st) {
  DWORD style = static_cast<DWORD>(GetWindowLongW(st.window, GWL_STYLE));
  if (style & LVS_NOSCROLL) return;
  if (View(st.window) == LVS_REPORT) {
    // The range ends at Count - 1 because a scroll bar lets its position go up to maximum - page +
    // 1: 50 items with a page of 10 stop at 40, the same limit as in ScrollRows.
    SCROLLINFO vertical{sizeof(vertical), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, Count(st) - 1),
                        static_cast<UINT>(RowsPerPage(st)), st.top, 0};
    SetScrollInfo(st.window, SB_VERT, &vertical, FALSE);
  }
  SCROLLINFO horizontal{sizeof(horizontal), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, TotalColumnWidth(st) - 1),
                        static_cast<UINT>(Client(st).right), st.scrollX, 0};
  SetScrollInfo(st.window, SB_HORZ, &horizontal, FALSE);
}

int StringWidth(ListState& st, std::u16string_view text) { return TextWidth(CellOf(st.font), text); }

}  // namespace platform::commctrl::list
