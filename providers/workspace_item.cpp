// workspace_item.cpp - the item of a workspace file: the root of a workspace-rooted tree (its path the IDE's
// display text with ".qxw"), "(No Workspace)", or a file of a folder listing.
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/source_control_client.h"
#include "providers/file_facts.h"
#include "providers/file_items.h"
#include "providers/item_menu.h"
#include "providers/provider_support.h"
#include "providers/workspace_items.h"
#include "sourcecontrolui/command_builders.h"

namespace {

// {8DBFE331-0A08-11D3-80F2-00104BA05ED8}: the workspace image's key in the browsers' image list.
constexpr GUID kWorkspaceImageKey = {0x8DBFE331, 0x0A08, 0x11D3, {0x80, 0xF2, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xD8}};
constexpr WORD kWorkspaceIcon = 9000;
constexpr UINT kTextReadOnlyWorkspace = 30637;
constexpr UINT kTextNew = 30521;

// Counts the live CFP_Workspace items. The constructor raises it first, so a count of 1 inside the
// constructor means the new item is the only one.
LONG g_workspaces = 0;
// Shared by the workspace items alive at the same time, so only the first of them pays for the
// lookup.
LONG g_workspaceImage = -1;

InterfacePtr<IQX_Workspace> OpenWorkspaceOf(IQX_ServiceContainer* services) {
  return qxlib::QueryServiceAs<IQX_Workspace>(services, IID_IQX_IdeWorkspace);
}

// The image of workspaces: the IDE's own, else this module's icon, registered under its key.
LONG WorkspaceImage(IQX_ServiceContainer* services, IQX_Workspace* workspace) {
  LONG index = -1;
  InterfacePtr<IQX_WorkspaceInfo> info;
  if (workspace && SUCCEEDED(workspace->QueryInterface(IID_IQX_WorkspaceInfo, reinterpret_cast<void**>(info.Out()))) &&
      info && FAILED(info->GetImageIndex(&index)))
    index = -1;
  return index != -1 ? index : qxlib::AddKeyedIcon(services, kWorkspaceImageKey, kWorkspaceIcon);
}

}  // namespace

// The children flag is settled in steps, and the last one to apply wins. It starts at 1, drops to
// 0 for a listed file, returns to 1 when the open workspace yields a target, and drops to 0 again
// when the label became a file name. A listed file with a valid URL therefore ends at 0 even while
// the open workspace has targets.
CFP_Workspace::CFP_Workspace(IQX_ServiceContainer* services, IStringObject* url, LONG folderListing)
    : CFP_SubscriberItem(services, url), m_folderListing(folderListing) {
  ++g_workspaces;
  m_hasChildren = 1;
  InterfacePtr<IQX_Workspace> workspace = OpenWorkspaceOf(services);
  if (folderListing == 0)
    Subscribe();
  else
    m_hasChildren = 0;
  InterfacePtr<IEnumObjects> targets;
  InterfacePtr<IUnknown> first;
  if (workspace && SUCCEEDED(workspace->EnumTargets(targets.Out())) && targets &&
      targets->Next(1, first.Out(), nullptr) == S_OK)
    m_hasChildren = 1;
  SetTypeFromString(qxlib::kTextWorkspaces);
  m_label.Assign(qxlib::LoadTextString(qxlib::kTextWorkspaces, qxlib::kShortTextCapacity).c_str());
  if (!qxlib::ItemUrl::Parse(m_url.Get()).IsValid()) return;
  const std::u16string path = Path();
  // A root's path is display text plus the extension, so "(No Workspace).qxw" loses four
  // characters and becomes "(No Workspace)", the form IsNoWorkspace compares with. The path of a
  // listed file is cut to its file name instead.
  if (LabelFromPath(path, u".qxw", folderListing != 0)) m_hasChildren = 0;
  ReadFileFacts(path);
  // The image is found anew whenever no other workspace item is alive.
  if (g_workspaces == 1) g_workspaceImage = WorkspaceImage(services, workspace.Get());
  m_imageIndex = m_selectedImageIndex = m_expandedImageIndex = g_workspaceImage;
  m_stateImageIndex = EngineStateImage();
}

CFP_Workspace::~CFP_Workspace() { --g_workspaces; }

LONG CFP_Workspace::LiveCount() { return g_workspaces; }

// Recognises the placeholder root by its label alone, ignoring case. The label must therefore keep
// the exact wording of the loaded text; adding anything to it would make the placeholder pass for
// a real workspace.
bool CFP_Workspace::IsNoWorkspace() const {
  return text::EqualNoCase(text::View(m_label.GetText()),
                           qxlib::LoadTextString(qxlib::kTextNoWorkspace, qxlib::kShortTextCapacity));
}

// The name is matched with its exact case, and other names go to the base class. The fresh image
// index is stored in the item and written to the caller even when it is -1 and the call reports
// failure.
HRESULT CFP_Workspace::GetLongProperty(IStringObject* name, LONG* value) {
  if (name && text::View(StringObjectPtr::Share(name).GetText()) == u"StateImageIndex") {
    if (!value) return E_POINTER;
    m_stateImageIndex = EngineStateImage();
    *value = m_stateImageIndex;
    return m_stateImageIndex == -1 ? E_FAIL : S_OK;
  }
  return CFP_SubscriberItem::GetLongProperty(name, value);
}

HRESULT CFP_Workspace::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  // Items of a folder listing never subscribe, so they stop here with a null enumerator.
  if (!Subscribed()) return E_FAIL;
  const bool rooted = m_folderListing == 0 && WorkspaceRooted();
  InterfacePtr<IUB_ProviderItem> parent;
  if (FAILED(CreateParentItem(parent.Out())) || !parent) return E_FAIL;
  list.Append(parent.Get());
  // The targets node is given this item's own URL. CFP_TargetExpansions::GetChildren looks in it
  // for ".qxw" and ")" before it lists anything, so passing another form of the path would leave
  // the node without children.
  if (rooted && !IsNoWorkspace()) {
    InterfacePtr<IUB_ProviderItem> targets;
    if (FAILED(FP_CreateTargetsNode(m_services.Get(), m_url.Get(), IID_IUB_ProviderItem,
                                    reinterpret_cast<void**>(targets.Out()))) ||
        !targets)
      return E_FAIL;
    list.Append(targets.Get());
  }
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT CFP_Workspace::GetCommands(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  if (FAILED(BuildCommands(list.Get()))) return E_FAIL;
  return qxlib::HandOutEnumerator(list, out);
}

// Three cases share this code. A rooted real workspace gets the close, build, deploy, run and
// debug entries; a listed or otherwise unrooted file gets the short form; the "(No Workspace)"
// root gets the short form without the show, service and properties entries.
HRESULT CFP_Workspace::BuildCommands(ICollectionObject* list) {
  IQX_ServiceContainer* services = m_services.Get();
  const bool none = IsNoWorkspace();
  const bool rooted = m_folderListing == 0 && WorkspaceRooted();
  qxlib::SccConnection scc(services);
  qxlib::ItemUtilities utilities(qxlib::IdeContextOf(services), services);
  const bool current = utilities.FindWorkspaceItem(static_cast<IUB_ProviderItem*>(this));
  const bool full = qxlib::ContextFlagsOf(services) & qxlib::kFlagsFullIde;

  qxlib::ItemMenu menu(services, m_url.Get(), list);
  menu.Add(kTextNew, 20097).Separator();
  if (rooted && !none) {
    menu.Add(30631, 20113).Separator();
    menu.Add(30532, 20100);
    menu.Add(AddCloseAction).Separator();
    menu.Add(AddIncrementalBuildAction);
    menu.Add(AddFullBuildAction);
    menu.Add(AddDeployAction).Separator();
    menu.Add(AddRunAction);
    menu.Add(AddDebugAction).Separator();
  } else {
    menu.Add(30532, 20100);
    // For the placeholder no separator is added, as nothing follows the entry when the source
    // control block is left out.
    if (!none) menu.Separator();
  }
  // The block needs four things at once: the utilities find this workspace item, the full IDE flag
  // is set, and the connection is up and not busy.
  if (current && full && scc.Connected() && !scc.Busy()) {
    menu.Add(LP_CreateCheckInAction);
    // The state is read again: the check-in may have changed it.
    if (scc.State() == 1) {
      menu.Add(LP_CreateRunSccAction);
      // Without this feature bit the entry stays visible but disabled, so the menu keeps its
      // shape.
      if (!(scc.Features() & 0x400)) menu.Disable();
    }
    menu.Add(AddToSourceControlAction);
    menu.Add(LP_CreateRefreshStatusAction);
    menu.Add(LP_CreateBackupSccStatusCacheAction).Separator();
  }
  if (!none && m_folderListing == 0) {
    menu.Add(qxlib::kTextShow, 20108).Separator();
    // Writes into the list directly, not through the menu object, so a failure collected so far
    // must stop it.
    if (menu.Ok()) AppendServiceCommands(list, u"Workspace");
  }
  if (!none) {
    menu.Add(30934, 20311);
    menu.Add(AddPropertiesAction);
  }
  return menu.Ok() ? S_OK : E_FAIL;
}

// Reached through OnNotify, which has already dropped handled events and ended the subscription on
// the browser's clearing. Only events that still need an answer arrive here.
void CFP_Workspace::OnEvent(LONG event, LPARAM, LPARAM second) {
  switch (event) {
    case qxlib::kIdeWorkspaceChanged:
    case qxlib::kIdeProjectChanged:
      FollowRootChange();
      break;
    case qxlib::kIdeFileChangeAhead: {
      // The file that is checked belongs to the open workspace, as reached through the system
      // context, and not to this item's URL. The second argument is passed on as the place for the
      // refusal, so it must not be replaced or dropped.
      IdeContext* context = SysGetContext();
      InterfacePtr<IQX_Workspace> workspace = OpenWorkspaceOf(context ? context->serviceProvider : nullptr);
      StringObjectPtr file;
      if (workspace && SUCCEEDED(workspace->GetFileObject(file.Out())) && file)
        RefuseWhenReadOnly(file.GetText(), kTextReadOnlyWorkspace, second);
      break;
    }
    default:
      break;
  }
}

HRESULT qxlib::CreateWorkspaceItem(IQX_ServiceContainer* services, IStringObject* url, LONG folderListing,
                                   REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_Workspace>(riid, out, services, url, folderListing);
}

HRESULT FP_CreateWorkspaceItem(IQX_ServiceContainer* services, IStringObject* url, LONG folderListing, REFIID riid,
                               void** out) {
  return qxlib::CreateWorkspaceItem(services, url, folderListing, riid, out);
}
