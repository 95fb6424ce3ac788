// git_sync_tasks.cpp - Git Pull and Git Push.
#include "ISourceControl/Workflow/git_sync_tasks.h"

#include "ISourceControl/Workflow/ide_enable_switch.h"
#include "ISourceControl/Workflow/task_common.h"
#include "bridges/ide_queries.h"
#include "bridges/painter_bridge.h"
#include "clients/status_converters.h"
#include "compiler.h"
#include "helper.h"
#include "paths/object_sources.h"
#include "paths/paths.h"
#include "settings/reg_info.h"
#include "source_control_context.h"
#include "state.h"

namespace SourceControlNS {
namespace {

// Pulls the selection and imports what came in, or pushes the workspace's commits. For a pull,
// Execute sorts the selection into workspace, target or files, waits for a worker that gathers
// paths, and then pulls and imports on its own thread; a workspace or target is reopened
// afterwards. For a push, Execute asks for a log-on if no server address is known and leaves the
// rest to a worker, which also ends the run. Progress reaches the output window through static
// callbacks that the client calls.
constexpr ResourceText kNoFileUpdatedAt{112, u"No file updated at directory: "};
constexpr ResourceText kCompleted{115, u"Completed: "};
constexpr ResourceText kTotal{116, u"total: "};
constexpr ResourceText kStatus{117, u"Status: "};
constexpr ResourceText kNoWorkspaceDirectory{132, u"Failed to get the directory of workspace: "};
constexpr ResourceText kNoWorkspaceFile{134, u"Failed to get workspace file."};
constexpr ResourceText kDirectoryFailed{136, u"Failed to update directory: "};
constexpr ResourceText kLibraryFailed{137, u"Failed to update library: "};
constexpr ResourceText kFileFailed{152, u"Failed to update file: "};
constexpr ResourceText kPullingFile{153, u"Pulling file: "};
constexpr ResourceText kConflictWarning{168, u"Warning! One or more files are in a conflicted state."};
constexpr ResourceText kConflicted{169, u"Conflicted."};
constexpr ResourceText kPullTitle{360, u"Git pull"};
constexpr ResourceText kPullSucceeded{361, u"Git pull success."};
constexpr ResourceText kPullFailed{362, u"Failed to do Git pull."};
constexpr ResourceText kPullingWorkspace{363, u"Git client is pulling workspace. Please wait..."};
constexpr ResourceText kUpdateFailed{364, u"Failed to update: "};
constexpr ResourceText kPullingTarget{365, u"Git client is pulling target. Please wait..."};
constexpr ResourceText kPullingFiles{366, u"Git client is pulling files. Please wait..."};
constexpr ResourceText kPullCompleted{367, u"Git pull completed."};
constexpr ResourceText kPushTitle{380, u"Git push"};
constexpr ResourceText kPushingWorkspace{383, u"Git client is pushing workspace. Please wait..."};
constexpr ResourceText kPushing{384, u"Pushing"};
constexpr ResourceText kCurrentObjects{170, u"current objects: "};
constexpr ResourceText kTotalObjects{127, u"total objects: "};
constexpr ResourceText kPushCompleted{385, u"Git push completed."};
constexpr char16_t kUserCancel[] = u"User cancel.";
// The painter's texts.
enum : UINT { kStartingPush = 171, kPushSucceeded = 172, kPushFailed = 173 };
// Mind the two conventions: from the client's Pull 0 is success, while in m_result and the Pull...
// methods that feed it 0 is failure. 15 means nothing new in both.
constexpr LONG kNothingNew = 15;
constexpr unsigned int kConflictedFlag = 0x8000;

}  // namespace

// ---- Pull ----

CGitPullTask::~CGitPullTask() {
  // The worker fills this object's lists, so it must have ended before they are destroyed.
  Cancel(INFINITE);
  Reset();
}

void CGitPullTask::Reset() {
  CSelectionTask::Reset();
  m_gitClient.reset();
}

void CGitPullTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kPullTitle);
  CHelper* helper = CHelper::GetInstance();
  m_selectedPaths.clear();
  m_sourceFolders.clear();
  m_gitClient = ConnectedGitClient();
  if (m_gitClient && !StopForOpenPainters(host)) {
    auto* items = AsSelection(selection);
    // The workspace is tested first, so a selection with both a workspace and a target item is
    // pulled as a workspace.
    m_kind = ContainsWorkspaceItem(items) ? kPullWorkspace : ContainsTargetItem(items) ? kPullTarget : kPullFiles;
    // Waited for, because PullFiles reads the lists that this step fills.
    Start(kCollectStep, true);
    m_result = PullSelection();
    // Nothing new counts as success but brings no reason to reopen. Only PullWorkspace returns it;
    // the other two give 1 even when no file changed.
    if (m_result == kNothingNew) {
      m_result = 1;
    } else if (m_result != 0 && m_kind != kPullFiles) {
      if (!helper->ReopenWorkspace(true, host)) ReportReopenFailure();
    }
    // Asks the helper afresh instead of testing m_gitClient: if it has no client after the reopen,
    // neither the success nor the failure line is written.
    if (helper->GetObjectAs<IGitClient>(kGitClientName)) {
      if (m_result != 0)
        WriteTaskLine(kPullSucceeded);
      else
        WriteTaskFailure(kPullFailed);
      helper->NotifyTreeview();
    }
    EndRun(kPullCompleted);
    return Close();
  }
  EndRun(kPullCompleted);
}

void CGitPullTask::Run(LONG step) {
  if (step != kCollectStep) return;
  if (m_kind == kPullFiles) {
    CollectLibraryPaths(m_host, AsSelection(m_selection), m_sourceFolders, m_selectedPaths,
                        m_bareCount);
  } else {
    m_openPainters.clear();
    ListOpenPainterPaths(m_openPainters, m_host);
  }
}

void CGitPullTask::OnPullProgress(const char* path, int completed, int total, unsigned int status, void*) {
  const std::u16string file = text::FromUtf8(path ? path : "");
  // Library files are left out of the output, so a conflicted library gives no warning here
  // either.
  if (IsLibraryFile(file)) return;
  const std::u16string done = TaskText(kCompleted), all = TaskText(kTotal);
  std::u16string line = TaskText(kPullingFile) + file + u".";
  // Only this bit is tested, whatever else is set: 0x8100 is shown as conflicted, while 0x0100 is
  // shown as status 256.
  const bool conflicted = (status & kConflictedFlag) != 0;
  if (conflicted)
    line += text::Format(u"%s%d, %s%d. %s", done.c_str(), completed, all.c_str(), total, TaskText(kConflicted).c_str());
  else
    line += text::Format(u"%s%d, %s%d. %s%d.", done.c_str(), completed, all.c_str(), total, TaskText(kStatus).c_str(),
                         static_cast<int>(status));
  WriteOutputMessage(line, kOutputProgress);
  if (conflicted) WriteTaskLine(kConflictWarning);
}

// Passes on the client's code untouched: 0 when something was pulled, kNothingNew when not, and a
// failure otherwise. No context goes with the callback, so OnPullProgress cannot reach the task.
LONG CGitPullTask::Pull(const std::u16string& path) {
  const LONG result = m_gitClient->Pull(path.c_str(), reinterpret_cast<void*>(&OnPullProgress));
  m_pullError = m_gitClient->GetLastResult();
  return result;
}

LONG CGitPullTask::PullSelection() {
  switch (m_kind) {
    case kPullWorkspace: return PullWorkspace();
    case kPullTarget: return PullTarget();
    default: return PullFiles();
  }
}

void CGitPullTask::ResolveConflictedLibrary(const std::u16string& entry) {
  if (!m_gitClient) return;
  std::u16string library = entry;
  // The entry may be a library or the folder of its sources; a folder is first mapped to its
  // library, and what is still no library is ignored.
  if (IsLibrarySourceFolder(entry)) library = GetLibraryOfSourceFile(entry);
  if (!IsLibraryFile(library) || TaskFileStatus(library) != kStatusConflicted) return;
  m_gitClient->Resolve(library.substr(0, MAX_PATH - 1).c_str(), nullptr, nullptr);
}

LONG CGitPullTask::PullWorkspace() {
  std::u16string workspaceFile;
  if (!m_selection || !m_host || !QueryIdeItem(m_host, workspaceFile) || workspaceFile.empty()) {
    WriteTaskFailure(kNoWorkspaceFile);
    return 0;
  }
  // A copy, because ResolveFolderPath rewrites its argument and the file's own path is needed
  // again for the message and the import.
  std::u16string folder = workspaceFile;
  if (!ResolveFolderPath(folder)) {
    WriteTaskFailure(kNoWorkspaceDirectory, workspaceFile + u".");
    return 0;
  }
  WriteTaskLine(kPullingWorkspace);
  const LONG pulled = Pull(folder);
  std::vector<std::u16string> libraries;
  ReadWorkspaceTargets(libraries, m_host);
  // Done before the pull's result is looked at, so conflicted libraries are resolved after a
  // failed or empty pull as well.
  for (const auto& library : libraries) ResolveConflictedLibrary(library);
  if (pulled == kNothingNew) return kNothingNew;
  if (pulled != 0) {
    // The libraries' resolve above made client calls of its own: the pull's failure is the one kept.
    WriteGitErrorLine(m_pullError);
    WriteTaskFailure(kUpdateFailed, folder);
    return 0;
  }
  return CHelper::GetInstance()->ImportAndCompile1(m_host, workspaceFile) ? 1 : 0;
}

LONG CGitPullTask::PullTarget() {
  WriteTaskLine(kPullingTarget);
  std::u16string target;
  if (!CollectItemPaths(m_host, AsSelection(m_selection), target)) return 0;
  // Records whether any of the pulls brought something. Target 15 and libraries 15 and 0 make it
  // true, and the import runs once at the end; with 15 throughout the import is skipped and the
  // result is still 1.
  bool updated = false;
  const LONG pulled = Pull(target);
  if (pulled == 0) {
    updated = true;
  } else if (pulled != kNothingNew) {
    // A failed target file ends the pull, as a failed library does: a later step must not report success.
    WriteTaskFailure(kFileFailed, target + u".");
    return 0;
  }
  m_targetLibraries.clear();
  // Read after the target was pulled, since the new target file may name other libraries than the
  // old one.
  ReadTargetLibraries(m_targetLibraries, target);
  std::vector<std::u16string> locations;
  if (m_targetLibraries.empty() || !ListLibrarySources(m_targetLibraries, locations)) return 0;
  for (const auto& location : locations) {
    const LONG result = Pull(location);
    if (result == 0) {
      ResolveConflictedLibrary(location);
      updated = true;
    } else if (result != kNothingNew) {
      // The first failure ends the loop before the import, so locations pulled earlier are on disk
      // but not yet in their libraries.
      WriteTaskFailure(kLibraryFailed, location + u".");
      return 0;
    }
  }
  if (updated && !CHelper::GetInstance()->ImportAndCompile2(m_host, target)) return 0;
  return 1;
}

LONG CGitPullTask::PullFiles() {
  if (m_selectedPaths.empty()) return 0;
  WriteTaskLine(kPullingFiles);
  // When there are source folders only these are pulled; the single paths are used just to see
  // that something was selected.
  if (!m_sourceFolders.empty()) {
    for (const auto& folder : m_sourceFolders) {
      const LONG result = Pull(folder);
      if (result == 0) {
        CHelper::GetInstance()->ImportIntoLibrary(m_host, m_selection, folder);
      } else if (result == kNothingNew) {
        WriteTaskLine(kNoFileUpdatedAt, folder + u".");
      } else {
        // A folder left behind is a failed pull, whatever the folders before it brought.
        WriteTaskFailure(kDirectoryFailed, folder + u".");
        return 0;
      }
    }
    return 1;
  }
  // Created for the first file that really changed and then used for the rest, so a pull that
  // brings nothing never creates one.
  std::unique_ptr<CCompiler> compiler;
  for (const auto& path : m_selectedPaths) {
    if (IsLibraryFile(path)) continue;
    const LONG result = Pull(path);
    if (result == kNothingNew) continue;
    if (result != 0) {
      WriteTaskFailure(kFileFailed, path + u".");
      return 0;
    }
    std::u16string folder = path;
    // A pulled file must exist, be an object source and belong to a library. Otherwise the loop
    // ends with 0 and no line naming the file; Execute adds the general failure line.
    if (!IsExistingFile(path) || !IsObjectSourceFile(path) || !ResolveFolderPath(folder)) return 0;
    const std::u16string library = GetLibraryOfSourceFile(folder);
    if (library.empty()) return 0;
    if (!compiler) compiler.reset(CCompiler::Create());
    if (!compiler || ImportFile(m_host, path, *compiler, m_selection, library) != 0) return 0;
  }
  return 1;
}

// ---- Push ----

CGitPushTask::~CGitPushTask() {
  // The cancel request is what OnPushProgress looks for, so a running push can end early instead
  // of holding up this wait until it is done.
  Cancel(INFINITE);
  Reset();
}

void CGitPushTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kPushTitle);
  // Without the workspace's repository there is nothing to push, and no log-on to ask for.
  if (!ConnectedGitClient()) return EndRun(kPushCompleted);
  CHelper* helper = CHelper::GetInstance();
  // An empty address stands for a workspace that is not logged on yet. The settings are saved only
  // after the dialog was confirmed.
  if (CState::GetInstance()->GetText(u"ServerURL").empty()) {
    if (AskGitLogin(HostWorkspaceFile(host), host) != kConfirmed) {
      WriteOutputMessage(kUserCancel, kOutputProgress);
      return EndRun(kPushCompleted);
    }
    if (auto info = helper->GetObjectAs<ISourceControlRegInfo>(kRegInfoName)) info->Save(HostWorkspaceFile(host));
  }
  // Not waited for: Run calls EndRun and Close from the worker, so Execute must do nothing more
  // with the run after this.
  Start(kPushStep, false);
}

void CGitPushTask::Run(LONG step) {
  if (step != kPushStep) return;
  // The two EnableIde calls are a pair. An early exit belongs inside Push; a return between them
  // would leave the IDE disabled.
  EnableIde(0);
  Push();
  EnableIde(1);
  EndRun(kPushCompleted);
  Close();
}

void CGitPushTask::OnRunFailed(LONG step) {
  if (step == kPushStep) CHelper::GetInstance()->SetBusy(0);
}

void CGitPushTask::Push() {
  auto client = CHelper::GetInstance()->GetObjectAs<IGitClient>(kGitClientName);
  if (!client) return;
  CState* state = CState::GetInstance();
  const std::u16string url = state->GetText(u"ServerURL");
  WriteOutputMessageById(kStartingPush);
  WriteTaskLine(kPushingWorkspace);
  client->SaveSignatureConfig(state->GetText(u"Author").c_str(), state->GetText(u"email").c_str());
  if (client->Push(url.c_str(), reinterpret_cast<void*>(&OnPushProgress), this) != 0) {
    WriteGitErrorLine(*client);
    // The failure text is written by its id and not through WriteTaskFailure, so the run is marked
    // as failed separately.
    MarkTaskFailure();
    WriteOutputMessageById(kPushFailed);
  } else {
    WriteOutputMessageById(kPushSucceeded);
  }
}

// Non-zero stops the push: only once the run was cancelled.
int CGitPushTask::OnPushProgress(int current, int total, void* context) {
  const std::u16string pushing = TaskText(kPushing), now = TaskText(kCurrentObjects), all = TaskText(kTotalObjects);
  WriteOutputMessage(text::Format(u"%s %s%d, %s%d.", pushing.c_str(), now.c_str(), current, all.c_str(), total),
                     kOutputProgress);
  // The context is the task that Push passed in; a null one counts as not cancelled. For 5 of 20
  // the line above reads "Pushing current objects: 5, total objects: 20."
  auto* task = static_cast<CGitPushTask*>(context);
  return task && task->IsStopRequested() ? 1 : 0;
}

}  // namespace SourceControlNS
