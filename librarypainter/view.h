// view.h - CPL_View: the base of the painter's tree and list views. A view is a child window of the painter,
// a view the layout manager places (IVS_ViewWindow), a subscriber to the painter's events and a drop target;
// it owns one browser, and every painter command is a method of the view acting on that browser's selection.
// The members are grouped by the file that defines them, one commented group each.
#pragma once

#include <ide_views.h>
#include <ide_services.h>
#include <qxshr190.h>
#include <qxsys190/context.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "framework/browser/browser_interface.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/items/item_interfaces.h"
#include "framework/utilities/lib_entry_record.h"
#include "framework/windows/qx_wnd.h"
#include "scc/painter_view.h"

class CPL_LibraryPainter;
struct PainterRecord;
struct LibrarySearchState;
struct IQX_Workspace;
struct IQX_SourceControl;
struct IQX_SourceControlOperations;
struct SccStatusRequest;
struct IQX_Target;

class CPL_View : public QXWnd,
                 public IVS_ViewWindow,
                 public IQX_Subscriber,
                 public IQX_DropTarget,
                 public SCC_PainterView {
 public:
  // view.cpp: the window, its interfaces, the item tests and the view state's bracket groups; OnCommand and its
  // spy: view_dispatch.cpp.
  CPL_View(IQX_ServiceContainer* host, IVS_ViewSite* site, CPL_LibraryPainter* painter, HINSTANCE instance);
  ~CPL_View() override;

  // QXWnd.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LONG OnAttach() override;
  LONG OnFinalMessage() override;
  HRESULT Create(HWND parent);
  virtual LRESULT OnCreate(CREATESTRUCTW* create);
  virtual void OnDestroy();
  virtual LRESULT OnCommand(WORD id, HWND control, WORD code);
  // A test's spy on the dispatcher: told of each handler call before it is made (the view, the command, the
  // handler's name); false keeps the handler from running. Empty: no spy.
  using CommandSpy = std::function<bool(CPL_View& view, WORD id, const char* handler)>;
  static void SetCommandSpy(CommandSpy spy);

  // IUnknown, shared by the three interfaces.
  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IVS_ViewWindow.
  HRESULT GetViewFlags(DWORD* flags) override;
  HRESULT Reserved4() override { return S_OK; }
  HRESULT Destroy() override;
  HRESULT Reserved6() override { return S_OK; }
  HRESULT Move(LONG left, LONG top, LONG right, LONG bottom) override;
  HRESULT GetRect(RECT* rect) override;
  HRESULT SetParent(HWND parent) override;
  HRESULT SetFocus() override;
  HRESULT BringToTop() override;
  HRESULT GetViewKind(IStringObject** kind) override;
  HRESULT SaveState(IStringObject** state) override;
  HRESULT LoadState(IStringObject* state) override;

  // IQX_Subscriber.
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM second) override { return 0; }

  // IQX_DropTarget: drops come later; nothing is accepted.
  HRESULT DragEnter(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) override;
  HRESULT DragOver(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) override;
  HRESULT DragLeave(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) override;
  HRESULT Drop(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) override;

  // Focus makes the view its painter's current view of its kind and the active view.
  virtual void Activate() {}

  IUB_Browser* Browser() const { return m_browser.Get(); }
  CPL_LibraryPainter* Painter() const { return m_painter; }
  IQX_ServiceContainer* Host() const { return m_host.Get(); }
  IVS_ViewSite* Site() const { return m_site.Get(); }
  bool IsActive() const;
  // The number of live views.
  static LONG ViewCount();

  // The string of the "Type" that makes an item the Workspaces item.
  static constexpr UINT kWorkspacesType = 30503;
  // Item-kind tests: the item's "Type" against the module's string, exactly.
  BOOL IsTypeOf(IUnknown* item, UINT stringId) const;
  BOOL IsDriveItem(IUnknown* item) const { return IsTypeOf(item, 30427); }
  BOOL IsFoldersItem(IUnknown* item) const { return IsTypeOf(item, 30428); }
  BOOL IsLibraryItem(IUnknown* item) const { return IsTypeOf(item, 30431); }
  BOOL IsApplicationItem(IUnknown* item) const { return IsTypeOf(item, 30433); }
  BOOL IsMenuItem(IUnknown* item) const { return IsTypeOf(item, 30435); }
  BOOL IsWindowItem(IUnknown* item) const { return IsTypeOf(item, 30437); }
  BOOL IsUserObjectItem(IUnknown* item) const { return IsTypeOf(item, 30439); }
  BOOL IsGridletItem(IUnknown* item) const { return IsTypeOf(item, 30445); }
  BOOL IsProxyItem(IUnknown* item) const { return IsTypeOf(item, 30455); }
  BOOL IsWorkspacesItem(IUnknown* item) const { return IsTypeOf(item, kWorkspacesType); }
  BOOL IsTargetsItem(IUnknown* item) const { return IsTypeOf(item, 30507); }
  BOOL IsFileItem(IUnknown* item) const { return IsTypeOf(item, 30511); }
  BOOL IsGridletProjectItem(IUnknown* item) const { return IsTypeOf(item, 30699); }
  BOOL IsListOrProjectItem(IUnknown* item) const { return IsTypeOf(item, 30484) || IsTypeOf(item, 30699); }
  BOOL IsIdeTargetItem(IUnknown* item) const;
  BOOL IsExtendedTargetItem(IUnknown* item) const;
  static BOOL IsLibraryEntryItem(IUnknown* item);
  static BOOL IsRuntimeLibraryEntry(IUnknown* item);

  // A state value as one "[...]" group; a "]" in it (a folder's name) is kept as "%5D" and "%" as "%25", so
  // that the group ends where it should.
  static void BracketStateValue(std::u16string& text);
  static void UnbracketStateValue(std::u16string& text);

  // view_selection.cpp: the selection and the IDE's objects behind it.
  HRESULT GetFirstSelectedItem(IUB_ProviderItem** item) const;
  LONG CountSelectedItems() const;
  void UpdateEntryState(IUnknown* item, LibEntryRecord* record);
  BOOL IsTargetFolderItem(IUnknown* item) const;
  HRESULT QueryHostObject(IUnknown** object) const;
  IdeContext* QueryItemObject(IQX_Workspace* workspace) const;
  // SCC_PainterView: the view as the SCC client reads it.
  bool SccHasBrowser() const override { return m_browser.Get() != nullptr; }
  SccViewItem SccItemKind(IUnknown* item) const override;
  bool SccEntryOf(IUnknown* item, std::u16string& name, std::u16string& libraryPath) override;
  IdeContext* SccContext() const override;
  IQX_ServiceContainer* SccHost() const override { return Host(); }

  // target_resolution.cpp: the target an item is worked on in.
  IdeContext* CollectSelectedEntries(IUnknown* item, IQX_Workspace* workspace, LPCWSTR operation,
                                     LPCWSTR objectName, LONG* cancelled);
  void ActivateTargetOfItem(IUnknown* item);
  void UpdateCaption();

  // target_refresh.cpp: the target of the selection read again.
  // The first selected item's target is read again by the IDE, without a refresh event.
  void RereadTargetOfSelection();
  // After a command changed what a target holds: the IDE reads the target of the selection again, then the
  // browsers refresh (event 0x70000057 with the argument).
  void RefreshTargetOfSelection(LPARAM argument = 0);

  // view_commands.cpp: navigation, refresh, working library, target dialogs, the IDE, the engine and
  // plug-ins.
  void ForwardToPainter(IQX_Subscriber* sender, LONG event, LPARAM value);
  void RefreshPainterMenu();
  void RefreshMenu() { RefreshPainterMenu(); }
  // Whether a menu refresh posted to the frame was followed by another one still to come, which updates the
  // menu with all that happened since.
  static bool IsSupersededMenuRefresh(HWND frame, LPARAM refresh);
  void OnBrowserBack();
  void OnBrowserForward();
  void OnBrowserUp();
  void SetBrowserRoot();
  void ApplyObjectTypeConfiguration();
  void RefreshBrowser();
  void OnNewLibrary();
  void OnSelectAll();
  // The selected target's library list (20308) and its .NET assemblies (20309).
  void OnTargetCommand20308();
  void OnTargetCommand20309();
  // The IDE's target of the first selected "Targets" item; empty when there is none.
  InterfacePtr<IQX_Target> FirstSelectedTarget() const;
  void OnSetWorkingLibrary();
  void OnCreateExecutable();
  void PassCommandToIde(WORD command);
  void BrowseToWorkspaceObject(LPCWSTR text);
  LONG ForwardCommandToSourceControl(LONG command);
  void RunPluginCommand(LONG index);

  // most_recent.cpp: the most recent object.
  // The head of the IDE's list of recent objects, selected in the browser.
  void OnMostRecentObject();

  // menu_rules.cpp: the painter's menu state.
  // The menu state of the painter; built with the menu rules.
  virtual void UpdateMenu(HMENU menu);

  // delete_command.cpp: Delete.
  void OnDelete();
  // 1 when the entry (or one of its library entries) was deleted; sets *stop to end the walk and *state to 2
  // once the user answered Yes to All.
  LONG DeleteEntry(LibEntryRecord* record, LONG* stop, LONG* state, LONG report);
  // The record of a form's numbered Gridlet part ("@3"): "w_main.win" gives "w_main@3.gto"; null without memory.
  LibEntryRecord* MakePartRecord(LibEntryRecord* record, LPCWSTR partSuffix);
  // After a Delete that took only whole objects shown as rows of this list: the rows go, and true. False when
  // the view is no list or a row is not found; the list must then be read again.
  virtual bool DropDeletedRows(const std::vector<InterfacePtr<IUB_ProviderItem>>&) { return false; }
  // After a Copy whose every entry went into the destination: true when this view is a list showing another
  // library, whose rows the copy left as they were. False otherwise; the list must then be read again.
  virtual bool ShowsOtherLibraryThan(LPCWSTR) { return false; }
  BOOL IsEntryOpenInPainter(IUnknown* item);
  void DeleteFileOrTarget(IUnknown* item);
  void DeleteFolder(IUnknown* item);
  void DeleteLibrary(IUnknown* item);
  // Deletes the directory of that name in the current directory, with all it holds; 1 when it is gone.
  LONG DeleteDirectoryTree(LPCWSTR name);
  void AnnounceDeletedObject(IUnknown* item);
  BOOL IsItemOpenInPainter(IUnknown* item) { return IsEntryOpenInPainter(item); }

  // open_requests.cpp: Inherit, open workspace and the open requests of entries.
  void OnInherit();
  void OpenWorkspaceItem(IUnknown* item);
  BOOL IsEntryInSqlSelectMode(IUnknown* item);
  LONG OpenOutlineItem(IUnknown* item);
  LONG OpenObjectStructure(IUnknown* item);
  void OpenEntryInScriptEditor(IUnknown* item);

  // edit_command.cpp: Edit, Edit Source and View/Edit in Quillet.
  // Mode 0 opens the selected objects in their painters (Edit), 1 their sources (Edit Source).
  void EditSelectedEntries(LONG mode);
  void OpenFileItem(IUnknown* item);
  void OnOpenInQuillet();

  // rename_properties_commands.cpp: Rename and properties of entries and libraries.
  void OnRename();
  void OnEntryProperties();
  // The properties of a workspace, target or Gridlet project item: the IDE's settings sheet.
  void RunIdeSettingsSheet(IUnknown* item);
  void OnLibraryProperties();

  // export_import_commands.cpp: Export, Import and Import QX Extension.
  void OnExport();
  void OnImport();
  // Non-zero when something was imported.
  int ImportSourceFiles();
  // Import QX Extension: the chosen extension modules into the selected library.
  void OnCommand1642();
  int ImportExtensionFiles();
  // The import chooser and what follows it, for export files or extension modules.
  int ImportChosenFiles(bool extensions);

  // library_maintenance_commands.cpp: Optimize and Build Runtime Library.
  BOOL IsSourceLibraryItem(IUnknown* item) const;
  void OnOptimizeLibrary();
  void OnBuildRuntimeLibrary();

  // target_files.cpp: files and folders into targets.
  void ImportFilesIntoTarget();
  void OnImportFolder();
  // Copies (moves) a file or a folder into the item's folder; the destination path, whole, goes to the
  // caller. 1 when done, 0 otherwise, with source and destination unchanged.
  int CopyFileToItemFolder(IUnknown* item, LPCWSTR source, std::u16string& destination, LONG move);
  // The folder of the target a "Targets" item names; empty when the workspace or the target has none.
  void GetTargetFolder(IUnknown* item, StringObjectPtr& folder) const;
  // 1 when the path lies in the folder of the item's target, compared by whole path components.
  int IsPathInItemFolder(IUnknown* item, LPCWSTR path) const;
  // The URL of what a drop made (a previous one in *url is released first): a dropped file or folder by its
  // new path, or a dragged entry (source) in the destination library. E_FAIL when it cannot be built.
  static HRESULT MakeDropTargetUrl(IUnknown* source, LPCWSTR path, IUnknown* destination, IStringObject** url);

  // member_properties.cpp: a class member's signature.
  void OnShowClassSignature();

  // dotnet_commands.cpp: the C# solution and models, containing folders, .NET item properties.
  void OnImportSolution();
  void OnRemoveSolution();
  void OnOpenSolutionFolder();
  void OnOpenContainingFolder();
  // Generate C# Models.
  void OnCommand6009();
  // The properties of a .NET item.
  void OnCommand20307();
  // The first selected item's URL "path" as a new text of the shared allocator (ShrFree), or null.
  LPWSTR GetSelectedItemPath();
  // The open workspace's file name without folder and extension (empty without one) and its file object.
  void GetWorkspaceName(StringObjectPtr& name, StringObjectPtr& file) const;
  static StringObjectPtr GetTargetOfUrl(LPCWSTR url);
  static StringObjectPtr GetLibraryOfUrl(LPCWSTR url);
  static StringObjectPtr GetObjectOfUrl(LPCWSTR url);
  void DescribeGridletItem(LPCWSTR url, StringObjectPtr& workspace, StringObjectPtr& target, StringObjectPtr& library,
                           StringObjectPtr& object) const;

  // target_commands.cpp: build, run, debug, migrate and the text conversions.
  void OnFullBuild();
  void OnIncrementalBuild();
  void OnRunTarget();
  void OnDebugTarget();
  void OnMigrate();
  void OnConvertToUnicode();
  void OnConvertToAnsi();
  // 1 when a painter window refused the command (its message shown), else 0.
  LONG CheckNoPainterOpen();
  LONG CheckNoPainterOpenFor(IdeContext* record);
  LONG CheckNoPainterBuilding();
  LONG WarnIfPainterOpen() { return CheckNoPainterOpen(); }
  LONG WarnIfPainterOpenFor(IdeContext* record) { return CheckNoPainterOpenFor(record); }

  // workspace_commands.cpp: workspaces, targets and folders.
  void OnNew();
  void OpenWorkspaceOrAddTarget(LONG addTarget);
  void OnRemoveTarget();
  void OnSetCurrentTarget();
  // A new folder under each selected folder or target bound to a folder.
  void OnNewFolder();
  void RemoveLibraryFromTarget(IUnknown* item);

  // project_commands.cpp: previews and Gridlet projects.
  void OnRunPreview();
  void OnProjectCommand(WORD command);
  void OnPublish();
  void OnProjectNew();
  void OpenProjectItem(IUnknown* item);
  void OnBuildDeployment();

  // deploy_commands.cpp: properties, replace confirmation, deploy and build commands.
  // The property sheet of the first selected item: a library's, else the entry's, file's or folder's.
  void OnProperties();
  // 1 to go ahead with copying or moving the entry into the destination library, 0 when the user declined
  // to replace the entry of that name there. A handle the caller holds open on the destination is read
  // instead of opening the library again.
  static LONG ConfirmReplaceEntry(ShrPool* pool, HWND owner, LPCWSTR sourceLibrary, LPCWSTR destinationLibrary,
                                  LPCWSTR entryName, LONG copy, HLIBRARY heldDestination = nullptr);
  void OnDeploy();
  void OnBuildFile();
  void OnRemoveLibrary();
  void OnBuildApplicationAndRuntimeLibrary();
  void OnDeployToEp();
  void OnMigrateWeb();

  // copy_move_commands.cpp: Copy and Move of library entries (1262 copies, any other number moves).
  void OnCopyOrMoveEntries(WORD command);
  void CopyOrMoveSelection(PainterRecord* painter, HWND owner, LPCWSTR destinationLibrary, LONG command);
  // 1 when the item's entry (and its exported source) arrived; *cancel stops the rest of a selection,
  // *changed tells that a library changed. askOnFailure 0 asks nothing when the entry fails.
  LONG CopyMoveWithSccCheck(PainterRecord* painter, HWND owner, LPCWSTR destinationLibrary, LONG command,
                            IUnknown* item, LONG* cancel, LONG* changed, LONG askOnFailure);
  LONG CopyOrMoveGridletCompanion(PainterRecord* painter, HWND owner, LPCWSTR destinationLibrary, LONG command,
                                  LibEntryRecord* record, LONG* cancel, LONG* changed, LONG askOnFailure);
  LibEntryRecord* MakeCompanionRecord(LibEntryRecord* record, LPCWSTR partSuffix) {
    return MakePartRecord(record, partSuffix);
  }
  // Into the library the target item's "path" names; the changed flag.
  LONG MoveEntryTo(IUnknown* targetItem, IUnknown* sourceItem);
  LONG CopyEntryTo(IUnknown* targetItem, IUnknown* sourceItem);

  // regenerate_command.cpp: Regenerate.
  void OnRegenerate();

  // search_commands.cpp: Search.
  void OnSearchEntries();
  void OnSearch();
  // The selected library entries, each appended as one record to the list and to the state's list of
  // entries to search; *names gets a pool text ",w_main,w_about" of their names without suffix.
  void CollectSearchSelection(ShrList* entries, LibrarySearchState* state, LPWSTR* names);

  // print_commands.cpp: Print.
  void OnPrint();
  void OnPrintEntries();
  void OnPrintDirectory();

  // scc_frame.cpp: the source-control frame: the selection turned into files.
  LONG CollectSccFiles(ShrPool* pool, IEnumObjects* items, LPWSTR* itemPaths, LPWSTR* exportPaths, LONG* entryFlags,
                       LONG* exportCount, ShrList* records, ShrList* libraries);
  LONG CollectSccFileBatches(IUnknown* host, ShrPool* pool, IQX_SourceControl* client, IEnumObjects* items,
                             ICollectionObject* others, LONG* entryFlags, LPWSTR* itemPaths, ShrList* batches);
  LONG CollectSccStatusFiles(ShrPool* pool, IEnumObjects* items, SccStatusRequest* request);

  // scc_view_commands.cpp: source control: the steps the commands share, the provider's tool,
  // status cache, registered objects and options.
  HRESULT SccRunOnItems(LONG flag, IUnknown* host, IEnumObjects* items);
  HRESULT SccRunOnItem(LONG commit);
  BOOL IsSourceControlActive(IUnknown* host);
  void CreateRollbackImages(ShrList* records);
  LONG DeleteRollbackImages(IdeContext* context, LONG count, ShrList* records);
  void ImportFromSourceControl(IdeContext* context, LONG count, ShrList* records);
  void OnRunSourceControlTool();
  void OnBackupSccStatusCache();
  void OnAddRegisteredObjects();
  void OnSourceControlOptions();
  // The IDE context in which a command ("Get", "ClearCheckOut", "CheckOut", "Refresh Target") works on the
  // target of the selection; null when there is none. Neither freed nor released by the caller.
  IdeContext* GetCommandTarget(LPCWSTR commandText);

  // scc_add_remove.cpp: Add to and Remove from Source Control.
  LONG PrepareAddFiles(IQX_SourceControl* client, ShrList* records, LPWSTR* paths, LPCWSTR* outPaths,
                       LONG* outFlags, const LONG* entryFlags, LONG* prepared, LONG count);
  HRESULT AddAndCheckIn(IQX_SourceControlOperations* operations, ShrList* records, LPCWSTR* paths,
                        LPWSTR* versions, LONG* fileFlags, LONG* statuses, LPCWSTR comment, void* options,
                        LONG checkIn, LONG exportedEntries, LONG count);
  void CheckAddedFiles(IEnumObjects* items, ICollectionObject* failed, ShrList* records, LPWSTR* paths,
                       const LONG* statuses, const LONG* entryFlags, LONG* prepared, LONG count);
  LONG ReportAddedFiles(IQX_SourceControl* client, ShrList* records, LPWSTR* paths, LPCWSTR* packed,
                        LPWSTR* versions, const LONG* statuses, const LONG* entryFlags, const LONG* prepared,
                        LONG count);
  void OnAddToSourceControl();
  void OnRemoveFromSourceControl();

  // scc_differences_commands.cpp: Show Differences, Show History and source-control Properties.
  void OnShowDifferences();
  // Mode 1 the history, 2 the properties of each selected file.
  void OnHistoryOrProperties(LONG mode);

  // scc_refresh_status_command.cpp: Refresh Status and Refresh Target.
  void OnRefreshStatus();
  // After source control replaced a target file: the IDE reads the target again and gets its libraries.
  void RefreshTarget(LPCWSTR targetPath);

  // scc_checkin_command.cpp: Check In.
  void OnCheckIn();

  // scc_checkout_command.cpp: Check Out.
  void OnCheckOut();

  // scc_get_latest_command.cpp: Get Latest Version.
  void OnGetLatestVersion();

  // scc_undo_checkout_command.cpp: Undo Check Out.
  void OnUndoCheckOut();

  // drag_sources.cpp: the drag start of both views (the flag set while it runs), begun from a tree
  // notification's item or from the list's selection.
  void OnBeginDrag(IEnumObjects* items);
  void BeginDragOfItem(LPARAM notification);
  void BeginDragOfSelection(LPARAM notification);

 protected:
  // view.cpp: creation, hand-over of the view's roles and the painter's events.
  // The rest of a subclass's creation once the painter knows the view: the window, the IVS_ViewWindow for
  // the caller, and the construction's reference dropped.
  HRESULT FinishCreate(HWND parent, IVS_ViewWindow** out);
  // A view that goes while others remain hands its roles over: current (of its kind) and active.
  void HandOver(bool current);
  // The painter's events 1 to 4 and 0x100 as both views answer them; false for any other event. The view
  // becomes the current view of its kind on event 3 through MakeCurrent.
  bool OnPainterEvent(LONG event, LPARAM first);
  virtual void MakeCurrent() {}

  // view_state.cpp: the parts of the saved state and the browser's properties.
  // The parts of SaveState and LoadState both views share: root and selection.
  HRESULT SaveRootAndSelection(std::u16string& state) const;
  // Applies the groups after the first two to the browser; returns where the groups ended.
  void OpenStateRoot(const std::u16string& group);
  static bool NextGroup(const std::u16string& text, size_t& at, std::u16string& group);
  HRESULT SetBrowserLong(LPCWSTR name, LONG value);
  HRESULT SetBrowserText(LPCWSTR name, LPCWSTR value);
  // The browser's root opened at "My Computer", notifications off meanwhile, the caption updated.
  void OpenComputerRoot();
  IUB_ProviderItem* EventItem(LPARAM data, bool* own) const;

  // target_resolution.cpp: helpers.
  // The workspace's target that holds the item as the browser shows it: up to its "Targets" item in a tree of
  // a workspace or target, else for a folder or file the target whose folders hold it; empty when none.
  InterfacePtr<IUnknown> TargetHoldingItem(IUnknown* item, IQX_Workspace* workspace) const;

  // view_commands.cpp: helpers.
  // The selected target's library-list dialog, or its .NET assemblies' dialog; accepted, the target becomes
  // current and the lists refresh.
  void RunTargetDialog(bool assemblies);

  // target_commands.cpp: helpers.
  static IdeContext* ContextRecordOf(IQX_Target* target);
  InterfacePtr<IQX_Target> TargetOfItem(IUnknown* item, IQX_Workspace* workspace) const;
  LONG ShowLibraryMessage(IdeContext* context, HWND owner, UINT id, LPCWSTR insert = nullptr) const;
  HWND PainterOwner() const;
  IdeContext* PainterContextRecord() const;
  void RunBuild(LONG full);
  void RunOrDebug(bool debug);
  // 0 after telling the user that the record has no target (30518) or no project is open (30708), else 1.
  LONG CheckWorkspaceOrProject(IdeContext* record) const;

  // workspace_commands.cpp: helpers.
  // The current workspace's file path; empty when there is none.
  std::u16string CurrentWorkspacePath() const;
  // 1 after telling the user the current workspace file is read-only (30637), else 0.
  LONG RefuseReadOnlyWorkspace() const;

  // project_commands.cpp: helpers.
  // "Label", then the not-in-list message of the IDE frame for it.
  void ShowNotInListMessage(IUnknown* item) const;

  // deploy_commands.cpp: helpers.
  // The paths of the selection's items, in selection order, as an enumerator of string objects.
  InterfacePtr<IEnumObjects> SelectedPathList() const;

  // copy_move_commands.cpp: helpers.
  LONG CopyOrMoveDroppedEntry(IUnknown* targetItem, IUnknown* sourceItem, LONG command);
  IdeContext* TargetContextListing(LPCWSTR library) const;

  // scc_differences_commands.cpp: helpers.
  LONG CompareEntryWithArchive(IUnknown* hostObject, IQX_SourceControl* client, IUnknown* item,
                               IdeContext* ideContext, LONG result);
  void ReloadEntryFromSourceControl(IUnknown* hostObject, LPCWSTR exportPath, LPCWSTR libraryPath,
                                    LPCWSTR exportName, LONG mode);

  // scc_checkin_command.cpp: helpers.
  bool ExportCheckInEntries(IQX_SourceControl* client, IQX_SourceControlOperations* operations, ShrList* records,
                            LPWSTR* paths, const LONG* entryFlags, LONG n);
  bool CheckInFiles(IQX_SourceControl* client, IQX_SourceControlOperations* operations, ShrList* records,
                    ShrList* libraries, LPWSTR* paths, const LONG* entryFlags, LONG m, LONG exportCount,
                    LPCWSTR comment, void* options, LONG chunk);

  // drop_targets.cpp: helpers.
  // The effect cleared, an OLE file drag handled (over or dropped); the block of an IDE drag of items, else null.
  const struct DragItemBlock* HandleFileDrag(bool drop, DWORD kind, void* data, DWORD keyState, LONG x, LONG y,
                                             DWORD allowed, DWORD* effect);
  // The browser's hit flags at the screen point (0 when the test fails) and the item there.
  UINT DropHitTest(LONG x, LONG y, InterfacePtr<IUB_ProviderItem>& item) const;
  void ShowDropHighlight(IUB_ProviderItem* item) const;
  // A Folders item, or a target item whose target the host resolves.
  BOOL IsFileDestination(IUnknown* item) const;
  // Event 0x70000057 through the IDE's event service (workspace mode) or the painter's publisher.
  void BroadcastDropRefresh() const;
  // A dragged OLE data object with a file list; empty otherwise.
  static InterfacePtr<IDataObject> DroppedFileList(IUnknown* data);
  DWORD FileDropEffect(IDataObject* files, IUnknown* destination, DWORD keyState, DWORD allowed) const;
  void DragFilesOver(IUnknown* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect);
  void DropFiles(IUnknown* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect);
  // Copy or move of one dropped entry into the library item, as chosen for the drop (the menu asked once);
  // the new URL joins the list when the library changed.
  DWORD DropEntryInto(IUnknown* library, IUnknown* entry, DWORD* keyState, DWORD* allowed,
                      std::vector<StringObjectPtr>& made, bool* changed);
  // The item's "URL" selected in the browser, its notifications off meanwhile; false when that fails.
  bool SelectDroppedItem(IUnknown* item);

  // The view's state.
  InterfacePtr<IQX_ServiceContainer> m_host;
  InterfacePtr<IVS_ViewSite> m_site;
  InterfacePtr<IQX_Publisher> m_publisher;
  CPL_LibraryPainter* m_painter;
  InterfacePtr<IUB_Browser> m_browser;
  HINSTANCE m_instance;
  LONG m_dragging = 0;
  std::atomic<LONG> m_references{1};
  LONG m_building = 0;
  // delete_command.cpp: while Delete runs, the VM sessions that keep their libraries open until it ends.
  std::vector<void*>* m_deleteRuns = nullptr;
  // delete_command.cpp: set when a deletion changed a library beyond the rows of the objects it reports gone
  // (a part of a form, or a deletion that failed half way).
  bool m_deleteChangedMore = false;
  // copy_move_commands.cpp: while a Copy or Move walks the selection, the destination open for reading, so
  // that the replace question does not open it again for every entry; null otherwise.
  HLIBRARY m_copyDestination = nullptr;
  std::u16string m_copyDestinationPath;
  // The handle above when it is open on that library; null otherwise.
  HLIBRARY HeldCopyDestination(LPCWSTR library) const;

 private:
  // search_commands.cpp: the search commands' common steps; scope 0 searches the selected entries, 1 a target's
  // libraries.
  void RunSearchCommand(LONG scope);
};

// The number of items of an enumerator; it is reset before and after.
LONG CountEnumeratedItems(IEnumObjects* enumerator);
