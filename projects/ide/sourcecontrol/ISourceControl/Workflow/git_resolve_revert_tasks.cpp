// git_resolve_revert_tasks.cpp - Git Resolve and Git Revert.
#include "ISourceControl/Workflow/git_resolve_revert_tasks.h"

#include "bridges/painter_bridge.h"
#include "clients/status_converters.h"
#include "compiler.h"
#include "helper.h"
#include "paths/object_sources.h"
#include "paths/paths.h"
#include "source_control_context.h"

namespace SourceControlNS {
namespace {

// Lets the user pick conflicted or changed files of the selection in a dialog, then resolves or
// reverts the ticked ones. In both tasks Execute calls Prepare and starts a worker, which collects
// candidate paths and passes them on with HandOver while Execute goes on to the dialog. Afterwards
// the ticked paths replace m_chosen. Resolve runs on a second worker that Execute waits for, and
// the sources are imported on Execute's thread. Revert lets the collecting worker finish and then
// makes its client calls on Execute's thread. The threads share the path lists and m_gitClient, so
// the order of these steps matters.
constexpr ResourceText kCompleted{115, u"Completed: "};
constexpr ResourceText kTotal{116, u"total: "};
constexpr ResourceText kStatus{117, u"Status: "};
constexpr ResourceText kRevertFileFailed{129, u"Failed to revert file."};
constexpr ResourceText kReopenFailed{130, u"Failed to reopen workspace: "};
constexpr ResourceText kFindingFiles{140, u"Git client is finding files. Please wait..."};
constexpr ResourceText kFilesFound{167, u"Git client has finished finding files. %d file(s) found."};
constexpr ResourceText kRevertingFile{202, u"Reverting file: %s."};
constexpr ResourceText kResolvingFile{204, u"Resolving file: %s."};
constexpr ResourceText kUserCancelled{381, u"User has cancelled the operation."};
constexpr ResourceText kResolveTitle{400, u"Git resolve"};
constexpr ResourceText kResolving{401, u"Git client is resolving files. Please wait..."};
constexpr ResourceText kResolveFailed{402, u"Failed to resolve."};
constexpr ResourceText kResolveCompleted{403, u"Git resolve completed."};
constexpr ResourceText kRevertTitle{420, u"Git revert"};
constexpr ResourceText kReverting{421, u"Git client is reverting files. Please wait..."};
constexpr ResourceText kRevertSucceeded{422, u"Git revert success."};
constexpr ResourceText kRevertFailed{423, u"Failed to do Git revert."};
constexpr ResourceText kRevertCompleted{424, u"Git revert completed."};
constexpr DWORD kCollectCancelWait = 2000;

}  // namespace

// ---- Shared ----

void CGitFileTask::Reset() {
  CFileDialogTask::Reset();
  m_gitClient.reset();
}

// Both Execute methods end the run when this gives false, because the later steps use m_gitClient
// without testing it.
bool CGitFileTask::Prepare() {
  m_selectedPaths.clear();
  m_chosen.clear();
  m_sourceFolders.clear();
  m_bare = 0;
  m_workspacePath = WorkspaceFolder();
  m_gitClient = ConnectedGitClient();
  return m_gitClient != nullptr;
}

void CGitFileTask::DropWorkspaceFolder(std::vector<std::u16string>& paths) const {
  // std::erase takes out every exact match, but only when the folder leads the list: {W, a, W}
  // becomes {a}, while {a, W} stays as it is.
  if (!paths.empty() && paths.front() == m_workspacePath) std::erase(paths, m_workspacePath);
}

// ---- Resolve ----

CGitResolveTask::~CGitResolveTask() {
  // The worker has to be gone before Reset lets go of the client it may be using. This belongs in
  // the most derived destructor: once a base destructor runs, this class's Run and members no
  // longer exist.
  Cancel(INFINITE);
  Reset();
}

void CGitResolveTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kResolveTitle);
  if (!Prepare() || StopForOpenPainters(host)) return EndRun(kResolveCompleted);
  if (!Start(kConflictStep, false)) return;
  // The collecting step was started without waiting, so it may still be looking for files at this
  // point.
  if (ConfirmGitResolve(host, &m_taskData) == kConfirmed) {
    // The resolve is waited for: the libraries take the resolved sources on this thread.
    if (Start(kResolveStep, true)) return FinishResolve();
  } else {
    WriteTaskLine(kUserCancelled);
    Cancel(kCollectCancelWait);
  }
  // Reached after a cancel, and also when the resolve step could not be started.
  EndRun(kResolveCompleted);
}

void CGitResolveTask::Run(LONG step) {
  if (step == kConflictStep) CollectConflicts();
  if (step == kResolveStep) Resolve();
}

void CGitResolveTask::CollectConflicts() {
  WriteTaskLine(kFindingFiles);
  CollectLibraryPaths(m_host, Items(), m_sourceFolders, m_selectedPaths, m_bare);
  m_chosen.clear();
  // One bare path that is not a library is judged alone, and the source folders are left out of
  // it. Otherwise both lists are searched, the selected paths first.
  if (m_bare && !m_selectedPaths.empty() && !IsLibraryFile(m_selectedPaths.front())) {
    // The one item the user picked: it is the list when it is conflicted.
    if (TaskFileStatus(m_selectedPaths.front()) == kStatusConflicted) m_chosen.push_back(m_selectedPaths.front());
  } else {
    for (const auto* list : {&m_selectedPaths, &m_sourceFolders})
      for (const auto& path : *list)
        if (!IsStopRequested() && TaskFileStatus(path) == kStatusConflicted) m_chosen.push_back(path);
  }
  DropWorkspaceFolder(m_chosen);
  WriteFoundLine(kFilesFound, m_chosen.size());
  // A stop request only makes the loops skip the paths that remain, so what is handed over then is
  // the part of the list found so far.
  HandOver(m_workspacePath, m_chosen);
}

int CGitResolveTask::OnResolveProgress(const char* path, void*) {
  WriteOutputMessage(text::Format(TaskText(kResolvingFile).c_str(), text::FromUtf8(path ? path : "").c_str()),
                     kOutputProgress);
  return 0;
}

void CGitResolveTask::Resolve() {
  m_resolved = false;
  WriteTaskLine(kResolving);
  m_selectedPaths.clear();
  m_chosen.clear();
  // The status is asked again because a file may have changed while the dialog was open; a ticked
  // file that is no longer conflicted is passed over.
  for (auto& path : CheckedPaths())
    if (TaskFileStatus(path) == kStatusConflicted) m_chosen.push_back(std::move(path));
  // Set before the loop, so an empty list counts as resolved. The first failure ends the loop: the
  // files before it are already resolved, those after it are untouched, and FinishResolve then
  // imports none of them.
  m_resolved = true;
  for (const auto& path : m_chosen) {
    if (m_gitClient->Resolve(path.c_str(), reinterpret_cast<void*>(&OnResolveProgress), this) != 0) {
      WriteGitErrorLine(*m_gitClient);
      WriteTaskFailure(kResolveFailed);
      m_resolved = false;
      break;
    }
  }
}

void CGitResolveTask::FinishResolve() {
  if (m_resolved && !IsStopRequested()) {
    ImportResolvedSources(m_chosen);
    CHelper::GetInstance()->NotifyTreeview();
  }
  EndRun(kResolveCompleted);
  Close();
}

// ---- Revert ----

CGitRevertTask::~CGitRevertTask() {
  Cancel(INFINITE);
  Reset();
}

void CGitRevertTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kRevertTitle);
  // These three carry the outcome from step to step, so a second run of the same object must not
  // start with the values of the one before.
  m_result = 1;
  m_revertFailed = false;
  m_reopen = 0;
  if (!Prepare() || StopForOpenPainters(host)) return EndRun(kRevertCompleted);
  if (!Start(kCandidateStep, false)) return;
  if (ConfirmGitRevert(host, &m_taskData) == kConfirmed) {
    // The candidates' worker has handed over its list; its last lines come before the revert's.
    if (!FinishWorker()) return EndRun(kRevertCompleted);
    Revert();
    // By now m_chosen holds the ticked paths, so a workspace or target run with nothing ticked
    // does not reopen anything.
    if (m_reopen && !m_chosen.empty()) ReopenAfterRevert();
    CHelper::GetInstance()->NotifyTreeview();
    // A file that could not be reverted stays a failure, whatever the reopen gave.
    if (m_result == 1 && !m_revertFailed)
      WriteTaskLine(kRevertSucceeded);
    else
      WriteTaskFailure(kRevertFailed);
    EndRun(kRevertCompleted);
    return Close();
  }
  WriteTaskLine(kUserCancelled);
  Cancel(kCollectCancelWait);
  EndRun(kRevertCompleted);
}

void CGitRevertTask::Run(LONG step) {
  if (step == kCandidateStep) CollectCandidates();
}

void CGitRevertTask::CollectCandidates() {
  WriteTaskLine(kFindingFiles);
  CollectLibraryPaths(m_host, Items(), m_sourceFolders, m_selectedPaths, m_bare);
  if (m_bare && !m_selectedPaths.empty() && !IsLibraryFile(m_selectedPaths.front())) {
    m_sourceFolders.clear();
    if (!m_gitClient->IsNeedRevert(m_selectedPaths.front().c_str())) m_selectedPaths.clear();
  } else {
    std::u16string item;
    // The target is looked at only when there is no workspace item, so item holds the path of
    // whichever of the two applied. A target that needs no revert itself falls through to the
    // folder search below and leaves m_reopen at 0.
    const bool workspace = ContainsWorkspaceItem(Items()) && CollectItemPaths(m_host, Items(), item);
    const bool target = !workspace && ContainsTargetItem(Items()) && CollectItemPaths(m_host, Items(), item) &&
                        m_gitClient->IsNeedRevert(item.c_str());
    // The files of the status lists join the folders in the list.
    const std::vector<std::u16string> folders = m_sourceFolders;
    if (workspace || target) {
      m_reopen = 1;
      std::u16string folder = HostWorkspaceFile(m_host);
      if (!folder.empty() && ResolveFolderPath(folder))
        m_gitClient->GetStatusList(folder.c_str(), &AppendStatusPath, &m_sourceFolders);
    } else {
      for (const auto& folder : folders) {
        if (IsStopRequested()) break;
        m_gitClient->GetStatusList(folder.c_str(), &AppendStatusPath, &m_sourceFolders);
      }
    }
  }
  // A new file is left out even when the client says it needs a revert, as git has no committed
  // version of it to bring back.
  auto revertible = [this](const std::u16string& path) {
    return m_gitClient->IsNeedRevert(path.c_str()) && TaskFileStatus(path) != kStatusNew;
  };
  m_chosen.clear();
  // Keeps a file from being listed twice when the two lists spell it in different case: selected
  // {A} and folder list {a, b} give {A, b}. The set is asked before revertible, which saves the
  // client calls for a known path.
  PathSetNoCase chosen;
  for (const auto& path : m_selectedPaths)
    if (!IsStopRequested() && revertible(path)) {
      m_chosen.push_back(path);
      chosen.Insert(path);
    }
  for (const auto& path : m_sourceFolders)
    if (!IsStopRequested() && !chosen.Contains(path) && revertible(path) && chosen.Insert(path)) m_chosen.push_back(path);
  DropWorkspaceFolder(m_chosen);
  WriteFoundLine(kFilesFound, m_chosen.size());
  HandOver(m_workspacePath, m_chosen);
}

// With the texts above, completed 3, total 10 and status 2 end the line with "Completed: 3, total:
// 10. Status: 2."
void CGitRevertTask::OnRevertProgress(const char* path, int completed, int total, unsigned int status, void*) {
  const std::u16string file = text::FromUtf8(path ? path : "");
  const std::u16string done = TaskText(kCompleted), all = TaskText(kTotal), state = TaskText(kStatus);
  WriteOutputMessage(text::Format(TaskText(kRevertingFile).c_str(), file.c_str()) +
                         text::Format(u"%s%d, %s%d. %s%d.", done.c_str(), completed, all.c_str(), total,
                                      state.c_str(), static_cast<int>(status)),
                     kOutputProgress);
}

void CGitRevertTask::Revert() {
  WriteTaskLine(kReverting);
  if (!m_fileTree) return;
  m_chosen = CheckedPaths();
  for (const auto& path : m_chosen) {
    // A skipped library stays in m_chosen, so ticking libraries alone can still lead to the
    // reopen.
    if (IsLibraryFile(path)) continue;
    if (m_gitClient->Revert(path.c_str(), reinterpret_cast<void*>(&OnRevertProgress), this) != 0) {
      WriteGitErrorLine(*m_gitClient);
      WriteTaskFailure(kRevertFileFailed);
      m_result = 0;
      // Needed beside m_result because ReopenAfterRevert also runs after a failure and may set
      // m_result from 0 back to 1; Execute tests both.
      m_revertFailed = true;
      return;
    }
  }
  m_result = PutRevertedSourcesBack(m_reopen != 0, m_bare != 0, m_selectedPaths, m_sourceFolders);
}

void CGitRevertTask::ReopenAfterRevert() {
  CHelper* helper = CHelper::GetInstance();
  std::u16string item;
  CollectItemPaths(m_host, Items(), item);
  if (!helper->ReopenWorkspace(true, m_host)) {
    m_result = 0;
    WriteTaskFailure(kReopenFailed, m_workspacePath + u".");
    return;
  }
  // Replaces the result of Revert. For a target the reopen alone decides; for a workspace the
  // import and compile that follow have the last word.
  m_result = 1;
  if (ContainsWorkspaceItem(Items())) m_result = helper->ImportAndCompile1(m_host, item) ? 1 : 0;
}

}  // namespace SourceControlNS
