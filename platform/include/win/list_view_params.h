// list_view_params.h - every row's item data of a list view read in one go, for a caller that needs them all (a
// sort or an emptying that reads each row's record) and would otherwise send a message a row.
#pragma once

#include <vector>

#include "win/list_view.h"

namespace platform {

// The rows' lParam values in row order, as LVM_GETITEMW with LVIF_PARAM gives each. False (and none) when the
// window is not a list view of the calling thread.
PLATFORM_API bool ReadListItemParams(HWND list, std::vector<LPARAM>* params);

}  // namespace platform
