// library_maintenance.h - operations on whole library files and on objects that travel between libraries:
// copying and moving an object with its companion entries, optimizing, deleting a library, removing one from
// the target's library list, the library's property page, and runtime libraries built from a library.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <string>
#include <string_view>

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
// Takes the library off the library list of the painter's target, after asking: IDYES when the user agreed.
QX_ENTRY_EXPORT LONG PL_LibRemove(PainterRecord* painter, LPCWSTR libraryPath);
// The library's "Properties" sheet with its "General" page 8126: 1 when it was closed with OK, else 0.
QX_ENTRY_EXPORT LONG PL_LibPropSheet(PainterRecord* painter);
QX_ENTRY_EXPORT INT_PTR PL_LibPropBoxProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Rewrites the library into a fresh file beside it and puts that in its place, keeping the old one as the
// ".bak" backup when the painter saves backups. 0 on success, else nonzero; the old library is left intact
// on every failure before the swap, and each failure after it says which file is.
QX_ENTRY_EXPORT LONG PL_LibOptimize(PainterRecord* painter, HWND owner, LPCWSTR libraryPath);
// Lists the open library's entry names into the painter's scratch list, bare (no dates, sizes or kind
// letters). The number of names listed; -1 when the listing failed or the list did not take every name.
QX_ENTRY_EXPORT LONG PL_LibOptimizeListEntries(PainterRecord* painter, HLIBRARY library);
// Fills the new library (open for writing, closed here) from the scratch list's names: which entries travel
// is settled in list order first (a source or object whose companion is missing is not carried over, after
// asking), then the entries are copied from the source path, made from the middle of the sorted names
// outwards. 0, or the failing code.
QX_ENTRY_EXPORT LONG PL_LibOptimizeCopyEntries(PainterRecord* painter, LPCWSTR sourcePath, LPCWSTR targetPath,
                                               HLIBRARY target);

// The caller's options of PL_LibraryDynamic: a record of 32-bit words, of which these are read; a word that
// holds a pointer is pointer-sized.
struct LibraryDynamicOptions {
  LONG words0To9[10];
  LONG machineCode;    // 10 (0/1)
  LONG errorContext;   // 11 (0/1)
  LONG trace;          // 12 (0/1)
  LONG word13;         // 13: 0 sets the build's word 5
  LONG optimization;   // 14: 1 space, 2 none, 3; any other value speed
  LONG words15To16[2];
  LONG temporary;      // 17: build into "<library>.tmp"
  LPCWSTR texts[8];    // 18-25: passed on, null when empty
};

// Builds the library's ".qxd" runtime library with every option off, then adds the resource file's files
// when one is named; a failure is reported with the compiler's messages.
QX_ENTRY_EXPORT void PL_LibraryBuildQXD(IdeContext* context, HWND owner, LPCWSTR libraryPath, LPCWSTR resourceFile);
// Builds the library's runtime library with the caller's options ("<library>.tmp" for a temporary build, else
// ".dll" with machine code, else ".qxd"). An existing output is replaced, after asking when askReplace is set.
// A null resource file takes the text of the owner's control 10056. 0 on success (also when the person
// keeps the existing output), -3 when the library does not open or the build fails, else the resource
// step's failure.
QX_ENTRY_EXPORT LONG PL_LibraryDynamic(IdeContext* context, HWND owner, LPCWSTR libraryPath, LPCWSTR resourceFile,
                                       LONG askReplace, const LibraryDynamicOptions* options);
// The "Build Runtime Library" dialog 8130 over the painter record's library.
QX_ENTRY_EXPORT INT_PTR PL_LibDynBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QX_ENTRY_EXPORT void PL_LibDynMachineCodeChanged(HWND dialog);
QX_ENTRY_EXPORT void PL_LibDynSetNativeFormat(HWND dialog);
// Asks for a Mac resource file; a copy of its path in the context's pool, or null when the person cancels.
QX_ENTRY_EXPORT LPWSTR MAC_GetResourceFile(IdeContext* context, HWND owner);

namespace qxlib {

inline constexpr UINT kLibraryPropertyPage = 8126;
inline constexpr int kLibraryPropertyName = 10056;
inline constexpr int kLibraryPropertyCreated = 10019;
inline constexpr int kLibraryPropertyComment = 10023;
// What the painter's parent is told with WM_COMMAND 20024: the finished command.
inline constexpr UINT kLibraryNoticeCommand = 20024;
inline constexpr UINT kLibraryDeletedNotice = 20012;
inline constexpr UINT kLibraryPropertiesNotice = 20022;

inline constexpr UINT kRuntimeBuildDialog = 8130;
inline constexpr int kRuntimeLibraryName = 10056;
inline constexpr int kRuntimeMachineCode = 10130;
inline constexpr int kRuntimeTrace = 10131;
inline constexpr int kRuntimeErrorContext = 10132;
inline constexpr int kRuntimeFormat = 10133;
inline constexpr int kRuntimeOptimization = 10134;
inline constexpr int kRuntimeBuildType = 10136;
inline constexpr int kRuntimeResourceFile = 10057;
inline constexpr int kRuntimeBrowse = 10129;
inline constexpr int kRuntimeHelp = 10116;

// The caption of the maintenance messages, "Library".
inline constexpr UINT kLibraryCaption = 30079;

// The full path of a library, empty when it has none.
std::u16string FullLibraryPath(LPCWSTR path);
// The output of a runtime build: the library path with the extension of its file name replaced.
std::u16string RuntimeOutputPath(std::u16string_view libraryPath, std::u16string_view extension);
// The extensions of a runtime library: in machine code, and of the virtual machine.
std::u16string MachineCodeExtension();
std::u16string RuntimeExtension();
// Makes way for a build's output: true when there is no such file or it was deleted; with ask, only after
// the person said Yes to replacing it.
bool ClearRuntimeOutput(IdeContext* context, HWND owner, const std::u16string& output, bool ask);
void ShowBuildingStatus(IdeContext* context, LPCWSTR libraryPath);
// The IDE's own status text, which ends a build's.
void ShowIdeReady(IdeContext* context);

// Keeps the library's comment and path where the painter reads them after the notice, and posts the notice.
void SetLibraryNotice(PainterRecord& painter, LPCWSTR comment, LPCWSTR path);
void PostLibraryNotice(const PainterRecord& painter, UINT finished);

}  // namespace qxlib
