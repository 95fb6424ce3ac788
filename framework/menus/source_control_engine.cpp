// source_control_engine.cpp - finding the engine's factory through the IDE context.
#include "framework/menus/source_control_engine.h"

#include <module_export.h>
#include <qxsys190/context.h>


namespace qxlib {
namespace {

// Reaches the engine's objects through the module handle in the IDE context. Each call reads the
// context and looks up the factory again, so no handle or factory is kept between calls. A missing
// context counts as a null module, which EngineFactoryIn turns into a null factory and
// EngineObjectIn into a null object.
template <typename T>
T* SingleInstance(EngineObjectType type) {
  IdeContext* context = SysGetContext();
  return EngineObjectIn<T>(context ? context->engineModule : nullptr, type);
}

}  // namespace

CreateSourceControlInterfaceFunc EngineFactory() {
  IdeContext* context = SysGetContext();
  return EngineFactoryIn(context ? context->engineModule : nullptr);
}

CreateSourceControlInterfaceFunc EngineFactoryIn(HMODULE engine) {
  if (!engine) return nullptr;
  return QX_EXPORT(engine, CreateSourceControlInterface);
}

SourceControlNS::IState* EngineState() { return SingleInstance<SourceControlNS::IState>(EngineObjectType::kState); }

SourceControlNS::IHelper* EngineHelper() {
  return SingleInstance<SourceControlNS::IHelper>(EngineObjectType::kHelper);
}

LONG EngineSystemType() {
  SourceControlNS::IState* state = EngineState();
  // Without a state object the answer is kSystemNone, so callers need no null check of their own.
  return state ? state->GetSystemType() : SourceControlNS::kSystemNone;
}

}  // namespace qxlib
