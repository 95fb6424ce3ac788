// tree_geometry.cpp - rows of a tree view on the null device: item rectangles, hit tests and scrolling.
#include "commctrl/tree_view.h"

#include <algorithm>

#include "commctrl/image_list.h"

namespace platform::commctrl::tree {

// ---- Geometry -----------------------------------------------------------------------------------------

int ItemHeight(TreeState& st) {
  // A height set from outside wins; otherwise the tallest of the font cell, the normal images and
  // the state images counts, plus 2. A font cell of 16 with 18-pixel images gives 20.
  if (st.customHeight > 0) return st.customHeight;
  int height = CellOf(st.font).height;
  height = std::max<int>(height, ImageSizeOf(st.normalImages).cy);
  height = std::max<int>(height, ImageSizeOf(st.stateImages).cy);
  return height + 2;
}

namespace {

RECT Client(TreeState& st) {
  RECT client{};
  GetClientRect(st.window, &client);
  return client;
}

}  // namespace

// Counts whole rows only: a client height of 100 with rows of 18 gives 5. The minimum of 1 keeps
// paging moving in a window lower than one row.
int PageRows(TreeState& st) { return std::max(1, static_cast<int>(Client(st).bottom / ItemHeight(st))); }

// The index sits in bits 12 to 15 of the state, so 0x2000 gives 2; 0 means no state image.
int StateIndexOf(const TreeItem* item) { return static_cast<int>((item->state & TVIS_STATEIMAGEMASK) >> 12); }

// Where each part of a visible item lies, from its row number and depth.
RowLayout Layout(TreeState& st, TreeItem* item, int row) {
  RowLayout out;
  // Rows are counted from the first visible one, so a row above it gets a negative top. A missing
  // first item counts as row 0.
  int height = ItemHeight(st), top = (row - std::max(0, st.model.RowOf(st.model.Find(st.firstVisible)))) * height;
  RECT client = Client(st);
  out.row = {0, top, client.right, top + height};
  DWORD style = StyleOf(st.window);
  int depth = st.model.Depth(item) + ((style & TVS_LINESATROOT) ? 1 : 0);
  // With lines at the root each level moves one step right: model depth 2 and an indent of 19 give
  // 3 * 19 = 57, less the horizontal scroll. The step just left of this edge holds the expand
  // button, and HitTest relies on that.
  out.levelLeft = depth * st.indent - st.scrollX;
  out.hasButton = (style & TVS_HASBUTTONS) && depth > 0 && HasChildren(st, item);
  int x = out.levelLeft;
  if (st.stateImages && StateIndexOf(item) > 0) {
    int width = ImageSizeOf(st.stateImages).cx;
    out.stateIcon = {x, top, x + width, top + height};
    x += width;
  }
  if (st.normalImages) {
    int width = ImageSizeOf(st.normalImages).cx;
    out.icon = {x, top, x + width, top + height};
    x += width;
  }
  int textWidth = TextWidth(CellOf(st.font), DisplayText(st, item));
  out.label = {x, top, x + textWidth + 2 * kLabelPadding, top + height};
  return out;
}

// Points outside the client area may combine two flags, such as above and to the left. Inside, the
// tests run from left to right over the same layout that Layout computes: with levelLeft 38 and
// indent 19, x below 19 is indent and 19 to 37 is the button column.
HTREEITEM HitTest(TreeState& st, POINT at, UINT* flags) {
  RECT client = Client(st);
  UINT where = 0;
  if (at.y < 0) where |= TVHT_ABOVE;
  if (at.y >= client.bottom) where |= TVHT_BELOW;
  if (at.x < 0) where |= TVHT_TOLEFT;
  if (at.x >= client.right) where |= TVHT_TORIGHT;
  if (where) {
    *flags = where;
    return nullptr;
  }
  int firstRow = std::max(0, st.model.RowOf(st.model.Find(st.firstVisible)));
  int row = firstRow + at.y / ItemHeight(st);
  TreeItem* item = st.model.ItemAtRow(row);
  if (!item) {
    *flags = TVHT_NOWHERE;
    return nullptr;
  }
  HTREEITEM handle = item->handle;
  RowLayout layout = Layout(st, item, row);
  POINT p = at;
  if (p.x < layout.levelLeft - st.indent)
    *flags = TVHT_ONITEMINDENT;
  else if (p.x < layout.levelLeft)
    *flags = layout.hasButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  else if (PtInRect(&layout.stateIcon, p))
    *flags = TVHT_ONITEMSTATEICON;
  else if (PtInRect(&layout.icon, p))
    *flags = TVHT_ONITEMICON;
  else if (PtInRect(&layout.label, p))
    *flags = TVHT_ONITEMLABEL;
  else
    *flags = TVHT_ONITEMRIGHT;
  return handle;
}

// ---- Scrolling ------------------------------------------------------------------------------------------

void UpdateScrollBar(TreeState& st) {
  // Tested here as well, so that a tree without scrolling does not measure a page for nothing.
  if (StyleOf(st.window) & TVS_NOSCROLL) return;
  UpdateScrollBar(st, PageRows(st));
}

// Measuring a page reads the client size and the row height, so a caller that has just measured it passes it on.
void UpdateScrollBar(TreeState& st, int page) {
  if (StyleOf(st.window) & TVS_NOSCROLL) return;
  int total = st.model.VisibleRows();
  int position = std::max(0, st.model.RowOf(st.model.Find(st.firstVisible)));
  // The range is inclusive, hence total - 1. With 50 rows and a page of 10 the thumb stops at 49 -
  // 10 + 1 = 40, the same limit that ScrollToRow clamps to.
  SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, total - 1), static_cast<UINT>(page),
                  position, 0};
  SetScrollInfo(st.window, SB_VERT, &info, FALSE);
}

void ScrollToRow(TreeState& st, int row) { ScrollToRow(st, row, PageRows(st)); }

void ScrollToRow(TreeState& st, int row, int page) {
  int total = st.model.VisibleRows();
  // Callers may pass rows out of range; when everything fits on one page the result is 0.
  row = std::clamp(row, 0, std::max(0, total - page));
  TreeItem* item = st.model.ItemAtRow(row);
  st.firstVisible = item ? item->handle : nullptr;
  UpdateScrollBar(st, page);
  Refresh(st);
}

// The first visible row must stay a visible item; it falls back to the nearest ancestor that is.
void KeepFirstVisibleValid(TreeState& st) {
  // Climbing stops below the root, which is no row itself; if no ancestor is visible, the first
  // row of the tree takes over. An empty tree leaves null.
  TreeItem* first = st.model.Find(st.firstVisible);
  while (first && !st.model.IsVisible(first)) first = first->parent == st.model.Root() ? nullptr : first->parent;
  if (!first) first = st.model.FirstVisibleRow();
  st.firstVisible = first ? first->handle : nullptr;
}

// Expands collapsed ancestors (notifying as TVM_EXPAND does) and scrolls the item into view. True when it
// only had to scroll.
bool EnsureVisible(const std::shared_ptr<TreeState>& st, HTREEITEM handle) {
  TreeItem* item = st->model.Find(handle);
  if (!item) return false;
  std::vector<HTREEITEM> collapsed;
  // Gathered from the inside out and expanded in reverse, so that each item is already visible
  // when it opens.
  for (TreeItem* at = item->parent; at && at != st->model.Root(); at = at->parent)
    if (!at->Expanded()) collapsed.push_back(at->handle);
  for (auto it = collapsed.rbegin(); it != collapsed.rend(); ++it) Expand(st, *it, TVE_EXPAND, false);
  // Expanding notifies the parent, which may delete the item or refuse, so it is looked up again
  // and its visibility checked.
  item = st->model.Find(handle);
  if (!item || !st->model.IsVisible(item)) return false;
  int row = st->model.RowOf(item);
  int first = std::max(0, st->model.RowOf(st->model.Find(st->firstVisible)));
  int page = PageRows(*st);
  bool scrolled = false;
  if (row < first) {
    ScrollToRow(*st, row, page);
    scrolled = true;
  } else if (row >= first + page) {
    // Puts the item on the last whole row: row 12 with a page of 5 scrolls to row 8, which shows
    // rows 8 to 12.
    ScrollToRow(*st, row - page + 1, page);
    scrolled = true;
  }
  return collapsed.empty() && scrolled;
}

}  // namespace platform::commctrl::tree
