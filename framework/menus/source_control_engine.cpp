// source_control_engine.cpp - finding the engine's factory through the IDE context.
#include "framework/menus/source_control_engine.h"

#include <qxsys190/context.h>

#include "framework/utilities/find_export.h"

namespace qxlib {
namespace {

template <typename T>
T* SingleInstance(EngineObjectType type) {
  CreateSourceControlInterfaceFunc factory = EngineFactory();
  return factory ? static_cast<T*>(factory(static_cast<SHORT>(type))) : nullptr;
}

}  // namespace

CreateSourceControlInterfaceFunc EngineFactory() {
  IdeContext* context = SysGetContext();
  if (!context || !context->engineModule) return nullptr;
  return FindExport<CreateSourceControlInterfaceFunc>(context->engineModule, "CreateSourceControlInterface");
}

SourceControlNS::IState* EngineState() { return SingleInstance<SourceControlNS::IState>(EngineObjectType::kState); }

SourceControlNS::IHelper* EngineHelper() {
  return SingleInstance<SourceControlNS::IHelper>(EngineObjectType::kHelper);
}

LONG EngineSystemType() {
  SourceControlNS::IState* state = EngineState();
  return state ? state->GetSystemType() : SourceControlNS::kSystemNone;
}

}  // namespace qxlib
