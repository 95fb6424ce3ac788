// list_sort_key.h - what a row is compared by when its list is sorted on one column, and the comparison.
#pragma once

#include <windows.h>

#include <qxshr190.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/holders/string_object_ptr.h"

class CUB_ListBrowserColumn;
class CUB_ListBrowserItem;

namespace qxlib {

// The characters of one sort's keys, copied into a few large blocks that go together: a block per row's text,
// freed at the end of a sort of tens of thousands of rows, is freed long after it was written, out of cache,
// and the allocator then walks every one of them again to merge them.
class SortKeyTexts {
 public:
  // A copy of the text, valid as long as the store.
  std::u16string_view Keep(std::u16string_view text);
  // The same for a text that mostly repeats the one kept before by this call (a row's type), kept once.
  std::u16string_view KeepRepeated(std::u16string_view text);

 private:
  std::vector<std::unique_ptr<char16_t[]>> m_blocks;
  char16_t* m_free = nullptr;
  size_t m_left = 0;
  size_t m_size = 0;  // the last block's
  std::u16string_view m_repeated;
};

// Views into the SortKeyTexts it was made with.
struct RowSortKey {
  std::u16string_view key;   // text columns: the value; in the type-first states the type followed by the value
  std::u16string_view type;  // the item's "Type"
  bool parentIsLibrary = false;
  LONG number = 0;           // numeric columns: the key's leading decimal number
  bool hasDate = false;      // date columns: whether the key reads as a date
  ShrTime date{};
  // Worked out once per row rather than once per comparison:
  int category = 0;          // the type's category: folders, workspaces, targets, libraries, the rest
};

// The characters every text value of one sort shares at its start (after the type where it comes first),
// alike but for case, and how many of them are written alike as well; worked out as the keys are made.
struct SharedKeyStart {
  size_t values = 0;           // the values looked at
  std::u16string_view first;   // the first of them
  size_t alike = 0;
  size_t same = 0;
  void Add(std::u16string_view value);
};

// What the keys of one sort share: rows mostly have one parent, whose type is read once.
struct RowSortKeyContext {
  CUB_ListBrowserItem* parent = nullptr;
  bool parentIsLibrary = false;
  SharedKeyStart start;  // text columns: of the keys made with the context
};

// Values of a row's item read already, as its cells were written, so that its key reads them no second time.
struct RowSortValues {
  bool haveKey = false;   // the sorted column's value was read (key: null when the read failed)
  StringObjectPtr key;
  bool haveType = false;  // the item's "Type" was read (type: null when the read failed)
  StringObjectPtr type;
};

// The key of a row for the column as it is sorted now, its texts kept in texts; a context carries what the
// rows of one sort share.
RowSortKey MakeRowSortKey(CUB_ListBrowserItem* row, const CUB_ListBrowserColumn& column, SortKeyTexts& texts,
                          RowSortKeyContext* context = nullptr, const RowSortValues* known = nullptr);
// Negative, 0 or positive: the order of two rows on the column. Antisymmetric and transitive, so any sort
// gives one order; rows that compare equal keep the order they had.
int CompareRowSortKeys(const RowSortKey& first, const RowSortKey& second, const CUB_ListBrowserColumn& column);
// The rows in the order CompareRowSortKeys gives, equal ones in the order of their rows: keys[i] is the key of
// row rowOfKey[i], rowOfKey being a permutation of the rows.
// made: the context every key was made with, whose shared start is then not looked for again.
std::vector<int> SortedRowOrder(const std::vector<RowSortKey>& keys, const std::vector<int>& rowOfKey,
                                const CUB_ListBrowserColumn& column, const RowSortKeyContext* made = nullptr);
// The leading decimal number of a text (blanks and a sign allowed), held to the range of 32 bits; 0 when
// the text starts with none.
LONG LeadingNumber(std::u16string_view text);

}  // namespace qxlib

// The list view's sort callback: row1 and row2 are the rows' records, column the column sorted on.
extern "C" __attribute__((visibility("default"))) int UBListViewCompareFunction(LPARAM row1, LPARAM row2,
                                                                                LPARAM column);
