// tree_view_lines.h - a tree view's visible lines read in one go, for a caller that reads them all (a document of
// what the tree shows) and would otherwise send several messages for each line.
#pragma once

#include <string_view>
#include <vector>

#include "win/tree_view.h"

namespace platform {

// A visible line as TVM_GETITEMW gives its fields, without asking the parent for any.
struct TreeLine {
  HTREEITEM item = nullptr;
  int level = 0;  // 0 for a top-level line
  int image = 0;  // I_IMAGECALLBACK when the parent gives it
  UINT state = 0;
  std::u16string_view text;  // the tree's own text, valid until the tree changes; empty when the parent gives it
  bool textCallback = false;
};

// The lines whose ancestors are all expanded, in the order they show from the top. False (and no lines) when the
// window is not a tree view of the calling thread.
PLATFORM_API bool ReadVisibleTreeLines(HWND tree, std::vector<TreeLine>* lines);

}  // namespace platform
