// path_keys.h - paths recorded relative to a root folder, so that they read the same on another machine.
#pragma once

#include "qxshr190/memory.h"

// The path relative to the root ("lib\a.srw" for "C:\ws\lib\a.srw" under "C:\ws"), compared without regard
// to letter case; a path outside the root stays as it is. A new text freed with ShrFree; null for a null
// argument. ShrMakeFullPath (ShrPathResolve) is its inverse.
SHRAPI LPWSTR ShrMakeRelativePath(LPCWSTR path, LPCWSTR root);
// The path made full against the root, as ShrPathResolve makes it.
SHRAPI LPWSTR ShrMakeFullPath(LPCWSTR root, LPCWSTR path);
// Nonzero when the path, made full against the root, lies in the root or below it (letter case aside).
SHRAPI int ShrStrMatch(LPCWSTR path, LPCWSTR root);
