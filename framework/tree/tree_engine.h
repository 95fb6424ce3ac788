// tree_engine.h - what the tree browser asks of the source-control engine. The engine's helper and state are
// single instances that live as long as the engine and hold its state (the tree it refreshes, whether a task
// runs): the tree borrows them and never gives them back, since giving one back ends it.
#pragma once

#include <sourcecontrol_interfaces.h>

namespace qxlib {

// The engine's helper, borrowed; null without an engine.
SourceControlNS::IHelper* BorrowEngineHelper();
// 1 Subversion, 2 Git, 0 none (also without an engine).
LONG TreeEngineSystem();
// A Git or Subversion workspace whose engine is running a task.
bool TreeEngineBusy();

}  // namespace qxlib
