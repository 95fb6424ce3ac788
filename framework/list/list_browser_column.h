// list_browser_column.h - CUB_ListBrowserColumn: one column of a list browser that takes part in sorting and
// width handling, with the words its layout and sorting texts use.
#pragma once

#include <windows.h>

#include <win/text.h>

#include <string_view>

#include "framework/holders/shared_allocation.h"
#include "framework/holders/string_object_ptr.h"

namespace qxlib {

enum ColumnSortType : LONG { kSortString = 0, kSortNumeric = 1, kSortDate = 2 };

enum ColumnSortState : LONG {
  kSortAscending = 0,           // "a"
  kSortDescending = 1,          // "d"
  kSortTypeThenAscending = 2,   // "tna": type, then name
  kSortTypeThenDescending = 3,  // "tnd"
  kSortKeepOrder = 4,           // only for the length of one sort: every row compares equal
};

// "a", "d", "tna" or "tnd"; false for any other word (the keep-order state has none).
bool ParseSortState(std::u16string_view word, LONG* state);
LPCWSTR SortStateWord(LONG state);
// "string", "numeric" or "date".
bool ParseSortType(std::u16string_view word, LONG* type);
// The state a header click moves a column to once it has been sorted on: "tna" and "tnd" only for the
// first column.
LONG NextSortState(LONG state, LONG columnIndex);

}  // namespace qxlib

class CUB_ListBrowserColumn : public qxlib::SharedAllocation {
 public:
  CUB_ListBrowserColumn(LONG index, StringObjectPtr title, LONG sortType, LONG sortState, StringObjectPtr propertyName)
      : index(index),
        title(std::move(title)),
        sortType(sortType),
        sortState(sortState),
        propertyName(std::move(propertyName)),
        showsType(text::View(this->propertyName.GetText()) == u"Type") {}
  CUB_ListBrowserColumn(const CUB_ListBrowserColumn&) = delete;
  CUB_ListBrowserColumn& operator=(const CUB_ListBrowserColumn&) = delete;
  virtual ~CUB_ListBrowserColumn() = default;

  LONG index;
  StringObjectPtr title;
  LONG sortType;
  LONG sortState;
  StringObjectPtr propertyName;
  LONG sortedOnce = 0;
  // Whether the column shows the "Type" property: told once, not measured again for every row.
  const bool showsType;
};
