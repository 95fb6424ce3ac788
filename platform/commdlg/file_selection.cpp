// file_selection.cpp - what a file dialog's person chose, written into the caller's buffers the Windows way.
#include <algorithm>

#include "commdlg/file_dialog.h"
#include "win/shell.h"
#include "win/text.h"

namespace platform::commdlg {

std::u16string Join(std::u16string_view folder, std::u16string_view name) {
  std::u16string out(folder);
  if (!out.empty() && out.back() != u'\\') out += u'\\';
  return out + std::u16string(name);
}

std::vector<std::u16string> SplitNames(std::u16string_view typed) {
  std::vector<std::u16string> names;
  if (typed.find(u'"') == std::u16string_view::npos) {
    while (!typed.empty() && typed.front() == u' ') typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == u' ') typed.remove_suffix(1);
    if (!typed.empty()) names.emplace_back(typed);
    return names;
  }
  size_t at = 0;
  while ((at = typed.find(u'"', at)) != std::u16string_view::npos) {
    size_t end = typed.find(u'"', at + 1);
    if (end == std::u16string_view::npos) end = typed.size();
    if (end > at + 1) names.emplace_back(typed.substr(at + 1, end - at - 1));
    at = end + 1;
    if (at >= typed.size()) break;
  }
  return names;
}

bool FillResult(FileDialog& dialog, const std::u16string& folder, const std::vector<std::u16string>& names) {
  OPENFILENAMEW& ofn = *dialog.ofn;
  std::u16string buffer;
  WORD offset = 0, extension = 0;
  bool several = names.size() > 1;
  if (!several) {
    buffer = Join(folder, names.front());
    offset = static_cast<WORD>(buffer.size() - names.front().size());
    LPCWSTR dot = PathFindExtensionW(buffer.c_str());
    size_t at = static_cast<size_t>(dot - buffer.c_str());
    // After the dot of the extension; at the terminator when there is none; 0 for a name that ends in a dot.
    extension = static_cast<WORD>(at < buffer.size() ? (at + 1 == buffer.size() ? 0 : at + 1) : buffer.size());
    buffer.push_back(0);
  } else if (dialog.explorer) {
    // The folder, then each name, each ended by a null, and one more null at the end.
    std::u16string base = folder;
    if (base.size() > 3 && base.back() == u'\\') base.pop_back();
    buffer = base;
    buffer.push_back(0);
    offset = static_cast<WORD>(buffer.size());
    for (auto& name : names) {
      buffer += name;
      buffer.push_back(0);
    }
    buffer.push_back(0);
  } else {
    // The old dialog gives the folder and the names in one line, separated by spaces.
    buffer = folder;
    for (auto& name : names) buffer += u" " + name;
    offset = static_cast<WORD>(folder.size() + 1);
    buffer.push_back(0);
  }
  if (!ofn.lpstrFile || ofn.nMaxFile < buffer.size()) {
    dialog.error = FNERR_BUFFERTOOSMALL;
    if (ofn.lpstrFile && ofn.nMaxFile >= 1) ofn.lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(buffer.size(), 0xFFFF));
    return false;
  }
  std::copy(buffer.begin(), buffer.end(), ofn.lpstrFile);
  ofn.nFileOffset = offset;
  ofn.nFileExtension = several ? 0 : extension;
  if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) lstrcpynW(ofn.lpstrFileTitle, names.front().c_str(), static_cast<int>(ofn.nMaxFileTitle));
  ofn.nFilterIndex = static_cast<DWORD>(dialog.filterIndex + 1);
  return true;
}

}  // namespace platform::commdlg
