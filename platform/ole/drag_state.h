// drag_state.h - the drags running on this thread, for automation to answer.
#pragma once

#include "win/ole.h"

namespace platform::ole {

// The innermost drag of this thread, or null.
DragSession* CurrentDragSession();

}  // namespace platform::ole
