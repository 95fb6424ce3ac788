// git_commit_task.cpp - Git Commit.
#include "ISourceControl/Workflow/git_commit_task.h"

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

constexpr ResourceText kGitClientErrorCode{118, u"Git client error code: "};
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

std::u16string Text(const ResourceText& text) { return LoadResourceString(text); }
void Progress(const ResourceText& text) { WriteOutputMessage(Text(text), kOutputProgress); }

void WriteClientError(IGitClient& client, const std::u16string& failure) {
  WriteOutputMessage(Text(kGitClientErrorCode) + GetErrorText(kGitError, client.GetLastResult()), kOutputProgress);
  WriteOutputMessage(failure, kOutputProgress);
}

LONG StatusOf(const std::u16string& path) {
  CState* state = CState::GetInstance();
  return state ? state->GetFileStatus(path.substr(0, kMaxPath - 1).c_str()) : 0;
}

}  // namespace

CGitCommitTask::~CGitCommitTask() {
  // The worker goes first: it reads the fields below.
  Cancel(INFINITE);
  Reset();
}

void CGitCommitTask::Reset() {
  m_taskData.Reset();
  FreeFileStatusTree(m_fileTree);
  m_fileTree = nullptr;
  if (m_selection) m_selection->Release();
  m_selection = nullptr;
  m_gitClient.reset();
}

void CGitCommitTask::Execute(IUnknown* selection, IUnknown* host) {
  Reset();
  CHelper* helper = CHelper::GetInstance();
  helper->SetBusy(1);
  m_selection = selection;
  m_host = host;
  WriteOutputMessage(Text(kGitCommitTitle), kOutputStart);
  m_gitClient = helper->GetObjectAs<IGitClient>(kGitClientName);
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
  Progress(kUserCancelled);
  Cancel(kCollectCancelWait);
  Complete();
}

void CGitCommitTask::Run(LONG step) {
  if (step == kCollectStep) Collect();
  if (step == kCommitStep) Commit();
}

void CGitCommitTask::Complete() {
  WriteOutputMessage(Text(kCommitCompleted), kOutputEnd);
  CHelper::GetInstance()->SetBusy(0);
}

void CGitCommitTask::EndStopped() {
  Progress(kUserCancelled);
  CHelper::GetInstance()->SetBusy(0);
}

int CGitCommitTask::ReportFileOrStop(const char* path, void* task) {
  if (static_cast<CGitCommitTask*>(task)->IsStopRequested()) return 1;
  WriteOutputMessage(Text(kCommittingFile) + text::FromUtf8(path ? path : "") + u".", kOutputProgress);
  return 0;
}

void CGitCommitTask::DropHostPath(std::vector<std::u16string>& paths) const {
  if (paths.empty() || paths.front() != m_hostPath) return;
  std::erase(paths, m_hostPath);
}

bool CGitCommitTask::CollectCandidates() {
  LONG bareCount = 0;
  // The painter hands its browser's selection in as the enumerator it is.
  CollectLibraryPaths(m_host, static_cast<IQX_EnumObjects*>(m_selection), m_sourceFolders, m_selectedPaths, bareCount);
  for (const auto& folder : m_sourceFolders) {
    if (IsStopRequested()) return false;
    CreateDirectoryTree(folder);
    std::vector<std::u16string> found;
    if (m_gitClient->GetStatusList(folder.c_str(), &AppendStatusPath, &found) == 0)
      m_selectedPaths.insert(m_selectedPaths.end(), found.begin(), found.end());
  }
  for (const auto& path : m_selectedPaths) {
    if (IsStopRequested()) return false;
    CreateDirectoryTree(path);
    if (StatusOf(path) != kStatusUnchanged) m_candidates.push_back(path);
  }
  return true;
}

void CGitCommitTask::Collect() {
  m_selectedPaths.clear();
  m_sourceFolders.clear();
  m_candidates.clear();
  m_hostPath.clear();
  Progress(kFindingFiles);
  const bool whole = CollectCandidates();
  if (whole) {
    if (m_selection && m_host && QueryIdeItem(m_host, m_hostPath)) ResolveFolderPath(m_hostPath);
    DropHostPath(m_candidates);
  } else {
    m_candidates.clear();  // a part would look like all there is
  }
  FileStatusNode* root = nullptr;
  CollectFilesWithStatus(&root, m_hostPath, m_candidates);
  m_fileTree = root;
  if (whole)
    WriteOutputMessage(text::Format(Text(kFilesFound).c_str(), static_cast<int>(m_candidates.size())),
                       kOutputProgress);
  // Stopped or not, the dialog waiting for the list must come to an end.
  m_taskData.SetList(m_fileTree);
  m_taskData.SetReady(1);
}

void CGitCommitTask::Commit() {
  DropHostPath(m_chosen);
  std::vector<std::u16string> toAdd;
  std::unique_ptr<CCompiler> compiler;
  for (const auto& chosen : m_chosen) {
    if (IsStopRequested()) break;
    const std::u16string path = chosen.substr(0, kMaxPath - 1);
    const LONG status = StatusOf(path);
    if (status != kStatusDeleted && !IsExistingFile(path) && !IsObjectListFile(path) && IsObjectSourceFile(path)) {
      if (!compiler) compiler.reset(CCompiler::Create());
      if (compiler) ExportSourceFileFromLibrary(path, *compiler);
    }
    if (status == kStatusNew) toAdd.push_back(path);
  }
  bool addFailed = false;
  if (!toAdd.empty() && !IsStopRequested()) {
    Progress(kAddingFiles);
    if (m_gitClient->Add(toAdd, reinterpret_cast<void*>(&ReportFileOrStop), this) != 0) {
      if (!IsStopRequested()) WriteClientError(*m_gitClient, kAddFailed);
      addFailed = true;
    }
  }
  if (!addFailed && !IsStopRequested()) {
    Progress(kCommittingFiles);
    if (m_gitClient->Commit(m_chosen, m_comment.c_str(), reinterpret_cast<void*>(&ReportFileOrStop), this) != 0) {
      if (!IsStopRequested()) WriteClientError(*m_gitClient, Text(kCommitFailed));
    } else {
      Progress(kCommitSucceeded);
    }
  }
  if (IsStopRequested()) {
    EndStopped();
  } else {
    CHelper::GetInstance()->NotifyTreeview();
    Complete();
  }
  Close();
}

void CGitCommitTask::OnRunFailed(LONG step) {
  // A dialog waiting for the file list would wait for ever.
  if (step == kCollectStep) m_taskData.SetReady(1);
}

}  // namespace SourceControlNS
