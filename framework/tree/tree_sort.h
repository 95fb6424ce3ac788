// tree_sort.h - the order of siblings in the tree: folders, workspaces, targets and libraries first, then
// other types; within a type by label without regard to case (a drive by its "SortOn" text, text lines by
// their image first); categories keep the order in which they were inserted.
//
// The order is total and consistent (a before b exactly when b is after a), so a stable sort gives one
// answer whatever order the siblings came in.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/items/item_interfaces.h"
#include "framework/utilities/text_head.h"

namespace qxlib {

// What the order looks at, read once from each of a set of siblings, then their order. The keys sit side by
// side with the first characters of each upper-cased key and a number for each type, so that a sort of tens
// of thousands of siblings mostly compares small records in one block; the texts sit in one buffer.
class TreeSortKeys {
 public:
  void Reserve(size_t count);
  void Add(IUB_ProviderItem* item);
  // The same with the item's "Type" and "Label" already read (both answered).
  void Add(IUB_ProviderItem* item, const StringObjectPtr& type, const StringObjectPtr& label);
  [[nodiscard]] size_t Size() const { return m_entries.size(); }
  // The places of the items added, in sibling order; equal ones keep the order they were added in.
  [[nodiscard]] std::vector<uint32_t> Order();

 private:
  struct Entry {
    uint8_t rank;       // "Folders" 0, "Workspaces" 1, "Targets" 2, "Library" 3, any other type 4
    bool category;      // "Category" items stay in insertion order
    bool textItem;      // "TextItem" lines go by image first
    bool hasKey;
    uint32_t type;      // the upper-cased type's number among the siblings' types; by text order once sorted
    LONG imageIndex;
    uint32_t place;     // the order it was added in
    TextHead head;      // the key's first characters
    uint32_t keyStart;  // the upper-cased key (the label, or a drive's "SortOn" text) in m_keys
    uint32_t keyLength;
  };
  void Add(IUB_ProviderItem* item, const StringObjectPtr* type, const StringObjectPtr* label);
  static bool Before(const Entry& a, const Entry& b, const std::u16string& keys);

  std::vector<Entry> m_entries;
  std::u16string m_keys;
  std::vector<std::u16string> m_types;  // each upper-cased type once, numbered in the order first seen
  std::unordered_map<std::u16string, uint32_t> m_typeNumbers;
};

// The tree control's compare callback over two records (the nodes' parameters): by the places their sort
// gave them.
int CALLBACK CompareTreeRecords(LPARAM first, LPARAM second, LPARAM unused);

}  // namespace qxlib
