// new_folder.cpp - a free "New Folder" name and its directory.
#include "framework/browser/new_folder.h"

#include <qxshr190/files.h>

namespace qxlib {
namespace {

constexpr char16_t kNewFolder[] = u"New Folder";

NewFolderName Compose(std::u16string_view parent, int number) {
  NewFolderName name;
  name.label = kNewFolder;
  if (number > 1) name.label += text::Format(u" (%d)", number);
  name.path.assign(parent);
  // A drive root already ends in its separator.
  if (name.path.empty() || name.path.back() != u'\\') name.path += u'\\';
  name.path += name.label;
  return name;
}

}  // namespace

HRESULT CreateNewFolder(std::u16string_view parent, NewFolderName* made) {
  if (!made) return E_INVALIDARG;
  // Number 1 is the plain name; there is no "New Folder (1)".
  for (int number = 1; number <= kNewFolderVariants + 1; ++number) {
    NewFolderName name = Compose(parent, number);
    if (name.path.size() >= MAX_PATH) return E_FAIL;
    if (ShrFileExists(name.path.c_str())) continue;
    if (CreateDirectoryW(name.path.c_str(), nullptr)) {
      *made = std::move(name);
      return S_OK;
    }
    // Someone else took the name since it was looked at: try the next one.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return E_FAIL;
  }
  return E_FAIL;
}

}  // namespace qxlib
