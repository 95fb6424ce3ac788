// tree_engine.cpp - the engine's helper and state through the factory the IDE context leads to.
#include "framework/tree/tree_engine.h"

#include <utility>

#include "framework/menus/source_control_engine.h"
#include "framework/tree/tree_browser.h"

namespace qxlib {

bool TreeEngineBusy() {
  SourceControlNS::IHelper* helper = EngineHelper();
  if (!helper) return false;
  LONG system = EngineSystemType();
  if (system != SourceControlNS::kSystemGit && system != SourceControlNS::kSystemSubversion) return false;
  return helper->IsBusy() != 0;
}

}  // namespace qxlib

void CUB_TreeBrowser::HandToEngine() {
  SourceControlNS::IHelper* helper = qxlib::EngineHelper();
  if (!helper) return;
  helper->RegisterTreeviewObserver(static_cast<IUB_Browser*>(this));
  m_engineHelper = helper;
}

void CUB_TreeBrowser::LeaveEngine() {
  // The engine would otherwise keep refreshing, and keep alive, a tree nobody sees.
  if (SourceControlNS::IHelper* helper = std::exchange(m_engineHelper, nullptr))
    helper->UnregisterTreeviewObserver(static_cast<IUB_Browser*>(this));
}
