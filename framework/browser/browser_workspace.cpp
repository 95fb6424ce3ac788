// browser_workspace.cpp - the browser and the IDE's open workspace: the current target follows the
// selection, and items are told apart by what the workspace knows of their paths.
#include "framework/browser/browser.h"
#include "framework/browser/browser_item.h"
#include "framework/browser/browser_support.h"
#include "framework/framework_texts.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"

using qxlib::TypeIs;

namespace {

constexpr UINT kTextLibraryList = 30491;
constexpr UINT kTextGridletProject = 30699;


StringObjectPtr TypeOf(IUB_ProviderItem* item) {
  StringObjectPtr type;
  CUB_BrowserItem::GetItemProperty(item, u"Type", type);
  return type;
}

// The "path" part of the item's URL, or null.
StringObjectPtr PathOf(IUB_ProviderItem* item) {
  StringObjectPtr url;
  if (!CUB_BrowserItem::GetItemProperty(item, u"URL", url)) return url;
  return qxlib::ItemUrl::Parse(url.Get()).Get(qxlib::kUrlPath);
}

}  // namespace

void CUB_Browser::SyncWorkspaceSelection(IUB_ProviderItem* item) {
  // An open request selects on the host's behalf: the workspace is not moved for it.
  if (m_openRequest || !item) return;
  InterfacePtr<IQX_Workspace> workspace = qxlib::QueryServiceAs<IQX_Workspace>(Services(), IID_IQX_IdeWorkspace);
  StringObjectPtr type = TypeOf(item);
  if (!workspace || TypeIs(type, u"Workspaces")) return;

  InterfacePtr<IUnknown> found;
  StringObjectPtr rootType = RootType();
  if (TypeIs(rootType, u"Workspaces") || TypeIs(rootType, qxlib::kTargetsType)) {
    // The target that holds the item in a workspace tree.
    InterfacePtr<IUB_ProviderItem> target(item);
    while (target && !TypeIs(TypeOf(target.Get()), qxlib::kTargetsType)) {
      InterfacePtr<IUB_ProviderItem> parent;
      if (FAILED(GetParentItem(target.Get(), parent.Out()))) parent.Reset();
      target = parent;
    }
    StringObjectPtr label;
    if (target && CUB_BrowserItem::GetItemProperty(target.Get(), u"Label", label)) {
      InterfacePtr<IQX_Target> named;
      if (SUCCEEDED(workspace->FindTarget(label.GetText(), named.Out())) && named) found.AssignRaw(named.Get());
    }
  } else if (TypeIs(type, u"Folders") || TypeIs(type, u"File")) {
    if (qxlib::QueryServiceAs<IUnknown>(Services(), qxlib::kPainterService)) {
      qxlib::ItemUtilities utilities(qxlib::IdeContextOf(Services()), Services());
      if (!utilities.FindItemByPath(item, found.Out())) utilities.FindTargetOfItem(item, found.Out());
    }
  }
  InterfacePtr<IQX_Target> current;
  if (!found || FAILED(found->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(current.Out())))) return;
  // Operation 14 makes the target the workspace's current one.
  workspace->PrepareTarget(current.Get());
}

BOOL CUB_Browser::IsLibraryListOrProjectItem(IUB_ProviderItem* item) {
  StringObjectPtr type = TypeOf(item);
  if (!type) return 0;
  return qxlib::TypeIs(type, qxlib::kTextLibraryList) || qxlib::TypeIs(type, qxlib::kTextGridletProject);
}

BOOL CUB_Browser::IsWorkspaceObjectItem(IUB_ProviderItem* item) {
  InterfacePtr<IQX_Workspace> workspace = qxlib::QueryServiceAs<IQX_Workspace>(Services(), IID_IQX_IdeWorkspace);
  StringObjectPtr path = PathOf(item);
  if (!workspace || !path) return 0;
  InterfacePtr<IQX_Target> object;
  if (FAILED(workspace->FindTarget(path.GetText(), object.Out())) || !object) return 0;
  InterfacePtr<IQX_Target> target;
  return SUCCEEDED(object->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()))) && target;
}
