// view_dispatch.cpp - CPL_View::OnCommand: every painter command reaches its handler here, plug-in commands
// go to their services and every number the view does not know goes to the source-control engine.
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"

namespace {

constexpr LONG kFirstPluginCommand = 20200;
constexpr LONG kLastPluginCommand = 20299;

}  // namespace

LRESULT CPL_View::OnCommand(WORD id, HWND, WORD) {
  switch (id) {
    case 114:
      PassCommandToIde(114);
      return 0;
    case 20119:
      PassCommandToIde(173);
      return 0;
    case 1268:
      OnSelectAll();
      return 0;
    case 1610:
      OnNewLibrary();
      return 0;
    case qxlib::kCommandMostRecent:
      OnMostRecentObject();
      return 0;
    case 2288:
      OnCreateExecutable();
      return 0;
    case 6002:
    case qxlib::kCommandRefresh:
      RefreshBrowser();
      return 0;
    case qxlib::kCommandBrowseCategories:
      ApplyObjectTypeConfiguration();
      return 0;
    case 20077:
      OnBrowserBack();
      return 0;
    case 20079:
      OnBrowserForward();
      return 0;
    case 20081:
      OnBrowserUp();
      return 0;
    case 20083:
      SetBrowserRoot();
      return 0;
    case 20308:
      OnTargetLibraryList();
      return 0;
    case 20309:
      OnTargetAssemblies();
      return 0;
    case 30501:
      OnSetWorkingLibrary();
      return 0;
    // Rename, library properties, export and import, library maintenance, files into targets.
    case 20101:
      OnRename();
      return 0;
    case 20022:
      OnLibraryProperties();
      return 0;
    case 1614:
      OnExport();
      return 0;
    case 1616:
      OnImport();
      return 0;
    case 20014:
      OnOptimize();
      return 0;
    case 20015:
      OnBuildRuntimeLibrary();
      return 0;
    case 20112:
      OnImportFolder();
      return 0;
    default:
      break;
  }
  // Member properties, the C# solution and models, containing folders, .NET item properties.
  switch (id) {
    case 20114:
      OnMemberProperties();
      return 0;
    case 6000:
      OnImportCSharpSolution();
      return 0;
    case 6001:
      OnRemoveCSharpSolution();
      return 0;
    case 6007:
      OnOpenContainingFolder();
      return 0;
    case 20311:
      OnShowInExplorer();
      return 0;
    case 6009:
      OnGenerateCSharpModels();
      return 0;
    case 20307:
      OnDotNetProperties();
      return 0;
    default:
      break;
  }
  // Build, run, migrate, workspace and target management, projects and previews, properties and deploy.
  switch (id) {
    case 20056:
    case 20094:
      OnFullBuild();
      return 0;
    case 20057:
    case 20093:
      OnIncrementalBuild();
      return 0;
    case 20095:
      OnRun();
      return 0;
    case 20096:
      OnDebug();
      return 0;
    case 20026:
    case 20106:
      OnMigrate();
      return 0;
    case 20061:
      OnConvertToUnicode();
      return 0;
    case 20062:
      OnConvertToAnsi();
      return 0;
    case 20097:
      OnNew();
      return 0;
    case 20113:
      OnOpenWorkspaceOrAddTarget(1);
      return 0;
    case 20098:
      OnRemoveTarget();
      return 0;
    case 20306:
      OnSetCurrentTarget();
      return 0;
    // Import QX Extension, New Folder.
    case 1642:
      OnImportExtension();
      return 0;
    case 20111:
      OnNewFolder();
      return 0;
    case 1122:
      OnRunPreview();
      return 0;
    case 20300:
    case 20303:
      OnRunProject(id);
      return 0;
    case 20310:
      OnPublishProject();
      return 0;
    case 20117:
      OnNewInProject();
      return 0;
    case 20118:
      if (IsActive()) {
        InterfacePtr<IUB_ProviderItem> item;
        if (SUCCEEDED(GetFirstSelectedItem(item.Out()))) OnOpenProject(item.Get());
      }
      return 0;
    case 20120:
      OnBuildDeployment();
      return 0;
    case 1456:
    case 20025:
      OnProperties();
      return 0;
    case 20092:
      OnDeploy();
      return 0;
    case 20102:
      OnBuildFile();
      return 0;
    case 20116:
      OnRemoveLibrary();
      return 0;
    case 20121:
      OnBuildApplicationAndRuntimeLibrary();
      return 0;
    case 20122:
      OnDeployToEp();
      return 0;
    case 20123:
      OnMigrateWeb();
      return 0;
    default:
      break;
  }
  // Check Out, Get Latest Version and Undo Check Out.
  switch (id) {
    case 1624:
      OnCheckOut();
      return 0;
    case 20104:
      OnGetLatestVersion();
      return 0;
    case 20023:
      OnUndoCheckOut();
      return 0;
    default:
      break;
  }
  // Delete, Inherit, Open Workspace, Edit and Edit Source.
  switch (id) {
    case 1266:
    case 20012:
    case 20105:
      OnDelete();
      return 0;
    case 1116:
      OnInherit();
      return 0;
    case 1630:
    case 20103:
      EditSelectedEntries(0);
      return 0;
    case 20109:
      EditSelectedEntries(1);
      return 0;
    case 6026:
      OnOpenInQuillet();
      return 0;
    case qxlib::kCommandOpenWorkspace:
      if (IsActive()) {
        InterfacePtr<IUB_ProviderItem> item, root;
        if (FAILED(GetFirstSelectedItem(item.Out()))) return 0;
        if (!m_browser || FAILED(m_browser->GetRootItem(root.Out())) || !root || root.Get() == item.Get())
          OnOpenWorkspaceOrAddTarget(0);
        else
          OnOpenWorkspace(item.Get());
      }
      return 0;
    default:
      break;
  }
  // Source-control commands over an SCC provider: add, remove, the provider's tool, the status-cache backup,
  // the objects registered in the repository and the provider's advanced options.
  switch (id) {
    case 20028:
      OnAddToSourceControl();
      return 0;
    case 20030:
      OnRemoveFromSourceControl();
      return 0;
    case 1634:
      OnRunSccTool();
      return 0;
    case 20115:
      OnBackupSccStatusCache();
      return 0;
    case 20089:
      OnAddFromScc();
      return 0;
    case 20037:
      OnSccAdvancedOptions();
      return 0;
    default:
      break;
  }
  // Copy, Move and Regenerate of library entries.
  switch (id) {
    case 1262:
    case 1618:
      OnCopyOrMoveEntries(id);
      return 0;
    case 1620:
      OnRegenerate();
      return 0;
    default:
      break;
  }
  // Search and print.
  switch (id) {
    case 1612:
      OnSearchEntries();
      return 0;
    case 20090:
      OnSearchLibraries();
      return 0;
    case 1438:
      OnPrint();
      return 0;
    case 20016:
      OnPrintEntries();
      return 0;
    case 20027:
      OnPrintDirectory();
      return 0;
    default:
      break;
  }
  // Source-control Differences, History, Properties, Refresh Status and Check In.
  switch (id) {
    case 1632:
      OnShowDifferences();
      return 0;
    case 20036:
      OnHistoryOrProperties(1);
      return 0;
    case 20110:
      OnHistoryOrProperties(2);
      return 0;
    case 20058:
      OnRefreshStatus();
      return 0;
    case 1622:
      OnCheckIn();
      return 0;
    default:
      break;
  }
  // Every view receives the painter's commands; an engine command runs once, from the current tree view.
  if (qxlib::IsEngineCommand(id) && (!m_painter || m_painter->GetTreeView() != this)) return 0;
  if (id >= kFirstPluginCommand && id <= kLastPluginCommand) {
    RunPluginCommand(id - kFirstPluginCommand);
    return 0;
  }
  ForwardToEngine(id);
  return 0;
}
