// profile_files.h - initialisation files: "[section]" and "key=value" lines.
#pragma once

#include "win/types.h"

// A null section lists the section names, a null key the keys of the section (each ending in 0, the list in
// another 0). A missing key gives the default, trimmed.
WINBASEAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                                                 DWORD size, LPCWSTR path);
// A null key removes the section, a null value the key.
WINBASEAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path);
// The section's "key=value" lines, each ending in 0, the list in another 0; comments are left out.
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR path);
// Replaces the section's lines by the list (each ending in 0, the list in another 0); a null list removes it.
WINBASEAPI BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR path);
