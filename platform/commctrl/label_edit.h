// label_edit.h - the edit control of in-place label editing, shared by the tree view and the list view.
// Enter ends the edit, Escape cancels it, and so does losing the focus (as an end, not a cancel).
#pragma once

#include <functional>
#include <string>

#include "win/commctrl.h"

namespace platform::commctrl {

// Makes a hidden edit inside owner holding text. finish(cancel) runs once when the person ends the edit;
// it is expected to call DestroyLabelEdit.
HWND CreateLabelEdit(HWND owner, const RECT& rect, std::u16string_view text, HFONT font,
                     std::function<void(bool cancel)> finish);
// Shows the edit with its text selected and gives it the focus.
void ShowLabelEdit(HWND edit);
std::u16string LabelEditText(HWND edit);
// Destroys the edit without running its finish.
void DestroyLabelEdit(HWND edit);

}  // namespace platform::commctrl
