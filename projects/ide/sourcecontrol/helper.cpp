// helper.cpp - the engine's central single instance.
#include "helper.h"

#include <algorithm>
#include <module_export.h>
#include <qxsys190/ide_messages.h>

#include "clients/client_factory.h"
#include "output/error_texts.h"
#include "bridges/ide_queries.h"
#include "bridges/library_binding.h"
#include "output/output.h"
#include "bridges/painter_bridge.h"
#include "settings/reg_info.h"
#include "output/resource_strings.h"
#include "single_instance.h"
#include "state.h"
#include "ISourceControl/Workflow/task_dispatch.h"
#include "bridges/treeview_observer.h"

namespace SourceControlNS {
namespace {

// Keeps what the engine shares in one CHelper: the context of named objects, the host's record,
// the registered trees, the registry root and the workspace path. Initialize puts a new context in
// place, the object methods work on whichever context is current, and Uninitialize takes it away
// once the tasks are shut down. Objects are set and destroyed only after m_lock is let go, because
// the mutex is not recursive and SetObject takes it again through Context. The SetServerInfo
// methods test a log-on first and store it in CState only when it succeeds.
constexpr DWORD kReinitializeCancelWait = 50;


bool IsEmpty(LPCWSTR text) { return !text || !*text; }

}  // namespace

CHelper* CHelper::GetInstance() { return SingleInstance<CHelper>::Get(); }

// Makes the instance if there is none yet; a fresh one has no context, so the answer is then null.
CHelper* CHelper::InitialisedInstance() {
  CHelper* helper = GetInstance();
  return helper && helper->HasContext() ? helper : nullptr;
}

CHelper::~CHelper() {
  std::shared_ptr<CSourceControlContext> context;
  std::vector<IUnknown*> owners;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    context.swap(m_context);
    owners.swap(m_treeviewOwners);
  }
  context.reset();  // the observers go first: they hold references of their own to the owner
  for (IUnknown* owner : owners) owner->Release();
}

// The instance is forgotten before it is deleted, so that GetInstance cannot hand out a pointer to
// freed memory.
void CHelper::Release() {
  SingleInstance<CHelper>::Forget(this);
  delete this;
}

// Returns a share of its own, which keeps the context alive for the caller even when Initialize or
// Uninitialize swaps it out meanwhile.
std::shared_ptr<CSourceControlContext> CHelper::Context() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_context;
}

bool CHelper::HasContext() { return Context() != nullptr; }

// Answers -1 when the new context cannot be allocated; the old one is gone by then too, so the
// helper is left uninitialised. A null host keeps the record and configuration of the earlier
// call.
LONG CHelper::Initialize(SourceControlHostRecord* host) {
  // The objects of a previous context go: a running task stops first.
  if (HasContext()) CancelAllSourceControlTasks(kReinitializeCancelWait);
  auto context = std::shared_ptr<CSourceControlContext>(new (std::nothrow) CSourceControlContext());
  std::shared_ptr<CSourceControlContext> previous;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    previous.swap(m_context);
    if (host) {
      m_hostRecord = host;
      m_hostConfig = host->config;
    }
    m_context = context;
  }
  previous.reset();  // destroys the objects of the previous context, outside the lock
  return context ? 0 : -1;
}

// The tasks are shut down before the context is taken, since they may still use its objects. The
// context's share is dropped on return, outside the lock. A second call finds no context and
// answers -1.
LONG CHelper::Uninitialize() {
  ShutdownAllTasks();
  std::shared_ptr<CSourceControlContext> previous;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    previous.swap(m_context);
  }
  return previous ? 0 : -1;
}

LONG CHelper::RegisterTreeviewObserver(IUnknown* owner) {
  IUnknown* kept = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // A tree that registers twice is kept once and with one reference, so a single unregistration
    // is enough to let it go.
    if (owner && std::find(m_treeviewOwners.begin(), m_treeviewOwners.end(), owner) == m_treeviewOwners.end()) {
      m_treeviewOwners.push_back(owner);
      owner->AddRef();
    }
    // The first tree stays the target: after A and then B register, the observer is built again
    // for A. Without a context only the list changes.
    kept = m_treeviewOwners.empty() ? nullptr : m_treeviewOwners.front();
  }
  if (HasContext()) SetObject(kTreeviewObserverName, new (std::nothrow) CTreeviewStatusObserver(kept));
  return 0;
}

LONG CHelper::UnregisterTreeviewObserver(IUnknown* owner) {
  IUnknown* next = nullptr;
  bool wasOwner = false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = std::find(m_treeviewOwners.begin(), m_treeviewOwners.end(), owner);
    if (!owner || found == m_treeviewOwners.end()) return -1;
    // Noted before the erase, which moves the next tree to the front. With A, B and C registered,
    // closing A hands over to B, while closing B leaves the observer of A alone.
    wasOwner = found == m_treeviewOwners.begin();
    m_treeviewOwners.erase(found);
    next = m_treeviewOwners.empty() ? nullptr : m_treeviewOwners.front();
  }
  // The tree that remains longest takes over, so that a closed tree is never refreshed nor kept alive.
  if (wasOwner && HasContext())
    SetObject(kTreeviewObserverName, next ? new (std::nothrow) CTreeviewStatusObserver(next) : nullptr);
  // Gives back the reference taken at registration, last of all, so that the tree is still valid
  // while its observer is being replaced.
  owner->Release();
  return 0;
}

// The pointer is borrowed: no reference is added for the caller, and it is covered only while the
// tree stays registered.
IUnknown* CHelper::GetTreeviewOwner() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_treeviewOwners.empty() ? nullptr : m_treeviewOwners.front();
}

LONG CHelper::CreateRegInfo(HKEY root, LPCWSTR keyPath) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_rootKey = root;
    // A key path of A\B is stored as A\B\Workspace. The lock ends with this block because
    // SetObject below needs it again.
    m_workspaceKey = std::u16string(text::View(keyPath)) + u"\\Workspace";
  }
  SetObject(kRegInfoName, new (std::nothrow) CSourceControlRegInfo());
  return 0;
}

HKEY CHelper::GetRootKey() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_rootKey;
}

void CHelper::GetWorkspaceKey(std::u16string& key) {
  std::lock_guard<std::mutex> guard(m_lock);
  key = m_workspaceKey;
}

void CHelper::SetSourceControlParam(LONG value) {
  ScopedLibrary system(SystemLibraryName());
  // Hands over the address of the field, not the record pointer itself; nothing happens when the
  // export is not found.
  if (auto set = QX_EXPORT(system.Get(), QX_SetSourceControlParam)) set(value, &m_hostRecord);
}

// Takes ownership in either case, so a caller must not use or delete the pointer afterwards.
void CHelper::SetObject(std::u16string name, INamedObject* object) {
  if (auto context = Context())
    context->SetObject(std::move(name), object);
  else
    delete object;  // nobody would own it
}

// The raw pointer carries no share, so it is good only while the context keeps the object;
// HoldObject is for use across a possible replacement.
INamedObject* CHelper::GetObject(std::u16string name) {
  auto context = Context();
  return context ? context->GetObject(std::move(name)) : nullptr;
}

std::shared_ptr<INamedObject> CHelper::HoldObject(const std::u16string& name) {
  auto context = Context();
  return context ? context->HoldObject(name) : nullptr;
}

std::shared_ptr<INamedObject> CHelper::TakeObject(const std::u16string& name) {
  auto context = Context();
  return context ? context->TakeObject(name) : nullptr;
}

IUnknown* CHelper::GetHostConfig() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_hostConfig;
}

void CHelper::GetSystemLibraryName(std::u16string& name) { name = SystemLibraryName(); }

void CHelper::GetPainterLibraryName(std::u16string& name) { name = PainterLibraryName(); }

void CHelper::SetBusy(LONG flag) { m_busy.store(flag); }

LONG CHelper::IsBusy() { return m_busy.load(); }

std::u16string CHelper::GetWorkspacePath() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_workspacePath;
}

void CHelper::SetWorkspacePath(const std::u16string& path) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_workspacePath != path) m_workspacePath = path;
}

LONG CHelper::NotifyTreeview() {
  auto observer = GetObjectAs<IStatusObserver>(kTreeviewObserverName);
  return observer ? observer->Notify(u"", 1) : 0;
}

// What is typed wins over what the URL holds. With user u1, an empty password and u2 with p2
// inside the URL, the result is u1 with p2. Null fields count as empty.
UrlCredentials LogOnOf(LPCWSTR user, LPCWSTR password, LPCWSTR url) {
  UrlCredentials logOn = SplitUrlCredentials(text::View(url));
  if (user && *user) logOn.user = user;
  if (password && *password) logOn.password = password;
  return logOn;
}

// Tests the log-on with the client kept under the system's name, or with a new one that
// StoredOrNewClient has already kept there before the test runs. Any system other than Subversion
// is treated as Git, so SetServerInfo filters the values first.
LONG CHelper::CheckServerLogOn(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url) {
  bool made = false;
  LONG rc = -1;
  LONG lastResult = 0;
  if (system == kSystemSubversion) {
    auto client = StoredOrNewClient<ISvnClient>(kSvnClientName, &CreateSvnClient, &made);
    if (!client) return -1;
    rc = client->List(user, password, url);
    lastResult = client->GetLastResult();
  } else {
    auto client = StoredOrNewClient<IGitClient>(kGitClientName, &CreateGitClient, &made);
    if (!client) return -1;
    rc = client->TestConnection(user, password, url);
    lastResult = client->GetLastResult();
  }
  if (made) {
    // A client made for this log-on: its failure goes to the caller alone; success brings its converter.
    if (rc == 0)
      SetObject(kStatusConverterName, (system == kSystemSubversion ? CreateSvnStatusConverter()
                                                                   : CreateGitStatusConverter())
                                          .release());
    return rc;
  }
  // Only a client that was already there reports its failure in the output pane; the text comes
  // from the client's last result, not from rc.
  if (rc != 0) {
    std::u16string line = LoadResourceString(u"Failed to log on to the server: ", 143) + UrlWithoutPassword(url);
    line += u"\t" + LabelledErrorText(LoadResourceString(u"Error code: ", 113),
                                      system == kSystemSubversion ? kSvnError : kGitError, lastResult);
    WriteOutputMessage(line, kOutputProgress);
  }
  return rc;
}

// Refuses with 1 without a context, 2 or 3 for a null user or password and 6 for an empty URL. An
// empty user or password passes, since the URL may supply it. After that the answer is the
// client's own code, and the state changes only on 0.
LONG CHelper::SetServerInfo(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url) {
  if (!HasContext()) return 1;
  if (!user) return 2;
  if (!password) return 3;
  if (IsEmpty(url)) return 6;
  if (system != kSystemSubversion && system != kSystemGit) return -1;
  const UrlCredentials logOn = LogOnOf(user, password, url);
  if (LONG rc = CheckServerLogOn(system, logOn.user.c_str(), logOn.password.c_str(), logOn.url.c_str()); rc != 0)
    return rc;
  CState* state = CState::GetInstance();
  if (!state) return -1;
  state->SetText(u"Name", logOn.user);
  state->SetText(u"Password", logOn.password);
  state->SetText(u"ServerURL", logOn.url);
  state->SetSystemTypeText(system);
  return 0;
}

LONG CHelper::SetServerInfoChecked(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url, LPCWSTR, LPCWSTR) {
  if (!HasContext()) return 1;
  CState* state = CState::GetInstance();
  // Read before SetServerInfo overwrites it, so that the old URL can be put back if the Git step
  // below fails.
  const std::u16string keptUrl = state ? state->GetText(u"ServerURL") : u"";
  if (LONG rc = SetServerInfo(system, user, password, url); rc != 0) return rc;
  if (system != kSystemGit || !state) return 0;
  // The workspace's repository learns its server here, or a later pull has nowhere to fetch from.
  auto client = GetObjectAs<IGitClient>(kGitClientName);
  const std::u16string localPath = state->GetText(u"LocalPath");
  if (!client || localPath.empty()) return 0;
  // Split again because the parameters are still as typed and the URL may carry a password that
  // must not reach the repository's settings.
  const UrlCredentials logOn = LogOnOf(user, password, url);
  if (LONG rc = client->SetServerInfo(localPath.c_str(), logOn.url.c_str(), logOn.user.c_str(), logOn.password.c_str());
      rc != 0) {
    WriteOutputMessage(LabelledErrorText(LoadResourceString(u"Failed to set the Git server information. Error code: ", 146),
                                         kGitError, client->GetLastResult()),
                       kOutputProgress);
    state->SetText(u"ServerURL", keptUrl);
    return rc;
  }
  return 0;
}

LONG CHelper::SetServerInfoWithLocalPath(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url,
                                         LPCWSTR localPath) {
  if (!HasContext()) return 1;
  // Checked ahead of the log-on, so a missing path is refused without contacting the server; the
  // path is stored only once the log-on has succeeded.
  if (IsEmpty(localPath)) return 9;
  LONG rc = SetServerInfo(system, user, password, url);
  if (rc == 0)
    if (CState* state = CState::GetInstance()) state->SetText(u"LocalPath", localPath);
  return rc;
}

LONG CHelper::SetServerInfoWithGitUser(LONG system, LPCWSTR user, LPCWSTR password, LPCWSTR url, LPCWSTR localPath,
                                       LPCWSTR author, LPCWSTR email) {
  if (!HasContext()) return 1;
  // These checks come before those of SetServerInfo: an empty local path together with a null user
  // gives 9, not 2.
  if (IsEmpty(localPath)) return 9;
  if (IsEmpty(author)) return 4;
  if (IsEmpty(email)) return 5;
  if (LONG rc = SetServerInfo(system, user, password, url); rc != 0) return rc;
  if (CState* state = CState::GetInstance()) {
    state->SetText(u"LocalPath", localPath);
    state->SetText(u"Author", author);
    state->SetText(u"email", email);
  }
  return 0;
}

HRESULT CHelper::GetContextMenu(IUnknown* item, IUnknown* actions) {
  if (!item || !HasContext() || !GetHostConfig()) return E_FAIL;
  auto ui = CreatePainterUserUI();
  if (!ui) return E_FAIL;
  // A workspace bound to an SCC API provider gets no Git or Subversion menu.
  if (HasSccClient(QueryWorkspace(GetHostConfig()).Get())) return E_FAIL;
  CState* state = CState::GetInstance();
  // Without a state, or with a system that is neither Subversion nor Git, the item gets the menu
  // for a workspace not yet bound.
  switch (state ? state->GetSystemType() : kSystemNone) {
    case kSystemSubversion: return ui->GetSvnMenu(item, actions);
    case kSystemGit: return ui->GetGitMenu(item, actions);
    default: return ui->GetPubWorkspaceMenu(item, actions);
  }
}

void CHelper::ExecuteCommand(IUnknown* view, LONG command) { DispatchSourceControlCommand(command, nullptr, view); }

}  // namespace SourceControlNS
