// tree_rename.cpp - the end of a label edit renames the file or folder the node stands for, and every
// browser reads it again.
#include "framework/browser/item_rename.h"
#include "framework/tree/tree_browser.h"
#include "framework/tree/tree_browser_item.h"

LRESULT CUB_TreeBrowser::OnEndLabelEdit(NMTVDISPINFOW* edit) {
  SetLabelEditRequested(0);
  // A cancelled edit changes nothing. The answer is 0 either way: the node keeps its label until the
  // refresh that follows a rename shows the new one.
  if (!edit->item.pszText) return 0;
  auto* record = reinterpret_cast<CUB_TreeBrowserItem*>(edit->item.lParam);
  if (!record) return 0;
  std::u16string_view oldLabel = text::View(SavedLabel() ? SavedLabel().GetText() : nullptr);
  if (qxlib::RenameItemFile(*this, record->Item(), oldLabel, text::View(edit->item.pszText)) ==
      qxlib::LabelRename::kRenamed)
    BroadcastRefresh();
  return 0;
}
