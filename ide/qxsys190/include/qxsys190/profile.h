// profile.h - the user's profile: values by section and key, with defaults. Sections and keys compare
// without regard to case. The file is "profile.ini" in the platform's data folder, UTF-8 on disk, and
// every write replaces it whole and atomically.
#pragma once

#include <string>

#include "qxsys190/context.h"

SYSAPI int SysReadProfileInt(IdeContext* context, LPCWSTR section, LPCWSTR key, int defaultValue);
// Copies the value, or the default when absent, cut to capacity - 1 characters; answers its length.
SYSAPI int SysReadProfileString(IdeContext* context, LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue,
                                LPWSTR buffer, int capacity);
// A null value removes the key. FALSE when the profile could not be written (last error tells why).
SYSAPI BOOL SysWriteProfileString(IdeContext* context, LPCWSTR section, LPCWSTR key, LPCWSTR value);
// The IDE's settings share the profile.
SYSAPI int SysReadSettingInt(IdeContext* context, LPCWSTR section, LPCWSTR key, int defaultValue);
SYSAPI int SysReadSettingString(IdeContext* context, LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue,
                                LPWSTR buffer, int capacity);
SYSAPI BOOL SysWriteSettingInt(IdeContext* context, LPCWSTR section, LPCWSTR key, LPCWSTR value);

namespace qxsys {
// The profile file (host path).
__attribute__((visibility("default"))) std::string ProfilePath();
// Where the last corrupt profile was set aside, empty when none was found in this process.
__attribute__((visibility("default"))) std::string LastCorruptProfile();
}  // namespace qxsys
