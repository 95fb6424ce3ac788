// import_rebuild.h - bringing export files back into their libraries after a source-control operation or an
// import command: one file into one entry (with its compile or regeneration), a list of them in three passes
// with a result table in the source-management log and the application's rebuild, and the destination box.
#pragma once

#include <painter_exports.h>
#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include "entrydialogs/messages/entry_messages.h"

// One export file of a run, built by the caller; the items are linked in a list of the shared library. The
// words the pipeline does not read belong to its callers (version, rollback image, status).
struct ImportItem {
  LPWSTR entryName;    // the source entry the file becomes, "<object>.sr<letter>"
  LPWSTR libraryPath;
  LPWSTR filePath;     // the export file
  void* reserved[3];
  INT_PTR statusMessage;  // 0 while good; the failed pass's string (7077, 7078, 7079)
  INT_PTR flags;          // kImportItemSelected: the item takes part
};

inline constexpr INT_PTR kImportItemSelected = 0x1;

// Passes of PL_UtilImportFile.
inline constexpr LONG kImportPassImport = 1;      // import and compile types
inline constexpr LONG kImportPassCompile = 2;     // compile types only
inline constexpr LONG kImportPassRegenerate = 3;  // regenerate only
inline constexpr LONG kImportPassImportRegenerate = 4;

// Rebuild modes of PL_UtilImportAndRebuild; any other value migrates.
inline constexpr LONG kRebuildNone = 0;
inline constexpr LONG kRebuildIncremental = 1;
inline constexpr LONG kRebuildFull = 2;
inline constexpr LONG kRebuildForcePass3 = 4;  // unattended runs regenerate too

// Brings one export file into the library's entry (passes 1 and 4) and compiles or regenerates it as the
// pass says; 1 on success, else 0. With neither table nor owner the call is quiet: no message, no compiler
// window. The table, when given, gets the library path of every success. The file is deleted, when asked,
// only after it was imported.
QX_ENTRY_EXPORT LONG PL_UtilImportFile(IdeContext* context, ShrTable* libraries, HWND owner, LPCWSTR filePath,
                                       LPCWSTR libraryPath, LPCWSTR entryName, LONG pass, LONG deleteFile,
                                       LONG compile);
// PL_UtilImportAndRebuild: painter_exports.h.
// Asks for a destination library in "Select Destination Library": a pool copy the caller frees, or null.
QX_ENTRY_EXPORT LPWSTR PL_UtilGetImportLib(IdeContext* context);

namespace qxlib {

// Pass 1 of the pipeline over at most count items: results[i] is the import's answer for item i.
void PL_UtilImportPass(IdeContext* context, ShrTable* libraries, HWND owner, LONG count, ShrList* items, LONG pass,
                       LONG* results, LONG compile, LONG logLevel, LONG unattended);
// 1 when the user stopped the output window "Default", else 0.
LONG PL_UtilOutputStopRequested(IdeContext* context);

}  // namespace qxlib
