// git_upload_qxl_task.cpp - Upload QXL for Git.
#include "ISourceControl/Workflow/git_upload_qxl_task.h"

#include "bridges/painter_bridge.h"
#include "clients/status_converters.h"
#include "helper.h"
#include "paths/object_sources.h"
#include "paths/paths.h"
#include "source_control_context.h"

namespace SourceControlNS {
namespace {

// Finds the selected libraries that differ from the repository, lets the user tick some and enter
// a comment, then adds the new ones and commits. Execute starts a collecting worker and shows the
// dialog while it runs; after a confirmation it waits for that worker and starts a second one for
// the commit. m_candidates first carries the files found and then the ticked ones, so the first
// worker must be finished before it is refilled. The committing worker ends the run itself.
constexpr ResourceText kCommittingFile{128, u"Committing file: "};
constexpr ResourceText kFindingFiles{140, u"Git client is finding files. Please wait..."};
constexpr ResourceText kUploadTitle{160, u"Upload QXL"};
constexpr ResourceText kFilesFound{167, u"Git client has finished finding files. %d file(s) found."};
constexpr ResourceText kUploadCompleted{171, u"Upload QXL completed."};
constexpr ResourceText kAddingFiles{322, u"Git client is adding files. Please wait..."};
constexpr ResourceText kAddFailed{323, u"Failed to do Git add."};
constexpr ResourceText kCommittingFiles{324, u"Git client is committing files. Please wait..."};
constexpr ResourceText kCommitSucceeded{325, u"Git commit success."};
constexpr ResourceText kCommitFailed{326, u"Failed to do Git commit."};
constexpr ResourceText kUserCancelled{381, u"User has cancelled the operation."};
constexpr DWORD kCollectCancelWait = 2000;

}  // namespace

CGitUploadQXLTask::~CGitUploadQXLTask() {
  Cancel(INFINITE);
  Reset();
}

void CGitUploadQXLTask::Reset() {
  CFileDialogTask::Reset();
  m_gitClient.reset();
}

void CGitUploadQXLTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kUploadTitle);
  m_gitClient = ConnectedGitClient();
  if (!m_gitClient) return EndRun(kUploadCompleted);
  if (!Start(kCollectStep, false)) return;
  m_comment.clear();
  const LONG answer = ConfirmUploadLibraries(m_comment, host, &m_taskData);
  // FinishWorker comes before the assignment below because the collecting worker fills the same
  // m_candidates.
  if (answer == kConfirmed && FinishWorker()) {
    m_candidates = CheckedPaths();
    // Once the commit step has started, Run ends the run. An empty choice falls through and is
    // reported like a cancel.
    if (!m_candidates.empty() && Start(kCommitStep, false)) return;
  }
  m_candidates.clear();
  WriteTaskLine(kUserCancelled);
  Cancel(kCollectCancelWait);
  EndRun(kUploadCompleted);
}

void CGitUploadQXLTask::Run(LONG step) {
  if (step == kCollectStep) FindLibraryFiles();
  if (step != kCommitStep) return;
  AddAndCommitLibraries();
  CHelper::GetInstance()->NotifyTreeview();
  EndRun(kUploadCompleted);
  Close();
}

void CGitUploadQXLTask::FindLibraryFiles() {
  m_selectedPaths.clear();
  m_candidates.clear();
  WriteTaskLine(kFindingFiles);
  CollectItemsChecked(m_host, Items(), m_selectedPaths);
  // Everything but an unchanged file is offered, so new and conflicted libraries are in the list
  // too.
  for (const auto& path : m_selectedPaths)
    if (TaskFileStatus(path) != kStatusUnchanged) m_candidates.push_back(path);
  m_workspaceFolder = WorkspaceFolder();
  if (!m_candidates.empty() && m_candidates.front() == m_workspaceFolder) std::erase(m_candidates, m_workspaceFolder);
  WriteFoundLine(kFilesFound, m_candidates.size());
  HandOver(m_workspaceFolder, m_candidates);
}

// Serves the resolve, the add and the commit alike, so the same line appears for each of them.
int CGitUploadQXLTask::OnGitCommitProgress(const char* path, void*) {
  WriteTaskLine(kCommittingFile, text::FromUtf8(path ? path : "") + u".");
  return 0;
}

LONG CGitUploadQXLTask::AddAndCommitLibraries() {
  if (!m_candidates.empty() && m_candidates.front() == m_workspaceFolder) std::erase(m_candidates, m_workspaceFolder);
  std::vector<std::u16string> toAdd;
  for (const auto& chosen : m_candidates) {
    const std::u16string path = chosen.substr(0, MAX_PATH - 1);
    // Asked again, as the status may have changed since the collect. With a new, b modified and c
    // conflicted, a goes into toAdd, c is resolved at once, and all three are committed. The
    // resolve has to come first, since git refuses to commit while entries are unmerged.
    const LONG status = TaskFileStatus(path);
    if (status == kStatusNew) toAdd.push_back(path);
    if (status == kStatusConflicted)
      m_gitClient->Resolve(path.c_str(), reinterpret_cast<void*>(&OnGitCommitProgress), this);
  }
  if (!toAdd.empty()) {
    WriteTaskLine(kAddingFiles);
    // The new files are added in one call, and a failure returns before the commit, so nothing is
    // committed then.
    if (m_gitClient->Add(toAdd, reinterpret_cast<void*>(&OnGitCommitProgress), this) != 0) {
      WriteGitErrorLine(*m_gitClient);
      WriteTaskFailure(kAddFailed);
      return 0;
    }
  }
  WriteTaskLine(kCommittingFiles);
  if (m_gitClient->Commit(m_candidates, m_comment.c_str(), reinterpret_cast<void*>(&OnGitCommitProgress), this) != 0) {
    WriteGitErrorLine(*m_gitClient);
    WriteTaskFailure(kCommitFailed);
    return 0;
  }
  WriteTaskLine(kCommitSucceeded);
  return 1;
}

}  // namespace SourceControlNS
