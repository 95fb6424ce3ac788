// tree_engine.h - what the tree browser asks of the source-control engine, beyond its helper and state
// (framework/menus/source_control_engine.h).
#pragma once

#include <sourcecontrol_interfaces.h>

#include "framework/menus/source_control_engine.h"

namespace qxlib {

// A Git or Subversion workspace whose engine is running a task.
bool TreeEngineBusy();

}  // namespace qxlib
