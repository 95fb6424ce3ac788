// file_choosers.cpp - the IDE's own file and folder choosers over the platform's common dialogs.
#include <qxsys190/file_choosers.h>

#include <qxshr190.h>
#include <win/commdlg.h>
#include <win/shell.h>

#include <string>

namespace {

// The files of a target besides its libraries: export files and resources.
constexpr char16_t kImportFilter[] = u"QX Export Files (*.sr*),*.sr*,Resource Files (*.qxr),*.qxr,";

// The common dialog takes its filter as texts ended by nulls, with one more null at the end.
std::u16string ChooserFilter(LPCWSTR filter) {
  std::u16string filters = filter ? filter : u"";
  for (char16_t& c : filters)
    if (c == u',') c = 0;
  filters.push_back(0);
  filters.push_back(0);
  return filters;
}

}  // namespace

SYSAPI LONG SysFileOpenDialog(IdeContext*, HWND owner, LPCWSTR title, LPCWSTR defaultExtension, LPCWSTR filter,
                              LPWSTR file, LPWSTR name, LONG multiple) {
  if (!file || !name) return 0;
  std::u16string filters = ChooserFilter(filter);
  file[0] = 0;
  name[0] = 0;
  OPENFILENAMEW record{};
  record.lStructSize = sizeof(record);
  record.hwndOwner = owner;
  record.lpstrFilter = filters[0] ? filters.c_str() : nullptr;
  record.nFilterIndex = 1;
  record.lpstrFile = file;
  record.nMaxFile = multiple ? SYS_FILEOPEN_MULTI_CHARS : SYS_FILEOPEN_PATH_CHARS;
  record.lpstrFileTitle = name;
  record.nMaxFileTitle = SYS_FILEOPEN_PATH_CHARS;
  record.lpstrTitle = title && *title ? title : nullptr;
  record.lpstrDefExt = defaultExtension && *defaultExtension ? defaultExtension : nullptr;
  record.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER |
                 (multiple ? OFN_ALLOWMULTISELECT : 0);
  if (!GetOpenFileNameW(&record)) {
    file[0] = 0;
    name[0] = 0;
    return 0;
  }
  // Several names follow the folder after its null: the name belongs to none of them alone.
  if (multiple && record.nFileOffset > 0 && file[record.nFileOffset - 1] == 0) name[0] = 0;
  return 1;
}

SYSAPI LONG SysFolderDialog(HWND owner, LPWSTR buffer) {
  if (!buffer) return 0;
  buffer[0] = 0;
  WCHAR display[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.pszDisplayName = display;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return 0;
  BOOL found = SHGetPathFromIDListW(chosen, buffer);
  CoTaskMemFree(chosen);
  if (!found) buffer[0] = 0;
  return found ? 1 : 0;
}

SYSAPI LONG SysGetImportFilter(IUnknown* application, IStringObject** out) {
  if (!out) return 0;
  *out = nullptr;
  if (!application) return 0;
  return SUCCEEDED(ShrStringCreate(kImportFilter, out)) && *out ? 1 : 0;
}
