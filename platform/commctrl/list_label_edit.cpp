// list_label_edit.cpp - editing a list item's label in place.
#include "commctrl/label_edit.h"
#include "commctrl/list_view.h"

namespace platform::commctrl::list {
namespace {

// Runs the in-place edit of an item's label. EditLabel creates the edit and asks the parent with
// LVN_BEGINLABELEDITW; EndEdit offers the typed text with LVN_ENDLABELEDITW and stores it if the
// parent accepts. The running edit is held in st->edit and st->editing, set and cleared together.
// The item is remembered by id, because the parent may move or delete it during a notification, so
// its index is looked up again afterwards. EditRecord reads the item unchecked and needs a valid
// index.
NMLVDISPINFOW EditRecord(ListState& st, int index, LPWSTR textValue, int size) {
  NMLVDISPINFOW info{};
  ListItem* item = At(st, index);
  info.item.mask = LVIF_TEXT | LVIF_STATE | LVIF_PARAM | LVIF_IMAGE;
  info.item.iItem = index;
  info.item.state = item->state;
  info.item.stateMask = 0xFFFF;
  info.item.lParam = item->param;
  info.item.iImage = item->image;
  info.item.pszText = textValue;
  info.item.cchTextMax = size;
  return info;
}

}  // namespace

BOOL EndEdit(const std::shared_ptr<ListState>& st, bool cancel) {
  HWND edit = st->edit;
  if (!edit) return FALSE;
  uint64_t id = st->editing;
  std::u16string typed = LabelEditText(edit);
  // Cleared before the parent is told, so that a call arriving during the notification finds no
  // edit and returns FALSE.
  st->edit = nullptr;
  st->editing = 0;
  int index = IndexOf(*st, id);
  LRESULT accepted = 0;
  if (index >= 0) {
    NMLVDISPINFOW info = EditRecord(*st, index, cancel ? nullptr : typed.data(), static_cast<int>(typed.size() + 1));
    accepted = SendNotify(st->window, LVN_ENDLABELEDITW, info);
  }
  bool hadFocus = GetFocus() == edit;
  DestroyLabelEdit(edit);
  if (!cancel && accepted && (index = IndexOf(*st, id)) >= 0) {
    ListCell& label = At(*st, index)->label;
    label.text = typed;
    label.textCallback = false;
    label.image = I_IMAGENONE;
    Refresh(*st);
  }
  if (hadFocus && IsWindow(st->window)) SetFocus(st->window);
  return TRUE;
}

HWND EditLabel(const std::shared_ptr<ListState>& st, int index) {
  // Index -1 cancels the running edit and then fails the check below; another index ends it with
  // its text offered to the parent.
  if (st->edit) EndEdit(st, index == -1);
  if (!Valid(*st, index)) return nullptr;
  uint64_t id = At(*st, index)->id;
  EnsureVisible(*st, index, false);
  std::u16string label = CellText(st, index, 0);
  if ((index = IndexOf(*st, id)) < 0) return nullptr;
  RECT rect{};
  ItemRect(*st, index, LVIR_LABEL, &rect);
  // The edit exists before the parent is asked, so that it can read or change the edit's text.
  HWND edit = CreateLabelEdit(st->window, rect, label, st->font, [weak = std::weak_ptr<ListState>(st)](bool cancel) {
    if (auto owner = weak.lock()) EndEdit(owner, cancel);
  });
  if (!edit) return nullptr;
  st->edit = edit;
  st->editing = id;
  NMLVDISPINFOW info = EditRecord(*st, index, label.data(), static_cast<int>(label.size() + 1));
  bool refused = SendNotify(st->window, LVN_BEGINLABELEDITW, info) != 0;
  // The parent's handler may also have deleted the item or ended this edit. The state is cleared
  // only while it still names this edit, as a newer one may have replaced it.
  if (refused || IndexOf(*st, id) < 0 || st->edit != edit) {
    if (st->edit == edit) {
      st->edit = nullptr;
      st->editing = 0;
    }
    DestroyLabelEdit(edit);
    return nullptr;
  }
  ShowLabelEdit(edit);
  return edit;
}

}  // namespace platform::commctrl::list
