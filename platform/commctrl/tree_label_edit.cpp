// tree_label_edit.cpp - editing an item's label in place.
#include "commctrl/tree_view.h"

#include "commctrl/label_edit.h"

namespace platform::commctrl::tree {

// ---- Label editing --------------------------------------------------------------------------------------

BOOL EndEdit(const std::shared_ptr<TreeState>& st, bool cancel) {
  HWND edit = st->edit;
  if (!edit) return FALSE;
  HTREEITEM handle = st->editing;
  std::u16string typed = LabelEditText(edit);
  // Both fields are cleared before the parent is told, so an EndEdit that arrives during the
  // notification or while the control is destroyed finds no edit and returns FALSE.
  st->edit = nullptr;
  st->editing = nullptr;
  TreeItem* item = st->model.Find(handle);
  LRESULT accepted = 0;
  if (item) {
    NMTVDISPINFOW info{};
    info.item = NotifyItem(item);
    info.item.mask |= TVIF_TEXT;
    info.item.pszText = cancel ? nullptr : typed.data();
    // The count includes the terminator: "abc" gives 4, an empty label 1.
    info.item.cchTextMax = static_cast<int>(typed.size() + 1);
    accepted = SendNotify(st->window, TVN_ENDLABELEDITW, info);
  }
  // Read while the control still exists, as a destroyed window no longer holds the focus.
  bool hadFocus = GetFocus() == edit;
  DestroyLabelEdit(edit);
  // The parent may delete the item while it handles the notification, so the handle is looked up
  // again.
  if (!cancel && accepted && (item = st->model.Find(handle))) {
    st->model.SetText(item, typed, false);
    Refresh(*st);
  }
  if (hadFocus && IsWindow(st->window)) SetFocus(st->window);
  return TRUE;
}

HWND EditLabel(const std::shared_ptr<TreeState>& st, HTREEITEM handle) {
  if (!(StyleOf(st->window) & TVS_EDITLABELS)) return nullptr;
  // Ending the earlier edit notifies the parent, which may delete items; the lookup of handle
  // therefore comes after it.
  if (st->edit) EndEdit(st, false);
  TreeItem* item = st->model.Find(handle);
  if (!item) return nullptr;
  EnsureVisible(st, handle);
  if (!(item = st->model.Find(handle))) return nullptr;
  std::u16string label = DisplayText(*st, item);
  RECT rect = Layout(*st, item, st->model.RowOf(item)).label;
  // The edit exists before the parent is asked, so that it can read or change the edit's text.
  HWND edit = CreateLabelEdit(st->window, rect, label, st->font, [weak = std::weak_ptr<TreeState>(st)](bool cancel) {
    if (auto owner = weak.lock()) EndEdit(owner, cancel);
  });
  if (!edit) return nullptr;
  // Recorded before the notification, so that an EndEdit from the parent's handler finds this
  // edit.
  st->edit = edit;
  st->editing = handle;
  NMTVDISPINFOW info{};
  info.item = NotifyItem(item);
  info.item.mask |= TVIF_TEXT;
  info.item.pszText = label.data();
  info.item.cchTextMax = static_cast<int>(label.size() + 1);
  // Nonzero refuses here, whereas nonzero from TVN_ENDLABELEDITW accepts.
  bool refused = SendNotify(st->window, TVN_BEGINLABELEDITW, info) != 0;
  if (refused || !st->model.Find(handle) || st->edit != edit) {
    // If the handler ended this edit or began another, the fields no longer describe this one and
    // stay as they are.
    if (st->edit == edit) {
      st->edit = nullptr;
      st->editing = nullptr;
    }
    DestroyLabelEdit(edit);
    return nullptr;
  }
  ShowLabelEdit(edit);
  return edit;
}

}  // namespace platform::commctrl::tree
