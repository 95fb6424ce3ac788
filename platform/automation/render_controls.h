// render_controls.h - the text rendering of the common controls: tree items by indentation, list rows by
// column, tabs and progress.
#pragma once

#include <string>

#include "win/types.h"

namespace automation::rendering {

// Flags of the control itself for its line ("report", "checkboxes", "position 3 of 0..10").
std::u16string ControlFlags(HWND window);
// The lines of its contents, at the given depth.
void RenderContents(HWND window, int depth, std::u16string& out);
// Children that are part of a control's own rendering (a list view's header).
bool IsRenderedByParent(HWND child);

}  // namespace automation::rendering
