// control_actions.cpp - a person's actions on tree views, list views, tabs and property sheets: each finds
// where the item shows and uses the mouse or the keys there.
#include <algorithm>

#include "automation.h"
#include "automation/gestures.h"
#include "win/commctrl.h"
#include "win/text.h"

namespace automation {
namespace {

using gestures::Reachable;

// Acts on items of tree views, list views, headers and tabs by working out where an item shows and
// clicking, dragging or typing there. Each action checks that the control is reachable and the
// item exists, scrolls a tree item or list row into view, and only then reads its rectangle,
// because scrolling moves it. Where the control can tell the outcome, such as a selection, a check
// or an expansion, it is read back, since the program may refuse the change or destroy the
// control; other actions return true once the gesture is made.
bool Expanded(HWND tree, HTREEITEM item) { return TreeView_GetItemState(tree, item, TVIS_EXPANDED) != 0; }

// The middle of the shown part of an item's label, scrolled into view first: a label wider than the tree runs
// past its right edge, where a click would miss the tree.
bool LabelPoint(HWND tree, HTREEITEM item, POINT* at) {
  TreeView_EnsureVisible(tree, item);
  RECT label{}, client{}, shown{};
  // The label is cut to the client area before its middle is taken: in a tree 100 wide, a label
  // from 60 to 200 shows from 60 to 100 and is clicked at 80. A label with no part inside fails.
  if (!TreeView_GetItemRect(tree, item, &label, TRUE) || !GetClientRect(tree, &client) ||
      !IntersectRect(&shown, &label, &client))
    return false;
  *at = {(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
  return true;
}

bool TreeReady(HWND tree, HTREEITEM item) {
  TVITEMW tv{};
  tv.mask = TVIF_HANDLE;
  tv.hItem = item;
  // TVIF_HANDLE fetches no data, so the call only asks whether the tree still knows the item. The
  // null test comes before it.
  return Reachable(tree) && item && TreeView_GetItem(tree, &tv);
}

int StateImageOfTree(HWND tree, HTREEITEM item) {
  // The state image's index sits in bits 12 to 15, so a state of 0x2000 gives 2, and 0 means that
  // no state image is shown.
  return static_cast<int>(TreeView_GetItemState(tree, item, TVIS_STATEIMAGEMASK) >> 12);
}

int StateImageOfList(HWND list, int row) {
  return static_cast<int>(ListView_GetItemState(list, row, LVIS_STATEIMAGEMASK) >> 12);
}

// Puts the text into a label edit and ends it with Enter, as a person typing would.
bool TypeIntoLabel(HWND edit, std::u16string_view text) {
  if (!edit) return false;
  ReplaceText(edit, text);
  // Typing may already have ended the edit or moved the focus, and Enter would then reach some
  // other window.
  if (IsWindow(edit) && GetFocus() == edit) PressKey(VK_RETURN);
  // The control destroys its edit window when editing ends. True therefore means that editing is
  // over, not that the program accepted the new text.
  return !IsWindow(edit);
}

bool ListRowPoint(HWND list, int row, int part, POINT* at) {
  if (row < 0 || row >= ListView_GetItemCount(list)) return false;
  ListView_EnsureVisible(list, row, FALSE);
  RECT rect{};
  if (!ListView_GetItemRect(list, row, &rect, part)) return false;
  *at = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  return true;
}

}  // namespace

HTREEITEM FindTreeItem(HWND tree, std::u16string_view path) {
  HTREEITEM level = TreeView_GetRoot(tree);
  HTREEITEM found = nullptr;
  size_t start = 0;
  // For "A/B" the first round finds A among the roots and goes on with its children from position
  // 2; the second ends at position 3, the path's length, and returns B. Collapsed children are
  // found too, and the first of equal names wins. The <= lets an empty path, or the end of "A/",
  // look for an item with an empty name.
  while (start <= path.size()) {
    size_t end = path.find(u'/', start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view name = path.substr(start, end - start);
    found = nullptr;
    for (HTREEITEM item = level; item; item = TreeView_GetNextSibling(tree, item))
      if (text::EqualNoCase(gestures::TreeItemText(tree, item), name)) {
        found = item;
        break;
      }
    if (!found || end == path.size()) return found;
    level = TreeView_GetChild(tree, found);
    start = end + 1;
  }
  return found;
}

bool ExpandTreeItem(HWND tree, HTREEITEM item, bool expand) {
  if (!TreeReady(tree, item)) return false;
  // The button toggles, so pressing it in the wanted state would undo that state.
  if (Expanded(tree, item) == expand) return true;
  POINT label{};
  if (!LabelPoint(tree, item, &label)) return false;
  // The button sits in the indent just left of the item's images and label.
  RECT text{};
  TreeView_GetItemRect(tree, item, &text, TRUE);
  int images = 0, cx = 0, cy = 0;
  if (HIMAGELIST normal = TreeView_GetImageList(tree, TVSIL_NORMAL); normal && ImageList_GetIconSize(normal, &cx, &cy)) images += cx;
  if (HIMAGELIST states = TreeView_GetImageList(tree, TVSIL_STATE); states && StateImageOfTree(tree, item) > 0 &&
                                                                      ImageList_GetIconSize(states, &cx, &cy))
    images += cx;
  // Images stand between the button and the label, so their widths are taken off first. With the
  // label at 60 and two images 16 wide, the click goes to 60 - 32 - 4 = 24.
  POINT button{text.left - images - 4, label.y};
  TVHITTESTINFO hit{};
  hit.pt = button;
  // The hit test confirms the computed point before anything is clicked; an item without children,
  // or a tree drawn without buttons, fails here.
  if (TreeView_HitTest(tree, &hit) != item || !(hit.flags & TVHT_ONITEMBUTTON)) return false;  // no button to press
  gestures::Click(tree, button, MK_LBUTTON);
  return IsWindow(tree) && TreeReady(tree, item) && Expanded(tree, item) == expand;
}

bool SelectTreeItem(HWND tree, HTREEITEM item) {
  POINT at{};
  if (!TreeReady(tree, item) || !LabelPoint(tree, item, &at)) return false;
  gestures::Click(tree, at, MK_LBUTTON);
  // The selection is read back because the program can refuse the change.
  return IsWindow(tree) && TreeView_GetSelection(tree) == item;
}

bool DoubleClickTreeItem(HWND tree, HTREEITEM item) {
  POINT at{};
  if (!TreeReady(tree, item) || !LabelPoint(tree, item, &at)) return false;
  gestures::DoubleClick(tree, at);
  return true;
}

bool RightClickTreeItem(HWND tree, HTREEITEM item) {
  POINT at{};
  if (!TreeReady(tree, item) || !LabelPoint(tree, item, &at)) return false;
  gestures::Click(tree, at, MK_RBUTTON);
  return true;
}

bool ClickTreeItemStateIcon(HWND tree, HTREEITEM item) {
  HIMAGELIST states = TreeView_GetImageList(tree, TVSIL_STATE);
  int cx = 0, cy = 0;
  if (!TreeReady(tree, item) || !states || !ImageList_GetIconSize(states, &cx, &cy) || StateImageOfTree(tree, item) == 0)
    return false;
  POINT label{};
  if (!LabelPoint(tree, item, &label)) return false;
  RECT text{};
  TreeView_GetItemRect(tree, item, &text, TRUE);
  int icons = 0;
  if (HIMAGELIST normal = TreeView_GetImageList(tree, TVSIL_NORMAL)) {
    int nx = 0, ny = 0;
    if (ImageList_GetIconSize(normal, &nx, &ny)) icons = nx;
  }
  // The state icon stands left of the normal one. With the label at 60 and both icons 16 wide, the
  // click goes to 60 - 16 - 8 = 36, the middle of an icon that runs from 28 to 44.
  gestures::Click(tree, {text.left - icons - cx / 2, label.y}, MK_LBUTTON);
  return IsWindow(tree) != FALSE;
}

bool CheckTreeItem(HWND tree, HTREEITEM item, bool checked) {
  // With check boxes, state image 1 is the empty box and 2 the checked one.
  int wanted = checked ? 2 : 1;
  if (!TreeReady(tree, item) || !TreeView_GetImageList(tree, TVSIL_STATE) || StateImageOfTree(tree, item) == 0)
    return false;
  // The state is read before each click, so a box that is already right is left alone. A handler
  // may delete the item, hence the second TreeReady.
  for (int clicks = 0; clicks < 3 && StateImageOfTree(tree, item) != wanted; ++clicks)
    if (!ClickTreeItemStateIcon(tree, item) || !TreeReady(tree, item)) return false;
  return StateImageOfTree(tree, item) == wanted;
}

bool RenameTreeItem(HWND tree, HTREEITEM item, std::u16string_view text) {
  if (!TreeReady(tree, item)) return false;
  // A tree view starts a label edit only while it has the focus. If the program refuses the edit,
  // TypeIntoLabel gets null and returns false.
  SetFocus(tree);
  return TypeIntoLabel(TreeView_EditLabel(tree, item), text);
}

bool DragTreeItem(HWND tree, HTREEITEM item, bool rightButton) {
  POINT at{};
  if (!TreeReady(tree, item) || !LabelPoint(tree, item, &at)) return false;
  gestures::Drag(tree, at, rightButton);
  return true;
}

int FindListRow(HWND list, std::u16string_view textValue) {
  // The search needs a string that ends in a zero, which a view does not promise, so the text is
  // copied. The result is -1 when no row matches.
  std::u16string wanted(textValue);
  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = wanted.c_str();
  return ListView_FindItem(list, -1, &find);
}

bool SelectListRow(HWND list, int row, UINT mouseKeys) {
  POINT at{};
  if (!Reachable(list) || !ListRowPoint(list, row, LVIR_LABEL, &at)) return false;
  gestures::Click(list, at, MK_LBUTTON, mouseKeys);
  return true;
}

bool DoubleClickListRow(HWND list, int row) {
  POINT at{};
  if (!Reachable(list) || !ListRowPoint(list, row, LVIR_LABEL, &at)) return false;
  gestures::DoubleClick(list, at);
  return true;
}

bool RightClickListRow(HWND list, int row) {
  POINT at{};
  if (!Reachable(list) || !ListRowPoint(list, row, LVIR_LABEL, &at)) return false;
  gestures::Click(list, at, MK_RBUTTON);
  return true;
}

bool CheckListRow(HWND list, int row, bool checked) {
  int wanted = checked ? 2 : 1;
  // State image 0 means that the row has no check box to click.
  if (!Reachable(list) || row < 0 || row >= ListView_GetItemCount(list) || StateImageOfList(list, row) == 0) return false;
  for (int clicks = 0; clicks < 3 && StateImageOfList(list, row) != wanted; ++clicks) {
    RECT icon{};
    ListView_EnsureVisible(list, row, FALSE);
    if (!ListView_GetItemRect(list, row, &icon, LVIR_ICON)) return false;
    // The check box stands just left of the row's icon, so an icon starting at 20 is clicked at
    // 17. The rectangle is read anew in each round, because a click may have moved the rows.
    gestures::Click(list, {icon.left - 3, (icon.top + icon.bottom) / 2}, MK_LBUTTON);
    if (!IsWindow(list)) return false;
  }
  return StateImageOfList(list, row) == wanted;
}

bool RenameListRow(HWND list, int row, std::u16string_view text) {
  if (!Reachable(list) || row < 0 || row >= ListView_GetItemCount(list)) return false;
  SetFocus(list);
  return TypeIntoLabel(ListView_EditLabel(list, row), text);
}

bool DragListRow(HWND list, int row, bool rightButton) {
  POINT at{};
  if (!Reachable(list) || !ListRowPoint(list, row, LVIR_LABEL, &at)) return false;
  gestures::Drag(list, at, rightButton);
  return true;
}

bool ClickColumn(HWND list, int column) {
  HWND header = ListView_GetHeader(list);
  RECT rect{};
  // The column's rectangle is in the header's own coordinates, so the header gets the click and
  // not the list. A list without a visible header has no column to click.
  if (!Reachable(list) || !header || !IsWindowVisible(header) || !Header_GetItemRect(header, column, &rect)) return false;
  gestures::Click(header, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, MK_LBUTTON);
  return true;
}

bool SelectTab(HWND tab, int index) {
  RECT rect{};
  if (!Reachable(tab) || !SendMessageW(tab, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect))) return false;
  gestures::Click(tab, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, MK_LBUTTON);
  // The program can refuse to leave the current tab, so the selection is compared after the click.
  return IsWindow(tab) && TabCtrl_GetCurSel(tab) == index;
}

bool ShowPropertyPage(HWND sheet, int index) {
  HWND tab = PropSheet_GetTabControl(sheet);
  // The page changes through a click on the sheet's tab, so a page that refuses to be left makes
  // this false.
  return tab && SelectTab(tab, index);
}

HWND CurrentPropertyPage(HWND sheet) { return IsWindow(sheet) ? PropSheet_GetCurrentPageHwnd(sheet) : nullptr; }

}  // namespace automation
