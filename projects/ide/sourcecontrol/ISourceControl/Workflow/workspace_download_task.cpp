// workspace_download_task.cpp - Connect to Workspace.
#include "ISourceControl/Workflow/workspace_download_task.h"

#include <module_export.h>
#include <qxsys190/ide_messages.h>

#include "ISourceControl/Workflow/ide_enable_switch.h"
#include "ISourceControl/Workflow/task_common.h"
#include "bridges/ide_queries.h"
#include "bridges/library_binding.h"
#include "bridges/painter_bridge.h"
#include "clients/client_interfaces.h"
#include "helper.h"
#include "paths/paths.h"
#include "settings/credentials.h"
#include "settings/reg_info.h"
#include "source_control.h"
#include "source_control_context.h"
#include "state.h"

namespace SourceControlNS {
namespace {

// Fetches a workspace from an SVN or Git repository and opens it in the IDE. Execute asks for the
// login, locks the IDE and starts the download step; the worker checks out or clones with the
// address and folder kept in CState and leaves its outcome in m_result and the file it found in
// m_workspaceFile. Only when that outcome is 1 does Execute go on to write the source control
// settings and open the workspace. The order matters, since both later steps work on
// m_workspaceFile.
constexpr ResourceText kTitle{280, u"Connecting to workspace"};
constexpr ResourceText kNoRegInfo{281, u"Failed to find the source control info in registry."};
constexpr ResourceText kSvnDownloading{282, u"SVN client is downloading files. Please wait..."};
constexpr ResourceText kSvnFailed{283, u"SVN fails to connect to workspace."};
constexpr ResourceText kGitDownloading{284, u"Git client is downloading files. Please wait..."};
constexpr ResourceText kGitFailed{285, u"Git fails to connect to workspace."};
constexpr ResourceText kWritingInfo{286, u"Writing source control information..."};
constexpr ResourceText kOpening{287, u"Opening workspace..."};
constexpr ResourceText kDownloadingFiles{288, u"Downloading files: "};
constexpr ResourceText kCompleted{289, u"Connecting to workspace completed."};
constexpr ResourceText kReceivedObjects{126, u"received objects: "};
constexpr ResourceText kTotalObjects{127, u"total objects: "};
constexpr ResourceText kServerWriteFailed{125, u"Failed to write to the source control server."};
constexpr ResourceText kUserCancelled{381, u"User has cancelled the operation."};
// The painter's texts.
enum : UINT {
  kLoginCancelled = 145,
  kLoginSucceeded = 146,
  kStartingDownload = 159,
  kDownloadSucceeded = 162,
  kNoWorkspaceFile = 164,
  kOpenSucceeded = 165,
  kOpenFailed = 170,
};


// The clone's progress reaches the task through this: the client library hands the client, not the task.
std::atomic<CWorkspaceDownloadTask*> g_cloningTask{nullptr};

// Holds the stored user records for one scope and releases them at its end. A pointer from Of
// belongs to the list and must not outlive this object; it is null when there is no record of that
// kind.
class UserRecords {
 public:
  UserRecords() { LoadUserInfo(m_list); }
  ~UserRecords() { ReleaseObjectArray(m_list); }
  // A copy would release the same records a second time.
  UserRecords(const UserRecords&) = delete;
  UserRecords& operator=(const UserRecords&) = delete;
  USER_INFO* Of(LONG kind) const { return FindObjectById(kind, m_list); }

 private:
  USER_INFO_LIST m_list{};
};

}  // namespace

CWorkspaceDownloadTask::~CWorkspaceDownloadTask() {
  // The worker uses this object's members, so it must be stopped before they are destroyed.
  Cancel(INFINITE);
  Reset();
}

void CWorkspaceDownloadTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kTitle);
  CHelper* helper = CHelper::GetInstance();
  // The task can run again, so the last run's 1 must go: if the download step never starts, the 0
  // keeps the old workspace file from being opened.
  m_result = 0;
  if (AskConnectWorkspace(host) != kConfirmed) {
    WriteOutputMessageById(kLoginCancelled);
    WriteTaskLine(kUserCancelled);
  } else {
    EnableIde(0);
    Start(kDownloadStep, true);
    // m_result is read right after Start, so this relies on the download step being over when
    // Start returns.
    if (m_result == 1 && WriteSourceControlInfo() == 1) OpenDownloadedWorkspace(host);
    // Takes back the 1 that OpenDownloadedWorkspace sets before opening; after a failed download
    // it is simply set to 0 again.
    helper->SetSourceControlParam(0);
    EnableIde(1);
  }
  EndRun(kCompleted);
  Close();
}

void CWorkspaceDownloadTask::Run(LONG step) {
  if (step == kDownloadStep) m_result = DownloadWorkspace();
}

// For folder D:\ws and name shop it first tries D:\ws\shop.qxw. Otherwise m_workspaceFile goes
// into the search as the folder and is used afterwards as the file found, so its value counts only
// after true.
bool CWorkspaceDownloadTask::FindWorkspaceFile(const std::u16string& folder, const std::u16string& name) {
  m_workspaceFile = folder + u"\\" + name + u".qxw";
  if (PathExists(m_workspaceFile)) return true;
  m_workspaceFile = folder;
  return FindEntryBySuffix(m_workspaceFile, u".qxw") != 0;
}

LONG CWorkspaceDownloadTask::DownloadWorkspace() {
  WriteOutputMessageById(kLoginSucceeded);
  m_workspaceFile.clear();
  WriteOutputMessageById(kStartingDownload);
  UserRecords records;
  CState* state = CState::GetInstance();
  const std::u16string localPath = state->GetText(u"LocalPath");
  const std::u16string serverUrl = state->GetText(u"ServerURL");
  const LONG system = state->GetSystemType();
  LONG result = 0;
  if (system == kSystemSubversion) result = CheckoutSvnWorkspace(serverUrl, localPath, this);
  if (system == kSystemGit) result = CloneGitWorkspace(serverUrl, localPath, this);
  // A failed download, a missing client and a system that is neither SVN nor Git all end here,
  // before any search for a workspace file.
  if (result == 0) return 0;
  std::u16string name;
  // The system number is also the record's id, and that is what makes the matching cast below
  // valid. Without a record the name stays empty and the search by suffix has to find the file.
  if (USER_INFO* record = records.Of(system)) {
    name = system == kSystemGit ? static_cast<GIT_USER_INFO*>(record)->fields[GIT_USER_INFO::kRepository]
                                : static_cast<SVN_USER_INFO*>(record)->fields[SVN_USER_INFO::kRepository];
  }
  if (!FindWorkspaceFile(localPath, name)) {
    // A repository without a workspace file counts as a failed download, so Execute neither writes
    // settings nor opens anything.
    result = 0;
    ReleaseWorkspaceClients(CHelper::GetInstance());
    MarkTaskFailure();
    WriteOutputMessageById(kNoWorkspaceFile);
  }
  return result;
}

LONG CWorkspaceDownloadTask::CheckoutSvnWorkspace(const std::u16string& url, const std::u16string& folder,
                                                  CWorkspaceDownloadTask* task) {
  auto client = CHelper::GetInstance()->GetObjectAs<ISvnClient>(kSvnClientName);
  if (!client) return 0;
  WriteTaskLine(kSvnDownloading);
  // The callback goes through a void pointer, so the compiler can't check it: a change to the
  // parameters of OnSvnCheckoutNotify has to match what the client calls. Any result but 0 is a
  // failure.
  if (client->CheckOut(url.c_str(), folder.c_str(), reinterpret_cast<void*>(&OnSvnCheckoutNotify), task) != 0) {
    WriteSvnErrorLine(*client);
    WriteTaskFailure(kSvnFailed);
    return 0;
  }
  UserRecords records;
  std::u16string serverUrl = CState::GetInstance()->GetText(u"ServerURL");
  // The record keeps the address without its last part: server/repo/shop is stored as server/repo.
  // An address without a slash leaves the record unchanged.
  const size_t slash = serverUrl.rfind(u'/');
  if (slash != std::u16string::npos) {
    if (auto* svn = static_cast<SVN_USER_INFO*>(records.Of(kSystemSubversion))) {
      SetUserInfoField(svn->fields[SVN_USER_INFO::kUrl], serverUrl.substr(0, slash));
      SaveSvnUserInfo(*svn);
    }
  }
  WriteOutputMessageById(kDownloadSucceeded);
  return 1;
}

LONG CWorkspaceDownloadTask::CloneGitWorkspace(const std::u16string& url, const std::u16string& folder,
                                               CWorkspaceDownloadTask* task) {
  auto client = CHelper::GetInstance()->GetObjectAs<IGitClient>(kGitClientName);
  if (!client) return 0;
  WriteTaskLine(kGitDownloading);
  // Set before the clone, because progress can arrive while Clone is still running, and cleared
  // right after it on success and failure alike, so no late call finds an old task. There is one
  // pointer for the whole process, so only one clone can use it at a time.
  g_cloningTask = task;
  const LONG cloned = client->Clone(url.c_str(), folder.c_str(), reinterpret_cast<void*>(&OnGitCloneProgress), task);
  g_cloningTask = nullptr;
  if (cloned != 0) {
    WriteGitErrorLine(*client);
    WriteTaskFailure(kGitFailed);
    return 0;
  }
  SaveGitSignature();
  WriteOutputMessageById(kDownloadSucceeded);
  return 1;
}

void CWorkspaceDownloadTask::SaveGitSignature() {
  auto client = CHelper::GetInstance()->GetObjectAs<IGitClient>(kGitClientName);
  if (!client) return;
  CState* state = CState::GetInstance();
  // The temporary strings live until the call has returned, which is long enough for the pointers
  // passed here.
  client->SaveSignatureConfig(state->GetText(u"Author").c_str(), state->GetText(u"email").c_str());
}

void CWorkspaceDownloadTask::OnSvnCheckoutNotify(const char16_t* path, uint32_t, int32_t, const char16_t*, int32_t,
                                                 const char16_t*, void*) {
  // A string can't be built from a null pointer, so a notification without a path writes the bare
  // text.
  WriteTaskLine(kDownloadingFiles, path ? std::u16string(path) : std::u16string());
}

// Non-zero stops the clone: only once the run was cancelled.
int CWorkspaceDownloadTask::OnGitCloneProgress(int received, int total, void*) {
  std::u16string title = TaskText(kTitle), got = TaskText(kReceivedObjects), all = TaskText(kTotalObjects);
  // With the English texts, 10 of 200 objects give "Connecting to workspace received objects: 10,
  // total objects: 200."
  std::u16string text = text::Format(u"%s %s%d, %s%d.", title.c_str(), got.c_str(), received, all.c_str(), total);
  // The line is cut to 259 characters.
  WriteOutputMessage(text.substr(0, 259), kOutputProgress);
  CWorkspaceDownloadTask* task = g_cloningTask.load();
  // Without a current task the answer is 0 and the clone goes on.
  return task && task->IsStopRequested() ? 1 : 0;
}

LONG CWorkspaceDownloadTask::WriteSourceControlInfo() {
  auto info = CHelper::GetInstance()->GetObjectAs<ISourceControlRegInfo>(kRegInfoName);
  if (!info) {
    WriteTaskFailure(kNoRegInfo);
    return 0;
  }
  WriteTaskLine(kWritingInfo);
  // The entry for this file is removed first, so Save starts afresh. The results aren't looked at
  // here; the Save that decides over success follows in OpenDownloadedWorkspace.
  info->Remove(m_workspaceFile);
  info->Save(m_workspaceFile);
  return 1;
}

LONG CWorkspaceDownloadTask::OpenDownloadedWorkspace(IUnknown* host) {
  WriteTaskLine(kOpening);
  CHelper* helper = CHelper::GetInstance();
  // Both functions fetched below live in this library, so it has to stay loaded until the last
  // call at the end of the method.
  ScopedLibrary system(SystemLibraryName());
  if (!system.Get()) {
    MarkTaskFailure();
    WriteOutputMessageById(kOpenFailed);
    return 0;
  }
  // A system library without the output switch leaves the output as it is.
  auto setAutoClear = QX_EXPORT(system.Get(), QX_SourceControl_SetAutoClearOutput);
  const LONG previous = setAutoClear ? setAutoClear(0) : S_OK;
  LONG result = 0;
  if (auto open = QX_EXPORT(system.Get(), QX_OpenWorkspace_SrcCtrl)) {
    // Set before the open call so that it holds while the workspace is being opened; Execute sets
    // it back to 0.
    helper->SetSourceControlParam(1);
    if (IdeContextRef context = QueryIdeItemInterface(host)) {
      // Here a non-zero result is success, while the Save below reports success with 0.
      const LONG opened = open(context.Get(), m_workspaceFile.c_str());
      if (!opened) {
        MarkTaskFailure();
        WriteOutputMessageById(kOpenFailed);
        ReleaseWorkspaceClients(helper);
      } else {
        WriteOutputMessageById(kOpenSucceeded);
        auto info = helper->GetObjectAs<ISourceControlRegInfo>(kRegInfoName);
        if (info && info->Save(m_workspaceFile) == 0) {
          result = 1;
        } else {
          WriteTaskFailure(kServerWriteFailed);
          ReleaseWorkspaceClients(helper);
        }
      }
    }
  }
  // The switch is turned on again only when the first call answered E_FAIL, which is taken to mean
  // that it was on before. Any other answer leaves it off.
  if (setAutoClear && previous == E_FAIL) setAutoClear(1);
  return result;
}

}  // namespace SourceControlNS
