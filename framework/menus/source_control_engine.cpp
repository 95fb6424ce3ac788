// source_control_engine.cpp - finding the engine's factory through the IDE context.
#include "framework/menus/source_control_engine.h"

#include <qxsys190/context.h>

#include "framework/utilities/find_export.h"

namespace qxlib {
namespace {

template <typename T>
EngineObject<T> MakeEngineObject(EngineObjectType type) {
  CreateSourceControlInterfaceFunc factory = EngineFactory();
  if (!factory) return EngineObject<T>();
  return EngineObject<T>(static_cast<T*>(factory(static_cast<SHORT>(type))));
}

}  // namespace

CreateSourceControlInterfaceFunc EngineFactory() {
  IdeContext* context = SysGetContext();
  if (!context || !context->engineModule) return nullptr;
  return FindExport<CreateSourceControlInterfaceFunc>(context->engineModule, "CreateSourceControlInterface");
}

EngineObject<SourceControlNS::IState> EngineState() {
  return MakeEngineObject<SourceControlNS::IState>(EngineObjectType::kState);
}

EngineObject<SourceControlNS::IHelper> EngineHelper() {
  return MakeEngineObject<SourceControlNS::IHelper>(EngineObjectType::kHelper);
}

LONG EngineSystemType() {
  EngineObject<SourceControlNS::IState> state = EngineState();
  return state ? state->GetSystemType() : SourceControlNS::kSystemNone;
}

}  // namespace qxlib
