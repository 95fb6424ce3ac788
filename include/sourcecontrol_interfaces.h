// sourcecontrol_interfaces.h - the objects that the painter library and the Git/Subversion engine hand
// each other.
//
// Each side calls the other's objects by slot, so the order of the virtual functions is fixed. Objects
// without a virtual destructor are freed by their own last operation, never with delete by the receiver.
#pragma once

#include <windows.h>

#include <string>

#include "ide_objects.h"
#include "painter_exports.h"

namespace SourceControlNS {

// Source-control systems.
enum : LONG { kSystemNone = 0, kSystemSubversion = 1, kSystemGit = 2 };

// What the IDE gives the helper when it initialises it; the engine reads the second word only.
struct SourceControlHostRecord {
  void* reserved;
  IUnknown* config;  // answers interface queries, among them the IDE workspace object
};

// Every object that the helper keeps by name derives from this, so whoever clears the names can destroy it.
class INamedObject {
 public:
  virtual ~INamedObject() = default;
};

// Kept by the helper once a task's Git or Subversion client call has failed, so the IDE can tell a run that
// ended in failure (the orvanta program's exit code) without reading the output pane.
inline constexpr char16_t kTaskFailureMarkName[] = u"TaskFailureMark";

// The hand-over between a task's worker step and the painter's commit dialogs: the worker stores the list
// first and then sets the ready flag, which the dialog polls.
class ITaskData {
 public:
  virtual ~ITaskData() = default;
  virtual BYTE IsReady() = 0;
  virtual void* GetList() = 0;
  virtual void SetReady(BYTE flag) = 0;
};

// One folder or file of the tree that the commit, lock, resolve, revert and upload dialogs show. The engine
// builds the tree and allocates each node singly; the painter ticks nodes and keeps its own item in binding.
struct FileStatusNode {
  WCHAR path[MAX_PATH];
  LONG status;   // 0 none, 1 new, 2 deleted, 3 modified, 4 conflicted
  LONG kind;     // 1 folder, 2 file
  LONG extra;    // the lock flags of a Subversion entry (bit 0 locked); 0 otherwise
  LONG checked;  // 1 when selected; every node starts selected
  FileStatusNode* previous;
  FileStatusNode* next;
  FileStatusNode* parent;
  FileStatusNode* firstChild;
  void* binding;  // the painter's, set and freed by it
};

// Stored connection records. GetKind: 1 Subversion, 2 Git.
class USER_INFO {
 public:
  static constexpr int kFieldLength = 1024;
  virtual LONG GetKind() = 0;
  virtual ~USER_INFO() = default;
};

class SVN_USER_INFO final : public USER_INFO {
 public:
  enum Field { kUrl, kServerUrl, kRepository, kUserName, kPassword, kLocalFolder, kSpare, kFieldCount };
  SVN_USER_INFO() : fields{} {}
  LONG GetKind() override { return kSystemSubversion; }
  WCHAR fields[kFieldCount][kFieldLength];
};

class GIT_USER_INFO final : public USER_INFO {
 public:
  enum Field { kUrl, kRepository, kUserName, kPassword, kAuthor, kEmail, kLocalFolder, kSpare, kFieldCount };
  GIT_USER_INFO() : fields{} {}
  LONG GetKind() override { return kSystemGit; }
  WCHAR fields[kFieldCount][kFieldLength];
};

// The records the login and workspace dialogs edit in place: element 0 Subversion, element 1 Git.
struct USER_INFO_LIST {
  USER_INFO** records;
  LONG count;
};

// ---- Objects of the engine (QXSourceControl190's CreateSourceControlInterface) ----

// Type 0: the source-control facade, a single instance.
class ISourceControl {
 public:
  virtual LONG Open(IUnknown* workspace) = 0;
  virtual LONG Close(IUnknown* workspace) = 0;
  virtual LONG SetSystemType(LPCWSTR systemType) = 0;
  virtual LONG ExecuteCommand(IUnknown* items, IUnknown* view, LONG command) = 0;
  virtual void CancelAllTasks() = 0;
  virtual void Release() = 0;

 protected:
  ~ISourceControl() = default;
};

// Type 1: the state of the open workspace, a single instance.
class IState {
 public:
  virtual LONG GetSystemType() = 0;
  virtual LONG GetSystemTypeText(LPWSTR buffer, LONG size) = 0;
  virtual LONG IsActive() = 0;
  virtual LONG SetFileStatus(LPCWSTR path, LONG status) = 0;
  virtual LONG GetItemStatusOfHost(IUnknown* item) = 0;
  virtual LONG GetItemStatus(IUnknown* ideObject, IUnknown* item) = 0;
  virtual LONG GetFileStatus(LPCWSTR path) = 0;
  virtual LONG GetFileStatusEx(LPCWSTR path, LONG* value) = 0;
  virtual LONG RefreshPainter(void* painter) = 0;
  virtual void Release() = 0;

 protected:
  ~IState() = default;
};

// Type 2: settings of the open workspace by id (0 to 12) and value kind (0 text, 1 and 2 integer); one per
// request, freed by Release.
class IConfig {
 public:
  virtual LONG GetAppendOverwrite(LONG* value) = 0;
  virtual LONG GetLogFilePath(LPWSTR buffer, LONG size) = 0;
  virtual LONG GetComments() = 0;
  virtual LONG GetLogAllActivity() = 0;
  virtual LONG ApplyServerInfo() = 0;
  virtual LONG GetProperty(LONG id, LONG kind, void* value, LONG size) = 0;
  virtual LONG SetProperty(LONG id, LONG kind, const void* value, LONG size) = 0;
  virtual void Release() = 0;

 protected:
  ~IConfig() = default;
};

// Type 3: the engine's helper, a single instance.
class IHelper {
 public:
  virtual LONG Initialize(SourceControlHostRecord* host) = 0;
  virtual LONG Uninitialize() = 0;
  virtual LONG RegisterTreeviewObserver(IUnknown* owner) = 0;
  virtual IUnknown* GetTreeviewOwner() = 0;
  virtual LONG CreateRegInfo(HKEY root, LPCWSTR keyPath) = 0;
  virtual HKEY GetRootKey() = 0;
  virtual void GetWorkspaceKey(std::u16string& key) = 0;
  virtual void SetSourceControlParam(LONG value) = 0;
  virtual void SetObject(std::u16string name, INamedObject* object) = 0;
  virtual INamedObject* GetObject(std::u16string name) = 0;
  virtual IUnknown* GetHostConfig() = 0;
  virtual void GetSystemLibraryName(std::u16string& name) = 0;
  virtual void GetPainterLibraryName(std::u16string& name) = 0;
  virtual void SetBusy(LONG flag) = 0;
  virtual LONG IsBusy() = 0;
  // The author and e-mail are not used; the log-on dialog passes them along.
  virtual LONG SetServerInfoChecked(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url, LPCWSTR author,
                                    LPCWSTR email) = 0;
  virtual LONG SetServerInfoWithGitUser(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url,
                                        LPCWSTR localPath, LPCWSTR author, LPCWSTR email) = 0;
  virtual LONG SetServerInfoWithLocalPath(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url,
                                          LPCWSTR localPath) = 0;
  virtual LONG SetServerInfo(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url) = 0;
  virtual HRESULT GetContextMenu(IUnknown* item, IUnknown* actions) = 0;
  virtual void ExecuteCommand(IUnknown* view, LONG command) = 0;
  virtual LONG ListSvnRepository(LPCWSTR user, LPCWSTR password, LPCWSTR url) = 0;
  virtual LONG SvnUrlHasWorkspace(LPCWSTR url, LPCWSTR user, LPCWSTR password) = 0;
  virtual LONG GetSvnLockInfo(IUnknown* owner, IUnknown* item, LPWSTR reserved, BYTE* lockable, BYTE* locked) = 0;
  virtual LONG CanShowSvnDiff(IUnknown* owner, IUnknown* item) = 0;
  virtual LONG CanShowSvnLog(IUnknown* owner, IUnknown* item) = 0;
  virtual LONG SvnDelete(LPCWSTR path) = 0;
  virtual void ShowSvnDiff(LPCWSTR path, LONG mode) = 0;
  virtual LONG TestGitConnection(LPCWSTR user, LPCWSTR password, LPCWSTR url) = 0;
  virtual LONG GetGitMergeMessage(LPWSTR buffer) = 0;
  virtual LONG GetGitMergeMessageLength(LONG* length) = 0;
  virtual LONG CanShowGitDiff(IUnknown* owner, IUnknown* item) = 0;
  virtual LONG CanShowGitLog(IUnknown* owner, IUnknown* item) = 0;
  virtual LONG GitDelete(LPCWSTR path) = 0;
  virtual void ShowGitDiff(LPCWSTR path, LONG mode) = 0;
  virtual LONG IsItemInWorkspace(IUnknown* owner, IUnknown* item) = 0;
  virtual void Release() = 0;
  virtual LONG ImportAndCompile1(IUnknown* owner, std::u16string sourcePath) = 0;
  virtual LONG ImportAndCompile2(IUnknown* owner, std::u16string sourcePath) = 0;
  virtual LONG ImportIntoLibrary(IUnknown* owner, IUnknown* target, std::u16string sourcePath) = 0;
  // A tree that closes leaves the registry; the tree registered after it, if any, becomes the owner. 0 when
  // it was registered, else -1.
  virtual LONG UnregisterTreeviewObserver(IUnknown* owner) = 0;

 protected:
  ~IHelper() = default;
};

// Type 4: keeps a library and its object sources in step; one per request, freed by Release.
class ICompiler {
 public:
  virtual LONG ExportObjects(LPCWSTR library, LPCWSTR entry, BYTE exportName) = 0;
  virtual LONG ImportObjects(LPCWSTR library, LPCWSTR object, LONG entryType, BYTE exportName, void* value1,
                             void* value2) = 0;
  virtual LONG Reserved2() = 0;
  virtual LONG Reserved3() = 0;
  virtual LONG DeleteObjectSource(LPCWSTR library, LPCWSTR entry) = 0;
  virtual LONG ListObjects(LPCWSTR path, LPWSTR* names, LONG* count) = 0;
  virtual void Release() = 0;

 protected:
  ~ICompiler() = default;
};

// ---- Objects of the painter (QXLIB190's CreateSourceControlInterface), made per call ----

// Type 0: menus, dialogs and the painter's own texts.
class ISourceControlUserUI {
 public:
  virtual HRESULT GetPubWorkspaceMenu(IUnknown* item, IUnknown* actions) = 0;
  virtual HRESULT GetGitMenu(IUnknown* item, IUnknown* actions) = 0;
  virtual HRESULT GetSvnMenu(IUnknown* item, IUnknown* actions) = 0;
  virtual LONG SelectSystemType(LONG* system, LONG* upload, IUnknown* ideObject) = 0;
  virtual LONG ShowLoginDialog(IUnknown* ideObject, LONG system, USER_INFO_LIST* records, LPCWSTR caption) = 0;
  virtual LONG ShowConnectWorkspaceDialog(IUnknown* ideObject, LONG system, USER_INFO_LIST* records,
                                          LPCWSTR caption) = 0;
  virtual LONG ShowCommitDialog(LPWSTR comment, LONG capacity, LONG* option, IUnknown* ideObject,
                                ITaskData* taskData, LPCWSTR caption, LPCWSTR location, LONG captionId) = 0;
  virtual LONG ShowCommitDialogNoComment(IUnknown* ideObject, ITaskData* taskData, LPCWSTR caption,
                                         LPCWSTR location, LONG captionId) = 0;
  virtual LONG ShowSettingsDialog(IUnknown* ideObject, LONG system, LONG ignored, LPCWSTR caption) = 0;
  virtual LONG ShowGitUserInfoDialog(IUnknown* ideObject, LPWSTR author, LONG authorSize, LPWSTR email,
                                     LONG emailSize, LONG flag) = 0;
  virtual LONG LoadString(LPWSTR buffer, LONG size, LONG id) = 0;
  virtual void Release() = 0;

 protected:
  ~ISourceControlUserUI() = default;
};

typedef void (*ItemPathCallback)(LPCWSTR path, void* context);

// Type 1: paths of browser items and the "SourceControl" profile settings.
class ISourceControlFile {
 public:
  virtual LONG GetItemPath(IUnknown* owner, IUnknown* context, IUnknown* item, LPWSTR buffer, LONG capacity) = 0;
  virtual LONG ScanItemFiles(IUnknown* owner, IUnknown* context, IUnknown* selection, ItemPathCallback callback,
                             void* callbackContext, LONG* flag) = 0;
  virtual LONG GetItemTarget(IUnknown* selection, LPWSTR buffer) = 0;
  virtual LONG IsWorkspaceItem(IUnknown* item) = 0;
  virtual LONG IsTargetItem(IUnknown* item) = 0;
  virtual LONG GetProxySettings(LPWSTR url, LONG urlSize, LONG* port, LPWSTR user, LONG userSize, LPWSTR password,
                                LONG passwordSize, LONG* timeout) = 0;
  virtual LONG GetSetting(LPCWSTR key, LPWSTR buffer) = 0;
  virtual LONG SetSetting(LPCWSTR key, LPCWSTR value) = 0;
  virtual void Release() = 0;

 protected:
  ~ISourceControlFile() = default;
};

typedef void (*LibraryPathCallback)(LPCWSTR library, LPCWSTR text);
typedef void (*ObjectNameCallback)(LPCWSTR name, void* context);

// Type 2: export, import and compile through the painter.
class ISourceControlCompiler {
 public:
  virtual LONG ExportLibrarySources(LPCWSTR library, LPCWSTR folder, LONG* error, LONG encoding) = 0;
  virtual LONG ImportAndCompile(IUnknown* ideObject, LONG mode, LPCWSTR path, LPCWSTR target) = 0;
  virtual LONG ExportEntrySource(LPCWSTR library, LPCWSTR entry, LPCWSTR folder, LONG attributes, LONG* error,
                                 BYTE appendTmp, LONG encoding) = 0;
  virtual LONG ImportAndCompileFile(LPCWSTR source, LPCWSTR library, LONG* error, IUnknown* ideObject,
                                    LPCWSTR target) = 0;
  virtual LONG ReadEntrySource(LPCWSTR library, LPCWSTR entry, LPWSTR* text, LONG* length, LONG* error) = 0;
  virtual LONG ReadWorkspaceLibraryList(LPCWSTR workspace, LibraryPathCallback callback) = 0;
  virtual LONG ReadTargetLibraryList(LPCWSTR target, LibraryPathCallback callback) = 0;
  virtual LONG ListLibraryObjects(LPCWSTR library, ObjectNameCallback callback, void* context) = 0;
  virtual LONG GetLibraryEntryInfo(LPCWSTR library, LPCWSTR entry, LONG* time, LONG* size, LONG* error) = 0;
  virtual void Release() = 0;

 protected:
  ~ISourceControlCompiler() = default;
};

}  // namespace SourceControlNS

// The exports that the two deliverables look up in each other by name.
typedef decltype(&CreateSourceControlInterface) CreateSourceControlInterfaceFunc;
typedef decltype(&PL_UtilWriteSmsLog) PL_UtilWriteSmsLogFunc;
typedef decltype(&QX_TreeBrowser_OnNotify) QX_TreeBrowser_OnNotifyFunc;
