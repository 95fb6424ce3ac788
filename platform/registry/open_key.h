// open_key.h - what an HKEY names: a hive, a key path in it and the access it was opened with.
#pragma once

#include <string>
#include <vector>

#include "registry/hive.h"
#include "win/registry.h"

namespace platform::registry {

// A key by path, so that a handle follows the key through re-reads of the hive; a handle whose key was
// deleted meanwhile answers ERROR_KEY_DELETED.
struct KeyRef {
  HiveId hive = HiveId::CurrentUser;
  std::vector<std::u16string> path;
  REGSAM access = 0;
  bool predefined = false;

  Hive& Store() const { return HiveFor(hive); }
  bool Allows(REGSAM wanted) const { return (access & wanted) == wanted; }
};

// The key behind a predefined key or an open handle; ERROR_INVALID_HANDLE for anything else.
LONG ResolveKey(HKEY key, KeyRef& ref);
// A new handle on a key.
HKEY OpenHandle(const KeyRef& ref);
// Closes a handle from OpenHandle; predefined keys close without effect.
LONG CloseHandleOfKey(HKEY key);

// Splits "a\b\c" into its names. A trailing backslash is allowed; a leading one or an empty name is
// ERROR_BAD_PATHNAME, a name longer than 255 characters ERROR_INVALID_PARAMETER. Null splits into nothing.
LONG SplitKeyPath(const char16_t* subKey, std::vector<std::u16string>& names);

// Generic rights and MAXIMUM_ALLOWED mapped onto key rights; the WOW64 view bits dropped (one view only).
REGSAM NormalizeAccess(REGSAM access);

}  // namespace platform::registry
