// engine_factory.cpp - the objects the engine hands out by type.
#include "engine_factory.h"

#include "compiler.h"
#include "config.h"
#include "helper.h"
#include "source_control.h"
#include "state.h"

namespace SourceControlNS {

// Turns a type number into an engine object behind a void pointer; each branch casts to its
// interface first, so the caller must cast back to exactly that interface, such as IState for 1.
void* CreateEngineObject(SHORT type) {
  switch (type) {
    case 0: return static_cast<ISourceControl*>(CSourceControl::GetInstance());
    case 1: return static_cast<IState*>(CState::GetInstance());
    case 2: return static_cast<IConfig*>(CConfig::Create());
    case 3: return static_cast<IHelper*>(CHelper::GetInstance());
    case 4: return static_cast<ICompiler*>(CCompiler::Create());
    default: return nullptr;
  }
}

}  // namespace SourceControlNS
