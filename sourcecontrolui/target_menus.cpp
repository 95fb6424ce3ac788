// target_menus.cpp - the target item's whole menu under Git or Subversion: the painter's target commands by the
// kind of target, the SCC provider's while one is connected, otherwise the engine's.
#include <ide_target_folders.h>
#include <qxmt190.h>

#include "framework/browser/painter_service.h"
#include "framework/utilities/item_utilities.h"
#include "providers/provider_support.h"
#include "providers/workspace_items.h"
#include "sourcecontrolui/command_builders.h"
#include "sourcecontrolui/menu_request.h"
#include "sourcecontrolui/source_control_menus.h"

namespace SourceControlNS {
namespace {

// The browser holding the target has a workspace at its root.
bool UnderWorkspace(IUnknown* item) {
  // Asks the item's own event service for the root instead of walking up to it. An item without
  // the provider interface, of another class, without an event service or without a root counts as
  // not under a workspace, and its menu then lacks the workspace commands.
  InterfacePtr<IUB_ProviderItem> provider;
  if (FAILED(item->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(provider.Out())))) return false;
  auto* subscriber = dynamic_cast<CFP_SubscriberItem*>(provider.Get());
  IQX_Publisher* events = subscriber ? subscriber->EventService() : nullptr;
  if (!events) return false;
  // Passed by address through the LPARAM, so the order and types of its members are part of the
  // contract with the event's handler.
  struct RootRequest {
    IUB_ProviderItem* item;
    IUB_ProviderItem* root;
  } request = {provider.Get(), nullptr};
  LONG handled = 0;
  events->Publish(nullptr, qxlib::kIdeRootOfItem, reinterpret_cast<LPARAM>(&request), &handled);
  // The root stays null when nobody fills it in, and the test below then fails, so the handled
  // count needs no check.
  InterfacePtr<IUB_ProviderItem> root = InterfacePtr<IUB_ProviderItem>::Adopt(request.root);
  StringObjectPtr type;
  return root && qxlib::ItemUtilities::GetItemProperty(root.Get(), StringObjectPtr(u"Type"), type) &&
         text::EqualNoCase(text::View(type.GetText()), u"workspaces");
}

// Only the existence of the interface matters. The answer can be held as IUnknown whatever the id,
// because every COM interface begins with IUnknown.
bool TargetAnswers(IUnknown* object, REFIID id) {
  InterfacePtr<IUnknown> answer;
  return object && SUCCEEDED(object->QueryInterface(id, reinterpret_cast<void**>(answer.Out()))) && answer;
}

// The kinds of the target the item names: A has a library list, B references assemblies, D deploys a folder.
struct TargetKinds {
  bool a = false, b = false, d = false;
};

// Without a workspace service, a label text or a matching target, all flags stay false. The caller
// then treats the target as not of kind A. The flags are independent: one target can be both A and
// B.
TargetKinds KindsOfTarget(IQX_ServiceContainer* services, IStringObject* label) {
  TargetKinds kinds;
  auto workspace = qxlib::QueryServiceAs<IQX_Workspace>(services, IID_IQX_IdeWorkspace);
  InterfacePtr<IQX_Target> target;
  StringObjectPtr name = StringObjectPtr::Share(label);
  if (!workspace || !name.GetText() || FAILED(workspace->FindTarget(name.GetText(), target.Out())) || !target)
    return kinds;
  workspace->PrepareTarget(target.Get());
  // NOTE: every target of the host answers the settings interface; only one with a library list is of kind A.
  LONG offered = 0;
  kinds.a = TargetAnswers(target.Get(), IID_IQX_IdeTargetSettings) && SUCCEEDED(target->GetLibraryListFlag(&offered)) &&
            offered;
  kinds.b = TargetAnswers(target.Get(), IID_IQX_DotNetAssemblies);
  kinds.d = TargetAnswers(target.Get(), IID_IQX_TargetDeployFolder);
  return kinds;
}

// The first test gates the whole block, refresh and upload included; the difference and log
// entries each need a further test of their own.
void AddTargetEngineBlock(MenuRequest& request, bool git) {
  if (!request.Passes(HelperTest::kInWorkspace)) return;
  if (git) {
    for (const EngineEntry& entry : {kGitCommit, kGitRevert, kGitResolve}) request.Add(entry);
    if (request.Passes(HelperTest::kGitDiff)) request.Add(kGitDiff);
    if (request.Passes(HelperTest::kGitLog)) request.Add(kGitShowLog);
  } else {
    for (const EngineEntry& entry :
         {kSvnCommit, kSvnUpdate, kSvnRevert, kSvnResolve, kSvnGetLock, kSvnReleaseLock})
      request.Add(entry);
    if (request.Passes(HelperTest::kSvnDiff)) request.Add(kSvnDiff);
    if (request.Passes(HelperTest::kSvnLog)) request.Add(kSvnShowLog);
  }
  request.Add(kRefresh);
  request.Add(git ? kGitUploadQxl : kSvnUploadQxl);
}

// Collects the facts first and then appends entries in the order they appear in the menu. The
// provider's block needs a provider that answered and the engine's block needs one that did not,
// so they never show together; with a provider that is pending, neither shows.
HRESULT BuildTargetMenu(IUnknown* item, IUnknown* commands, bool git) {
  MenuRequest request(item);
  if (!request.HasServices()) return E_FAIL;
  IQX_ServiceContainer* services = request.Services();
  const bool full = request.Flags() & qxlib::kFlagsFullIde;
  const bool under = UnderWorkspace(item);
  const TargetKinds kinds = KindsOfTarget(services, request.Label());
  qxlib::ItemUtilities utilities(request.Context(), services);
  const bool current = qxlib::HasService(services, qxlib::kPainterService) && utilities.FindTargetItem(item);
  OlderSccState scc(services);
  const bool sccBlock = current && full && scc.Answered() && !scc.Pending();
  // Stays 0 unless the provider's block is going to be shown.
  LONG status = 0;
  if (sccBlock) utilities.ResolveItemContext(scc.connection.Client(), item, &status, nullptr, 0);

  qxlib::ItemMenu& menu = request.Menu();
  menu.Add(30521, 20097);
  if (under && !kinds.a) menu.Add(30615, 20111);
  menu.Separator();
  if (under) {
    if (!kinds.a) {
      menu.Add(30624, 1616);
      menu.Add(AddImportFolderAction).Separator();
    } else {
      menu.Add(30473, 20090).Separator();
    }
    menu.Add(30750, 20306);
    menu.Add(LP_CreateRemoveTargetAction).Separator();
    // The group is closed once in each case. A without B gets its separator here, A with B gets it
    // after the assemblies entry, B alone likewise, and with neither the separator above already
    // serves.
    if (kinds.a) {
      menu.Add(AddLibraryListAction);
      if (!kinds.b) menu.Separator();
    }
    if (kinds.b) menu.Add(AddNetAssembliesAction).Separator();
    menu.Add(kinds.a ? AddMigrateAction : AddMigrateWebAction);
    menu.Add(AddIncrementalBuildAction);
    menu.Add(AddFullBuildAction);
    menu.Add(AddDeployAction);
    if (kinds.d) menu.Add(AddDeployToEPAction);
    menu.Separator();
    menu.Add(AddRunAction);
    if (kinds.a) menu.Add(AddDebugAction);
    menu.Separator();
  }
  if (sccBlock) {
    // A status of 0 or one with bit 0x40 set, such as 0x41, greys the differences and history
    // entries; 0x01 leaves both enabled. Disable acts on the entry just added, so it has to follow
    // that entry directly.
    const bool noHistory = status == 0 || (status & 0x40);
    menu.Add(LP_CreateGetLatestAction);
    menu.Add(LP_CreateCheckOutAction);
    menu.Add(LP_CreateCheckInAction);
    menu.Add(LP_CreateUndoCheckOutAction).Separator();
    menu.Add(30547, 20028);
    menu.Add(LP_CreateSccRemoveAction).Separator();
    menu.Add(LP_CreateCompareDifferencesAction);
    if (noHistory) menu.Disable();
    menu.Add(LP_CreateShowHistoryAction);
    if (noHistory) menu.Disable();
    menu.Add(LP_CreateSccPropertiesAction).Disable();
    menu.Add(LP_CreateRefreshStatusAction);
  }
  request.SeparateLast();
  menu.Add(qxlib::kTextShow, 20108).Separator();
  if (kinds.a) request.AppendServiceCommands(u"Target");
  // A connected provider replaces the engine's commands, and the containing-folder entry goes with
  // them.
  if (full && !scc.Answered()) {
    AddTargetEngineBlock(request, git);
    request.Add(kOpenContainingFolder).Separator();
  }
  menu.Add(30464, 20025);
  return request.HandOver(commands);
}

}  // namespace

// Both classes share one builder; the flag only selects the entries of the engine's block.
HRESULT CGitTargetMenu::BuildMenu(IUnknown* item, IUnknown* commands) { return BuildTargetMenu(item, commands, true); }
HRESULT CSvnTargetMenu::BuildMenu(IUnknown* item, IUnknown* commands) { return BuildTargetMenu(item, commands, false); }

}  // namespace SourceControlNS
