// library_maintenance.h - operations on whole library files and on objects that travel between libraries:
// copying and moving an object with its companion entries, deleting a library, removing one from the target's
// library list, and the library's property page.
#pragma once

#include <windows.h>

#include "entrydialogs/messages/entry_messages.h"

struct PainterRecord;

// Copies (moves) the entries of an object of the kind code (23 form, 25 report, 26 query, 34 pipeline, 35
// project) between libraries: 0 when done, -1 when an entry failed, -2 for a null argument or another kind.
// A move copies everything first and deletes the origin only when every copy succeeded; otherwise the copies
// go again and the object stays whole where it was.
QX_ENTRY_EXPORT LONG PL_ObjectCopy(IdeContext* context, void* caller, LPCWSTR baseName, LPCWSTR sourceLibrary,
                                   LPCWSTR targetLibrary, LONG kindCode);
QX_ENTRY_EXPORT LONG PL_ObjectMove(IdeContext* context, void* caller, LPCWSTR baseName, LPCWSTR sourceLibrary,
                                   LPCWSTR targetLibrary, LONG kindCode);
// 1 when the library file was deleted, else 0.
QX_ENTRY_EXPORT LONG PL_LibDelete(PainterRecord* painter, LPCWSTR libraryPath);
// Takes the library off the library list of the painter's target, after asking.
QX_ENTRY_EXPORT void PL_LibRemove(PainterRecord* painter, LPCWSTR libraryPath);
// The library's "Properties" sheet with its "General" page 8126.
QX_ENTRY_EXPORT void PL_LibPropSheet(PainterRecord* painter);
QX_ENTRY_EXPORT INT_PTR PL_LibPropBoxProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

namespace qxlib {

inline constexpr UINT kLibraryPropertyPage = 8126;
inline constexpr int kLibraryPropertyName = 10056;
inline constexpr int kLibraryPropertyCreated = 10019;
inline constexpr int kLibraryPropertyComment = 10023;
// What the painter's parent is told with WM_COMMAND 20024: the finished command.
inline constexpr UINT kLibraryNoticeCommand = 20024;
inline constexpr UINT kLibraryDeletedNotice = 20012;
inline constexpr UINT kLibraryPropertiesNotice = 20022;

// Keeps the library's comment and path where the painter reads them after the notice, and posts the notice.
void SetLibraryNotice(PainterRecord& painter, LPCWSTR comment, LPCWSTR path);
void PostLibraryNotice(const PainterRecord& painter, UINT finished);

}  // namespace qxlib
