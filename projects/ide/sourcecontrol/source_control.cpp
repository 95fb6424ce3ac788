// source_control.cpp - the engine's source-control facade.
#include "source_control.h"

#include <memory>
#include <mutex>
#include <string_view>

#include "clients/client_factory.h"
#include "config.h"
#include "output/error_texts.h"
#include "output/file_log.h"
#include "helper.h"
#include "bridges/ide_queries.h"
#include "output/output.h"
#include "paths/paths.h"
#include "settings/reg_info.h"
#include "output/resource_strings.h"
#include "settings/credentials.h"
#include "settings/settings.h"
#include "single_instance.h"
#include "state.h"
#include "ISourceControl/Workflow/task_dispatch.h"

namespace SourceControlNS {
namespace {

constexpr DWORD kCancelWait = 50;

void ReportOpenFailure(UINT incompatibleId, const char16_t* incompatibleDefault, LONG incompatibleCode,
                       UINT failedId, const char16_t* failedDefault, LONG errorKind, LONG code, LONG lastResult,
                       const std::u16string& folder) {
  if (code == incompatibleCode) {
    WriteOutputMessage(LoadResourceString(incompatibleDefault, incompatibleId) + folder, kOutputProgress);
    return;
  }
  WriteOutputMessage(LabelledErrorText(LoadResourceString(failedDefault, failedId), errorKind, lastResult),
                     kOutputProgress);
}

// url is the server URL or lies below it, by whole path parts.
bool UrlIsAtOrBelow(std::u16string_view server, std::u16string_view url) {
  while (server.ends_with(u'/')) server.remove_suffix(1);
  if (server.empty() || !url.starts_with(server)) return false;
  return url.size() == server.size() || url[server.size()] == u'/';
}

// The user the workspace logged on with and, when the protected record holds this server's log-on of that
// user, its password. A record of another user or server gives no password.
void FindKeptSvnLogOn(const std::u16string& url, const std::u16string& workspaceUser, std::u16string& user,
                      std::u16string& password) {
  user = workspaceUser;
  password.clear();
  auto record = std::make_unique<SVN_USER_INFO>();
  LoadSvnUserInfo(*record);
  const std::u16string keptUser = record->fields[SVN_USER_INFO::kUserName];
  const bool forServer = UrlIsAtOrBelow(record->fields[SVN_USER_INFO::kServerUrl], url) ||
                         UrlIsAtOrBelow(record->fields[SVN_USER_INFO::kUrl], url);
  if (forServer && !keptUser.empty() && (user.empty() || user == keptUser)) {
    user = keptUser;
    password = record->fields[SVN_USER_INFO::kPassword];
  }
}

// 0 when the working copy was opened.
LONG SetUpSubversion(CHelper* helper, CState* state, const std::u16string& folder) {
  auto client = helper->StoredOrNewClient<ISvnClient>(kSvnClientName, &CreateSvnClient);
  if (!client) return -1;
  LONG rc = client->OpenWorkingCopy(folder.c_str());
  if (rc != 0) {
    ReportOpenFailure(147, u"Cannot open the working copy due to SVN version incompatibility: ", 18, 148,
                      u"Failed to open the project. Error code: ", kSvnError, rc, client->GetLastResult(), folder);
    return -1;
  }
  helper->SetObject(kStatusConverterName, CreateSvnStatusConverter().release());
  const std::u16string localPath = state->GetText(u"LocalPath");
  std::u16string url, user, password;
  if (client->GetServerInfo(localPath.c_str(), url, user, password)) {
    state->SetText(u"ServerURL", url);
    // A new run's client knows no one yet: the log-on kept from an earlier run serves it.
    if (user.empty()) FindKeptSvnLogOn(url, state->GetText(u"Name"), user, password);
    // Without a password only a repository reached through the file system takes the user: a server would be
    // offered an empty password for the working copy instead of what a later log-on gives.
    if (!user.empty() && (!password.empty() || StartsWithNoCase(url, u"file:")))
      client->SetServerInfo(localPath.c_str(), url.c_str(), user.c_str(), password.c_str());
    state->SetText(u"Name", user);
    state->SetText(u"Password", password);
  }
  return 0;
}

// 0 when the repository was opened. The converter is stored whatever happens.
LONG SetUpGit(CHelper* helper, CState* state, const std::u16string& folder) {
  LONG result = -1;
  if (auto client = helper->StoredOrNewClient<IGitClient>(kGitClientName, &CreateGitClient)) {
    LONG rc = client->ReopenRepository(folder.c_str());
    if (rc != 0) {
      ReportOpenFailure(149, u"Cannot open the working copy due to Git version incompatibility: ", 19, 150,
                        u"Failed to open the project. Error code: ", kGitError, rc, client->GetLastResult(), folder);
    } else {
      std::u16string url, user, password;
      if (client->GetServerInfo(url, user, password)) {
        state->SetText(u"ServerURL", url);
        state->SetText(u"Name", user);
        state->SetText(u"Password", password);
      }
      std::u16string author, email;
      if (client->GetSignatureConfig(author, email) == 0) {
        state->SetText(u"Author", author);
        state->SetText(u"email", email);
      }
      result = 0;
    }
  }
  helper->SetObject(kStatusConverterName, CreateGitStatusConverter().release());
  return result;
}

// A working copy checked out by another tool carries no settings of the workspace: say so, or every command
// would seem to run on it.
void ReportUnconnectedWorkingCopy(std::u16string folder) {
  if (!ResolveFolderPath(folder)) return;
  const char16_t* system = nullptr;
  if (IsExistingFolder(folder + u"\\.svn"))
    system = u"Subversion";
  else if (IsExistingFolder(folder + u"\\.git"))
    system = u"Git";
  if (!system) return;
  WriteOutputMessage(folder + u" is a " + system +
                         u" working copy that is not connected to the workspace: connect it with Connect to Workspace.",
                     kOutputProgress);
}

// Applies "AppenOverWrite" to the activity log: a workspace set up again always appends.
void PrepareActivityLog(bool sameWorkspace) {
  CConfig config;
  if (!config.GetLogAllActivity()) return;
  WCHAR path[MAX_PATH] = {};
  LONG mode = kLogAppend;
  if (config.GetProperty(kSettingLogFilePath, kKindText, path, MAX_PATH) != 0 ||
      config.GetProperty(kSettingAppendOverwrite, kKindInteger, &mode, sizeof(mode)) != 0)
    return;
  CFileLog log(path, sameWorkspace ? kLogAppend : mode);
}

}  // namespace

CSourceControl* CSourceControl::GetInstance() { return SingleInstance<CSourceControl>::Get(); }

void CSourceControl::Release() {
  SingleInstance<CSourceControl>::Forget(this);
  delete this;
}

LONG CSourceControl::Open(IUnknown* workspace) {
  if (!workspace) return 1;
  std::u16string path;
  if (!GetObjectText(workspace, path)) return -1;
  CHelper* helper = CHelper::GetInstance();
  if (!helper) return -1;
  LONG result = SetUpWorkspace(workspace, path == helper->GetWorkspacePath());
  helper->SetWorkspacePath(path);
  return result;
}

LONG CSourceControl::Close(IUnknown* workspace) {
  CHelper* helper = CHelper::InitialisedInstance();
  if (!helper) return 1;
  if (!workspace) return -1;
  // A running task gets to stop before its clients go; one that does not keeps them alive itself.
  CancelAllSourceControlTasks(kCancelWait);
  ReleaseWorkspaceClients(helper);
  helper->SetWorkspacePath(u"");
  return 0;
}

LONG CSourceControl::SetSystemType(LPCWSTR systemType) {
  CHelper* helper = CHelper::InitialisedInstance();
  if (!helper || !helper->GetHostConfig()) return 1;
  if (!systemType) return -1;
  auto regInfo = helper->GetObjectAs<ISourceControlRegInfo>(kRegInfoName);
  if (!regInfo) return -1;
  const std::u16string_view type = systemType;
  if (type == kTypeGit || type == kTypeSubversion) return -1;
  // Any other system detaches the workspace from source control.
  ComRef<IQX_IdeWorkspace> workspace = QueryWorkspace(helper->GetHostConfig());
  std::u16string path;
  if (!workspace || !GetObjectText(workspace.Get(), path)) return -1;
  regInfo->RemoveCurrentKey(path);
  Close(workspace.Get());
  return 0;
}

LONG CSourceControl::ExecuteCommand(IUnknown* items, IUnknown* view, LONG command) {
  if (!CHelper::InitialisedInstance()) return 1;
  DispatchSourceControlCommand(command, items, view);
  return 0;
}

void CSourceControl::CancelAllTasks() { CancelAllSourceControlTasks(kCancelWait); }

LONG CSourceControl::SetUpWorkspace(IUnknown* workspace, bool sameWorkspace) {
  CHelper* helper = CHelper::InitialisedInstance();
  if (!helper) return 1;
  std::u16string path;
  if (!workspace || !GetObjectText(workspace, path)) return -1;
  auto regInfo = helper->GetObjectAs<ISourceControlRegInfo>(kRegInfoName);
  if (!regInfo) return -1;
  if (regInfo->Load(path) != 0) {
    ReportUnconnectedWorkingCopy(path);
    return -1;
  }
  CState* state = CState::GetInstance();
  if (!state) return -1;

  std::u16string folder = path;
  const bool resolved = ResolveFolderPath(folder) != 0;
  if (resolved && state->GetText(u"LocalPath").empty()) state->SetText(u"LocalPath", folder);

  LONG result = -1;
  switch (state->GetSystemType()) {
    case kSystemSubversion: result = SetUpSubversion(helper, state, folder); break;
    case kSystemGit: result = SetUpGit(helper, state, folder); break;
    default: return -1;
  }
  if (result == 0 && state->IsActive()) PrepareActivityLog(sameWorkspace);
  return result;
}

void ReleaseWorkspaceClients(CHelper* helper) {
  CState* state = CState::GetInstance();
  if (!helper || !state) return;
  switch (state->GetSystemType()) {
    case kSystemGit: {
      // A task that did not stop in time still holds the client; it closes the repository as it goes.
      std::shared_ptr<INamedObject> client = helper->TakeObject(kGitClientName);
      if (auto* git = dynamic_cast<IGitClient*>(client.get()); git && client.use_count() == 1) git->CloseRepository();
      helper->SetObject(kStatusConverterName, nullptr);
      break;
    }
    case kSystemSubversion:
      helper->SetObject(kSvnClientName, nullptr);
      helper->SetObject(kStatusConverterName, nullptr);
      break;
    default: break;
  }
  state->ClearSettings();
}

}  // namespace SourceControlNS
