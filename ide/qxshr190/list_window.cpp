// list_window.cpp - what the shared services write into list boxes: entry listing lines and directory
// listings.
#include <string>
#include <vector>

#include "library/listing_line.h"
#include "qxshr190/files.h"
#include "qxshr190/library.h"

namespace {

// The form of a full path the platform acts on whatever its length: long ones carry "\\?\".
std::u16string ListedFolderPath(std::u16string full) {
  if (full.size() < MAX_PATH) return full;
  if (full.size() > 1 && full[0] == u'\\' && full[1] == u'\\') return u"\\\\?\\UNC\\" + full.substr(2);
  return u"\\\\?\\" + full;
}

// The lines of a directory listing: the matching files, then the subfolders in brackets.
// Lines from firstFolder on are the subfolders.
bool DirectoryLines(LPCWSTR pattern, UINT attributes, std::vector<std::u16string>& lines, std::u16string& folder,
                    size_t* firstFolder = nullptr) {
  std::u16string full;
  if (!pattern || !platform::FullPath(pattern, full)) return false;
  DWORD kind = GetFileAttributesW(ListedFolderPath(full).c_str());
  bool folderOnly = kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY);
  size_t cut = full.find_last_of(u'\\');
  folder = folderOnly ? full : full.substr(0, cut + 1);
  if (folder.back() != u'\\') folder += u'\\';
  std::u16string namePattern = folderOnly ? u"*.*" : full.substr(cut + 1);
  if (namePattern.empty()) namePattern = u"*.*";
  // A folder deeper than MAX_PATH is listed whole, never through a cut path that names another folder.
  DWORD folderKind = GetFileAttributesW(ListedFolderPath(folder).c_str());
  if (folderKind == INVALID_FILE_ATTRIBUTES || !(folderKind & FILE_ATTRIBUTE_DIRECTORY)) return false;

  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(ListedFolderPath(folder + namePattern).c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) lines.emplace_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  if (firstFolder) *firstFolder = lines.size();
  if (!(attributes & DDL_DIRECTORY)) return true;
  find = FindFirstFileW(ListedFolderPath(folder + u"*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::u16string_view name(found.cFileName);
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != u".")
        lines.push_back(u"[" + std::u16string(name) + u"]");
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  return true;
}

int ListDirectory(HWND window, LPCWSTR pattern, int listId, int pathId, UINT attributes) {
  try {
    HWND list = GetDlgItem(window, listId);
    std::vector<std::u16string> lines;
    std::u16string folder;
    size_t firstFolder = 0;
    if (!list || !DirectoryLines(pattern, attributes, lines, folder, &firstFolder)) return 0;
    // As the dialog listing does, the listed folder becomes the current one.
    if (!SetCurrentDirectoryW(ListedFolderPath(folder).c_str())) return 0;
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
      LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lines[i].c_str()));
      // Folder lines carry SHR_DIRLIST_FOLDER, so that a file named "[x]" is still told from a folder.
      if (at >= 0 && i >= firstFolder) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), SHR_DIRLIST_FOLDER);
    }
    if (pathId) SetDlgItemTextW(window, pathId, folder.c_str());
    return 1;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

}  // namespace

SHRAPI int ShrCollectEntry(const ShrEntryListRecordEx* record, void* context) {
  auto* listing = static_cast<EntryListContext*>(context);
  if (!record || !listing) return 0;
  try {
    std::u16string line = shr::ListingLine(*record, listing->dateFormat, listing->timeFormat);
    return SendMessageW(listing->listWindow, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str())) >= 0 ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

SHRAPI int ShrListDirectory(HWND window, LPCWSTR pattern, int listId, int pathId, UINT attributes) {
  return ListDirectory(window, pattern, listId, pathId, attributes);
}

SHRAPI int ShrDirListToListBox(HWND window, LPCWSTR pattern, int listId, int pathId, UINT attributes) {
  return ListDirectory(window, pattern, listId, pathId, attributes);
}

SHRAPI int ShrDirListHasFiles(HWND, LPCWSTR pattern, UINT attributes) {
  try {
    std::vector<std::u16string> lines;
    std::u16string folder;
    if (!DirectoryLines(pattern, attributes, lines, folder)) return 0;
    SetCurrentDirectoryW(ListedFolderPath(folder).c_str());
    for (const auto& line : lines)
      if (line != u"[..]") return 1;
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

SHRAPI int ShrListBoxFindString(HWND list, LPCWSTR text, ShrPool*, DWORD) {
  if (!list || !text) return -1;
  LRESULT found = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  return found == LB_ERR ? -1 : static_cast<int>(found);
}
