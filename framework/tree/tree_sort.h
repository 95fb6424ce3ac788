// tree_sort.h - the order of siblings in the tree: folders, workspaces, targets and libraries first, then
// other types; within a type by label without regard to case (a drive by its "SortOn" text, text lines by
// their image first); categories keep the order in which they were inserted.
//
// The order is total and consistent (a before b exactly when b is after a), so a stable sort gives one
// answer whatever order the siblings came in.
#pragma once

#include <windows.h>

#include <string>

#include "framework/items/item_interfaces.h"

namespace qxlib {

// What the order looks at, read from an item once before a sort.
struct TreeSortKey {
  int rank = 4;           // "Folders" 0, "Workspaces" 1, "Targets" 2, "Library" 3, any other type 4
  bool category = false;  // "Category" items stay in insertion order
  bool textItem = false;  // "TextItem" lines go by image first
  LONG imageIndex = -1;
  std::u16string type;
  bool hasKey = false;
  std::u16string key;        // the label, or a drive's "SortOn" text
  std::u16string foldedKey;  // the key upper-cased: keys compare without regard to case

  static TreeSortKey Of(IUB_ProviderItem* item);
};

// Below 0 when a goes before b, above 0 when after, 0 when their order stays as it is.
int CompareTreeSortKeys(const TreeSortKey& a, const TreeSortKey& b);

// The tree control's compare callback over two records (the nodes' parameters): by the places their sort
// gave them.
int CALLBACK CompareTreeRecords(LPARAM first, LPARAM second, LPARAM unused);

}  // namespace qxlib
