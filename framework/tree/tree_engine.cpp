// tree_engine.cpp - the engine's helper and state through the factory the IDE context leads to.
#include "framework/tree/tree_engine.h"

#include "framework/menus/source_control_engine.h"

namespace qxlib {

bool TreeEngineBusy() {
  SourceControlNS::IHelper* helper = EngineHelper();
  if (!helper) return false;
  LONG system = EngineSystemType();
  if (system != SourceControlNS::kSystemGit && system != SourceControlNS::kSystemSubversion) return false;
  return helper->IsBusy() != 0;
}

}  // namespace qxlib
