// name_checks.h - whether a text may name an Orvalang object or an item inside one, and whether a path may
// name the executable the wizard writes.
#pragma once

#include <qxsys190/context.h>
#include <windows.h>

// 1 when the name is valid, else 0. Trims the caller's buffer in place; a name longer than 255 characters
// is refused before trimming. The fourth argument is not read.
extern "C" __attribute__((visibility("default"))) LONG PL_ValidateObjectName(IdeContext* context, LPWSTR name,
                                                                             LONG allowAtSign, LONG unused);

// The same rules, for the import of export files, where a namespaced name ("sales::w_customers") is valid when
// each of its "::"-separated parts is. Trims the caller's buffer in place.
LONG PL_ValidateObjectNameForImport(IdeContext* context, LPWSTR name, LONG allowAtSign);

// 1 when the path ends in ".exe" (any case) and the file exists or can be created and deleted there.
LONG PL_UtilCheckExeName(LPCWSTR path);
