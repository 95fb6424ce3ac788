// tree_path.cpp - naming a browser node the way the orvanta commands' TREEPATH arguments do.
#include "tree_path.h"

#include <win/text.h>

namespace {

// Splits slash-separated paths and matches each part against tree labels: SplitTreePath yields the
// parts, TreeNodeText reads a label, and NamesNode compares the two through LowerText.
constexpr int kLabelCapacity = 520;

}  // namespace

std::u16string LowerText(std::u16string value) {
  for (auto& c : value) c = static_cast<char16_t>(text::ToLower(std::u16string(1, c))[0]);
  return value;
}

std::vector<std::u16string> SplitTreePath(const std::u16string& path) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'/', start);
    if (end == std::u16string::npos) end = path.size();
    // Empty parts are dropped, so "/a//b/" gives "a" and "b", and an empty path gives none.
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool NamesNode(const std::u16string& part, const std::u16string& label) {
  const std::u16string wanted = LowerText(part);
  std::u16string name = LowerText(label);
  if (name == wanted) return true;
  // The folder goes before the backslash search, which would otherwise find the folder's own:
  // "app.qxl (t:\demo)" becomes "app.qxl", and the part "app" matches once the extension is cut.
  if (const size_t folder = name.find(u" ("); folder != std::u16string::npos && name.back() == u')')
    name.resize(folder);
  if (const size_t slash = name.rfind(u'\\'); slash != std::u16string::npos) name = name.substr(slash + 1);
  if (name == wanted) return true;
  const size_t dot = name.rfind(u'.');
  return dot != std::u16string::npos && name.substr(0, dot) == wanted;
}

std::u16string TreeNodeText(HWND tree, HTREEITEM node) {
  WCHAR buffer[kLabelCapacity] = {};
  TVITEMW item = {};
  item.mask = TVIF_TEXT;
  item.hItem = node;
  item.pszText = buffer;
  item.cchTextMax = kLabelCapacity;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return buffer;
}
