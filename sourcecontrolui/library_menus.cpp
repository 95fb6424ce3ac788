// library_menus.cpp - the library item's whole menu under Git or Subversion: the painter's library commands,
// the SCC provider's while one is connected, otherwise the engine's.
#include "framework/browser/painter_service.h"
#include "framework/utilities/item_utilities.h"
#include "providers/provider_support.h"
#include "sourcecontrolui/command_builders.h"
#include "sourcecontrolui/menu_request.h"
#include "sourcecontrolui/source_control_menus.h"

namespace SourceControlNS {
namespace {

// Answered by the IDE with non-zero while several libraries are selected.
constexpr LONG kEventLibrarySelection = 0x70000063;

// The event carries the address of answer for the receiver to fill in. Without a publisher it
// stays 0, which reads as no multiple selection.
bool LibrarySelectionAnswered(IQX_ServiceContainer* services) {
  LONG answer = 0;
  if (auto publisher = qxlib::QueryServiceAs<IQX_Publisher>(services, IID_IQX_Publisher)) {
    LONG reached = 0;
    publisher->Publish(nullptr, kEventLibrarySelection, reinterpret_cast<LPARAM>(&answer), &reached);
  }
  return answer != 0;
}

// Every entry goes through add, so an item outside the workspace gets none of this block, Refresh
// and upload included. The log entry needs its own helper test on top.
void AddLibraryEngineBlock(MenuRequest& request, bool git) {
  const bool inWorkspace = request.Passes(HelperTest::kInWorkspace);
  auto add = [&](const EngineEntry& entry) {
    if (inWorkspace) request.Add(entry);
  };
  if (git) {
    for (const EngineEntry& entry : {kGitCommit, kGitRevert, kGitResolve}) add(entry);
    if (request.Passes(HelperTest::kGitLog)) add(kGitShowLog);
  } else {
    for (const EngineEntry& entry :
         {kSvnCommit, kSvnUpdate, kSvnRevert, kSvnResolve, kSvnGetLock, kSvnReleaseLock})
      add(entry);
    if (request.Passes(HelperTest::kSvnLog)) add(kSvnShowLog);
  }
  add(kRefresh);
  add(git ? kGitUploadQxl : kSvnUploadQxl);
}

// Works out all conditions first and then adds the entries in their menu order. Git and Subversion
// differ only in the engine block, so any other change here affects both menus.
HRESULT BuildLibraryMenu(IUnknown* item, IUnknown* commands, bool git) {
  MenuRequest request(item);
  if (!request.HasServices()) return E_FAIL;
  IQX_ServiceContainer* services = request.Services();
  const DWORD flags = request.Flags();
  const bool full = flags & qxlib::kFlagsFullIde;
  qxlib::ItemUtilities utilities(request.Context(), services);
  // The target lookup runs only when the painter service is present; without it the library counts
  // as outside a target.
  const bool inTarget =
      qxlib::HasService(services, qxlib::kPainterService) && utilities.FindTargetOfItem(request.Item());
  const bool selection = LibrarySelectionAnswered(services);
  const std::u16string path = request.Path();
  const bool runtime =
      ShrObjectKind(request.Context() ? request.Context()->pool : nullptr, path.c_str()) == SHR_KIND_RUNTIME_LIBRARY;
  const bool scc = OlderSccState(services).Connected();

  qxlib::ItemMenu& menu = request.Menu();
  if (!inTarget) menu.Add(30473, 20090).Separator();
  menu.Add(LP_CreateLibraryDeleteAction);
  if (!full) menu.Separator();
  if (!(flags & qxlib::kFlagsFullOrGridlet)) menu.Add(30501, 30501);
  if (full) menu.Add(30687, 20116).Separator();
  // Needs both bits 2 and 4 of the flags clear: flags of 4 give 4 & 6 = 4 and drop the entry.
  const bool import = !runtime && !(flags & 6) && !inTarget;
  if (import) menu.Add(30468, 1616);
  if (!runtime && full && (flags & 1)) menu.Add(30730, 1642);
  // The separator waits until here because command 1642 may have joined the import entry, and the
  // line belongs after the pair.
  if (import) request.SeparateLast();
  if (!runtime) {
    menu.Add(30470, 20014);
    // When neither case holds, command 20015 or 20027 below may follow directly and brings its own
    // separator.
    if ((flags & 6) || (full && selection && !inTarget)) menu.Separator();
  }
  if (!runtime && full && !selection && !inTarget) menu.Add(30472, 20015).Separator();
  if (!selection && !inTarget) menu.Add(30471, 20027).Separator();
  // The provider's commands and the engine block further down exclude each other through scc. With
  // several libraries selected while a provider is connected, neither appears.
  if (!selection && full && scc) {
    menu.Add(LP_CreateGetLatestAction);
    menu.Add(LP_CreateCheckOutAction);
    menu.Add(LP_CreateCheckInAction);
    menu.Add(LP_CreateUndoCheckOutAction).Disable();
    menu.Add(30547, 20028);
    menu.Add(LP_CreateSccRemoveAction).Separator();
    menu.Add(LP_CreateRefreshStatusAction).Separator();
  }
  menu.Add(qxlib::kTextShow, 20108).Separator();
  // Service commands join the same list, so this call's position decides where they stand in the
  // menu.
  request.AppendServiceCommands(u"Library");
  if (full && !scc) {
    AddLibraryEngineBlock(request, git);
    request.Add(kOpenContainingFolder).Separator();
  }
  menu.Add(30464, 20022);
  return request.HandOver(commands);
}

}  // namespace

HRESULT CGitLibraryMenu::BuildMenu(IUnknown* item, IUnknown* commands) { return BuildLibraryMenu(item, commands, true); }
HRESULT CSvnLibraryMenu::BuildMenu(IUnknown* item, IUnknown* commands) {
  return BuildLibraryMenu(item, commands, false);
}

}  // namespace SourceControlNS
