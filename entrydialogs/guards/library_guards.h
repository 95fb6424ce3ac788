// library_guards.h - the current library list and whether a library is on it, whether an entry exists,
// whether source control lets an entry be overwritten or deleted, and who the source-control user is.
#pragma once

#include <qxsys190/context.h>
#include <windows.h>

// States of the check-out guard.
inline constexpr LONG kGuardCheckedOut = -20;
inline constexpr LONG kGuardNotCheckedOut = -22;
inline constexpr int kUserChars = 65;

#define PL_GUARD_API extern "C" __attribute__((visibility("default")))

// The list as one pool text, libraries separated by ";"; the caller frees it into the context's pool.
PL_GUARD_API LPWSTR PL_UtilGetLibraryList(IdeContext* context);
PL_GUARD_API LONG PL_UtilLibraryListContains(IdeContext* context, LPCWSTR libraryPath);
PL_GUARD_API void PL_UtilNotInLibListMsg(HWND owner, LPCWSTR name, IUnknown* ideService);
// painter: a painter record, which begins with the address of its IDE context record.
PL_GUARD_API LONG PL_EntryExists(void* painter, LPCWSTR libraryPath, LPCWSTR entryName);
PL_GUARD_API LONG PL_UtilCheckOverwrite(IdeContext* context, HWND owner, UINT operationId, LPCWSTR user,
                                        LPCWSTR entryName, LPCWSTR libraryPath, LONG ask, LONG requireCheckOut,
                                        LONG deleteFlag, LONG* state);
PL_GUARD_API LONG PL_UtilCheckOutMessage(IdeContext* context, HWND owner, LONG state, UINT operationId, LPCWSTR user,
                                         LONG ask, LONG deleteFlag);
PL_GUARD_API void PL_SccGetCurrentUser(IUnknown* ideObject, IdeContext* context, LPWSTR buffer);
PL_GUARD_API void PL_UtilFillLibraryList(IdeContext* context, HWND dialog, int listId);
// 1 when the path, made absolute, is on the virtual machine's current library list (case-insensitive).
PL_GUARD_API LONG PL_UtilIsLibraryInList(IdeContext* context, LPCWSTR libraryPath);
// *out receives a new pool text "<directory>\\<name>" from the two multibyte library texts, or null when the
// directory does not convert; nothing happens without a directory.
PL_GUARD_API void PL_UtilLibTextToWide(ShrPool* pool, LPCSTR directory, LPCSTR name, LPWSTR* out);
