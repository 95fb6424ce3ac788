// item_rename.cpp - the rename that ends a label edit in either browser.
#include "framework/browser/item_rename.h"

#include <qxshr190/files.h>
#include <qxsys190/ide_messages.h>

#include <string>

#include "framework/browser/browser.h"
#include "framework/browser/browser_item.h"
#include "framework/framework_texts.h"
#include "framework/module_instance.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/path_policy.h"
#include "framework/utilities/service_query.h"

namespace qxlib {
namespace {

// Characters a new name may not hold: they would take the file to another folder or name no file.
constexpr std::u16string_view kNotInFileNames = u"\\/:*?\"<>|";
constexpr int kRenameReasonCapacity = 512;

void ReportRenameFailure(CUB_Browser& browser, const std::u16string& path, DWORD error) {
  WCHAR reason[kRenameReasonCapacity] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason,
                 kRenameReasonCapacity, nullptr);
  std::u16string message = path + u": " + reason;
  StringObjectPtr caption = LoadText(kTextLibraryCaption);
  MessageBoxW(browser.Window(), message.c_str(), caption.GetText(), MB_ICONEXCLAMATION);
}

}  // namespace

std::u16string EditedLabel(HWND edit) {
  const int length = edit ? GetWindowTextLengthW(edit) : 0;
  if (length <= 0) return {};
  std::u16string label(static_cast<size_t>(length) + 1, u'\0');
  label.resize(static_cast<size_t>(GetWindowTextW(edit, label.data(), length + 1)));
  return label;
}

LabelRename RenameItemFile(CUB_Browser& browser, IUB_ProviderItem* item, std::u16string_view oldLabel,
                           std::u16string_view newLabel) {
  StringObjectPtr urlText;
  if (!CUB_BrowserItem::GetItemProperty(item, u"URL", urlText)) return LabelRename::kNoFile;
  ItemUrl url = ItemUrl::Parse(urlText.Get());
  LPCWSTR pathText = url.GetText(kUrlPath);
  // A library entry shows its own name, not its library's file name.
  if (!pathText || url.Has(kUrlObject) || oldLabel.empty()) return LabelRename::kNoFile;
  std::u16string path(pathText);
  while (path.size() > 1 && path.back() == u'\\') path.pop_back();
  // A label that is not the last part of the path names some other file.
  if (path.size() <= oldLabel.size()) return LabelRename::kNoFile;
  size_t partStart = path.size() - oldLabel.size();
  if (path[partStart - 1] != u'\\' || !text::EqualNoCase(std::u16string_view(path).substr(partStart), oldLabel))
    return LabelRename::kNoFile;
  std::u16string newPath = path.substr(0, partStart);
  newPath += newLabel;
  if (newPath == path) return LabelRename::kUnchanged;

  DWORD problem = ERROR_SUCCESS;
  if (newLabel.empty() || newLabel.find_first_of(kNotInFileNames) != std::u16string_view::npos)
    problem = ERROR_INVALID_NAME;
  else if (newPath.size() >= MAX_PATH || path.size() >= MAX_PATH)
    problem = ERROR_FILENAME_EXCED_RANGE;
  // A name that differs only in case is the file itself, not another one.
  if (problem == ERROR_SUCCESS && !text::EqualNoCase(newPath, path) &&
      ShrFileExists(ActingPath(newPath).c_str())) {
    SysMessageBoxRes(IdeContextOf(browser.Services()), browser.Window(), MAKEINTRESOURCEW(kTextLibraryCaption),
                     MB_ICONEXCLAMATION, ModuleInstance(), kTextRenameExists, path.c_str());
    return LabelRename::kFailed;
  }
  // MoveFileW, unlike the C library's rename, never replaces a file that appeared meanwhile.
  if (problem == ERROR_SUCCESS && !MoveFileW(ActingPath(path).c_str(), ActingPath(newPath).c_str()))
    problem = GetLastError();
  if (problem != ERROR_SUCCESS) {
    ReportRenameFailure(browser, path, problem);
    return LabelRename::kFailed;
  }
  return LabelRename::kRenamed;
}

}  // namespace qxlib
