// view_dispatch.cpp - CPL_View::OnCommand: every painter command reaches its handler here, plug-in commands
// go to their services and every number the view does not know goes to the source-control engine.
//
// The painter hands each command to all its views, so every row says which view answers it: one command
// runs its handler once, in that view, however many views are open.
#include <algorithm>
#include <utility>

#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"

namespace {
namespace viewcommands {

// Both ends belong to the range. OnCommand subtracts the first number to get the plug-in's index,
// so 20200 becomes 0 and 20299 becomes 99. The command table is searched before this range is
// tested, so a row added with a number in between would take that command away from the plug-ins.
constexpr LONG kFirstPluginCommand = 20200;
constexpr LONG kLastPluginCommand = 20299;

// Decides which of the painter's views runs a row. A view that is not the answering one drops the
// command; it does not pass it on to the plug-ins or to the engine.
enum class AnsweringView {
  kActiveView,  // the painter's active view
  kListView,    // the painter's current list view
  kEachView,    // every view, each on its own browser (refresh, browse categories)
};

// One command and what it runs. The run functions are lambdas without captures, which turn into
// plain function pointers and let the whole table be a compile-time constant.
struct CommandRow {
  WORD id;
  AnsweringView answering;
  // The name shown to the command spy, and nothing else. It is not checked against run: row 20119
  // reports "OnCloseProject" while its function calls PassCommandToIde(173). Whoever changes a row
  // has to keep the two in step, and tests that look for the name with them.
  const char* handler;
  // Gets the command number as well, for handlers that serve several commands: 1262 and 1618 both
  // reach OnCopyOrMoveEntries, and 20300 and 20303 both reach OnProjectCommand, which can tell
  // them apart only by this number. The other rows ignore it.
  void (*run)(CPL_View& view, WORD id);
};

// Open Workspace: the workspace the selected item stands for, or the chooser on the browser's root.
void OpenWorkspaceOfSelection(CPL_View& view) {
  InterfacePtr<IUB_ProviderItem> item, root;
  // With no selected item to be had, nothing happens at all; the chooser does not open either.
  if (FAILED(view.GetFirstSelectedItem(item.Out()))) return;
  IUB_Browser* browser = view.Browser();
  // The chooser also serves when there is no browser or no root item to compare with. Root and
  // selection are compared as interface pointers, so the root is recognised only if the browser
  // hands out the same object for both.
  if (!browser || FAILED(browser->GetRootItem(root.Out())) || !root || root.Get() == item.Get())
    view.OpenWorkspaceOrAddTarget(0);
  else
    view.OpenWorkspaceItem(item.Get());
}

// Opens the first selected item as a project. Further selected items are not looked at, and
// without a selection the command does nothing.
void OpenProjectOfSelection(CPL_View& view) {
  InterfacePtr<IUB_ProviderItem> item;
  if (SUCCEEDED(view.GetFirstSelectedItem(item.Out()))) view.OpenProjectItem(item.Get());
}

using A = AnsweringView;
using V = CPL_View;

// Sorted by command number.
constexpr CommandRow kCommands[] = {
    {114, A::kActiveView, "PassCommand114ToIde", [](V& v, WORD) { v.PassCommandToIde(114); }},
    {1116, A::kActiveView, "OnInherit", [](V& v, WORD) { v.OnInherit(); }},
    {1122, A::kActiveView, "OnRunPreview", [](V& v, WORD) { v.OnRunPreview(); }},
    {1262, A::kActiveView, "OnCopyOrMoveEntries", [](V& v, WORD id) { v.OnCopyOrMoveEntries(id); }},
    {1266, A::kActiveView, "OnDelete", [](V& v, WORD) { v.OnDelete(); }},
    {1268, A::kListView, "OnSelectAll", [](V& v, WORD) { v.OnSelectAll(); }},
    {1438, A::kActiveView, "OnPrint", [](V& v, WORD) { v.OnPrint(); }},
    {1456, A::kActiveView, "OnProperties", [](V& v, WORD) { v.OnProperties(); }},
    {1610, A::kActiveView, "OnNewLibrary", [](V& v, WORD) { v.OnNewLibrary(); }},
    {1612, A::kActiveView, "OnSearchEntries", [](V& v, WORD) { v.OnSearchEntries(); }},
    {1614, A::kActiveView, "OnExport", [](V& v, WORD) { v.OnExport(); }},
    {1616, A::kActiveView, "OnImport", [](V& v, WORD) { v.OnImport(); }},
    {1618, A::kActiveView, "OnCopyOrMoveEntries", [](V& v, WORD id) { v.OnCopyOrMoveEntries(id); }},
    {1620, A::kActiveView, "OnRegenerate", [](V& v, WORD) { v.OnRegenerate(); }},
    {1622, A::kActiveView, "OnCheckIn", [](V& v, WORD) { v.OnCheckIn(); }},
    {1624, A::kActiveView, "OnCheckOut", [](V& v, WORD) { v.OnCheckOut(); }},
    {1630, A::kActiveView, "EditSelectedEntries", [](V& v, WORD) { v.EditSelectedEntries(0); }},
    {1632, A::kActiveView, "OnShowDifferences", [](V& v, WORD) { v.OnShowDifferences(); }},
    {1634, A::kActiveView, "OnRunSourceControlTool", [](V& v, WORD) { v.OnRunSourceControlTool(); }},
    {qxlib::kCommandMostRecent, A::kActiveView, "OnMostRecentObject", [](V& v, WORD) { v.OnMostRecentObject(); }},
    {1642, A::kActiveView, "OnCommand1642", [](V& v, WORD) { v.OnCommand1642(); }},
    {2288, A::kActiveView, "OnCreateExecutable", [](V& v, WORD) { v.OnCreateExecutable(); }},
    // The item actions below run in any view by their nature, but one request each: the active view's.
    {6000, A::kActiveView, "OnImportSolution", [](V& v, WORD) { v.OnImportSolution(); }},
    {6001, A::kActiveView, "OnRemoveSolution", [](V& v, WORD) { v.OnRemoveSolution(); }},
    {6002, A::kEachView, "RefreshBrowser", [](V& v, WORD) { v.RefreshBrowser(); }},
    {6007, A::kActiveView, "OnOpenSolutionFolder", [](V& v, WORD) { v.OnOpenSolutionFolder(); }},
    {6009, A::kActiveView, "OnCommand6009", [](V& v, WORD) { v.OnCommand6009(); }},
    {6026, A::kActiveView, "OnOpenInQuillet", [](V& v, WORD) { v.OnOpenInQuillet(); }},
    {20012, A::kActiveView, "OnDelete", [](V& v, WORD) { v.OnDelete(); }},
    {20014, A::kActiveView, "OnOptimizeLibrary", [](V& v, WORD) { v.OnOptimizeLibrary(); }},
    {20015, A::kActiveView, "OnBuildRuntimeLibrary", [](V& v, WORD) { v.OnBuildRuntimeLibrary(); }},
    {20016, A::kActiveView, "OnPrintEntries", [](V& v, WORD) { v.OnPrintEntries(); }},
    {20022, A::kActiveView, "OnLibraryProperties", [](V& v, WORD) { v.OnLibraryProperties(); }},
    {20023, A::kActiveView, "OnUndoCheckOut", [](V& v, WORD) { v.OnUndoCheckOut(); }},
    {20025, A::kActiveView, "OnProperties", [](V& v, WORD) { v.OnProperties(); }},
    {20026, A::kActiveView, "OnMigrate", [](V& v, WORD) { v.OnMigrate(); }},
    {20027, A::kActiveView, "OnPrintDirectory", [](V& v, WORD) { v.OnPrintDirectory(); }},
    {20028, A::kActiveView, "OnAddToSourceControl", [](V& v, WORD) { v.OnAddToSourceControl(); }},
    {20030, A::kActiveView, "OnRemoveFromSourceControl", [](V& v, WORD) { v.OnRemoveFromSourceControl(); }},
    {20036, A::kActiveView, "OnHistoryOrProperties", [](V& v, WORD) { v.OnHistoryOrProperties(1); }},
    {20037, A::kActiveView, "OnSourceControlOptions", [](V& v, WORD) { v.OnSourceControlOptions(); }},
    {20056, A::kActiveView, "OnFullBuild", [](V& v, WORD) { v.OnFullBuild(); }},
    {20057, A::kActiveView, "OnIncrementalBuild", [](V& v, WORD) { v.OnIncrementalBuild(); }},
    {20058, A::kActiveView, "OnRefreshStatus", [](V& v, WORD) { v.OnRefreshStatus(); }},
    {20061, A::kActiveView, "OnConvertToUnicode", [](V& v, WORD) { v.OnConvertToUnicode(); }},
    {20062, A::kActiveView, "OnConvertToAnsi", [](V& v, WORD) { v.OnConvertToAnsi(); }},
    {qxlib::kCommandBrowseCategories, A::kEachView, "ApplyObjectTypeConfiguration",
     [](V& v, WORD) { v.ApplyObjectTypeConfiguration(); }},
    {20077, A::kActiveView, "OnBrowserBack", [](V& v, WORD) { v.OnBrowserBack(); }},
    {20079, A::kActiveView, "OnBrowserForward", [](V& v, WORD) { v.OnBrowserForward(); }},
    {20081, A::kActiveView, "OnBrowserUp", [](V& v, WORD) { v.OnBrowserUp(); }},
    {20083, A::kActiveView, "SetBrowserRoot", [](V& v, WORD) { v.SetBrowserRoot(); }},
    {qxlib::kCommandRefresh, A::kEachView, "RefreshBrowser", [](V& v, WORD) { v.RefreshBrowser(); }},
    {20089, A::kActiveView, "OnAddRegisteredObjects", [](V& v, WORD) { v.OnAddRegisteredObjects(); }},
    {20090, A::kActiveView, "OnSearch", [](V& v, WORD) { v.OnSearch(); }},
    {20092, A::kActiveView, "OnDeploy", [](V& v, WORD) { v.OnDeploy(); }},
    {20093, A::kActiveView, "OnIncrementalBuild", [](V& v, WORD) { v.OnIncrementalBuild(); }},
    {20094, A::kActiveView, "OnFullBuild", [](V& v, WORD) { v.OnFullBuild(); }},
    {20095, A::kActiveView, "OnRunTarget", [](V& v, WORD) { v.OnRunTarget(); }},
    {20096, A::kActiveView, "OnDebugTarget", [](V& v, WORD) { v.OnDebugTarget(); }},
    {20097, A::kActiveView, "OnNew", [](V& v, WORD) { v.OnNew(); }},
    {20098, A::kActiveView, "OnRemoveTarget", [](V& v, WORD) { v.OnRemoveTarget(); }},
    {qxlib::kCommandOpenWorkspace, A::kActiveView, "OpenWorkspaceItem",
     [](V& v, WORD) { OpenWorkspaceOfSelection(v); }},
    {20101, A::kActiveView, "OnRename", [](V& v, WORD) { v.OnRename(); }},
    {20102, A::kActiveView, "OnBuildFile", [](V& v, WORD) { v.OnBuildFile(); }},
    {20103, A::kActiveView, "EditSelectedEntries", [](V& v, WORD) { v.EditSelectedEntries(0); }},
    {20104, A::kActiveView, "OnGetLatestVersion", [](V& v, WORD) { v.OnGetLatestVersion(); }},
    {20105, A::kActiveView, "OnDelete", [](V& v, WORD) { v.OnDelete(); }},
    {20106, A::kActiveView, "OnMigrate", [](V& v, WORD) { v.OnMigrate(); }},
    {20109, A::kActiveView, "EditSelectedEntries", [](V& v, WORD) { v.EditSelectedEntries(1); }},
    {20110, A::kActiveView, "OnHistoryOrProperties", [](V& v, WORD) { v.OnHistoryOrProperties(2); }},
    {20111, A::kActiveView, "OnNewFolder", [](V& v, WORD) { v.OnNewFolder(); }},
    {20112, A::kActiveView, "OnImportFolder", [](V& v, WORD) { v.OnImportFolder(); }},
    {20113, A::kActiveView, "OpenWorkspaceOrAddTarget", [](V& v, WORD) { v.OpenWorkspaceOrAddTarget(1); }},
    {20114, A::kActiveView, "OnShowClassSignature", [](V& v, WORD) { v.OnShowClassSignature(); }},
    {20115, A::kActiveView, "OnBackupSccStatusCache", [](V& v, WORD) { v.OnBackupSccStatusCache(); }},
    {20116, A::kActiveView, "OnRemoveLibrary", [](V& v, WORD) { v.OnRemoveLibrary(); }},
    {20117, A::kActiveView, "OnProjectNew", [](V& v, WORD) { v.OnProjectNew(); }},
    {20118, A::kActiveView, "OpenProjectItem", [](V& v, WORD) { OpenProjectOfSelection(v); }},
    {20119, A::kActiveView, "OnCloseProject", [](V& v, WORD) { v.PassCommandToIde(173); }},
    {20120, A::kActiveView, "OnBuildDeployment", [](V& v, WORD) { v.OnBuildDeployment(); }},
    {20121, A::kActiveView, "OnBuildApplicationAndRuntimeLibrary",
     [](V& v, WORD) { v.OnBuildApplicationAndRuntimeLibrary(); }},
    {20122, A::kActiveView, "OnDeployToEp", [](V& v, WORD) { v.OnDeployToEp(); }},
    {20123, A::kActiveView, "OnMigrateWeb", [](V& v, WORD) { v.OnMigrateWeb(); }},
    {20300, A::kActiveView, "OnProjectCommand", [](V& v, WORD id) { v.OnProjectCommand(id); }},
    {20303, A::kActiveView, "OnProjectCommand", [](V& v, WORD id) { v.OnProjectCommand(id); }},
    {20306, A::kActiveView, "OnSetCurrentTarget", [](V& v, WORD) { v.OnSetCurrentTarget(); }},
    {20307, A::kActiveView, "OnCommand20307", [](V& v, WORD) { v.OnCommand20307(); }},
    {20308, A::kActiveView, "OnTargetCommand20308", [](V& v, WORD) { v.OnTargetCommand20308(); }},
    {20309, A::kActiveView, "OnTargetCommand20309", [](V& v, WORD) { v.OnTargetCommand20309(); }},
    {20310, A::kActiveView, "OnPublish", [](V& v, WORD) { v.OnPublish(); }},
    {20311, A::kActiveView, "OnOpenContainingFolder", [](V& v, WORD) { v.OnOpenContainingFolder(); }},
    // Posted by a library item's action: another view's selected library must not become the working one.
    {30501, A::kActiveView, "OnSetWorkingLibrary", [](V& v, WORD) { v.OnSetWorkingLibrary(); }},
};

// Compares each row with the one before it. Because equal numbers fail too, a command cannot have
// two rows, of which the search would find only the first. The named constants are checked along
// with the plain numbers: qxlib::kCommandRefresh, for one, has to lie between 20083 and 20089,
// where its row stands. If such a constant changes, its row may have to move.
constexpr bool IsSorted() {
  for (size_t i = 1; i < std::size(kCommands); ++i)
    if (kCommands[i - 1].id >= kCommands[i].id) return false;
  return true;
}
// Evaluated while compiling, so a row put in the wrong place stops the build instead of making
// commands unreachable at run time.
static_assert(IsSorted(), "the command table is looked up by binary search");

// Gives the row of a command, or null for a number the table does not hold, which sends OnCommand
// on to the plug-in range and the engine.
const CommandRow* FindCommand(WORD id) {
  const CommandRow* end = std::end(kCommands);
  const CommandRow* row =
      std::lower_bound(std::begin(kCommands), end, id, [](const CommandRow& r, WORD value) { return r.id < value; });
  // The search yields the first row whose number is not smaller, which need not be a match: for
  // 20013 it stops at row 20014, and the comparison turns that into null. For a number above the
  // last row it yields the end, which must be ruled out before the row is read.
  return row != end && row->id == id ? row : nullptr;
}

// One spy shared by all views, created empty on first use. ToHandler takes an empty spy as leave
// to run every handler.
CPL_View::CommandSpy& Spy() {
  static CPL_View::CommandSpy spy;
  return spy;
}

// Tells whether this view is the one a row names. It is asked anew for each command, so a change
// of the active view or of the list view counts from the next command on.
bool Answering(const CPL_View& view, AnsweringView answering) {
  switch (answering) {
    case AnsweringView::kActiveView:
      return view.IsActive();
    case AnsweringView::kListView:
      // The list view answers even when another view is the active one. A view without a painter
      // does not answer.
      return view.Painter() && view.Painter()->GetListView() == &view;
    case AnsweringView::kEachView:
      return true;
  }
  // Reached only with a value outside the enumeration; no view answers then.
  return false;
}

// False when a test's spy keeps the handler from running.
bool ToHandler(CPL_View& view, WORD id, const char* handler) { return !Spy() || Spy()(view, id, handler); }

}  // namespace viewcommands
}  // namespace

using namespace viewcommands;

// Replaces the spy for all views at once, not just for one. Setting an empty spy brings back
// normal running.
void CPL_View::SetCommandSpy(CommandSpy spy) { Spy() = std::move(spy); }

// Tries three places in a fixed order: the command table, the plug-in range, then the
// source-control engine. The result is 0 in every case, also when the view left the command to
// another one or a spy held the handler back. The window handle and the last argument are not
// used.
LRESULT CPL_View::OnCommand(WORD id, HWND, WORD) {
  if (const CommandRow* row = FindCommand(id)) {
    // The view is tested before the spy is asked, so the spy sees a table command only in a view
    // that would run it. With two views open, command 20077 is reported once, by the active view.
    if (Answering(*this, row->answering) && ToHandler(*this, id, row->handler)) row->run(*this, id);
    // Returns even if this view did not answer. Falling through would let the other views send a
    // command that has its own handler to the source-control engine.
    return 0;
  }
  if (id >= kFirstPluginCommand && id <= kLastPluginCommand) {
    // The spy gets the full command number, the handler only the index: 20203 arrives in
    // RunPluginCommand as 3.
    if (ToHandler(*this, id, "RunPluginCommand")) RunPluginCommand(id - kFirstPluginCommand);
    return 0;
  }
  // An engine command runs once: from the current tree view, or from the active view of a layout that holds
  // list views only.
  if (qxlib::IsEngineCommand(id) && m_painter &&
      (m_painter->GetTreeView() ? m_painter->GetTreeView() != this : !IsActive()))
    return 0;
  // The number goes to the engine unchanged. Where the painter has a tree view, an engine command
  // gets here only in that view; an active list view beside it has already returned above. Without
  // a painter that test is skipped and the view forwards the command itself.
  if (ToHandler(*this, id, "ForwardCommandToSourceControl")) ForwardCommandToSourceControl(id);
  return 0;
}
