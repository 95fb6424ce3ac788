// svn_resolve_revert_tasks.cpp - SVN Resolve and SVN Revert.
#include "ISourceControl/Workflow/svn_resolve_revert_tasks.h"

#include "bridges/painter_bridge.h"
#include "clients/status_converters.h"
#include "compiler.h"
#include "helper.h"
#include "paths/object_sources.h"
#include "paths/paths.h"
#include "source_control_context.h"

namespace SourceControlNS {
namespace {

// Carries out Subversion's resolve and revert on the selection, with a shared base that gathers
// paths, source folders and the client. In both, a worker narrows the gathered paths to candidates
// and hands them to a dialog, and the ticked ones are then processed. Resolve does its client
// calls on a second worker and imports afterwards, whereas revert does everything after the dialog
// on the calling thread. The flags set along the way decide what follows: an import of the
// sources, a reopening of the workspace, or just the closing lines. Prepare has to come first,
// because it empties the lists that the workers append to.
constexpr ResourceText kRevertFileFailed{129, u"Failed to revert file."};
constexpr ResourceText kReopenFailed{130, u"Failed to reopen workspace: "};
constexpr ResourceText kFindingFiles{139, u"SVN client is finding files. Please wait..."};
constexpr ResourceText kFilesFound{166, u"SVN client has finished finding files. %d file(s) found."};
constexpr ResourceText kUserCancelled{381, u"User has cancelled the operation."};
constexpr ResourceText kResolveFailed{402, u"Failed to resolve."};
constexpr ResourceText kResolveTitle{470, u"SVN resolve"};
constexpr ResourceText kResolving{471, u"SVN client is resolving files. Please wait..."};
constexpr ResourceText kResolveSucceeded{473, u"SVN resolve success"};
constexpr ResourceText kResolveCompleted{474, u"SVN resolve completed."};
constexpr ResourceText kRevertTitle{480, u"SVN revert"};
constexpr ResourceText kReverting{481, u"SVN client is reverting files. Please wait..."};
constexpr ResourceText kRevertSucceeded{482, u"SVN revert success."};
constexpr ResourceText kRevertFailed{483, u"Failed to do SVN revert."};
constexpr ResourceText kRevertCompleted{484, u"SVN revert completed."};
constexpr DWORD kResolveCancelWait = 200;
constexpr DWORD kRevertCancelWait = 2000;
// The client library's working-copy status of a path that is not in the working copy.
constexpr LONG kWcStatusNone = 1;

}  // namespace

// ---- Shared ----

void CSvnFileTask::Reset() {
  CFileDialogTask::Reset();
  m_svnClient.reset();
}

bool CSvnFileTask::Prepare() {
  // The workers append to these lists, so paths left from an earlier run would otherwise turn up
  // among the new candidates.
  m_collected.clear();
  m_sourceFolders.clear();
  m_candidates.clear();
  m_chosen.clear();
  m_bare = 0;
  m_workspaceFolder = WorkspaceFolder();
  m_svnClient = ConnectedSvnClient();
  return m_svnClient != nullptr;
}

bool CSvnFileTask::CollectSelection() {
  WriteTaskLine(kFindingFiles);
  CollectLibraryPaths(m_host, Items(), m_sourceFolders, m_collected, m_bare);
  if (m_bare && !m_collected.empty() && !IsLibraryFile(m_collected.front())) {
    // The item's folder is the selection's source folder, but its other files were not picked.
    m_sourceFolders.clear();
    // Only the picked item, which comes first, is kept: a list of three paths shrinks to one. With
    // the source folders emptied too, no later step can bring the others back.
    m_collected.resize(1);
    return true;
  }
  return false;
}

void CSvnFileTask::WalkSourceFolders() {
  for (const auto& folder : m_sourceFolders) {
    if (IsStopRequested()) return;
    // The callback appends to m_collected, which may already hold the same paths from the
    // selection. The callers remove such duplicates.
    m_svnClient->GetStatusListRecursive(folder.c_str(), &AppendStatusPath, &m_collected);
  }
}

void CSvnFileTask::DropWorkspaceFolder(std::vector<std::u16string>& paths) const {
  // Nothing changes unless the folder comes first; then each entry equal to it goes. The member is
  // passed to erase rather than paths.front(), whose value changes while the entries move up.
  if (!paths.empty() && paths.front() == m_workspaceFolder) std::erase(paths, m_workspaceFolder);
}

void CSvnFileTask::OnSvnNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t*, int32_t,
                               const char16_t*, void*) {
  // The error is not used here; the callers take it from the client call's result.
  ReportSvnNotification(path, action, kind, false);
}

// ---- Resolve ----

CSvnResolveTask::~CSvnResolveTask() {
  // Must happen here and not in a base destructor, since the worker calls this class's Run and
  // uses its members.
  Cancel(INFINITE);
  Reset();
}

void CSvnResolveTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kResolveTitle);
  // The painters are checked only once there is a client, so without one that check is skipped.
  if (!Prepare() || StopForOpenPainters(host)) return EndRun(kResolveCompleted);
  if (!Start(kConflictStep, false)) return;
  if (ConfirmSvnResolve(host, &m_taskData) == kConfirmed) {
    // The resolve is waited for: the libraries take the resolved sources on this thread.
    if (Start(kResolveStep, true)) return FinishResolve();
  } else {
    WriteTaskLine(kUserCancelled);
    Cancel(kResolveCancelWait);
  }
  EndRun(kResolveCompleted);
}

void CSvnResolveTask::Run(LONG step) {
  if (step == kConflictStep) CollectConflicts();
  if (step == kResolveStep) Resolve();
}

void CSvnResolveTask::CollectConflicts() {
  if (CollectSelection()) {
    // A single picked item needs no walk: it is either conflicted and the only candidate, or the
    // dialog gets an empty list.
    if (TaskFileStatus(m_collected.front()) == kStatusConflicted) m_candidates.push_back(m_collected.front());
  } else {
    WalkSourceFolders();
    PathSetNoCase found;
    // The source folders are tested like files, since a folder can be in conflict itself. The set
    // is asked before the status, so a conflicted path listed twice costs one status query and
    // appears once, even if its case differs.
    for (const auto* list : {&m_collected, &m_sourceFolders})
      for (const auto& path : *list)
        if (!IsStopRequested() && !found.Contains(path) && TaskFileStatus(path) == kStatusConflicted &&
            found.Insert(path))
          m_candidates.push_back(path);
  }
  DropWorkspaceFolder(m_candidates);
  WriteFoundLine(kFilesFound, m_candidates.size());
  HandOver(m_workspaceFolder, m_candidates);
}

void CSvnResolveTask::Resolve() {
  m_resolved = false;
  WriteTaskLine(kResolving);
  m_chosen.clear();
  // The status is read again because it may have changed while the dialog was open.
  for (auto& path : CheckedPaths())
    if (TaskFileStatus(path) == kStatusConflicted) m_chosen.push_back(std::move(path));
  // Stays true when no ticked file is in conflict any more, so an empty choice ends as a success.
  m_resolved = true;
  for (const auto& path : m_chosen) {
    // The first failure ends the loop. Files resolved before it stay resolved, but with m_resolved
    // false FinishResolve imports none of them.
    if (m_svnClient->Resolve(path.c_str(), reinterpret_cast<void*>(&OnSvnNotify), this) != 0) {
      WriteSvnErrorLine(*m_svnClient);
      WriteTaskFailure(kResolveFailed);
      m_resolved = false;
      break;
    }
  }
  if (m_resolved) WriteTaskLine(kResolveSucceeded);
}

void CSvnResolveTask::FinishResolve() {
  if (m_resolved && !IsStopRequested()) ImportResolvedSources(m_chosen);
  // The tree is refreshed even after a failure, since some files may have been resolved by then.
  CHelper::GetInstance()->NotifyTreeview();
  EndRun(kResolveCompleted);
  Close();
}

// ---- Revert ----

CSvnRevertTask::~CSvnRevertTask() {
  Cancel(INFINITE);
  Reset();
}

// Uses a worker only to find the candidates. The flags reset here are filled by that worker and by
// Revert, and decide between reopening the workspace and importing into one library.
void CSvnRevertTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kRevertTitle);
  m_workspaceFile = 0;
  m_removedFile = 0;
  m_success = 1;
  m_revertFailed = false;
  if (!Prepare() || StopForOpenPainters(host)) return EndRun(kRevertCompleted);
  if (!Start(kCandidateStep, false)) return;
  if (ConfirmSvnRevert(host, &m_taskData) != kConfirmed) {
    WriteTaskLine(kUserCancelled);
    Cancel(kRevertCancelWait);
    return EndRun(kRevertCompleted);
  }
  // The candidates' worker has handed over its list; its last lines come before the revert's.
  if (!FinishWorker()) return EndRun(kRevertCompleted);
  Revert();
  // Reopening takes precedence: for a workspace or target, a removed file does not lead to a
  // separate import.
  if (m_workspaceFile && !m_candidates.empty())
    ReopenAfterRevert();
  else if (m_removedFile)
    ImportRemovedSources();
  // A file that could not be reverted stays a failure, whatever the reopen gave.
  if (m_success == 1 && !m_revertFailed)
    WriteTaskLine(kRevertSucceeded);
  else
    WriteTaskFailure(kRevertFailed);
  EndRun(kRevertCompleted);
  Close();
}

void CSvnRevertTask::Run(LONG step) {
  if (step == kCandidateStep) CollectCandidates();
}

void CSvnRevertTask::CollectCandidates() {
  if (CollectSelection()) {
    // Emptying the list makes the common filter below come out empty too, so the dialog shows
    // nothing to revert.
    if (!m_svnClient->IsStatusCanRevert(m_collected.front().c_str())) m_collected.clear();
  } else {
    WalkSourceFolders();
    std::u16string item;
    // A workspace counts as soon as its path is read; a target must also be revertable itself. If
    // both are selected, the workspace wins.
    const bool workspace = ContainsWorkspaceItem(Items()) && CollectItemPaths(m_host, Items(), item);
    const bool target = !workspace && ContainsTargetItem(Items()) && CollectItemPaths(m_host, Items(), item) &&
                        m_svnClient->IsStatusCanRevert(item.c_str());
    if (workspace || target) {
      m_workspaceFile = 1;
      if (m_selection && m_host && !m_workspaceFolder.empty())
        m_svnClient->GetStatusList(m_workspaceFolder.c_str(), &AppendStatusPath, &m_collected);
    }
  }
  PathSetNoCase found;
  for (const auto* list : {&m_collected, &m_sourceFolders})
    for (const auto& path : *list)
      if (!IsStopRequested() && !found.Contains(path) && m_svnClient->IsStatusCanRevert(path.c_str()) &&
          found.Insert(path))
        m_candidates.push_back(path);
  DropWorkspaceFolder(m_candidates);
  WriteFoundLine(kFilesFound, m_candidates.size());
  HandOver(m_workspaceFolder, m_candidates);
}

void CSvnRevertTask::Revert() {
  WriteTaskLine(kReverting);
  if (!m_fileTree) return;
  m_chosen = CheckedPaths();
  // Unlike resolve, a failure does not end the loop: the remaining files are still reverted, and
  // the failure is kept in the flags.
  for (const auto& path : m_chosen) {
    if (IsLibraryFile(path)) continue;
    if (m_svnClient->Revert(path.c_str(), reinterpret_cast<void*>(&OnSvnNotify), this) != 0) {
      WriteSvnErrorLine(*m_svnClient);
      WriteTaskFailure(kRevertFileFailed);
      m_success = 0;
      m_revertFailed = true;
    }
    // Whether the file is locked here does not matter to this test, and asking costs a walk of its folder.
    LONG status = 0;
    // Asked after the revert, since it is the revert that may have taken the file out of the
    // working copy.
    if (m_svnClient->GetWcStatusWithoutLock(path.c_str(), &status) == 0 && status == kWcStatusNone)
      m_removedFile = 1;
  }
  // Sources go back only if every revert succeeded; from here on m_success holds the outcome of
  // that step.
  if (m_success == 1) m_success = PutRevertedSourcesBack(m_workspaceFile != 0, m_bare != 0, m_collected, m_sourceFolders);
}

void CSvnRevertTask::ReopenAfterRevert() {
  CHelper* helper = CHelper::GetInstance();
  std::u16string item;
  // Read before the workspace is reopened and used after it, for the import.
  const bool itemRead = CollectItemPaths(m_host, Items(), item) != 0;
  if (!helper->ReopenWorkspace(true, m_host)) {
    m_success = 0;
    WriteTaskFailure(kReopenFailed, m_workspaceFolder + u".");
    return;
  }
  // Overwrites what Revert left, so from here m_success speaks only for the reopen and import; a
  // failed revert is remembered in m_revertFailed.
  m_success = 1;
  if (ContainsWorkspaceItem(Items()) && itemRead) m_success = helper->ImportAndCompile1(m_host, item) ? 1 : 0;
  if (m_success == 1 && !m_revertFailed) WriteTaskLine(kRevertSucceeded);
}

// Imports the whole source folder rather than single files, as a removed file has no source left
// to import by itself. An item that is neither a library nor an object source is left alone.
void CSvnRevertTask::ImportRemovedSources() {
  std::u16string item;
  if (!CollectItemPaths(m_host, Items(), item)) return;
  std::u16string folder;
  if (IsLibraryFile(item)) {
    folder = GetSourceFolderOrDefault(item);
  } else if (IsObjectSourceFile(item)) {
    folder = item;
    if (!ResolveFolderPath(folder)) return;
  } else {
    return;
  }
  CHelper::GetInstance()->ImportIntoLibrary(m_host, m_selection, folder);
}

}  // namespace SourceControlNS
