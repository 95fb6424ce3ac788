// profile_values.h - several values of the user's profile written together.
#pragma once

#include "qxsys190/profile.h"

// Several values of one section in one write of the file, as if written one after the other: a key or value
// that cannot be stored is left out and makes the answer FALSE.
SYSAPI BOOL SysWriteProfileStrings(IdeContext* context, LPCWSTR section, const LPCWSTR* keys,
                                   const LPCWSTR* values, int count);
