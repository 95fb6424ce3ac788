// list_columns.cpp - the columns of a list view and its header: inserting, changing and sizing columns, and the
// header's notifications, which the list passes on to its parent and acts upon.
#include <algorithm>

#include "commctrl/list_view.h"
#include "win/text.h"

namespace platform::commctrl::list {
namespace {

// Keeps the columns of the list state and the items of the header control in step. Changes made
// through the functions here go into st.columns first, then to the header by message, and end in
// Refresh; widths changed in the header come back through HeaderNotification. A column's index is
// its place in st.columns, its subItem says which cell of an item it shows, and its place on
// screen is known to the header, which ColumnOrder asks. Inserting or deleting a column can
// therefore renumber both the other columns and the cells stored in the items.
constexpr int kColumnPadding = 12;  // around the text of a column sized to fit

int Columns(const ListState& st) { return static_cast<int>(st.columns.size()); }

// The fields are filled in regardless, and the mask decides which of them the header takes over.
// The text pointer refers to the column's own string, which outlives the synchronous SendMessageW.
void SyncHeader(ListState& st, int index, UINT mask) {
  if (!st.header) return;
  const ListColumn& column = st.columns[static_cast<size_t>(index)];
  HDITEMW item{};
  item.mask = mask;
  item.cxy = column.width;
  item.pszText = const_cast<LPWSTR>(column.text.c_str());
  item.fmt = (column.format & LVCFMT_JUSTIFYMASK) | HDF_STRING;
  item.iImage = column.image;
  SendMessageW(st.header, HDM_SETITEMW, index, reinterpret_cast<LPARAM>(&item));
}

// Measures the cell text of each row, so the cost grows with the item count; the column's title is
// left to the caller. With a widest text of 80 the result is 80 + 12 = 92, and a label column with
// state and small images 16 wide gets 92 + 16 + 16 = 124. A list without items gives the padding
// plus those images.
int FittingWidth(const std::shared_ptr<ListState>& st, int index) {
  const ListColumn& column = st->columns[static_cast<size_t>(index)];
  int subItem = column.subItem;
  int widest = 0;
  for (int row = 0; row < Count(*st); ++row) widest = std::max(widest, StringWidth(*st, CellText(st, row, subItem)));
  widest += kColumnPadding;
  if (subItem == 0) {
    // The label column holds the item's images too.
    int cx = 0, cy = 0;
    if (st->stateImages && ImageList_GetIconSize(st->stateImages, &cx, &cy)) widest += cx;
    if (st->smallImages && ImageList_GetIconSize(st->smallImages, &cx, &cy)) widest += cx;
  }
  return widest;
}

}  // namespace

// Returns the index the column really got, or -1 for a null record or a negative index. An index
// past the end is cut back to an append: 10 in a list of three columns becomes 3.
int InsertColumn(const std::shared_ptr<ListState>& st, int index, const LVCOLUMNW* in) {
  if (!in || index < 0) return -1;
  index = std::min(index, Columns(*st));
  ListColumn column;
  if (in->mask & LVCF_FMT) column.format = in->fmt;
  if (in->mask & LVCF_WIDTH) column.width = std::max(0, in->cx);
  // LPSTR_TEXTCALLBACKW is a marker and not a readable pointer, so it must not reach text::View.
  if ((in->mask & LVCF_TEXT) && in->pszText != LPSTR_TEXTCALLBACKW) column.text = text::View(in->pszText);
  if (in->mask & LVCF_IMAGE) column.image = in->iImage;
  if (in->mask & LVCF_MINWIDTH) column.minWidth = in->cxMin;
  if (in->mask & LVCF_SUBITEM) {
    column.subItem = in->iSubItem;
  } else {
    // A column put between others takes their place: the sub-items from there on move one up with their columns.
    column.subItem = index;
    // Appending moves nothing. Inserting at 1 among the sub-items 0, 1, 2 turns them into 0, 2, 3
    // and gives 1 to the new column.
    if (index < Columns(*st)) {
      for (auto& other : st->columns)
        if (other.subItem >= index) ++other.subItem;
      // The stored cells follow their columns, so what was under key 1 is now under 2. They are
      // moved into a second container so that a shifted cell can't overwrite one still waiting to
      // move.
      st->items.ForEach([index](size_t, ListItem* item) {
        ListCells moved;
        for (auto& [key, cell] : item->cells) moved[key >= index ? key + 1 : key] = std::move(cell);
        item->cells = std::move(moved);
      });
    }
  }
  // Must come after the renumbering: the new column's own subItem equals index and would be raised
  // along with the others.
  st->columns.insert(st->columns.begin() + index, column);
  if (st->header) {
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.cxy = column.width;
    item.pszText = const_cast<LPWSTR>(column.text.c_str());
    item.fmt = (column.format & LVCFMT_JUSTIFYMASK) | HDF_STRING;
    if (in->mask & LVCF_ORDER) {
      item.mask |= HDI_ORDER;
      item.iOrder = in->iOrder;
    }
    SendMessageW(st->header, HDM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
  }
  Refresh(*st);
  return index;
}

// The sub-item of the deleted column, not its index, decides which cells go. Deleting sub-item 1
// of 0, 1, 2 drops the cells under key 1 and moves those under 2 down to 1. When the column shows
// sub-item 0, the cells and the other columns keep their numbers.
BOOL DeleteColumn(const std::shared_ptr<ListState>& st, int index) {
  if (index < 0 || index >= Columns(*st)) return FALSE;
  int subItem = st->columns[static_cast<size_t>(index)].subItem;
  st->columns.erase(st->columns.begin() + index);
  if (subItem > 0) {
    for (auto& other : st->columns)
      if (other.subItem > subItem) --other.subItem;
    st->items.ForEach([subItem](size_t, ListItem* item) {
      ListCells kept;
      for (auto& [key, cell] : item->cells)
        if (key != subItem) kept[key > subItem ? key - 1 : key] = std::move(cell);
      item->cells = std::move(kept);
    });
  }
  if (st->header) SendMessageW(st->header, HDM_DELETEITEM, index, 0);
  Refresh(*st);
  return TRUE;
}

BOOL GetColumn(ListState& st, int index, LVCOLUMNW* out) {
  if (!out || index < 0 || index >= Columns(st)) return FALSE;
  const ListColumn& column = st.columns[static_cast<size_t>(index)];
  if (out->mask & LVCF_FMT) out->fmt = column.format;
  if (out->mask & LVCF_WIDTH) out->cx = column.width;
  if (out->mask & LVCF_TEXT) CopyText(column.text, out->pszText, out->cchTextMax);
  if (out->mask & LVCF_SUBITEM) out->iSubItem = column.subItem;
  if (out->mask & LVCF_IMAGE) out->iImage = column.image;
  if (out->mask & LVCF_MINWIDTH) out->cxMin = column.minWidth;
  if (out->mask & LVCF_ORDER) {
    // The order array lists column indexes from left to right, so a column's place is where its
    // index is found: with 2, 0, 1 on screen, column 0 reports order 1.
    auto order = ColumnOrder(st);
    out->iOrder = static_cast<int>(std::find(order.begin(), order.end(), index) - order.begin());
  }
  return TRUE;
}

BOOL SetColumn(const std::shared_ptr<ListState>& st, int index, const LVCOLUMNW* in) {
  if (!in || index < 0 || index >= Columns(*st)) return FALSE;
  ListColumn& column = st->columns[static_cast<size_t>(index)];
  if (in->mask & LVCF_FMT) column.format = in->fmt;
  if (in->mask & LVCF_WIDTH) column.width = std::max(0, in->cx);
  if ((in->mask & LVCF_TEXT) && in->pszText != LPSTR_TEXTCALLBACKW) column.text = text::View(in->pszText);
  if (in->mask & LVCF_SUBITEM) column.subItem = in->iSubItem;
  if (in->mask & LVCF_IMAGE) column.image = in->iImage;
  if (in->mask & LVCF_MINWIDTH) column.minWidth = in->cxMin;
  // The header is told just about the fields named here, and gets no message when none of them
  // changed.
  UINT headerMask = 0;
  if (in->mask & LVCF_FMT) headerMask |= HDI_FORMAT;
  if (in->mask & LVCF_WIDTH) headerMask |= HDI_WIDTH;
  if (in->mask & LVCF_TEXT) headerMask |= HDI_TEXT;
  if (headerMask) SyncHeader(*st, index, headerMask);
  Refresh(*st);
  return TRUE;
}

// In the list view one width serves every column of items, so index must be 0. In the report the
// width may also be one of the two LVSCW_AUTOSIZE values; the icon views refuse the call.
BOOL SetColumnWidth(const std::shared_ptr<ListState>& st, int index, int width) {
  DWORD view = View(st->window);
  if (view == LVS_LIST) {
    if (index != 0 || width < 0) return FALSE;
    st->listColumnWidth = width;
    Refresh(*st);
    return TRUE;
  }
  if (view != LVS_REPORT || index < 0 || index >= Columns(*st)) return FALSE;
  // The autosize values are negative themselves, so they have to be recognised before the test
  // that refuses negative widths.
  if (width == LVSCW_AUTOSIZE) {
    width = FittingWidth(st, index);
  } else if (width == LVSCW_AUTOSIZE_USEHEADER) {
    width = std::max(FittingWidth(st, index),
                     StringWidth(*st, st->columns[static_cast<size_t>(index)].text) + kColumnPadding);
    if (index == Columns(*st) - 1) {
      // The last column fills what is left of the client area.
      RECT client;
      GetClientRect(st->window, &client);
      int used = 0;
      for (int other = 0; other < index; ++other) used += st->columns[static_cast<size_t>(other)].width;
      // In a client area 400 wide with 250 taken by the columns before it, a last column that
      // needs 90 gets 150; one that needs 200 keeps 200.
      width = std::max(width, static_cast<int>(client.right) - used);
    }
  } else if (width < 0) {
    return FALSE;
  }
  // Measuring went through CellText for each row, so the index is checked once more before the
  // vector is written with it.
  if (index >= Columns(*st)) return FALSE;
  st->columns[static_cast<size_t>(index)].width = width;
  SyncHeader(*st, index, HDI_WIDTH);
  Refresh(*st);
  return TRUE;
}

int ColumnWidth(ListState& st, int index) {
  if (View(st.window) == LVS_LIST) return st.listColumnWidth;
  return index >= 0 && index < Columns(st) ? st.columns[static_cast<size_t>(index)].width : 0;
}

// Starts from the plain order 0, 1, 2 and takes the header's order when both sides count the same
// number of columns. The counts differ for a moment while a column is inserted or deleted, because
// st.columns changes first; callers use the results as indexes into that vector.
std::vector<int> ColumnOrder(ListState& st) {
  std::vector<int> order(st.columns.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  if (st.header && SendMessageW(st.header, HDM_GETITEMCOUNT, 0, 0) == static_cast<LRESULT>(order.size()))
    SendMessageW(st.header, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
  return order;
}

LRESULT HeaderNotification(const std::shared_ptr<ListState>& st, NMHDR* header) {
  auto* record = reinterpret_cast<NMHEADERW*>(header);
  if (header->hwndFrom != st->header) {
    // Someone sizing a column as a divider double click would (a browser's "fit column" command).
    if (header->code == HDN_DIVIDERDBLCLICKW) SetColumnWidth(st, record->iItem, LVSCW_AUTOSIZE);
    return 0;
  }
  // The list's parent hears the header first and may veto.
  HWND parent = GetParent(st->window);
  // The parent gets the header's own record, and its answer goes back to the header from each case
  // below.
  LRESULT answer = parent ? SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
  switch (header->code) {
    case HDN_ITEMCHANGEDW:
      // Copies a width set in the header into the state without sending it back, as SetColumnWidth
      // would. The index comes from the notification and is checked before it is used.
      if (record->pitem && (record->pitem->mask & HDI_WIDTH) && record->iItem >= 0 && record->iItem < Columns(*st)) {
        st->columns[static_cast<size_t>(record->iItem)].width = record->pitem->cxy;
        Refresh(*st);
      }
      return answer;
    case HDN_ITEMCLICKW:
      if (!(GetWindowLongW(st->window, GWL_STYLE) & LVS_NOSORTHEADER))
        NotifyList(*st, LVN_COLUMNCLICK, -1, record->iItem);
      return answer;
    case HDN_DIVIDERDBLCLICKW:
      // A nonzero answer from the parent keeps the column at its width.
      if (!answer) SetColumnWidth(st, record->iItem, LVSCW_AUTOSIZE);
      return answer;
    default:
      return answer;
  }
}

// A missing or hidden header counts as 0 high, which lets the rows of the report start at the top
// of the client area.
int HeaderHeight(ListState& st) {
  if (!st.header || !IsWindowVisible(st.header)) return 0;
  RECT rect;
  GetWindowRect(st.header, &rect);
  return rect.bottom - rect.top;
}

void LayoutHeader(ListState& st) {
  if (!st.header) return;
  bool shown = View(st.window) == LVS_REPORT && !(GetWindowLongW(st.window, GWL_STYLE) & LVS_NOCOLUMNHEADER);
  RECT client;
  GetClientRect(st.window, &client);
  WINDOWPOS position{};
  HDLAYOUT layout{&client, &position};
  SendMessageW(st.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  // HDM_LAYOUT has filled in the place for an unscrolled header. Moving it left and widening it by
  // the same scrollX keeps its right edge: 300 wide and scrolled by 40, it runs from -40 to 300.
  SetWindowPos(st.header, nullptr, position.x - st.scrollX, position.y, position.cx + st.scrollX, position.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

}  // namespace platform::commctrl::list
