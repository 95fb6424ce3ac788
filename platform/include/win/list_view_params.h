// list_view_params.h - every row's item data of a list view read in one go, for a caller that needs them all (a
// sort or an emptying that reads each row's record) and would otherwise send a message a row; the cells of a row
// written in one go.
#pragma once

#include <vector>

#include "win/list_view.h"

namespace platform {

// The rows' lParam values in row order, as LVM_GETITEMW with LVIF_PARAM gives each. False (and none) when the
// window is not a list view of the calling thread.
PLATFORM_API bool ReadListItemParams(HWND list, std::vector<LPARAM>* params);

// The same of the rows whose state (as LVM_GETITEMSTATE gives it) has any of the bits of mask, e.g. the
// selected rows: a caller after those of a long list would otherwise send two messages a row.
PLATFORM_API bool ReadListItemParamsInState(HWND list, UINT mask, std::vector<LPARAM>* params);

// The texts of some cells of one row set in one go, each as LVM_SETITEMTEXTW with the cell (its iSubItem and
// pszText) would set it, in their order: a caller writing every cell of many rows would otherwise send a
// message a cell. False (and nothing set) when the window is not a list view of the calling thread or has no
// such row.
PLATFORM_API bool SetListItemTexts(HWND list, int row, const LVITEMW* cells, size_t count);

}  // namespace platform
