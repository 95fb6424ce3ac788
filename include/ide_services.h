// ide_services.h - the services the IDE host offers by identifier, with their operations in slot order
// (0 to 2 are query, add reference and release). Slots named Reserved are not offered and answer
// E_NOTIMPL.
#pragma once

#include <ide_objects.h>
#include <qxshr190.h>

// {4D291CC0-070B-11D3-810B-00104BA05E59} is IID_IQX_IdeWorkspace; the context is IID_IQX_IdeContext.
inline constexpr IID IID_IQX_WorkspaceInfo = {0x4D291CC1, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};
// The host's own target interface; a target also answers the settings interface {4D291CC4-...} (below).
inline constexpr IID IID_IQX_Target = {0x6E3B52A1, 0x94C7, 0x4F0D, {0xA2, 0x5B, 0x17, 0x8C, 0x3E, 0x60, 0xD9, 0x4F}};
inline constexpr IID IID_IQX_OutputService = {0x4D291CD0, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};
inline constexpr IID IID_IQX_ImageService = {0x64077670, 0xA7C2, 0x11D1, {0xBB, 0x2A, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};
inline constexpr IID IID_IQX_ImageListService = {0xC025C04A, 0x9402, 0x11D1, {0x98, 0x47, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};
inline constexpr IID IID_IQX_Publisher = {0x85C46A10, 0xA288, 0x11D1, {0xBB, 0x1D, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};
inline constexpr IID IID_IQX_Subscriber = {0x85C46A11, 0xA288, 0x11D1, {0xBB, 0x1D, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};
inline constexpr IID IID_IQX_IdeEventSource = {0x41640961, 0x1D38, 0x11D3, {0x81, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
inline constexpr IID IID_IQX_IdleService = {0x00E541B1, 0xAF00, 0x11D1, {0xBB, 0x3E, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};
inline constexpr IID IID_IQX_IdleRequest = {0x00E541B2, 0xAF00, 0x11D1, {0xBB, 0x3E, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};
inline constexpr IID IID_IQX_AddTargetService = {0x00E541B3, 0xAF00, 0x11D1, {0xBB, 0x3E, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};
// Only its presence is asked: entry listings then go through the virtual machine's listing functions.
inline constexpr IID IID_IQX_EntryListingService = {0xF929888B, 0x0C5D, 0x11D2, {0xA4, 0xB2, 0x08, 0x00, 0x09, 0xDC, 0xA9, 0xDB}};

// {00E541AF-AF00-11D1-BB3E-000086095DDA}: icons of files, by the icon file and index a file type names.
inline constexpr IID IID_IQX_ShellIconService = {0x00E541AF, 0xAF00, 0x11D1, {0xBB, 0x3E, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};
// {00E541B8-AF00-11D1-BB3E-000086095DDA}: the provider of "file" URLs, once created.
inline constexpr GUID kFileProviderService = {0x00E541B8, 0xAF00, 0x11D1, {0xBB, 0x3E, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};

// The IDE's hosted browser view: while the IDE offers it, the object Browser shows the view it creates in
// place of its tabs.
inline constexpr IID IID_IQX_HostedBrowserService = {0x3B7E4C21, 0x5D90, 0x4E6A, {0x9C, 0x12, 0x7F, 0x44, 0xA8, 0x0D, 0x61, 0xE3}};
struct IQX_HostedBrowserService : IUnknown {
  // 3: creates the view of that name as a child of parent; *view is null when it cannot.
  virtual HRESULT CreateView(HWND parent, LPCWSTR name, HWND* view) = 0;
};

// This layer's modules name their icons by number: an index n and -n both name icon n of the module.
struct IQX_ShellIconService : IUnknown {
  // 3: adds the icon to the browsers' image list once per file and index, and gives its image index.
  virtual HRESULT GetIconImage(LPCWSTR iconFile, LONG iconIndex, LONG* imageIndex) = 0;
};

struct IQX_Subscriber : IUnknown {
  // 3: an event with its two arguments.
  virtual HRESULT OnNotify(LONG event, LPARAM first, LPARAM second) = 0;
  // 4
  virtual HRESULT Reserved4() = 0;
};

// Delivers synchronously, in subscription order, to every subscriber but the sender. Subscribing or
// unsubscribing while an event is delivered is safe: a new subscriber gets the next event, a removed one
// gets nothing more.
struct IQX_Publisher : IUnknown {
  // 3, 4
  virtual HRESULT Subscribe(IQX_Subscriber* subscriber) = 0;
  virtual HRESULT Unsubscribe(IQX_Subscriber* subscriber) = 0;
  virtual HRESULT Reserved5() = 0;
  // 6: delivers the event with its first argument. Asked as the IDE's publisher (IID_IQX_Publisher), *result
  // is the number of subscribers reached and the sender goes as the second argument; asked as the IDE's event
  // service (IID_IQX_IdeEventSource), the last argument is the event's second one, delivered unchanged
  // (a word that subscribers answer in, or null). A painter's own publisher (DevRegisterSite) hands its views
  // the caller's word as the second argument and leaves it as they answered.
  virtual HRESULT Publish(IQX_Subscriber* sender, LONG event, LPARAM value, LONG* result) = 0;
};

struct IQX_OutputWindow : IUnknown {
  virtual HRESULT Reserved3() = 0;
  // 4: a line into the current tab.
  virtual HRESULT WriteLine(LPCWSTR line) = 0;
  // 5: a line into the current tab that the IDE can follow to where its locator (an item URL, or null)
  // points; the context is the IDE context record of the target it belongs to.
  virtual HRESULT WriteLocatedLine(LPCWSTR line, IStringObject* locator, void* context) = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  // 11: adds a tab and makes it current; remembered as the added tab. With a header (null: none) the tab
  // is a result list of its own: it starts again with the header line (no line for an empty header), 15
  // writes its lines and 14 leaves it with its lines.
  virtual HRESULT AddTab(LPCWSTR name, LPCWSTR header) = 0;
  // 12: 0 when the window has no tab, else the current tab's number counted from 1.
  virtual HRESULT CurrentTabValue(LONG* value) = 0;
  // 13: S_OK when the window has a tab of that name (without regard to case), else S_FALSE.
  virtual HRESULT HasTab(LPCWSTR name) = 0;
  // 14: closes the tab that 11 added (a result list stays, only no longer current).
  virtual HRESULT CloseAddedTab() = 0;
  // 15: makes the tab current, adding it when needed, and marks the output running; on a result list the
  // title is written as its next line.
  virtual HRESULT StartTab(LPCWSTR name, LPCWSTR title) = 0;
  // 16: non-zero after the user pressed Stop on the output, until the next output starts.
  virtual HRESULT GetStopValue(LONG* value) = 0;
  virtual HRESULT Reserved17() = 0;
  // 18: the output ended.
  virtual HRESULT EndOutput() = 0;
};

struct IQX_OutputService : IUnknown {
  // 3: the output window of that name, made on first use.
  virtual HRESULT GetWindow(LPCWSTR name, LONG reserved, IQX_OutputWindow** out) = 0;
};

struct IQX_ImageService : IUnknown {
  // 3: the index of an IDE image in the browsers' image list.
  virtual HRESULT GetImageIndex(LONG imageId, LONG* index) = 0;
};

struct IQX_ImageListService : IUnknown {
  // 3
  virtual HRESULT AddIcon(HICON icon, LONG* index) = 0;
  virtual HRESULT Reserved4() = 0;
  // 5
  virtual HRESULT AddBitmap(HBITMAP bitmap, LONG reserved1, LONG reserved2, COLORREF transparent, LONG* index) = 0;
  // 6: the small image list of the browsers.
  virtual HRESULT GetSmallImageList(void** list) = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  // 9: E_FAIL when the key is not registered.
  virtual HRESULT FindKey(const BYTE* key, LONG* index) = 0;
  // 10
  virtual HRESULT RegisterKey(const BYTE* key, LONG index) = 0;
};

struct IQX_IdleRequest : IUnknown {
  // 3: S_FALSE asks to be called again while the IDE stays idle.
  virtual HRESULT OnIdle() = 0;
};

struct IQX_IdleService : IUnknown {
  // 3
  virtual HRESULT Register(IQX_IdleRequest* request) = 0;
  virtual HRESULT Reserved4() = 0;
  // 5
  virtual HRESULT Unregister(IQX_IdleRequest* request) = 0;
  // 6: calls every registered request once; count is how many calls this idle spell made before. S_OK when
  // no request asked for more, E_PENDING when one did.
  virtual HRESULT RunOnce(LONG count) = 0;
};

struct IQX_AddTargetService : IUnknown {
  // 3: adds the target file named by the request to the workspace; *added non-zero when it was added.
  virtual HRESULT AddTarget(LPCWSTR request, LONG* added) = 0;
};

struct IQX_Target : IUnknown {
  // 3 to 5: the target's label (its file name without extension), file and application name; each
  // referenced for the caller.
  virtual HRESULT GetLabel(IStringObject** out) = 0;
  virtual HRESULT GetPath(IStringObject** out) = 0;
  virtual HRESULT GetApplicationName(IStringObject** out) = 0;
  // 6: the target's service container, referenced for the caller. Its operation 3 answers the target's own
  // context record under IID_IQX_IdeContext (a plain record that lives while the target or the container is
  // held, with a VM session over the target's libraries and then the machine's own) and any other service as
  // the IDE's container does.
  virtual HRESULT GetServices(IQX_ServiceContainer** out) = 0;
  // 7: the library list, a collection of string objects, referenced for the caller.
  virtual HRESULT GetLibraryList(ICollectionObject** out) = 0;
  virtual HRESULT Reserved8() = 0;
  // 9: keeps a value of the target by name (without regard to case) while it is open; a null value removes
  // it. 10: the value kept, referenced for the caller (S_FALSE and null when none).
  virtual HRESULT SetValue(IStringObject* name, IStringObject* value) = 0;
  virtual HRESULT GetValue(IStringObject* name, IStringObject** value) = 0;
  virtual HRESULT Reserved11() = 0;
  // 12: whether a project entry of a library is listed; the host lists every project, so the flag that
  // comes in goes out.
  virtual HRESULT IncludeProject(LONG reserved, LPCWSTR entry, LPCWSTR library, LONG* include) = 0;
  // 13: the kind of target (0 an application).
  virtual HRESULT GetKind(LONG* kind) = 0;
  // 14: the target's own image in the browsers' image list; -1 when it has none.
  virtual HRESULT GetImageIndex(LONG* index) = 0;
  // 15: the library list as one text, the libraries separated by ";", referenced for the caller.
  virtual HRESULT GetLibraryListText(IStringObject** out) = 0;
  // 16: whether the target has a library list to offer (a target bound to a folder has none): 1 or 0.
  virtual HRESULT GetLibraryListFlag(LONG* offered) = 0;
  // 17: the folder a target bound to a folder lies in, referenced for the caller; S_FALSE and null when
  // the target is bound to none.
  virtual HRESULT GetFolder(IStringObject** out) = 0;
  // 18: the IDE's "Library List" dialog of the target, owned by the window: S_OK when the user accepted a list
  // (the target file is written and read again), HRESULT_FROM_WIN32(ERROR_CANCELLED) when cancelled, E_FAIL
  // when the file cannot be written; E_NOTIMPL for a target bound to a folder, which has no list.
  virtual HRESULT EditLibraryList(HWND owner) = 0;

  // Build, run and refresh of the target's application.
  // 19 and 20: the application is compiled (only what changed, or everything) in the target's context; E_FAIL
  // after compile errors, which the IDE presents.
  virtual HRESULT IncrementalBuild() = 0;
  virtual HRESULT FullBuild() = 0;
  // 21: the target file is read again. 22: the IDE runs the target's application.
  virtual HRESULT Refresh() = 0;
  virtual HRESULT Run() = 0;
};

// Source-control refresh of a target (L4): the settings interface a target answers besides IQX_Target.
inline constexpr IID IID_IQX_IdeTargetSettings = {0x4D291CC4, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};
struct IQX_IdeTargetSettings : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  // 5: the library list as one text, the libraries separated by ";", referenced for the caller.
  virtual HRESULT GetLibraryListText(IStringObject** out) = 0;
  virtual HRESULT Reserved6() = 0;
  // 7: the projects the target's file names (a list of texts); read during the call, not kept.
  virtual HRESULT SetProjects(ShrList* projects) = 0;
  virtual HRESULT Reserved8() = 0;
  // 9: as IQX_Target's operation 9.
  virtual HRESULT SetValue(IStringObject* name, IStringObject* value) = 0;
};

// The display interface of the open workspace or project.
struct IQX_WorkspaceInfo : IUnknown {
  virtual HRESULT Reserved3() = 0;
  // 4: the display text: the file name without its extension, then its folder in brackets
  // ("sample (T:\demo)"). Readers that take it for the file without extension and append the extension get
  // the key the browsers' root item carries.
  virtual HRESULT GetName(IStringObject** out) = 0;
  // 5: the image index of the workspace or project; -1 when the IDE has none of its own.
  virtual HRESULT GetImageIndex(LONG* index) = 0;
  // 6: the IDE's settings sheet of the workspace or project, owned by the window: non-zero when the user
  // changed a setting and accepted it (the file is then written), 0 when not.
  virtual LONG RunSettingsSheet(HWND) = 0;
};

// {4D291CC6-070B-11D3-810B-00104BA05E59}: the open Gridlet project; {4D291CC7-...}: its display interface,
// of the layout of IQX_WorkspaceInfo.
inline constexpr IID IID_IQX_IdeProject = {0x4D291CC6, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};
inline constexpr IID IID_IQX_ProjectInfo = {0x4D291CC7, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};

struct IQX_IdeProject : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  // 5: the project file, referenced for the caller.
  virtual HRESULT GetFilePath(IStringObject** out) = 0;
};

// What the open project's display interface ({4D291CC7-...}) offers beyond IQX_WorkspaceInfo.
struct IQX_ProjectDeployment : IQX_WorkspaceInfo {
  // 7: builds the deployment of the project's libraries: non-zero when it was built, 0 when not.
  virtual LONG BuildDeployment() = 0;
};

// {4D291CC5-070B-11D3-810B-00104BA05E59}: the targets of the open workspace in an owner-drawn combo box; the
// IDE's container answers it while a workspace is open.
inline constexpr IID IID_IQX_TargetListService = {0x4D291CC5, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};
struct IQX_TargetListService : IUnknown {
  // 3: fills the combo box of the dialog with the targets' labels (each item's data its target) and selects
  // the current target; the flags are not read.
  virtual HRESULT FillCombo(HWND dialog, HWND combo, LONG flags) = 0;
  // 4 and 5: an item's height, and its drawing (the label).
  virtual HRESULT MeasureItem(MEASUREITEMSTRUCT* measure) = 0;
  virtual HRESULT DrawItem(const DRAWITEMSTRUCT* draw) = 0;
  // 6: the target selected in the combo box last filled, referenced for the caller; S_FALSE without one.
  virtual HRESULT GetSelectedTarget(IQX_Target** out) = 0;
};

// Published by the workspace when its list of targets changed.
inline constexpr LONG kEventTargetListChanged = 0x70000052;

// The workspace service: the open workspace. Slots 3, 5 and 22 are those of IQX_IdeWorkspace.
struct IQX_Workspace : IUnknown {
  // 3: what the IDE's services hand out by identifier, as the IDE's container answers it (so the context
  // record under IID_IQX_IdeContext, not referenced).
  virtual HRESULT QueryService(REFGUID service, void** out) = 0;
  virtual HRESULT Reserved4() = 0;
  // 5: the workspace file.
  virtual HRESULT GetFileObject(IStringObject** out) = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  // 9: a target by label (without regard to case) or by file path.
  virtual HRESULT FindTarget(LPCWSTR labelOrPath, IQX_Target** out) = 0;
  // 10: the targets in file order.
  virtual HRESULT EnumTargets(IEnumObjects** out) = 0;
  // 11: the target's file is read again.
  virtual HRESULT RereadTarget(IQX_Target* target) = 0;
  // 12 and 15: the current target.
  virtual HRESULT GetCurrentTarget(IQX_Target** out) = 0;
  virtual HRESULT Reserved13() = 0;
  // 14: the target is made ready for an operation on it (every caller that finds a target hands it here
  // first); E_INVALIDARG for a target that is not the workspace's.
  virtual HRESULT PrepareTarget(IQX_Target* target) = 0;
  virtual HRESULT GetCurrentTargetToo(IQX_Target** out) = 0;
  virtual HRESULT Reserved16() = 0;
  virtual HRESULT Reserved17() = 0;
  // 18: the host object the SCC client's entry points take: the IDE's service container.
  virtual HRESULT GetHostObject(IUnknown** out) = 0;
  virtual HRESULT DeployWorkspace() = 0;
  virtual HRESULT Reserved20() = 0;
  virtual HRESULT Reserved21() = 0;
  // 22: the SCC client the workspace is bound to; null when none.
  virtual HRESULT GetSccClient(IUnknown** out) = 0;
  // 23: the target becomes the current one. 24: the target's application is deployed (built in full).
  // Both E_INVALIDARG for a target that is not the workspace's.
  virtual HRESULT ActivateTarget(IQX_Target*) = 0;
  virtual HRESULT DeployTarget(IQX_Target*) = 0;

  // Target management, builds and debugging.
  // 25: the target leaves the workspace and the workspace file is written; E_INVALIDARG for a target that is
  // not the workspace's.
  virtual HRESULT RemoveTarget(IQX_Target*) = 0;
  // 26 and 27: every target is built in turn, in file order; E_FAIL when one had errors.
  virtual HRESULT IncrementalBuildAll() = 0;
  virtual HRESULT FullBuildAll() = 0;
  // 28: the IDE's debugger starts on the target's application.
  virtual HRESULT DebugTarget(IQX_Target*) = 0;

  // The workspace's SCC client (slot 22 hands it out).
  // 29: reserved. 30: the client is disconnected and released, and a new one made from the workspace's
  // settings and connected in its place (slot 23 holds ActivateTarget here).
  virtual HRESULT Reserved29() = 0;
  virtual HRESULT ReconnectSourceControl() = 0;
  // 31: the client's OpenProject with these values; E_FAIL without a client.
  virtual HRESULT OpenSourceControlProject(LONG closeFirst, LPCWSTR provider, LPCWSTR userId, LPCWSTR project,
                                           LPCWSTR auxProject, LPCWSTR localPath) = 0;
};

// The application object's value store (file choosers, import and export commands): texts kept by
// identifier for the IDE's session.
// {DFCA5F01-A67C-11D2-BFC4-00104BA076BA}: the folder the IDE's file choosers last ended in.
inline constexpr GUID kValueLastFileFolder = {0xDFCA5F01, 0xA67C, 0x11D2, {0xBF, 0xC4, 0x00, 0x10, 0x4B, 0xA0, 0x76, 0xBA}};
inline constexpr IID IID_IQX_ValueStore = {0xDFCA5F00, 0xA67C, 0x11D2, {0xBF, 0xC4, 0x00, 0x10, 0x4B, 0xA0, 0x76, 0xBA}};
struct IQX_ValueStore : IUnknown {
  // 3: the value, referenced for the caller; S_FALSE and null when none was set.
  virtual HRESULT GetValue(REFGUID id, IStringObject** out) = 0;
  // 4: sets (a null value removes) the value.
  virtual HRESULT SetValue(REFGUID id, LPCWSTR value) = 0;
};

// {A8E5757D-ADB3-47D1-B970-4E5F0FDA6946}, asked of the workspace: its C# solution, whose folder a workspace
// tree shows beside the targets. Reached by slot: 0 QueryInterface, 1 AddRef, 2 Release, then these.
inline constexpr IID IID_IQX_WorkspaceFolder = {
    0xA8E5757D, 0xADB3, 0x47D1, {0xB9, 0x70, 0x4E, 0x5F, 0x0F, 0xDA, 0x69, 0x46}};
struct IQX_WorkspaceFolder : IUnknown {
  // 3, 4: the solution file becomes the workspace's; the workspace has none afterwards.
  virtual HRESULT AddSolution(LPCWSTR path) = 0;
  virtual HRESULT RemoveSolution() = 0;
  // 5, 6: a new text from the shared allocator, which the caller frees with ShrFree; fails without a solution.
  virtual HRESULT GetFolderName(LPWSTR* name) = 0;
  virtual HRESULT GetFolderPath(LPWSTR* path) = 0;
};

// What the menu extender's Notify 200 (generate models) receives; both texts are the caller's.
struct IQX_ModelRequest {
  LONG code;
  LPWSTR workspacePath;
  LPWSTR description;
};

// The menu extender is a plain object: its operations start at slot 0.
struct IQX_MenuExtender {
  virtual LONG Reserved0() = 0;
  // 1: a request by number with its record.
  virtual LONG Request(LONG number, void* record) = 0;
  // 2: a notice (200: generate models).
  virtual LONG Notify(LONG code, void* request) = 0;
  // 3
  virtual LONG Refresh() = 0;
  virtual LONG Reserved4() = 0;
  // 5: the solution changed: its path (null when none) and whether it was removed.
  virtual LONG SolutionChanged(LPCWSTR path, LONG removed) = 0;
  // 6: the text of the extender (the program it opens).
  virtual LPCWSTR Text() = 0;
};
