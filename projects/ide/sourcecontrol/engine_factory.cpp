// engine_factory.cpp - the objects the engine hands out by type.
#include "engine_factory.h"

#include "config.h"
#include "helper.h"
#include "source_control.h"
#include "state.h"

namespace SourceControlNS {

void* CreateEngineObject(SHORT type) {
  switch (type) {
    case 0: return static_cast<ISourceControl*>(CSourceControl::GetInstance());
    case 1: return static_cast<IState*>(CState::GetInstance());
    case 2: return static_cast<IConfig*>(CConfig::Create());
    case 3: return static_cast<IHelper*>(CHelper::GetInstance());
    // FIXME: type 4, the compiler object, is not part of the engine yet.
    default: return nullptr;
  }
}

}  // namespace SourceControlNS
