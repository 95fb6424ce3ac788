// workspace_upload_task.cpp - Add to Source Control.
#include "ISourceControl/Workflow/workspace_upload_task.h"

#include <unordered_map>
#include <unordered_set>

#include "ISourceControl/Workflow/ide_enable_switch.h"
#include "ISourceControl/Workflow/task_common.h"
#include "bridges/ide_queries.h"
#include "bridges/painter_bridge.h"
#include "clients/client_factory.h"
#include "clients/client_interfaces.h"
#include "helper.h"
#include "paths/file_status_tree.h"
#include "paths/paths.h"
#include "settings/credentials.h"
#include "settings/reg_info.h"
#include "source_control.h"
#include "source_control_context.h"
#include "state.h"

namespace SourceControlNS {
namespace {

// Puts the open workspace under SVN or Git control. Execute asks for the system and the login,
// then starts the find step and opens the file dialog while the worker walks the workspace folder
// and hands its files over. After a confirmation the checked paths are copied to m_paths and the
// upload step starts; Execute returns at once, and Run writes the end of the run from the worker.
// A stop during an SVN import is carried in m_uploadStopped, which keeps the failure and
// completion lines from following the cancel line.
constexpr ResourceText kTitle{250, u"Adding to source control"};
constexpr ResourceText kSvnUploading{252, u"SVN client is uploading files. Please wait..."};
constexpr ResourceText kSvnUploaded{253, u"SVN client has uploaded the files successfully."};
constexpr ResourceText kGitUploading{254, u"Git client is uploading files. Please wait..."};
constexpr ResourceText kGitUploaded{255, u"Git client has uploaded the files successfully."};
constexpr ResourceText kNoFileSelected{256, u"No file is selected. Please select at least one."};
constexpr ResourceText kCompleted{257, u"Adding to source control completed."};
constexpr ResourceText kPreparing{159, u"Preparing to add to source control..."};
constexpr ResourceText kAddingFile{200, u"Adding file: %s."};
constexpr ResourceText kServerWriteFailed{125, u"Failed to write to the source control server."};
constexpr ResourceText kUserCancelled{381, u"User has cancelled the operation."};
// The painter's texts.
enum : UINT {
  kLoginCancelled = 145,
  kPainterUserCancelled = 147,
  kUserConfirmed = 148,
  kStartingFind = 149,
  kFindCompleted = 150,
  kUploadSucceeded = 157,
  kUploadFailed = 158,
};
// Milliseconds that a cancelled dialog waits for the find step to stop.
constexpr DWORD kFindCancelWait = 2000;
// Appended directly to the folder, so the folder must not end in a backslash.
constexpr char16_t kAdminFolder[] = u"\\.svn";
// The client library's states of a path that is not under version control and of one scheduled for addition.
constexpr LONG kClientUnversioned = 2;
constexpr LONG kClientAdded = 4;
// The client's answer when the repository folder of the upload already holds files.
constexpr LONG kSvnFolderOccupied = 160042;

}  // namespace

CWorkspaceUploadTask::~CWorkspaceUploadTask() {
  // The worker runs this class's virtual methods and uses its members, so it has to stop before
  // either goes away.
  Cancel(INFINITE);
  Reset();
}

void CWorkspaceUploadTask::Complete() { EndRun(kCompleted); }

LONG CWorkspaceUploadTask::AskSystemType() {
  auto ui = CreatePainterUserUI();
  LONG system = 0, upload = 0;
  // The members are set only after a confirmation; a cancelled question leaves them as they were.
  if (!ui || !ui->SelectSystemType(&system, &upload, m_host)) return kNotConfirmed;
  m_system = system;
  m_uploadLibraries = upload;
  return kConfirmed;
}

// There are more answers than yes and no: Execute writes the cancel line only for kNotConfirmed
// and ends without it for the others. For Git the author and email are left in CState, where
// CreateGitRepository reads them later.
LONG CWorkspaceUploadTask::AskUploadLogin() {
  if (m_system == kSystemSubversion) return AskSvnLogin(HostWorkspaceFile(m_host), m_host);
  std::u16string author, email;
  const LONG answer = ReadGitAuthorInfo(m_host, author, email);
  if (answer != kConfirmed) return answer;
  CState* state = CState::GetInstance();
  state->SetText(u"Type", u"Git");
  state->SetText(u"Author", author);
  state->SetText(u"email", email);
  return kConfirmed;
}

void CWorkspaceUploadTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kTitle);
  m_workspaceFile = HostWorkspaceFile(host);
  if (AskSystemType() != kConfirmed) {
    WriteTaskLine(kUserCancelled);
    return Complete();
  }
  if (m_system != kSystemSubversion && m_system != kSystemGit) return Complete();
  const LONG login = AskUploadLogin();
  if (login == kNotConfirmed) WriteOutputMessageById(kLoginCancelled);
  if (login != kConfirmed) return Complete();
  // The step is not waited for, so the dialog below can open while the folder is still being
  // walked.
  if (!Start(kFindStep, false)) return;
  m_comment.clear();
  const LONG answer = m_system == kSystemSubversion ? ConfirmAddToSourceControl(m_comment, host, &m_taskData)
                                                    : ConfirmAddLocalFolder(m_comment, host, &m_taskData);
  // A stop that came while the dialog was open outweighs its confirmation, and the run ends as
  // cancelled.
  if (answer == kConfirmed && !IsStopRequested()) {
    m_paths.clear();
    // The checked paths are copied out of the dialog's tree before the worker starts, so the
    // upload works on m_paths and not on the tree.
    CollectCheckedPaths(m_paths, static_cast<FileStatusNode*>(m_taskData.GetList()));
    Start(kUploadStep, false);
    // From here on the run belongs to the worker, which also completes and closes it. Ending it
    // here as well would do so twice and could clear members in use.
    return;
  }
  // The find step may still be walking, so it is stopped before the settings are cleared and the
  // run is ended.
  Cancel(kFindCancelWait);
  WriteOutputMessageById(kPainterUserCancelled);
  CState::GetInstance()->ClearSettings();
  Complete();
}

void CWorkspaceUploadTask::Run(LONG step) {
  if (step == kFindStep) FindWorkspaceFiles();
  if (step == kUploadStep) {
    // The task object is reused, so a stop in an earlier run must not silence the end of this one.
    m_uploadStopped = false;
    UploadWorkspace();
    if (m_uploadStopped) {
      // Stopped (the painter closing, the workspace closed): the stop line was written, no completion line.
      CHelper::GetInstance()->SetBusy(0);
    } else {
      Complete();
    }
    Close();
  }
}

const std::vector<std::u16string>& CWorkspaceUploadTask::WalkWorkspaceFolder(bool skipLibraries) {
  // The old walker points to the old collector, so it has to go before the collector is replaced.
  // The returned list lives in the new collector and is valid only until the next walk; it is
  // empty when there is no selection, host or folder.
  m_walker.reset();
  m_collector = std::make_unique<CDirectoryEnumerateCallback>();
  m_walker = std::make_unique<CDirectoryEnumerate>(m_collector.get());
  std::u16string folder = m_selection && m_host ? HostWorkspaceFile(m_host) : std::u16string();
  if (!folder.empty() && ResolveFolderPath(folder)) {
    WriteOutputMessageById(kStartingFind);
    // The root folder is reported ahead of its contents; UploadFiles takes it out of the checked
    // paths again.
    m_collector->OnFile(folder);
    m_walker->SetRoot(folder);
    m_walker->SetSkipLibraries(skipLibraries);
    m_walker->EnumerateSources(folder);
    WriteOutputMessageById(kFindCompleted);
  }
  return m_collector->GetResults();
}

void CWorkspaceUploadTask::FindWorkspaceFiles() {
  const auto& found = WalkWorkspaceFolder(!m_uploadLibraries);
  WriteTaskLine(kPreparing);
  // Turned in place from the workspace file's path into its folder, which goes to the dialog
  // together with the files.
  std::u16string folder = m_workspaceFile;
  ResolveFolderPath(folder);
  HandOver(folder, found);
}

void CWorkspaceUploadTask::OnRunFailed(LONG step) {
  CFileDialogTask::OnRunFailed(step);
  // A failed upload step doesn't reach the end of Run, so the busy mark is cleared here. In the
  // find step Execute is still active and ends the run itself.
  if (step == kUploadStep) CHelper::GetInstance()->SetBusy(0);
}

void CWorkspaceUploadTask::UploadWorkspace() {
  EnableIde(0);
  // The settings are saved only after a successful upload, and the tree is told only when both
  // succeeded.
  if (UploadFiles(m_host, m_comment, m_selection) == 1 && SaveUploadedWorkspaceInfo(m_host, m_selection) == 1)
    CHelper::GetInstance()->NotifyTreeview();
  EnableIde(1);
}

LONG CWorkspaceUploadTask::UploadFiles(IUnknown* host, const std::u16string& comment, IUnknown* selection) {
  WriteOutputMessageById(kUserConfirmed);
  const std::u16string serverUrl = CState::GetInstance()->GetText(u"ServerURL");
  std::u16string workspaceFile, folder, name;
  // The file's path is assigned within the condition. Without a selection, host or workspace file,
  // both it and the folder stay empty.
  if (selection && host && !(workspaceFile = HostWorkspaceFile(host)).empty()) {
    folder = workspaceFile;
    ResolveFolderPath(folder);
  }
  name = GetFileBaseName(workspaceFile);
  // A copy, because the list is changed below while m_paths keeps what the user checked.
  std::vector<std::u16string> paths = m_paths;
  CHelper* helper = CHelper::GetInstance();
  // An empty choice gets its own line and is not marked as a failure. The check also has to come
  // before front() is used.
  if (paths.empty()) {
    WriteTaskLine(kNoFileSelected, kOutputEnd);
    ReleaseWorkspaceClients(helper);
    return 0;
  }
  CanonicalizePathList(paths);
  // Only the first entry is compared, so this relies on the list being ordered with the folder
  // ahead of what lies below it. When only the folder was checked, the list is empty afterwards.
  if (paths.front() == folder) std::erase(paths, folder);
  LONG uploaded = 0;
  const LONG system = CState::GetInstance()->GetSystemType();
  if (system == kSystemSubversion) uploaded = ImportSvnWorkspace(serverUrl, name, folder, paths, comment);
  if (system == kSystemGit) uploaded = CreateGitRepository(serverUrl, folder, name, paths, comment);
  if (uploaded) return 1;
  ReleaseWorkspaceClients(helper);
  // A stopped import has already written the cancel line, and a stop by the user is not a failure.
  if (!m_uploadStopped) {
    MarkTaskFailure();
    WriteOutputMessageById(kUploadFailed);
  }
  return 0;
}

LONG CWorkspaceUploadTask::ImportSvnWorkspace(const std::u16string& url, const std::u16string& name,
                                              const std::u16string& folder, const std::vector<std::u16string>& paths,
                                              const std::u16string& comment) {
  CHelper* helper = CHelper::GetInstance();
  bool made = false;
  auto client = helper->StoredOrNewClient<ISvnClient>(kSvnClientName, &CreateSvnClient, &made);
  // A status converter belongs to one system, so a newly made client brings its own. The helper is
  // handed the raw pointer after release().
  if (made) helper->SetObject(kStatusConverterName, CreateSvnStatusConverter().release());
  if (!client) return 0;
  WriteTaskLine(kSvnUploading);
  // Must be asked before the import, which can create this folder itself. Afterwards a working
  // copy of the user's couldn't be told from the import's own.
  const bool hadWorkingCopy = IsExistingFolder(folder + kAdminFolder);
  LONG imported = 0;
  {
    // The scope covers the import alone. It ends before TakeBackStoppedImport uses the same
    // client, so the stop that ended the import is not tied to the clean-up calls.
    SvnStopScope stoppable(*client, *this);
    imported = client->Import(url.c_str(), folder.c_str(), name.c_str(), paths, comment.c_str(),
                              reinterpret_cast<void*>(&OnSvnUploadNotify), this);
  }
  if (imported != 0) {
    // A stopped import also returns non-zero, so the stop is checked before the client's error is
    // looked at.
    if (IsStopRequested()) {
      // The line goes out at once; taking back what the import did follows.
      m_uploadStopped = true;
      WriteTaskLine(kUserCancelled);
      TakeBackStoppedImport(*client, folder, paths, hadWorkingCopy);
    } else if (client->GetLastResult() == kSvnFolderOccupied) {
      // The refusal names the folder: the client's own text speaks of a newer version.
      MarkTaskFailure();
      WriteOutputMessage(url + u"/" + name + u" already holds files.", kOutputProgress);
    } else {
      WriteSvnErrorLine(*client);
    }
    return 0;
  }
  // The workspace lies in a folder of its own name below the given address: server/repo and shop
  // give server/repo/shop. This full address goes into both the state and the stored record.
  const std::u16string serverUrl = url + u"/" + name;
  CState* state = CState::GetInstance();
  state->SetText(u"ServerURL", serverUrl);
  state->SetText(u"LocalPath", folder);
  USER_INFO_LIST records{};
  LoadUserInfo(records);
  if (auto* svn = static_cast<SVN_USER_INFO*>(FindObjectById(kSystemSubversion, records))) {
    SetUserInfoField(svn->fields[SVN_USER_INFO::kServerUrl], serverUrl);
    SaveSvnUserInfo(*svn);
  }
  // The list is released by hand, so no return may be added between loading it and this line.
  ReleaseObjectArray(records);
  helper->SetObject(kStatusConverterName, CreateSvnStatusConverter().release());
  WriteTaskLine(kSvnUploaded);
  return 1;
}

void CWorkspaceUploadTask::TakeBackStoppedImport(ISvnClient& client, const std::u16string& folder,
                                                 const std::vector<std::u16string>& paths, bool hadWorkingCopy) {
  const std::u16string admin = folder + kAdminFolder;
  // With an empty folder the path would be \.svn at the root of the current drive, so nothing is
  // touched in that case.
  if (folder.empty() || !IsExistingFolder(admin)) return;
  if (hadWorkingCopy) {
    // Only what stands scheduled for addition is taken back (a revert of it keeps the file on disk): the
    // working copy may hold the user's own changes to other files. A folder scheduled as a whole is taken back
    // in one call with everything below it, and below an unversioned folder nothing is scheduled.
    std::unordered_map<std::u16string, LONG> states;
    // Each path is asked for once, since files in one folder share their parents. A failed query
    // counts as 0, which is neither added nor unversioned, so such a path is never reverted.
    const auto stateOf = [&](const std::u16string& path) {
      auto [at, fresh] = states.try_emplace(path, 0);
      if (fresh && client.GetWcStatus(path.c_str(), &at->second) != 0) at->second = 0;
      return at->second;
    };
    std::unordered_set<std::u16string> chosen;
    std::vector<std::u16string> targets;
    // With D:\ws\new added, D:\ws\new\sub\a.txt and D:\ws\new\b.txt both lead to D:\ws\new, which
    // is reverted once. If D:\ws\new is unversioned, neither file gives a target.
    for (const auto& path : paths) {
      // The separator check keeps out neighbours with the same beginning: D:\ws2\a.txt starts with
      // D:\ws but has a 2 where the backslash must be. The length check comes first, so that index
      // exists.
      if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0 ||
          path[folder.size()] != u'\\')
        continue;
      // On the way down: the outermost added folder, else the path itself when it is added.
      std::u16string target;
      bool below = false;
      for (size_t at = path.find(u'\\', folder.size() + 1); at != std::u16string::npos;
           at = path.find(u'\\', at + 1)) {
        const LONG state = stateOf(path.substr(0, at));
        if (state == kClientAdded) target = path.substr(0, at);
        below = state == kClientAdded || state == kClientUnversioned;
        if (below) break;
      }
      // The path itself is asked for only when no parent has settled the matter.
      if (!below && stateOf(path) == kClientAdded) target = path;
      if (!target.empty() && chosen.insert(target).second) targets.push_back(target);
    }
    client.RevertPaths(targets, nullptr, nullptr);
    return;
  }
  // The working copy is the import's own and holds nothing committed from here: its administrative folder is
  // all there is to take away.
  std::u16string from = admin;
  // SHFileOperation reads a list of names that ends in two null characters. This one and the
  // string's own terminator make up the pair; without it the call would read on past the name.
  from.push_back(u'\0');
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  // The delete asks nothing and shows neither progress nor errors. Without FOF_ALLOWUNDO the
  // folder isn't sent to the recycle bin.
  operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  SHFileOperationW(&operation);
}

LONG CWorkspaceUploadTask::CreateGitRepository(const std::u16string& url, const std::u16string& folder,
                                               const std::u16string& name, const std::vector<std::u16string>& paths,
                                               const std::u16string& comment) {
  CHelper* helper = CHelper::GetInstance();
  bool made = false;
  auto client = helper->StoredOrNewClient<IGitClient>(kGitClientName, &CreateGitClient, &made);
  if (made) helper->SetObject(kStatusConverterName, CreateGitStatusConverter().release());
  if (!client) return 0;
  CState* state = CState::GetInstance();
  const std::u16string author = state->GetText(u"Author"), email = state->GetText(u"email");
  WriteTaskLine(kGitUploading);
  // Any result but 0 is a failure. Unlike the SVN import, a stop is not told apart here, so it
  // ends with the client's error line and the failure text.
  if (client->CreateLocalRepository(folder.c_str(), url.c_str(), name.c_str(), paths, comment.c_str(), author.c_str(),
                                    email.c_str(), reinterpret_cast<void*>(&OnGitAddProgress), this) != 0) {
    WriteGitErrorLine(*client);
    return 0;
  }
  // Written only after success, so a failed upload doesn't change the local path in the state.
  state->SetText(u"LocalPath", folder);
  helper->SetObject(kStatusConverterName, CreateGitStatusConverter().release());
  WriteTaskLine(kGitUploaded);
  return 1;
}

LONG CWorkspaceUploadTask::SaveUploadedWorkspaceInfo(IUnknown* host, IUnknown* selection) {
  CHelper* helper = CHelper::GetInstance();
  const std::u16string workspaceFile = selection && host ? HostWorkspaceFile(host) : std::u16string();
  if (!workspaceFile.empty()) {
    auto info = helper->GetObjectAs<ISourceControlRegInfo>(kRegInfoName);
    // Save reports success with 0. A missing workspace file, a missing settings object and a
    // failed save all end in the same failure line below, although the files have been uploaded by
    // then.
    if (info && info->Save(workspaceFile) == 0) {
      WriteOutputMessageById(kUploadSucceeded);
      return 1;
    }
  }
  WriteTaskFailure(kServerWriteFailed);
  ReleaseWorkspaceClients(helper);
  return 0;
}

void CWorkspaceUploadTask::OnSvnUploadNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t*,
                                             int32_t, const char16_t*, void*) {
  ReportSvnNotification(path, action, kind, false);
}

int CWorkspaceUploadTask::OnGitAddProgress(const char* path, void*) {
  // The path arrives as UTF-8 and may be null, which is shown as an empty name.
  std::u16string line = text::Format(TaskText(kAddingFile).c_str(), text::FromUtf8(path ? path : "").c_str());
  // The line is cut to 2047 characters, so a very long path loses its end.
  WriteOutputMessage(line.substr(0, 2047), kOutputProgress);
  return 0;
}

}  // namespace SourceControlNS
