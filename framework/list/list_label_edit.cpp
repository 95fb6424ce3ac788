// list_label_edit.cpp - editing a row's label, which renames the file behind the row.
#include <ide_objects.h>
#include <qxsys190/ide_messages.h>

#include <string>

#include "framework/list/list_browser.h"
#include "framework/list/list_support.h"
#include "framework/menus/menu_texts.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/service_query.h"

using namespace qxlib;
using namespace qxlib::list;

namespace {

constexpr int kSavedLabelLimit = 80;
constexpr UINT kLibraryCaptionString = 30079;
constexpr UINT kFileExistsString = 30625;
constexpr WCHAR kNameSeparators[] = u"\\/:*?\"<>|";

bool FileExists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

void CUB_ListBrowser::BeginLabelEdit(const NMLVDISPINFOW* info) {
  HWND edit = reinterpret_cast<HWND>(SendMessageW(m_list, LVM_GETEDITCONTROL, 0, 0));
  if (!edit) return;
  WCHAR label[kSavedLabelLimit + 1] = {};
  GetWindowTextW(edit, label, kSavedLabelLimit + 1);
  SavedLabel().Assign(label);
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
  if (edited && RecordAt(info->item.iItem) == edited) RenameRowFile(edited, info->item.pszText);
  // Every browser shows the file as it is now, renamed or not.
  BroadcastRefresh();
}

bool CUB_ListBrowser::RenameRowFile(CUB_ListBrowserItem* record, LPCWSTR newLabel) {
  std::u16string_view typed = text::View(newLabel);
  std::u16string_view oldLabel = text::View(SavedLabel().GetText());
  ItemUrl url = ItemUrl::Parse(ItemText(record->Item(), u"URL").Get());
  std::u16string path(text::View(url.GetText(kUrlPath)));
  // Only a row that stands for a file of its own, named by its label, renames a file: a library entry's
  // path is its library's, and a label that is not the last part of the path names some other file.
  if (typed.empty() || oldLabel.empty() || url.Has(kUrlObject) || path.size() <= oldLabel.size()) return false;
  size_t directoryLength = path.size() - oldLabel.size();
  if (path[directoryLength - 1] != u'\\' || !text::EqualNoCase(std::u16string_view(path).substr(directoryLength), oldLabel))
    return false;
  std::u16string newPath = path.substr(0, directoryLength);
  newPath += typed;
  if (newPath == path) return false;

  IdeContext* context = IdeContextOf(Services());
  StringObjectPtr caption = LoadMenuText(kLibraryCaptionString);
  auto report = [&](DWORD error) {
    WCHAR reason[512] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason, 512, nullptr);
    std::u16string message = path + u": " + reason;
    MessageBoxW(Window(), message.c_str(), caption.GetText(), MB_ICONEXCLAMATION);
  };
  // A new name that would leave the directory, or that no file can have, renames nothing.
  if (typed.find_first_of(kNameSeparators) != std::u16string_view::npos) {
    report(ERROR_INVALID_NAME);
    return false;
  }
  if (newPath.size() >= MAX_PATH || path.size() >= MAX_PATH) {
    report(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // Never over another file: a name that differs only in case names the same file.
  if (!text::EqualNoCase(newPath, path) && FileExists(newPath)) {
    SysMessageBoxRes(context, Window(), MAKEINTRESOURCEW(kLibraryCaptionString), MB_ICONEXCLAMATION, Instance(),
                     kFileExistsString, path.c_str());
    return false;
  }
  if (!MoveFileW(path.c_str(), newPath.c_str())) {
    report(GetLastError());
    return false;
  }
  return true;
}
