// file_filter.h - the browsers' file filter: semicolon-separated patterns such as "*.qxl;*.qxd" matched
// against the extension of a name.
#pragma once

#include <windows.h>

namespace qxlib {

// True when the name passes the filter: always without a filter or with "*.*"; otherwise when one of
// the patterns, its leading "*" skipped, equals the name's extension with its dot, ignoring case. A name
// without an extension passes no pattern.
bool FileFilterMatches(LPCWSTR filter, LPCWSTR name);

}  // namespace qxlib
