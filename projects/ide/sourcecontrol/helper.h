// helper.h - the engine's central single instance: its named objects, the host, the registry roots, the
// open workspace and the busy flag.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "source_control_context.h"
#include "sourcecontrol_interfaces.h"
#include "url_credentials.h"

namespace SourceControlNS {

template <typename>
class SingleInstance;

class CHelper final : public IHelper {
 public:
  // The single instance, made on first use; null only when it cannot be allocated.
  static CHelper* GetInstance();
  // The single instance while the engine is initialised (it has its context); null otherwise.
  static CHelper* InitialisedInstance();

  LONG Initialize(SourceControlHostRecord* host) override;
  LONG Uninitialize() override;
  LONG RegisterTreeviewObserver(IUnknown* owner) override;
  LONG UnregisterTreeviewObserver(IUnknown* owner) override;
  IUnknown* GetTreeviewOwner() override;
  LONG CreateRegInfo(HKEY root, LPCWSTR keyPath) override;
  HKEY GetRootKey() override;
  void GetWorkspaceKey(std::u16string& key) override;
  void SetSourceControlParam(LONG value) override;
  void SetObject(std::u16string name, INamedObject* object) override;
  INamedObject* GetObject(std::u16string name) override;
  IUnknown* GetHostConfig() override;
  void GetSystemLibraryName(std::u16string& name) override;
  void GetPainterLibraryName(std::u16string& name) override;
  void SetBusy(LONG flag) override;
  LONG IsBusy() override;
  LONG SetServerInfoChecked(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url, LPCWSTR author,
                            LPCWSTR email) override;
  LONG SetServerInfoWithGitUser(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url, LPCWSTR localPath,
                                LPCWSTR author, LPCWSTR email) override;
  LONG SetServerInfoWithLocalPath(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url,
                                  LPCWSTR localPath) override;
  LONG SetServerInfo(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url) override;
  HRESULT GetContextMenu(IUnknown* item, IUnknown* actions) override;
  void ExecuteCommand(IUnknown* view, LONG command) override;
  LONG ListSvnRepository(LPCWSTR user, LPCWSTR password, LPCWSTR url) override;
  LONG SvnUrlHasWorkspace(LPCWSTR url, LPCWSTR user, LPCWSTR password) override;
  LONG GetSvnLockInfo(IUnknown* owner, IUnknown* item, LPWSTR reserved, BYTE* lockable, BYTE* locked) override;
  LONG CanShowSvnDiff(IUnknown* owner, IUnknown* item) override;
  LONG CanShowSvnLog(IUnknown* owner, IUnknown* item) override;
  LONG SvnDelete(LPCWSTR path) override;
  void ShowSvnDiff(LPCWSTR path, LONG mode) override;
  LONG TestGitConnection(LPCWSTR user, LPCWSTR password, LPCWSTR url) override;
  LONG GetGitMergeMessage(LPWSTR buffer) override;
  LONG GetGitMergeMessageLength(LONG* length) override;
  LONG CanShowGitDiff(IUnknown* owner, IUnknown* item) override;
  LONG CanShowGitLog(IUnknown* owner, IUnknown* item) override;
  LONG GitDelete(LPCWSTR path) override;
  void ShowGitDiff(LPCWSTR path, LONG mode) override;
  LONG IsItemInWorkspace(IUnknown* owner, IUnknown* item) override;
  // Frees the instance; the next GetInstance makes a fresh one.
  void Release() override;
  LONG ImportAndCompile1(IUnknown* owner, std::u16string sourcePath) override;
  LONG ImportAndCompile2(IUnknown* owner, std::u16string sourcePath) override;
  LONG ImportIntoLibrary(IUnknown* owner, IUnknown* target, std::u16string sourcePath) override;

  // Initialised: the named-object context exists.
  bool HasContext();
  std::u16string GetWorkspacePath();
  void SetWorkspacePath(const std::u16string& path);
  // Has the tree-view observer tell the painter's tree to redraw its states; its answer, 0 without one.
  LONG NotifyTreeview();
  // Closes and opens the IDE's workspace again (with its path when asked); 1 when it was opened.
  LONG ReopenWorkspace(bool withPath, IUnknown* ideObject);
  // Set while the painter imports a source file for the compiler object.
  std::atomic<bool>& ImportGuard() { return m_importGuard; }

  // The object held for the caller's use: it stays alive even when the name is given another one meanwhile.
  std::shared_ptr<INamedObject> HoldObject(const std::u16string& name);
  template <typename Object>
  std::shared_ptr<Object> GetObjectAs(const char16_t* name) {
    return std::dynamic_pointer_cast<Object>(HoldObject(name));
  }
  // Removes the object from the context; the caller's share is then the map's.
  std::shared_ptr<INamedObject> TakeObject(const std::u16string& name);
  // The client kept under the name, or a new one that is then kept there (made tells which); null when
  // none can be made.
  template <typename Client>
  std::shared_ptr<Client> StoredOrNewClient(const char16_t* name, std::unique_ptr<Client> (*create)(),
                                            bool* made = nullptr) {
    if (made) *made = false;
    if (auto client = GetObjectAs<Client>(name)) return client;
    std::shared_ptr<Client> client(create());
    if (!client) return nullptr;
    if (made) *made = true;
    if (auto context = Context()) context->StoreObject(name, client);
    return client;
  }

 private:
  template <typename>
  friend class SingleInstance;
  CHelper() = default;
  ~CHelper();
  std::shared_ptr<CSourceControlContext> Context();
  LONG CheckServerLogOn(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url);

  std::mutex m_lock;  // the fields below, which task threads read while the user-interface thread sets them
  std::shared_ptr<CSourceControlContext> m_context;
  IUnknown* m_hostConfig = nullptr;
  SourceControlHostRecord* m_hostRecord = nullptr;
  // The registered trees in the order they came, each with one reference of our own; the first is the owner.
  std::vector<IUnknown*> m_treeviewOwners;
  HKEY m_rootKey = nullptr;
  std::u16string m_workspaceKey;
  std::u16string m_workspacePath;
  std::atomic<LONG> m_busy{0};
  std::atomic<bool> m_importGuard{false};
};

// The line that tells the user the workspace could not be opened again.
void ReportReopenFailure();

// A log-on as typed: a user or password inside the URL serves where its field is empty, and the URL goes on
// without them, so that no output line, stored setting or working copy holds the password.
UrlCredentials LogOnOf(LPCWSTR user, LPCWSTR password, LPCWSTR url);

}  // namespace SourceControlNS
