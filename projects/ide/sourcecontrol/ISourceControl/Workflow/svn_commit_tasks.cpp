// svn_commit_tasks.cpp - SVN Commit and Upload QXL.
#include "ISourceControl/Workflow/svn_commit_tasks.h"

#include "ISourceControl/Workflow/task_common.h"
#include "bridges/ide_queries.h"
#include "bridges/painter_bridge.h"
#include "clients/status_converters.h"
#include "compiler.h"
#include "helper.h"
#include "paths/object_sources.h"
#include "paths/paths.h"
#include "source_control_context.h"
#include "state.h"

namespace SourceControlNS {
namespace {

// Finds changed files on a worker while the commit dialog is open, then adds and commits the
// checked ones in a second worker step. Execute checks the client and the log-on, starts Collect
// without waiting and opens the dialog, and Collect passes its file tree on through HandOver. On
// confirmation the checked paths go to m_chosen and the commit step starts; from then on
// AddAndCommit on the worker ends the run, not Execute. Both tasks share AddAndCommit and supply
// their own way to collect, to prepare a chosen path and to complete.
constexpr ResourceText kFindingFiles{139, u"SVN client is finding files. Please wait..."};
constexpr ResourceText kFilesFound{166, u"SVN client has finished finding files. %d file(s) found."};
constexpr ResourceText kCommitTitle{440, u"SVN commit"};
constexpr ResourceText kAddingFiles{441, u"SVN client is adding files. Please wait..."};
constexpr ResourceText kAddFailed{442, u"Failed to do SVN add."};
constexpr ResourceText kCommittingFiles{443, u"SVN client is committing files. Please wait..."};
constexpr ResourceText kCommitSucceeded{444, u"SVN commit success."};
constexpr ResourceText kCommitFailed{445, u"Failed to do SVN commit."};
constexpr ResourceText kCommitCompleted{446, u"SVN commit completed."};
constexpr ResourceText kUserCancelled{381, u"User has cancelled the operation."};
constexpr ResourceText kUploadTitle{160, u"Upload QXL"};
constexpr ResourceText kUploadCompleted{171, u"Upload QXL completed."};
// The first wait in Cancel, which then adds up to ten rounds of 200 ms: about 4 seconds in all for
// a collecting worker that does not stop.
constexpr DWORD kCollectCancelWait = 2000;
// These two are bits of one value: a file that is both lockable and locked here has 3.
constexpr LONG kLockableFlag = 2;
constexpr LONG kLockedHereFlag = 1;

}  // namespace

// ---- Shared ----

void CSvnCommitTaskBase::Reset() {
  CFileDialogTask::Reset();
  m_svnClient.reset();
}

void CSvnCommitTaskBase::Run(LONG step) {
  if (step == kCollectStep) Collect();
  if (step == kCommitStep) AddAndCommit();
}

void CSvnCommitTaskBase::OnRunFailed(LONG step) {
  CFileDialogTask::OnRunFailed(step);
  if (step == kCommitStep) CHelper::GetInstance()->SetBusy(0);
}

// Handed to the client as a void pointer, so the compiler cannot check this signature against the
// one the client calls; the two must change together.
void CSvnCommitTaskBase::OnSvnNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t*, int32_t,
                                     const char16_t*, void*) {
  ReportSvnNotification(path, action, kind, false);
}

void CSvnCommitTaskBase::ReadWorkspaceFolder() {
  m_workspaceFolder.clear();
  if (!m_selection || !m_host) return;
  std::u16string path = HostWorkspaceFile(m_host);
  if (path.empty()) return;
  // The host may name a workspace file; its parent folder is then used. The member stays empty
  // when the host gives no path.
  if (!IsExistingFolder(path)) path = GetParentPath(path);
  m_workspaceFolder = path;
}

void CSvnCommitTaskBase::HandOverFound(FileStatusNode* tree, size_t found) {
  WriteFoundLine(kFilesFound, found);
  HandOver(tree);
}

void CSvnCommitTaskBase::AddAndCommit() {
  // The workspace folder itself is not committed when it heads the list.
  if (!m_chosen.empty() && m_chosen.front() == m_workspaceFolder) std::erase(m_chosen, m_workspaceFolder);
  std::vector<std::u16string> toAdd;
  for (const auto& path : m_chosen) PrepareChosen(path, toAdd);
  bool addFailed = false, stopped = false;
  {
    // The block limits the stop scope to the add and the commit; it ends before the tree is
    // notified and the task closes.
    SvnStopScope stoppable(*m_svnClient, *this);
    if (!toAdd.empty()) {
      WriteTaskLine(kAddingFiles);
      if (m_svnClient->Add(toAdd, reinterpret_cast<void*>(&OnSvnNotify), this) != 0) {
        // A non-zero result after a stop request is a cancellation and not a failure, so no error
        // lines are written for it.
        stopped = IsStopRequested();
        if (!stopped) {
          WriteSvnErrorLine(*m_svnClient);
          WriteTaskFailure(kAddFailed);
        }
        // Set for a cancelled add as well, so that the commit is skipped in both cases.
        addFailed = true;
      }
    }
    if (!addFailed) {
      WriteTaskLine(kCommittingFiles);
      // Commits every chosen path, not just the added ones: with three chosen and one of them new,
      // Add gets one path and Commit three.
      if (m_svnClient->Commit(m_chosen, m_comment.c_str(), KeepLocks(), reinterpret_cast<void*>(&OnSvnNotify),
                              this) != 0) {
        stopped = IsStopRequested();
        if (!stopped) {
          WriteSvnErrorLine(*m_svnClient);
          WriteTaskFailure(kCommitFailed);
        }
      } else {
        WriteTaskLine(kCommitSucceeded);
      }
    }
  }
  if (stopped) {
    // Asked to stop (the painter closing, the workspace closed): one line, and no completion line.
    WriteTaskLine(kUserCancelled);
    // Complete is not called on this path, so the busy state is cleared here.
    CHelper::GetInstance()->SetBusy(0);
  } else {
    // Also done after a failure: an add that succeeded before a failed commit has already changed
    // the files' status.
    CHelper::GetInstance()->NotifyTreeview();
    Complete();
  }
  Close();
}

// ---- SVN Commit ----

CSvnCommitTask::~CSvnCommitTask() {
  // The worker calls this class's virtual Collect and PrepareChosen, so it has to end before the
  // destructor of the derived part does.
  Cancel(INFINITE);
  Reset();
}

void CSvnCommitTask::Complete() { EndRun(kCommitCompleted); }

void CSvnCommitTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kCommitTitle);
  m_svnClient = ConnectedSvnClient();
  if (!m_svnClient) return Complete();
  if (!EnsureSvnLogOn(host, *m_svnClient)) {
    WriteTaskLine(kUserCancelled);
    return Complete();
  }
  // Does not wait, so that the dialog below can open while the files are still being found.
  if (!Start(kCollectStep, false)) return;
  m_comment.clear();
  m_keepLocks = 0;
  const LONG answer = ConfirmSvnCommit(&m_taskData, m_comment, m_keepLocks, host);
  m_chosen.clear();
  if (answer == kConfirmed) {
    CollectCheckedPaths(m_chosen, static_cast<FileStatusNode*>(m_taskData.GetList()));
    // Start first waits for the collecting worker to end. On success the commit step completes the
    // run, hence the plain return. With nothing checked, or when the step cannot start, the run
    // ends below as cancelled.
    if (!m_chosen.empty() && Start(kCommitStep, false)) return;
    m_chosen.clear();
  }
  WriteTaskLine(kUserCancelled);
  Cancel(kCollectCancelWait);
  Complete();
}

void CSvnCommitTask::Collect() {
  m_collected.clear();
  m_chosen.clear();
  m_candidates.clear();
  m_sourceFolders.clear();
  m_workspaceFolder.clear();
  WriteTaskLine(kFindingFiles);
  LONG bare = 0;
  CollectLibraryPaths(m_host, AsSelection(m_selection), m_sourceFolders, m_collected, bare);
  // With bare set, a library at the head is dropped, so it is offered only if a folder's status
  // list brings it back.
  if (bare && !m_collected.empty() && IsLibraryFile(m_collected.front())) m_collected.erase(m_collected.begin());
  for (const auto& folder : m_sourceFolders) {
    CreateDirectoryTree(folder);
    std::vector<std::u16string> found;
    // A folder whose status query fails adds nothing, and the other folders are still asked.
    if (m_svnClient->GetStatusList(folder.c_str(), &AppendStatusPath, &found) == 0)
      m_collected.insert(m_collected.end(), found.begin(), found.end());
  }
  // A library's own sources also come back in its folder's status list: each file is offered once.
  PathSetNoCase offered;
  for (const auto& collected : m_collected) {
    const std::u16string path = collected.substr(0, MAX_PATH - 1);
    if (!offered.Insert(path)) continue;
    BYTE lockable = 0, lockedHere = 0;
    std::u16string owner, comment;
    const LONG asked = m_svnClient->GetLockInfo(path.c_str(), &lockable, &lockedHere, owner, comment);
    const LONG flags = (lockable ? kLockableFlag : 0) | (lockedHere ? kLockedHereFlag : 0);
    const LONG status = TaskFileStatus(path);
    // A changed file is always offered. An unchanged one stays only when the lock query succeeded
    // and the flags are exactly 1, locked here but not lockable; with 0, 2 or 3 it is skipped.
    if (status == kStatusUnchanged && !(asked == 0 && flags == kLockedHereFlag)) continue;
    m_candidates.push_back({path, status, flags});
  }
  ReadWorkspaceFolder();
  if (!m_candidates.empty() && m_candidates.front().path == m_workspaceFolder) m_candidates.erase(m_candidates.begin());
  FileStatusNode* root = nullptr;
  CollectFilesWithKnownStatus(&root, m_workspaceFolder, m_candidates);
  HandOverFound(root, m_candidates.size());
}

// A path with the deleted status is left missing, so that the commit records the deletion. Object
// list files are not written again either.
void CSvnCommitTask::PrepareChosen(const std::u16string& path, std::vector<std::u16string>& toAdd) {
  // A listed source that is gone from the disk is written again from its library, so the commit keeps it.
  if (TaskFileStatus(path) != kStatusDeleted && !PathExists(path) && !IsObjectListFile(path) &&
      IsObjectSourceFile(path)) {
    // Without a compiler the export is skipped and the commit goes on.
    if (std::unique_ptr<CCompiler> compiler{CCompiler::Create()}) ExportSourceFileFromLibrary(path, *compiler);
  }
  // Asked again after the export, so the answer fits the file as it now is on disk.
  if (TaskFileStatus(path) == kStatusNew) toAdd.push_back(path);
}

// ---- Upload QXL ----

CSvnUploadQXLTask::~CSvnUploadQXLTask() {
  Cancel(INFINITE);
  Reset();
}

void CSvnUploadQXLTask::Complete() { EndRun(kUploadCompleted); }

void CSvnUploadQXLTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kUploadTitle);
  m_svnClient = ConnectedSvnClient();
  if (!m_svnClient) return Complete();
  if (!EnsureSvnLogOn(host, *m_svnClient)) {
    WriteTaskLine(kUserCancelled);
    return Complete();
  }
  // As in SVN Commit, the dialog opens while Collect runs, and a started commit step takes over
  // the end of the run.
  if (!Start(kCollectStep, false)) return;
  m_comment.clear();
  const LONG answer = ConfirmUploadLibraries(m_comment, host, &m_taskData);
  m_chosen.clear();
  if (answer == kConfirmed) {
    CollectCheckedPaths(m_chosen, static_cast<FileStatusNode*>(m_taskData.GetList()));
    if (!m_chosen.empty() && Start(kCommitStep, false)) return;
    m_chosen.clear();
  }
  WriteTaskLine(kUserCancelled);
  Complete();
  Cancel(kCollectCancelWait);
}

void CSvnUploadQXLTask::Collect() {
  m_collected.clear();
  m_chosen.clear();
  m_workspaceFolder.clear();
  WriteTaskLine(kFindingFiles);
  std::vector<std::u16string> libraries;
  CollectItemsChecked(m_host, AsSelection(m_selection), libraries);
  // Lock state plays no part here, unlike in SVN Commit: an unchanged library is left out even
  // when it is locked. Of five libraries with two unchanged, three are offered.
  for (const auto& library : libraries)
    if (TaskFileStatus(library) != kStatusUnchanged) m_collected.push_back(library);
  ReadWorkspaceFolder();
  if (!m_collected.empty() && m_collected.front() == m_workspaceFolder) std::erase(m_collected, m_workspaceFolder);
  FileStatusNode* root = nullptr;
  CollectFilesWithStatus(&root, m_workspaceFolder, m_collected);
  HandOverFound(root, m_collected.size());
}

void CSvnUploadQXLTask::PrepareChosen(const std::u16string& path, std::vector<std::u16string>& toAdd) {
  const LONG status = TaskFileStatus(path);
  if (status == kStatusNew) toAdd.push_back(path);
  // Subversion refuses to commit a path that is still in conflict, so this has to come before the
  // commit.
  if (status == kStatusConflicted) m_svnClient->Resolve(path.c_str(), reinterpret_cast<void*>(&OnSvnNotify), this);
}

}  // namespace SourceControlNS
