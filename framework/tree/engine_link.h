// engine_link.h - the tree browser's way to the Git/Subversion engine. The engine is reached without naming
// its file: its module handle comes from the IDE context and its factory export is looked up on every use,
// so that an engine loaded or unloaded meanwhile is seen. No engine (or no export) means no engine step.
#pragma once

#include <sourcecontrol_interfaces.h>
#include <windows.h>

namespace qxlib {

// The factory of the engine loaded now, or null.
CreateSourceControlInterfaceFunc FindEngineFactory();

// The engine's helper and state are single instances that live as long as the engine: they are borrowed,
// never released by the caller. Null without an engine.
SourceControlNS::IHelper* EngineHelper();
SourceControlNS::IState* EngineState();

// 1 Subversion, 2 Git, 0 none (also without an engine).
LONG EngineSystemType();
// A Git or Subversion workspace whose engine is running a task.
bool EngineIsBusy();

}  // namespace qxlib
