// target_refresh.cpp - after a command changed what a target holds, the IDE reads the target of the selection
// again and every browser refreshes.
#include "framework/browser/browser.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

void CPL_View::RefreshTargetOfSelection(LPARAM argument) {
  RereadTargetOfSelection();
  if (auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host.Get(), IID_IQX_IdeEventSource))
    events->Publish(nullptr, qxlib::kRefreshBroadcastEvent, argument, nullptr);
}

void CPL_View::RereadTargetOfSelection() {
  if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get())) {
    InterfacePtr<IUB_ProviderItem> item;
    // A workspace needs no target read again.
    if (SUCCEEDED(GetFirstSelectedItem(item.Out())) && !IsWorkspacesItem(item.Get())) {
      InterfacePtr<IUnknown> found = TargetHoldingItem(item.Get(), workspace.Get());
      if (InterfacePtr<IQX_Target> target = qxlib::AsSettingsTarget(found.Get()))
        workspace->RereadTarget(target.Get());
    }
  }
}
