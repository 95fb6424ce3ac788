// export_import.h - exporting an entry through the save dialog with its encoding choice, importing export
// files into a library through the destination box, and importing extensions.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/painter/painter_record.h"

// Exports the painter's current entry: asks for the file (again after a failure or a declined replacement)
// and writes it. 1 when written, 2 when the person cancelled the dialog.
QX_ENTRY_EXPORT LONG ExportEntryWithDialog(PainterRecord* painter);
// The painter's export of its current entry (its library handle, entry name and start folder), as
// ExportEntryWithDialog. Weak: tests that follow what the optimizer hands over put a recording one in its place.
extern "C" __attribute__((visibility("default"), weak)) LONG PL_LibExportEntries(PainterRecord* painter);
// Hook of the export dialog's encoding box (template 8186).
QX_ENTRY_EXPORT UINT_PTR PL_DlgExpBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Hook of the open dialog that picks export files; its Help shows the import's topic.
QX_ENTRY_EXPORT UINT_PTR PL_DlgImpBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Procedure of "Import File Into Library Entry" (template 8116); the painter record is its parameter.
QX_ENTRY_EXPORT INT_PTR PL_DlgImpBoxProc2(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Imports the painter's chosen files into the library given, or the one selected in list 10058 of the dialog.
// Non-zero when something was imported into the library.
QX_ENTRY_EXPORT LONG PL_LibImportFiles(PainterRecord* painter, HWND dialog, LPCWSTR libraryPath);

// Imports the extension modules of the list (pool texts) into the library, one output line each in the tab
// "Import QX Extension" of the output window "Default" when the context shows output. The number of modules
// imported: 0 when none was.
QX_ENTRY_EXPORT LONG PL_ImportExtension(IQX_ServiceContainer* services, void* unused, IdeContext* context,
                                        LPCWSTR libraryPath, ShrList* files);
// Hook of the open dialog that picks extension modules; its Help shows the extensions' topic.
QX_ENTRY_EXPORT UINT_PTR PL_ImportExtensionHookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Regenerates a Gridlet entry: 1 on success.
QX_ENTRY_EXPORT LONG PL_DlgRegenGT(void* unused, void* session, LPCWSTR libraryPath, LPCWSTR entryName);

namespace qxlib {

inline constexpr UINT kExportEncodingBox = 8186;
inline constexpr int kExportEncodingLabel = 30696;
inline constexpr int kExportEncodingCombo = 30697;
inline constexpr UINT kExportHelpTopic = 64;
inline constexpr UINT kImportFilesHelpTopic = 66;
inline constexpr UINT kImportBoxHelpTopic = 212;
inline constexpr UINT kImportExtensionHelpTopic = 385;
inline constexpr UINT kImportDestinationBox = 8116;
inline constexpr int kImportLibraryList = 10058;
inline constexpr int kImportHelpButton = 10116;

// Imports one export file into the library: 1 when the run goes on with the next file, 0 when it stops.
int ImportExportFile(PainterRecord* painter, HWND owner, LPCWSTR filePath, LPCWSTR libraryPath, LPCWSTR user);

}  // namespace qxlib
