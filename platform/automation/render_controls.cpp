// render_controls.cpp - the text rendering of tree views, list views, tabs and progress bars, read through their
// messages so that superclassed controls render alike.
#include "automation/render_controls.h"

#include <vector>

#include "commctrl/list_view.h"
#include "commctrl/tree_view.h"
#include "user/window_manager.h"
#include "win/commctrl.h"
#include "win/text.h"

namespace automation::rendering {
namespace {

void Flag(std::u16string& flags, std::u16string_view flag) {
  if (!flags.empty()) flags += u" ";
  flags += flag;
}

// Line feeds and quotes are escaped and carriage returns dropped, which keeps a label on its one
// line; tabs stay as they are.
std::u16string Quoted(std::u16string_view s) {
  std::u16string out = u"\"";
  for (char16_t c : s) {
    if (c == u'\n') out += u"\\n";
    else if (c == u'"') out += u"\\\"";
    else if (c != u'\r') out.push_back(c);
  }
  return out + u"\"";
}

bool IsClass(HWND window, std::u16string_view name) {
  return text::EqualNoCase(platform::user::ClassNameOf(window), name);
}

// Asks for the control behind the window, not for its class name, which a superclass changes.
bool IsTree(HWND window) { return platform::commctrl::TreeOf(window) != nullptr; }
bool IsList(HWND window) { return platform::commctrl::ListOf(window) != nullptr; }

// A state image as a person reads it: check boxes as checked or unchecked, other images by number.
void StateImageFlag(std::u16string& flags, UINT stateImage, bool checkBoxes) {
  // Index 0 means no state image and adds no flag. Index 2 reads "checked" with check boxes and
  // "state 2" without.
  if (checkBoxes && stateImage == 1) Flag(flags, u"unchecked");
  else if (checkBoxes && stateImage == 2) Flag(flags, u"checked");
  else if (stateImage > 0) Flag(flags, text::Format(u"state %u", stateImage));
}

// Writes the item given and the siblings after it, and calls itself for the children of an
// expanded one. A null first item writes nothing.
void RenderTreeLevel(HWND tree, HTREEITEM first, int depth, bool checkBoxes, std::u16string& out) {
  for (HTREEITEM item = first; item; item = TreeView_GetNextSibling(tree, item)) {
    WCHAR label[MAX_PATH] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN;
    tv.hItem = item;
    tv.pszText = label;
    tv.cchTextMax = MAX_PATH;
    tv.stateMask = 0xFFFF;
    TreeView_GetItem(tree, &tv);
    std::u16string flags;
    bool expanded = tv.state & TVIS_EXPANDED;
    // An item can announce children through cChildren before any are inserted, as trees filled on
    // demand do, so either sign makes it "expanded" or "collapsed".
    bool children = tv.cChildren != 0 || TreeView_GetChild(tree, item);
    if (children) Flag(flags, expanded ? u"expanded" : u"collapsed");
    if (tv.state & TVIS_SELECTED) Flag(flags, u"selected");
    if (tv.state & TVIS_DROPHILITED) Flag(flags, u"drop");
    if (tv.state & TVIS_BOLD) Flag(flags, u"bold");
    if (tv.state & TVIS_CUT) Flag(flags, u"cut");
    // The state image index sits in bits 12 to 15, so 0x2000 gives 2; the overlay index is in bits
    // 8 to 11.
    StateImageFlag(flags, (tv.state & TVIS_STATEIMAGEMASK) >> 12, checkBoxes);
    if (UINT overlay = (tv.state & TVIS_OVERLAYMASK) >> 8) Flag(flags, text::Format(u"overlay %u", overlay));
    out.append(static_cast<size_t>(depth) * 2, u' ');
    out += u"- " + Quoted(label);
    if (!flags.empty()) out += u" [" + flags + u"]";
    out += u"\n";
    // What a person sees: the children of open items only.
    if (expanded) RenderTreeLevel(tree, TreeView_GetChild(tree, item), depth + 1, checkBoxes, out);
  }
}

std::u16string CellText(HWND list, int row, int subItem) {
  WCHAR cell[MAX_PATH] = {};
  ListView_GetItemText(list, row, subItem, cell, MAX_PATH);
  return cell;
}

void RenderList(HWND list, int depth, std::u16string& out) {
  bool report = (GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT;
  bool checkBoxes = ListView_GetExtendedListViewStyle(list) & LVS_EX_CHECKBOXES;
  // Views other than report show the label alone, which is sub-item 0.
  std::vector<int> subItems{0};
  if (report) {
    HWND header = ListView_GetHeader(list);
    int columns = header ? Header_GetItemCount(header) : 0;
    std::vector<int> order(static_cast<size_t>(columns));
    // Columns are taken in the order they are displayed, which the user may have changed by
    // dragging: an order of 1, 0 puts column 1 first in the titles and in each row.
    if (columns) SendMessageW(list, LVM_GETCOLUMNORDERARRAY, columns, reinterpret_cast<LPARAM>(order.data()));
    subItems.clear();
    std::u16string titles;
    for (int column : order) {
      WCHAR title[MAX_PATH] = {};
      LVCOLUMNW info{};
      info.mask = LVCF_TEXT | LVCF_SUBITEM;
      info.pszText = title;
      info.cchTextMax = MAX_PATH;
      ListView_GetColumn(list, column, &info);
      // A column names the sub-item it shows, which need not equal its index, so the cells are
      // read by this number and stay under their titles.
      subItems.push_back(info.iSubItem);
      titles += (titles.empty() ? u"" : u" | ") + Quoted(title);
    }
    // A report without columns still lists its rows by their labels.
    if (subItems.empty()) subItems.push_back(0);
    out.append(static_cast<size_t>(depth) * 2, u' ');
    out += u"columns: " + titles + u"\n";
  }
  for (int row = 0; row < ListView_GetItemCount(list); ++row) {
    std::u16string cells;
    // Quoted returns at least the two quotes, so cells is empty only before the first cell, and
    // empty cells keep their separators and places.
    for (int subItem : subItems) cells += (cells.empty() ? u"" : u" | ") + Quoted(CellText(list, row, subItem));
    UINT state = ListView_GetItemState(list, row, 0xFFFF);
    std::u16string flags;
    if (state & LVIS_SELECTED) Flag(flags, u"selected");
    if (state & LVIS_FOCUSED) Flag(flags, u"focused");
    if (state & LVIS_CUT) Flag(flags, u"cut");
    if (state & LVIS_DROPHILITED) Flag(flags, u"drop");
    StateImageFlag(flags, (state & LVIS_STATEIMAGEMASK) >> 12, checkBoxes);
    out.append(static_cast<size_t>(depth) * 2, u' ');
    out += u"- " + cells;
    if (!flags.empty()) out += u" [" + flags + u"]";
    out += u"\n";
  }
}

void RenderTabs(HWND tab, int depth, std::u16string& out) {
  // With no tab selected this is -1, which matches no index, so no row is marked.
  int current = TabCtrl_GetCurSel(tab);
  for (int i = 0; i < TabCtrl_GetItemCount(tab); ++i) {
    WCHAR title[MAX_PATH] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = MAX_PATH;
    TabCtrl_GetItem(tab, i, &item);
    out.append(static_cast<size_t>(depth) * 2, u' ');
    out += u"- " + Quoted(title) + (i == current ? u" [selected]" : u"") + u"\n";
  }
}

}  // namespace

std::u16string ControlFlags(HWND window) {
  std::u16string flags;
  if (IsList(window)) {
    // Indexed by the view type, in the order of the LVS_ values 0 to 3. LVS_TYPEMASK keeps two
    // bits, so the index stays within the four names.
    static const char16_t* const kViews[] = {u"icon", u"report", u"small icon", u"list"};
    Flag(flags, kViews[GetWindowLongW(window, GWL_STYLE) & LVS_TYPEMASK]);
    if (ListView_GetExtendedListViewStyle(window) & LVS_EX_CHECKBOXES) Flag(flags, u"checkboxes");
  } else if (IsTree(window)) {
    if (GetWindowLongW(window, GWL_STYLE) & TVS_CHECKBOXES) Flag(flags, u"checkboxes");
  } else if (IsClass(window, PROGRESS_CLASSW)) {
    PBRANGE range{};
    // The message returns just one limit; the structure passed along receives both.
    SendMessageW(window, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    Flag(flags, text::Format(u"position %d of %d..%d", static_cast<int>(SendMessageW(window, PBM_GETPOS, 0, 0)),
                             range.iLow, range.iHigh));
  }
  return flags;
}

// Adds what the control draws itself and has no child windows for. Other classes write nothing
// here, and RenderWindow goes on to their children.
void RenderContents(HWND window, int depth, std::u16string& out) {
  if (IsTree(window))
    RenderTreeLevel(window, TreeView_GetRoot(window), depth, GetWindowLongW(window, GWL_STYLE) & TVS_CHECKBOXES, out);
  else if (IsList(window))
    RenderList(window, depth, out);
  else if (IsClass(window, WC_TABCONTROLW))
    RenderTabs(window, depth, out);
}

// The header of a list view is a child window, but RenderList has already written its titles in
// the columns line; RenderWindow skips it here so they do not appear twice. The parent must be
// known as a list before it is asked for its header.
bool IsRenderedByParent(HWND child) {
  HWND parent = platform::user::ParentOf(child);
  return parent && IsList(parent) && ListView_GetHeader(parent) == child;
}

}  // namespace automation::rendering
