// workspace_menus.cpp - the workspace item's whole menu under no source control, Git or Subversion: the
// painter's workspace commands, the engine's block while the workspace is the open one, and "Connect to
// Workspace" where there is none.
#include "framework/browser/painter_service.h"
#include "framework/framework_texts.h"
#include "framework/utilities/item_utilities.h"
#include "providers/provider_support.h"
#include "sourcecontrolui/command_builders.h"
#include "sourcecontrolui/menu_request.h"
#include "sourcecontrolui/source_control_menus.h"

namespace SourceControlNS {
namespace {

// Builds the context menu of a workspace item in a fixed order, with the source control system as
// the one thing the three public BuildMenu methods vary. BuildWorkspaceMenu first works out what
// kind of item was clicked and whether it is the open workspace, then adds the painter commands,
// the engine block and the closing commands. All of them collect in one MenuRequest, and HandOver
// passes the result to the caller's command object at the end.
enum class WorkspaceSystem { kNone, kGit, kSvn };

void AddWorkspaceEngineBlock(MenuRequest& request, WorkspaceSystem system) {
  if (system == WorkspaceSystem::kNone) {
    request.Add(kAddToSourceControl);
    return;
  }
  const bool git = system == WorkspaceSystem::kGit;
  if (git) {
    for (const EngineEntry& entry : {kGitPush, kGitCommit, kGitPull, kGitRevert, kGitResolve}) request.Add(entry);
    // Diff and log depend on a helper test, unlike the five commands above, which are added
    // without one.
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
  request.Add(kOpenContainingFolder).Separator();
}

HRESULT BuildWorkspaceMenu(IUnknown* item, IUnknown* commands, WorkspaceSystem system) {
  if (!item) return E_FAIL;
  MenuRequest request(item);
  const bool noWorkspace =
      qxlib::EqualsText(StringObjectPtr::Share(request.Label()), qxlib::kTextNoWorkspace, MAX_PATH);
  const bool workspaceItem = request.TypeIs(u"workspaces");
  qxlib::ItemUtilities utilities(request.Context(), request.Services());
  // The painter service is tested first, so the search for the workspace item does not run when
  // the service is absent.
  const bool open = qxlib::HasService(request.Services(), qxlib::kPainterService) &&
                    utilities.FindWorkspaceItem(request.Item());
  const bool full = request.Flags() & qxlib::kFlagsFullIde;

  qxlib::ItemMenu& menu = request.Menu();
  menu.Add(30521, 20097).Separator();
  // An item that is not a workspace, or the placeholder for no workspace, gets this short block
  // without the close, build, deploy and run commands.
  if (!workspaceItem || noWorkspace) {
    menu.Add(30532, 20100);
    // The placeholder needs no separator here, because its Connect command follows in the same
    // group.
    if (!noWorkspace) menu.Separator();
  } else {
    menu.Add(30631, 20113).Separator();
    menu.Add(30532, 20100);
    menu.Add(AddCloseAction).Separator();
    menu.Add(AddIncrementalBuildAction);
    menu.Add(AddFullBuildAction);
    menu.Add(AddDeployAction).Separator();
    menu.Add(AddRunAction);
    menu.Add(AddDebugAction).Separator();
  }
  // Both conditions are needed: a workspace that is not the open one, or an IDE without the full
  // flag, gets no engine commands whatever the system.
  if (open && full) AddWorkspaceEngineBlock(request, system);
  if (noWorkspace) {
    request.Add(kConnectToWorkspace);
  } else {
    menu.Add(qxlib::kTextShow, 20108).Separator();
    request.AppendServiceCommands(u"Workspace");
    if (system == WorkspaceSystem::kNone) menu.Add(30934, 20311);
    menu.Add(AddPropertiesAction);
  }
  return request.HandOver(commands);
}

}  // namespace

HRESULT CPubWorkspaceMenu::BuildMenu(IUnknown* item, IUnknown* commands) {
  return BuildWorkspaceMenu(item, commands, WorkspaceSystem::kNone);
}
HRESULT CGitWorkspaceMenu::BuildMenu(IUnknown* item, IUnknown* commands) {
  return BuildWorkspaceMenu(item, commands, WorkspaceSystem::kGit);
}
HRESULT CSvnWorkspaceMenu::BuildMenu(IUnknown* item, IUnknown* commands) {
  return BuildWorkspaceMenu(item, commands, WorkspaceSystem::kSvn);
}

}  // namespace SourceControlNS
