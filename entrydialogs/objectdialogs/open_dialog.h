// open_dialog.h - the open-object dialog ("Open", "Select Object", "Run/Preview"): the user picks a kind,
// libraries of the current library list and an object name. Its set-up, lists, drawing and layout serve the
// object-in-object and inherit dialogs too.
#pragma once

#include <windows.h>

#include "entrydialogs/objectdialogs/object_dialogs.h"

inline constexpr UINT kOpenObjectTemplate = 8121;
inline constexpr int kBrowseButton = 10021;
inline constexpr int kInheritButton = 10026;
inline constexpr int kHelpButton = 10116;
inline constexpr int kOtherLibraryButton = 10118;
inline constexpr int kCommentsLabel = 10197;
inline constexpr int kLibraryLabel = 10157;
inline constexpr int kKindLabel = 10198;

// Clears the result, runs the dialog for the kind and answers the result, whose outcome the caller reads.
QX_ENTRY_EXPORT OpenObjectResult* PL_OpenObjectDlg(OpenObjectResult* result, IdeContext* context, LONG kind,
                                                   HWND owner);
QX_ENTRY_EXPORT INT_PTR PL_OpenObjectDlgHomerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The hook of the application-library file chooser.
QX_ENTRY_EXPORT UINT_PTR PL_OpenDlgGetOtherLibProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);

namespace qxlib {

// The whole WM_INITDIALOG work of the open and object-in-object dialogs (inheritFlag 0) and of the inherit
// dialog's kind list (1).
void OpenDialogSetUp(HWND dialog, OpenObjectDialogContext* context, LONG inheritFlag);
// Fills the kind list that the flags and the start kind choose, selects the remembered row and applies it.
void FillKindList(OpenObjectDialogContext* context, HWND dialog, LONG inheritFlag);
// After a new row of the kind list: remembers it, takes its kind and suffixes and refills the entry list.
void KindChanged(OpenObjectDialogContext* context, HWND dialog);
// The entries of every selected library with that suffix, in one sorted list.
void FillEntryList(OpenObjectDialogContext* context, HWND dialog, LPCWSTR entrySuffix, LONG clearComment);
// Selects the name the IDE opened last of the dialog's kind.
void SelectLastName(OpenObjectDialogContext* context, HWND dialog);

// Owner-drawn lists of the object dialogs.
void MeasureObjectDialogItem(HWND dialog, MEASUREITEMSTRUCT* measure);
void DrawKindItem(OpenObjectDialogContext* context, const DRAWITEMSTRUCT* item);
void DrawLibraryItem(OpenObjectDialogContext* context, const DRAWITEMSTRUCT* item);
// The bitmap a library row is drawn with.
HBITMAP LibraryItemBitmap(const OpenObjectDialogContext* context, std::u16string_view library, bool selected);

// Lays the controls out for the dialog's new client size; the list heights keep their ratio.
void ResizeOpenDialog(OpenObjectDialogContext* context, HWND dialog);
// The same for any entry dialog's record: the controls of the save dialogs follow the same anchors.
void ResizeEntryDialog(EntryDialogRecord& record, HWND dialog);
inline constexpr int kMinimumTrackSize = 300;
inline constexpr int kSizeGripExtent = 16;

// Whether the running open dialog lists queries (set up for the query kinds), and whether an inherit dialog
// runs from an open dialog.
bool OpenDialogQueryMode();
bool InheritFromOpenDialog();

}  // namespace qxlib
