// dialog_slots.h - what every dialog callback of the engine does first and last: find the IDE context behind
// the engine's IDE object, and turn the dialog's end code into the engine's answer.
#pragma once

#include <windows.h>

#include <ide_objects.h>
#include <qxsys190/context.h>

#include "framework/utilities/service_query.h"

namespace SourceControlNS {

// The IDE object (the IDE's service container, or its workspace object) answers the context record through
// its operation 3; null without one. Either object is declared by the IDE's own module, so the sanitizer's
// check of its dynamic type does not apply to this call by slot.
__attribute__((no_sanitize("vptr"))) inline IdeContext* ContextOfIdeObject(IUnknown* ideObject) {
  if (!ideObject) return nullptr;
  void* context = nullptr;
  if (FAILED(static_cast<IQX_ServiceContainer*>(ideObject)->QueryService(IID_IQX_IdeContext, &context))) return nullptr;
  return static_cast<IdeContext*>(context);
}

// A dialog that could not be made (-1) must not read as confirmed to the engine, which takes non-zero as OK.
inline LONG ModalAnswer(INT_PTR result) { return result == 1 ? 1 : 0; }

}  // namespace SourceControlNS
