// save_dialog_parts.h - what the save dialogs' files share: the object types' names, the messages, the name
// edit's selection and the question before an entry is replaced.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include <string>

#include "entrydialogs/savedialogs/save_dialogs.h"

inline constexpr UINT kTextInvalidName = 30272;
inline constexpr UINT kTextInvalidLibrary = 30273;
inline constexpr UINT kTextReplace = 30249;
inline constexpr UINT kTextNotCheckedOut = 30321;
inline constexpr UINT kTextCheckedOutByOther = 30301;
inline constexpr UINT kTextSavePrefix = 30142;

namespace qxlib {

// "Save " and the type's name.
std::u16string SaveCaptionOf(const SaveObjectKind& kind);
// A control's text, at most capacity - 1 characters.
std::u16string DialogText(HWND dialog, int id, int capacity);
// A warning of the module's string, captioned with the dialog's caption; the button pressed.
int SaveMessage(IdeContext* context, HWND dialog, UINT id, LPCWSTR insert, UINT style = MB_OK | MB_ICONEXCLAMATION);
// Selects the first characters of the name edit, scrolls the caret into view and focuses it.
void SelectSaveName(HWND dialog, int characters);
// Puts a name passed by the caller into the name edit, selected.
void PresetSaveName(HWND dialog, LPCWSTR name);
// Whether "<name>.<suffix>" of the open library may be replaced: true when there is no such entry, else
// after source control allows it (checkSourceControl) and the user says Yes to 30249.
bool MayReplace(IdeContext* context, HWND dialog, HLIBRARY library, LPCWSTR libraryPath, const std::u16string& name,
                LPCWSTR suffix, LONG objectType, bool checkSourceControl);

}  // namespace qxlib
