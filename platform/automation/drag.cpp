// drag.cpp - a script's answer to a running drag: what it carries, and the drop.
#include "automation.h"
#include "ole/drag_state.h"

namespace automation {

bool CurrentDrag(DragInfo* info) {
  auto* run = platform::ole::CurrentDragRun();
  if (!run) return false;
  if (info) *info = {run->data, run->allowedEffects};
  return true;
}

bool Drop(DWORD effect) {
  auto* run = platform::ole::CurrentDragRun();
  if (!run || effect == DROPEFFECT_NONE || (effect & ~run->allowedEffects)) return false;
  run->dropped = true;
  run->effect = effect;
  return true;
}

}  // namespace automation
