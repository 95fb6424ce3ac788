// trees.cpp - the IDE's services for tree controls that its dialogs fill.
#include "qxshr190/trees.h"

#include <win/commctrl.h>

namespace {

// Scrolls a tree control to its first item and expands branches depth first, skipping leaves and
// counting the expansions that succeed.
int ExpandBelow(HWND tree, HTREEITEM parent) {
  int expanded = 0;
  for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item)) {
    if (!TreeView_GetChild(tree, item)) continue;
    if (TreeView_Expand(tree, item, TVE_EXPAND)) ++expanded;
    expanded += ExpandBelow(tree, item);
  }
  return expanded;
}

}  // namespace

SHRAPI BOOL ShrTreeInit(HWND tree) {
  if (!IsWindow(tree)) return FALSE;
  if (HTREEITEM first = TreeView_GetRoot(tree)) TreeView_EnsureVisible(tree, first);
  return TRUE;
}

SHRAPI int ShrTreeExpandAll(HWND tree, HTREEITEM item) {
  if (!IsWindow(tree)) return 0;
  // Without an item the whole tree is expanded; a given item is not expanded itself, only those
  // below it.
  return ExpandBelow(tree, item ? item : TVI_ROOT);
}
