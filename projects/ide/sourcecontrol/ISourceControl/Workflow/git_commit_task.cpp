// git_commit_task.cpp - Git Commit.
#include "ISourceControl/Workflow/git_commit_task.h"

#include <unordered_map>
#include <unordered_set>

#include "ISourceControl/Workflow/task_common.h"
#include "compiler.h"
#include "output/error_texts.h"
#include "paths/file_status_tree.h"
#include "helper.h"
#include "bridges/ide_queries.h"
#include "paths/object_sources.h"
#include "output/output.h"
#include "bridges/painter_bridge.h"
#include "paths/paths.h"
#include "output/resource_strings.h"
#include "source_control_context.h"
#include "state.h"
#include "clients/status_converters.h"

namespace SourceControlNS {
namespace {

constexpr ResourceText kCommittingFile{128, u"Committing file: "};
constexpr ResourceText kFindingFiles{140, u"Git client is finding files. Please wait..."};
constexpr ResourceText kFilesFound{167, u"Git client has finished finding files. %d file(s) found."};
constexpr ResourceText kGitCommitTitle{320, u"Git commit"};
constexpr ResourceText kAddingFiles{322, u"Git client is adding files. Please wait..."};
constexpr ResourceText kCommittingFiles{324, u"Git client is committing files. Please wait..."};
constexpr ResourceText kCommitSucceeded{325, u"Git commit success."};
constexpr ResourceText kCommitFailed{326, u"Failed to do Git commit."};
constexpr ResourceText kCommitCompleted{327, u"Git commit completed."};
constexpr ResourceText kUserCancelled{381, u"User has cancelled the operation."};
constexpr char16_t kAddFailed[] = u"Git add failed.";
constexpr DWORD kCollectCancelWait = 2000;
constexpr size_t kMaxPath = 260;

}  // namespace

CGitCommitTask::~CGitCommitTask() {
  // The worker goes first: it reads the fields below.
  Cancel(INFINITE);
  Reset();
}

void CGitCommitTask::Reset() {
  CFileDialogTask::Reset();
  m_gitClient.reset();
}

void CGitCommitTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kGitCommitTitle);
  m_gitClient = ConnectedGitClient();
  if (!m_gitClient) return Complete();
  if (!Start(kCollectStep, false)) return;
  m_comment.clear();
  const LONG answer = ConfirmGitCommit(m_comment, host, &m_taskData);
  // Stopped while the dialog was open (all tasks cancelled, the workspace closed): nothing is committed.
  if (IsStopRequested()) return EndStopped();
  m_chosen.clear();
  if (answer == kConfirmed) {
    CollectCheckedPaths(m_chosen, static_cast<FileStatusNode*>(m_taskData.GetList()));
    Start(kCommitStep, false);
    return;
  }
  WriteTaskLine(kUserCancelled);
  Cancel(kCollectCancelWait);
  Complete();
}

void CGitCommitTask::Run(LONG step) {
  if (step == kCollectStep) Collect();
  if (step == kCommitStep) Commit();
}

void CGitCommitTask::Complete() { EndRun(kCommitCompleted); }

void CGitCommitTask::EndStopped() {
  WriteTaskLine(kUserCancelled);
  CHelper::GetInstance()->SetBusy(0);
}

int CGitCommitTask::ReportFileOrStop(const char* path, void* task) {
  if (static_cast<CGitCommitTask*>(task)->IsStopRequested()) return 1;
  WriteOutputMessage(TaskText(kCommittingFile) + text::FromUtf8(path ? path : "") + u".", kOutputProgress);
  return 0;
}

void CGitCommitTask::DropHostPath(std::vector<std::u16string>& paths) const {
  if (paths.empty() || paths.front() != m_hostPath) return;
  std::erase(paths, m_hostPath);
}

bool CGitCommitTask::CollectCandidates() {
  LONG bareCount = 0;
  // The painter hands its browser's selection in as the enumerator it is.
  CollectLibraryPaths(m_host, AsSelection(m_selection), m_sourceFolders, m_selectedPaths, bareCount);
  // The folders' status lists carry each file's status: asking for every file again would read the index and
  // the file once more per file.
  struct Listed {
    std::vector<std::u16string>* paths;
    std::unordered_map<std::u16string, LONG>* statuses;
  };
  std::unordered_map<std::u16string, LONG> listedStatus;
  for (const auto& folder : m_sourceFolders) {
    if (IsStopRequested()) return false;
    CreateDirectoryTree(folder);
    std::vector<std::u16string> found;
    Listed listed{&found, &listedStatus};
    auto keep = [](LPCWSTR path, const LONG* status, void* context) {
      auto* into = static_cast<Listed*>(context);
      if (!path) return;
      into->paths->push_back(path);
      if (status) into->statuses->insert_or_assign(path, *status);
    };
    if (m_gitClient->GetStatusEntries(folder.c_str(), keep, &listed) == 0)
      m_selectedPaths.insert(m_selectedPaths.end(), found.begin(), found.end());
  }
  // A library's own sources also come back in its folder's status list: each file is offered once, so that
  // unticking it leaves no second tick that commits it all the same.
  PathSetNoCase offered;
  // Files of one folder share its folders: they are made (when missing) once per folder, not once per file.
  std::unordered_set<std::u16string> madeFolders;
  CState* state = CState::GetInstance();
  for (const auto& path : m_selectedPaths) {
    if (IsStopRequested()) return false;
    if (!offered.Insert(path)) continue;
    if (madeFolders.insert(GetParentPath(path)).second) CreateDirectoryTree(path);
    // A path the engine would cut to its path limit is asked for as before.
    auto listed = path.size() < kMaxPath - 1 ? listedStatus.find(path) : listedStatus.end();
    const LONG status = listed != listedStatus.end() && state ? state->FileStatusFromClient(listed->second)
                                                              : TaskFileStatus(path);
    if (status == kStatusUnchanged) continue;
    m_candidates.push_back(path);
    m_candidateStatus.insert_or_assign(text::ToUpper(path.substr(0, kMaxPath - 1)), status);
  }
  return true;
}

void CGitCommitTask::Collect() {
  m_selectedPaths.clear();
  m_sourceFolders.clear();
  m_candidates.clear();
  m_candidateStatus.clear();
  m_hostPath.clear();
  WriteTaskLine(kFindingFiles);
  const bool whole = CollectCandidates();
  if (whole) {
    if (m_selection && m_host && QueryIdeItem(m_host, m_hostPath)) ResolveFolderPath(m_hostPath);
    DropHostPath(m_candidates);
  } else {
    m_candidates.clear();  // a part would look like all there is
  }
  if (whole) WriteFoundLine(kFilesFound, m_candidates.size());
  // Stopped or not, the dialog waiting for the list must come to an end. The tree shows the statuses found
  // above rather than asking for every file once more.
  std::vector<FileStatusEntry> entries;
  entries.reserve(m_candidates.size());
  for (const auto& path : m_candidates) {
    const auto known = m_candidateStatus.find(text::ToUpper(path.substr(0, kMaxPath - 1)));
    entries.push_back({path, known != m_candidateStatus.end() ? known->second : TaskFileStatus(path), 0});
  }
  HandOver(m_hostPath, entries);
}

void CGitCommitTask::Commit() {
  DropHostPath(m_chosen);
  std::vector<std::u16string> toAdd;
  std::unique_ptr<CCompiler> compiler;
  for (const auto& chosen : m_chosen) {
    if (IsStopRequested()) break;
    const std::u16string path = chosen.substr(0, kMaxPath - 1);
    const auto known = m_candidateStatus.find(text::ToUpper(path));
    const LONG status = known != m_candidateStatus.end() ? known->second : TaskFileStatus(path);
    if (status != kStatusDeleted && !IsExistingFile(path) && !IsObjectListFile(path) && IsObjectSourceFile(path)) {
      if (!compiler) compiler.reset(CCompiler::Create());
      if (compiler) ExportSourceFileFromLibrary(path, *compiler);
    }
    if (status == kStatusNew) toAdd.push_back(path);
  }
  bool addFailed = false, added = false;
  if (!toAdd.empty() && !IsStopRequested()) {
    WriteTaskLine(kAddingFiles);
    added = true;
    if (m_gitClient->Add(toAdd, reinterpret_cast<void*>(&ReportFileOrStop), this) != 0) {
      if (!IsStopRequested()) {
        WriteGitErrorLine(*m_gitClient);
        WriteOutputMessage(kAddFailed, kOutputProgress);
      }
      addFailed = true;
    }
  }
  if (!addFailed && !IsStopRequested()) {
    WriteTaskLine(kCommittingFiles);
    if (m_gitClient->Commit(m_chosen, m_comment.c_str(), reinterpret_cast<void*>(&ReportFileOrStop), this) != 0) {
      if (!IsStopRequested()) {
        WriteGitErrorLine(*m_gitClient);
        WriteTaskFailure(kCommitFailed);
      }
    } else {
      WriteTaskLine(kCommitSucceeded);
    }
  }
  if (IsStopRequested()) {
    // A stopped run leaves the index as it found it: what the add step staged is staged no more.
    if (added) m_gitClient->Unstage(toAdd);
    EndStopped();
  } else {
    CHelper::GetInstance()->NotifyTreeview();
    Complete();
  }
  Close();
}

}  // namespace SourceControlNS
