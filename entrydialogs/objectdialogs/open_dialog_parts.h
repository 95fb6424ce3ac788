// open_dialog_parts.h - the pieces of the open-object dialog that its files share.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>

#include "entrydialogs/objectdialogs/object_dialogs.h"

// The library search ("Browse..."), when the module has it.
extern "C" __attribute__((weak)) OpenObjectResult* PL_RunOpenDialog(OpenObjectResult* room, EntryDialogRecord* record,
                                                                    HWND owner);

namespace qxlib {

// A row of a kind list: the kind, the string of its label and its image in the IDE's image list.
struct KindRow {
  LONG kind;
  UINT label;
  LONG image;
};
// The kind list of the IDE's mode and the start kind.
std::span<const KindRow> KindRowsFor(DWORD flags, LONG startKind, LONG inheritFlag);
LONG KindImage(LONG kind);

// Takes the kind of the kind list's row and its suffixes, and refills the entry list.
void ApplyKindRow(OpenObjectDialogContext* context, HWND dialog);

// Selects a row of a list with several selections; the others lose theirs unless addToSelection is set.
void SelectOnlyLibrary(HWND list, LRESULT index, bool addToSelection);

// The entry list's share of the two lists' heights, measured once.
void MeasureListSplit(OpenObjectDialogContext* context, HWND dialog);
void MeasureListSplit(EntryDialogRecord& record, HWND dialog);
// The remembered size of the dialog, and the grip in its corner.
void RestoreDialogSize(OpenObjectDialogContext* context, HWND dialog);
void RestoreDialogSize(EntryDialogRecord& record, HWND dialog);
void SaveDialogSize(OpenObjectDialogContext* context, HWND dialog);

// A text into a result field, cut to fit.
void CopyResultText(WCHAR (&target)[kResultTextChars], std::u16string_view text);
void RepaintWindow(HWND window);
// What a closing object dialog does: its size remembered, the grip and the drawing resources gone.
void CloseObjectDialog(OpenObjectDialogContext* context, HWND dialog);

// A run's context for the caller's result, which is cleared and left cancelled until the dialog says else.
OpenObjectDialogContext StartObjectDialog(OpenObjectResult* result, IdeContext* context, LONG kind);
// The messages the open and object-in-object dialogs answer alike; a command goes to command. Whether the
// message was handled.
using ObjectDialogCommand = bool (*)(OpenObjectDialogContext* context, HWND dialog, int id, int code, HWND control);
bool ObjectDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, SIZE minimum,
                         ObjectDialogCommand command);

enum class ApplicationChoice { kNone, kLibrary, kNewLibrary };
// The application library of an open of kind 0, chosen in a file dialog.
ApplicationChoice ChooseApplicationLibrary(OpenObjectDialogContext* context, HWND dialog, std::u16string& library);

}  // namespace qxlib
