// tree_rename.cpp - the end of a label edit renames the file or folder the node stands for, and every
// browser reads it again. Only a node whose label is the last part of its path names a file; an existing
// file is never replaced, and a rename that fails is reported.
#include <qxshr190/files.h>
#include <qxsys190/ide_messages.h>

#include "framework/module_instance.h"
#include "framework/tree/tree_browser.h"
#include "framework/tree/tree_browser_item.h"
#include "framework/tree/tree_texts.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/service_query.h"

namespace {

// Characters a new name may not hold: they would take the file to another folder or name no file.
constexpr std::u16string_view kNotInNames = u"\\/:*?\"<>|";

std::u16string SystemText(DWORD error) {
  WCHAR text[512] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, 512, nullptr);
  return text;
}

}  // namespace

LRESULT CUB_TreeBrowser::OnEndLabelEdit(NMTVDISPINFOW* edit) {
  SetLabelEditRequested(0);
  // A cancelled edit changes nothing. The answer is 0 either way: the node keeps its label until the
  // refresh that follows a rename shows the new one.
  if (!edit->item.pszText) return 0;
  auto* record = reinterpret_cast<CUB_TreeBrowserItem*>(edit->item.lParam);
  if (!record) return 0;
  StringObjectPtr url;
  if (!record->GetItemProperty(u"URL", url)) return 0;
  StringObjectPtr path = qxlib::ItemUrl::Parse(url.Get()).Get(qxlib::kUrlPath);
  if (!path) return 0;
  RenameFile(path.GetText(), edit->item.pszText);
  return 0;
}

void CUB_TreeBrowser::RenameFile(const std::u16string& oldPath, const std::u16string& newLabel) {
  std::u16string oldLabel = SavedLabel() ? SavedLabel().GetText() : u"";
  std::u16string path = oldPath;
  while (path.size() > 1 && path.back() == u'\\') path.pop_back();
  // An entry of a library shows its own name, not the library's file name: there is no file to rename.
  if (oldLabel.empty() || path.size() < oldLabel.size() ||
      !text::EqualNoCase(std::u16string_view(path).substr(path.size() - oldLabel.size()), oldLabel))
    return;
  size_t partStart = path.size() - oldLabel.size();
  if (partStart > 0 && path[partStart - 1] != u'\\') return;
  if (newLabel == oldLabel) return;

  std::u16string caption = qxlib::LoadTreeText(qxlib::kTextLibraryCaption);
  std::u16string newPath = path.substr(0, partStart) + newLabel;
  DWORD problem = ERROR_SUCCESS;
  if (newLabel.empty() || newLabel.find_first_of(kNotInNames) != std::u16string::npos)
    problem = ERROR_INVALID_NAME;
  else if (newPath.size() >= MAX_PATH)
    problem = ERROR_FILENAME_EXCED_RANGE;
  if (problem == ERROR_SUCCESS && ShrFileExists(newPath.c_str())) {
    SysMessageBoxRes(qxlib::IdeContextOf(Services()), Window(), MAKEINTRESOURCEW(qxlib::kTextLibraryCaption),
                     MB_ICONEXCLAMATION, qxlib::ModuleInstance(), qxlib::kTextRenameExists, path.c_str());
    return;
  }
  // MoveFileW, unlike the C library's rename, never replaces a file that appeared meanwhile.
  if (problem == ERROR_SUCCESS && !MoveFileW(path.c_str(), newPath.c_str())) problem = GetLastError();
  if (problem != ERROR_SUCCESS) {
    std::u16string message = path + u"\n" + SystemText(problem);
    MessageBoxW(Window(), message.c_str(), caption.c_str(), MB_ICONEXCLAMATION);
    return;
  }
  BroadcastRefresh();
}
