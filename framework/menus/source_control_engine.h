// source_control_engine.h - the Git/Subversion engine's objects as the painter library reaches them: through
// the engine module that the IDE context holds and its export CreateSourceControlInterface, looked up on
// every use, so an engine loaded or unloaded by the IDE in between is seen. Without an engine module or
// export nothing is made and the caller skips its use.
#pragma once

#include <windows.h>

#include "sourcecontrol_interfaces.h"

namespace qxlib {

// The kinds of object the engine's factory makes.
enum class EngineObjectType : SHORT { kSourceControl = 0, kState = 1, kConfig = 2, kHelper = 3, kCompiler = 4 };

// The engine's factory, or null when the IDE context has no engine module or the module lacks the export.
CreateSourceControlInterfaceFunc EngineFactory();
// The same for a given engine module (the one of a context the caller holds); null without module or export.
CreateSourceControlInterfaceFunc EngineFactoryIn(HMODULE engine);

// An object that the factory of the given engine module makes; null without module, export or object.
template <typename T>
T* EngineObjectIn(HMODULE engine, EngineObjectType type) {
  CreateSourceControlInterfaceFunc factory = EngineFactoryIn(engine);
  return factory ? static_cast<T*>(factory(static_cast<SHORT>(type))) : nullptr;
}

// The engine's state and helper, borrowed: they are single instances that hold the engine's state (the tree
// it refreshes, whether a task runs) and live as long as the engine, so they are never given back. Null when
// there is no engine or it makes none.
SourceControlNS::IState* EngineState();
SourceControlNS::IHelper* EngineHelper();

// The source-control system of the open workspace by the engine's state: 1 Subversion, 2 Git, 0 none (also
// when there is no engine).
LONG EngineSystemType();

}  // namespace qxlib
