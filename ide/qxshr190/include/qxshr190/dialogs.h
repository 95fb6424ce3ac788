// dialogs.h - the IDE's shared dialog services: modal runs, the common set-up, and a context record bound to
// a dialog window for the dialog procedure to find on every message.
#pragma once

#include <win/commdlg.h>
#include <win/property_sheet.h>
#include <windows.h>

#include "qxshr190/memory.h"

struct ShrList;

// Runs the template of the module modally and returns the end code the procedure gave EndDialog; -1 when
// the dialog could not be made.
SHRAPI INT_PTR ShrDialogBoxModal(HINSTANCE instance, UINT templateId, HWND parent, DLGPROC proc, LPARAM param);
// The common set-up at WM_INITDIALOG: centres the dialog over its owner, or over the screen without one.
SHRAPI void ShrDialogInit(HWND dialog);
// Binds the context record to the dialog window; null unbinds. FALSE when the window is not there.
SHRAPI BOOL ShrDialogAttach(HWND dialog, void* context);
// The record bound to the dialog window; null when none is.
SHRAPI void* ShrDialogGetContext(HWND dialog);
// The default handling every dialog procedure ends with. When the dialog goes (WM_DESTROY), its record is
// unbound, so that nothing finds the record its owner frees then. Answers 0 (not handled).
SHRAPI INT_PTR ShrDialogDefault(HWND dialog, UINT message);
// The set-up of a hooked common dialog that is not explorer-style: as ShrDialogInit.
SHRAPI void ShrDialogPrepare(HWND dialog);
// Runs the open-file chooser of the record. A record without a hook of its own gets the shared one, which
// prepares the dialog; the caller's hook prepares its dialog itself. Non-zero when a file was chosen.
SHRAPI BOOL ShrFileNameDialog(OPENFILENAMEW* record);
// Runs the chooser of the record Explorer-style: a hook gets a child dialog of its own (the caller's template
// with OFN_ENABLETEMPLATE) and is told CDN_FILEOK and the other notifications; the Help button (1038)
// belongs to the chooser itself. The open chooser when the record asks for existing files
// (OFN_FILEMUSTEXIST) or allows several (OFN_ALLOWMULTISELECT), else the save chooser. Non-zero when the
// user chose.
SHRAPI BOOL ShrFileDialog(OPENFILENAMEW* record);
// The save chooser with the record as it stands. Non-zero when the user chose a file.
SHRAPI BOOL ShrSaveFileDialog(OPENFILENAMEW* record);
// The full paths of a chooser's choice: either one full path, or the folder and then each name, each ended
// by a null, with one more null at the end. A list of pool texts, freed with ShrListDestroyAll; null for an
// empty choice or without memory.
SHRAPI ShrList* ShrSplitFileSelection(ShrPool* pool, LPCWSTR selection);
// Runs a property sheet of the caller's header and pages; what the sheet answers, -1 without a header.
SHRAPI INT_PTR ShrPropertySheet(LPCPROPSHEETHEADERW header);
// The shared WM_COMMAND handling of a property page: an edit changed or a button clicked in the page marks
// the page changed, which enables the sheet's Apply. Non-zero when it handled the message.
SHRAPI INT_PTR ShrPropertyPageDefault(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The IDE's file chooser over a standard open-file record, prepared as ShrFileNameDialog prepares it. 1 when
// a file was chosen, else 0.
SHRAPI LONG ShrBrowseForFile(OPENFILENAMEW* record);

// The IDE's file dialog for a kind of file: 6 libraries ("*.qxl", "*.qxd"), 7 resource files ("*.qxr"), each with
// "All Files" as a second filter. The buffer (capacity characters) holds the name the dialog starts with and
// receives the full path chosen. Flags: SHR_FILEDLG_MUST_EXIST, SHR_FILEDLG_HIDE_READONLY; other bits are
// the caller's and change nothing here. 1 when a file was chosen; 0 on cancel, or with
// ERROR_INVALID_PARAMETER for another kind or no buffer.
#define SHR_FILEDLG_HIDE_READONLY 0x04
#define SHR_FILEDLG_MUST_EXIST 0x40
SHRAPI LONG ShrGetFileNameDialog(void* context, HWND owner, LONG kind, LPWSTR buffer, LONG capacity, DWORD flags);
