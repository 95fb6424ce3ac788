// git_commit_task.cpp - Git Commit.
#include "ISourceControl/Workflow/git_commit_task.h"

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

enum : UINT {
  kGitClientErrorCode = 118,
  kCommittingFile = 128,
  kFindingFiles = 140,
  kFilesFound = 167,
  kGitCommitTitle = 320,
  kAddingFiles = 322,
  kCommittingFiles = 324,
  kCommitSucceeded = 325,
  kCommitFailed = 326,
  kCommitCompleted = 327,
  kUserCancelled = 381,
};
constexpr char16_t kAddFailed[] = u"Git add failed.";
constexpr DWORD kCollectCancelWait = 2000;
constexpr size_t kMaxPath = 260;

std::u16string Text(UINT id) { return LoadResourceString(nullptr, id); }
void Progress(UINT id) { WriteOutputMessage(Text(id), kOutputProgress); }

// The client library's report of each file it adds or commits.
int ReportFile(const char* path, void*) {
  WriteOutputMessage(Text(kCommittingFile) + text::FromUtf8(path ? path : "") + u".", kOutputProgress);
  return 0;
}

void AppendPath(LPCWSTR path, void* context) {
  if (path) static_cast<std::vector<std::u16string>*>(context)->push_back(path);
}

void WriteClientError(IGitClient& client, const std::u16string& failure) {
  WriteOutputMessage(Text(kGitClientErrorCode) + GetErrorText(kGitError, client.GetLastResult()), kOutputProgress);
  WriteOutputMessage(failure, kOutputProgress);
}

LONG StatusOf(const std::u16string& path) {
  CState* state = CState::GetInstance();
  return state ? state->GetFileStatus(path.substr(0, kMaxPath - 1).c_str()) : 0;
}

bool FileExists(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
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
}

void CGitCommitTask::Execute(IUnknown* selection, IUnknown* host) {
  Reset();
  CHelper* helper = CHelper::GetInstance();
  helper->SetBusy(1);
  m_selection = selection;
  m_host = host;
  WriteOutputMessage(Text(kGitCommitTitle), kOutputStart);
  m_gitClient = helper->GetObjectAs<IGitClient>(kGitClientName);
  if (m_gitClient) {
    Start(kCollectStep, false);
    m_comment.clear();
    const LONG answer = ConfirmGitCommit(m_comment, host, &m_taskData);
    m_candidates.clear();
    if (answer == kConfirmed) {
      CollectCheckedPaths(m_candidates, static_cast<FileStatusNode*>(m_taskData.GetList()));
      Start(kCommitStep, false);
      return;
    }
    Progress(kUserCancelled);
    Cancel(kCollectCancelWait);
  }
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

void CGitCommitTask::DropHostPath(std::vector<std::u16string>& paths) const {
  if (paths.empty() || paths.front() != m_hostPath) return;
  std::erase(paths, m_hostPath);
}

void CGitCommitTask::Collect() {
  m_selectedPaths.clear();
  m_sourceFolders.clear();
  m_candidates.clear();
  m_hostPath.clear();
  Progress(kFindingFiles);
  LONG bareCount = 0;
  // The painter hands its browser's selection in as the enumerator it is.
  CollectLibraryPaths(m_host, static_cast<IQX_EnumObjects*>(m_selection), m_sourceFolders, m_selectedPaths, bareCount);
  for (const auto& folder : m_sourceFolders) {
    if (IsStopRequested()) return;
    CreateDirectoryTree(folder);
    std::vector<std::u16string> found;
    if (m_gitClient->GetStatusList(folder.c_str(), &AppendPath, &found) == 0)
      m_selectedPaths.insert(m_selectedPaths.end(), found.begin(), found.end());
  }
  for (const auto& path : m_selectedPaths) {
    if (IsStopRequested()) return;
    CreateDirectoryTree(path);
    if (StatusOf(path) != kStatusUnchanged) m_candidates.push_back(path);
  }
  if (m_selection && m_host && QueryIdeItem(m_host, m_hostPath)) ResolveFolderPath(m_hostPath);
  DropHostPath(m_candidates);
  FileStatusNode* root = nullptr;
  CollectFilesWithStatus(&root, m_hostPath, m_candidates);
  m_fileTree = root;
  WriteOutputMessage(text::Format(Text(kFilesFound).c_str(), static_cast<int>(m_candidates.size())), kOutputProgress);
  m_taskData.SetList(m_fileTree);
  m_taskData.SetReady(1);
}

void CGitCommitTask::Commit() {
  DropHostPath(m_candidates);
  std::vector<std::u16string> toAdd;
  std::unique_ptr<CCompiler> compiler;
  for (const auto& chosen : m_candidates) {
    const std::u16string path = chosen.substr(0, kMaxPath - 1);
    const LONG status = StatusOf(path);
    if (status != kStatusDeleted && !FileExists(path) && !IsObjectListFile(path) && IsObjectSourceFile(path)) {
      if (!compiler) compiler.reset(CCompiler::Create());
      if (compiler) ExportSourceFileFromLibrary(path, *compiler);
    }
    if (status == kStatusNew) toAdd.push_back(path);
  }
  bool addFailed = false;
  if (!toAdd.empty() && !IsStopRequested()) {
    Progress(kAddingFiles);
    if (m_gitClient->Add(toAdd, reinterpret_cast<void*>(&ReportFile), this) != 0) {
      WriteClientError(*m_gitClient, kAddFailed);
      addFailed = true;
    }
  }
  if (!addFailed && !IsStopRequested()) {
    Progress(kCommittingFiles);
    if (m_gitClient->Commit(m_candidates, m_comment.c_str(), reinterpret_cast<void*>(&ReportFile), this) != 0)
      WriteClientError(*m_gitClient, Text(kCommitFailed));
    else
      Progress(kCommitSucceeded);
  }
  CHelper::GetInstance()->NotifyTreeview();
  Complete();
  Close();
}

void CGitCommitTask::OnRunFailed(LONG step) {
  // A dialog waiting for the file list would wait for ever.
  if (step == kCollectStep) m_taskData.SetReady(1);
}

}  // namespace SourceControlNS
