// drag_state.h - the drags that DoDragDrop is running on this thread, for automation to answer.
#pragma once

#include "win/ole.h"

namespace platform::ole {

struct DragRun {
  IDataObject* data = nullptr;
  IDropSource* source = nullptr;
  DWORD allowedEffects = 0;
  bool dropped = false;
  DWORD effect = DROPEFFECT_NONE;
};

// The innermost drag of this thread, or null.
DragRun* CurrentDragRun();

}  // namespace platform::ole
