// user_actions.h - what a person does with a control that has no plain message for it.
#pragma once

#include "win/types.h"

namespace platform::controls {

// Picks a row of a combo box as a person does: the list drops down, the row is chosen, the list closes.
bool ChooseComboRow(HWND combo, int index);

}  // namespace platform::controls
