// tree_notify.cpp - what a tree view tells its parent and asks of it: notifications and display callbacks.
#include "commctrl/tree_view.h"

#include "win/text.h"

namespace platform::commctrl::tree {


// ---- Text and display information -----------------------------------------------------------------------

// Asks the parent for the callback fields of an item (TVN_GETDISPINFOW). The answer may set TVIF_DI_SETITEM,
// after which the item keeps what it was told.
TVITEMW AskDisplayInfo(TreeState& st, HTREEITEM handle, UINT mask, LPWSTR buffer, int size) {
  TreeItem* item = st.model.Find(handle);
  NMTVDISPINFOW info{};
  if (!item) return info.item;
  info.item = {mask | TVIF_HANDLE, handle, item->state, 0xFFFF, buffer, size, item->image, item->selectedImage,
               item->children, item->param};
  if (buffer && size > 0) buffer[0] = 0;
  SendNotify(st.window, TVN_GETDISPINFOW, info);
  if ((info.item.mask & TVIF_DI_SETITEM) && (item = st.model.Find(handle))) {
    if ((mask & TVIF_TEXT) && info.item.pszText && info.item.pszText != LPSTR_TEXTCALLBACKW)
      st.model.SetText(item, std::u16string(text::View(info.item.pszText)), false);
    if ((mask & TVIF_IMAGE) && item->image == I_IMAGECALLBACK) item->image = info.item.iImage;
    if ((mask & TVIF_SELECTEDIMAGE) && item->selectedImage == I_IMAGECALLBACK)
      item->selectedImage = info.item.iSelectedImage;
    if ((mask & TVIF_CHILDREN) && item->children == I_CHILDRENCALLBACK) item->children = info.item.cChildren;
  }
  return info.item;
}

std::u16string DisplayText(TreeState& st, TreeItem* item) {
  if (!item->textCallback) return item->text;
  WCHAR buffer[kTextBuffer];
  TVITEMW answer = AskDisplayInfo(st, item->handle, TVIF_TEXT, buffer, kTextBuffer);
  if (!answer.pszText || answer.pszText == LPSTR_TEXTCALLBACKW) return {};
  return std::u16string(text::View(answer.pszText).substr(0, kTextBuffer - 1));
}

bool HasChildren(TreeState& st, TreeItem* item) {
  if (item->first) return true;
  if (item->children == I_CHILDRENCALLBACK)
    return AskDisplayInfo(st, item->handle, TVIF_CHILDREN, nullptr, 0).cChildren > 0;
  return item->children > 0;
}

// The fields every tree notification carries about an item.
TVITEMW NotifyItem(TreeItem* item) {
  TVITEMW out{};
  if (!item) return out;
  out.mask = kNotifyMask;
  out.hItem = item->handle;
  out.state = item->state;
  out.stateMask = 0xFFFF;
  out.lParam = item->param;
  return out;
}

LRESULT NotifyTree(TreeState& st, UINT code, UINT action, TreeItem* oldItem, TreeItem* newItem, POINT at) {
  NMTREEVIEWW record{};
  record.action = action;
  record.itemOld = NotifyItem(oldItem);
  record.itemNew = NotifyItem(newItem);
  record.ptDrag = at;
  return SendNotify(st.window, code, record);
}

void Refresh(TreeState& st) {
  if (st.redraw) InvalidateRect(st.window, nullptr, TRUE);
}

}  // namespace platform::commctrl::tree
