// dialog_slots.h - what every dialog callback of the engine does first and last: find the IDE context behind
// the engine's IDE object, and turn the dialog's end code into the engine's answer.
#pragma once

#include <windows.h>

#include <qxsys190/context.h>

#include "framework/utilities/service_query.h"

namespace SourceControlNS {

// The IDE object answers the context record as a service; null without one.
inline IdeContext* ContextOfIdeObject(IUnknown* ideObject) {
  return ideObject ? qxlib::IdeContextOf(static_cast<IQX_ServiceContainer*>(ideObject)) : nullptr;
}

// A dialog that could not be made (-1) must not read as confirmed to the engine, which takes non-zero as OK.
inline LONG ModalAnswer(INT_PTR result) { return result == 1 ? 1 : 0; }

}  // namespace SourceControlNS
