// list_label_edit.cpp - editing a row's label, which renames the file behind the row.
#include "framework/browser/item_rename.h"
#include "framework/list/list_browser.h"

using qxlib::RenameItemFile;

void CUB_ListBrowser::BeginLabelEdit(const NMLVDISPINFOW* info) {
  HWND edit = reinterpret_cast<HWND>(SendMessageW(m_list, LVM_GETEDITCONTROL, 0, 0));
  if (!edit) return;
  SavedLabel().Assign(qxlib::EditedLabel(edit).c_str());
  m_editRow = {};
  m_editRow.mask = info->item.mask;
  m_editRow.state = info->item.state;
  m_editRow.stateMask = info->item.stateMask;
  m_editRow.iImage = info->item.iImage;
  m_editRow.lParam = info->item.lParam;
}

void CUB_ListBrowser::EndLabelEdit(const NMLVDISPINFOW* info) {
  // The row keeps what it showed; the label changes with the refresh that follows a rename.
  LVITEMW row = m_editRow;
  row.mask &= ~static_cast<UINT>(LVIF_TEXT);
  row.iItem = info->item.iItem;
  row.iSubItem = 0;
  SendMessageW(m_list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&row));
  auto* edited = reinterpret_cast<CUB_ListBrowserItem*>(m_editRow.lParam);
  m_editRow = {};
  if (!info->item.pszText) return;  // cancelled
  // The file renamed is the one of the row that was edited, whatever else is selected.
  if (edited && RecordAt(info->item.iItem) == edited)
    RenameItemFile(*this, edited->Item(), text::View(SavedLabel().GetText()), text::View(info->item.pszText));
  // Every browser shows the file as it is now, renamed or not.
  BroadcastRefresh();
}
