// svn_update_task.cpp - SVN Update.
#include "ISourceControl/Workflow/svn_update_task.h"

#include "ISourceControl/Workflow/task_common.h"
#include "bridges/ide_queries.h"
#include "clients/status_converters.h"
#include "compiler.h"
#include "helper.h"
#include "paths/object_sources.h"
#include "paths/paths.h"
#include "source_control_context.h"
#include "state.h"

namespace SourceControlNS {
namespace {

// Updates the selected workspace, target or files from Subversion and then brings the libraries in
// line with the new sources. The mode is chosen once from the selection, and the matching method
// runs on the calling thread, which also does the imports. Each client call is passed through
// members to a worker step and waited for, so its result can be used on the next line. A stop
// request is remembered for the rest of the run: later client calls return at once, and the
// methods unwind without reporting a failure. The update methods return 0 for failure, 1 for
// success and a third value when nothing new came.
constexpr ResourceText kNoFileUpdatedAt{112, u"No file updated at directory: "};
constexpr ResourceText kNoWorkspaceDirectory{132, u"Failed to get the directory of workspace: "};
constexpr ResourceText kNoWorkspaceFile{134, u"Failed to get workspace file."};
constexpr ResourceText kDirectoryFailed{136, u"Failed to update directory: "};
constexpr ResourceText kLibraryFailed{137, u"Failed to update library: "};
constexpr ResourceText kTargetFailed{138, u"Failed to update target file: "};
constexpr ResourceText kFileFailed{152, u"Failed to update file: "};
constexpr ResourceText kUpdateFailed{364, u"Failed to update: "};
constexpr ResourceText kTitle{500, u"SVN update"};
constexpr ResourceText kSucceeded{501, u"SVN update success."};
constexpr ResourceText kFailed{502, u"Failed to do SVN update."};
constexpr ResourceText kUpdatingWorkspace{503, u"SVN client is updating workspace. Please wait..."};
constexpr ResourceText kUpdatingTarget{504, u"SVN client is updating target. Please wait..."};
constexpr ResourceText kUpdatingFiles{505, u"SVN client is updating files. Please wait..."};
constexpr ResourceText kCompleted{506, u"SVN update completed."};
constexpr ResourceText kUserCancelled{381, u"User has cancelled the operation."};
// Comes from the client's Update and is also passed up by the workspace and target updates, so
// Execute can skip reopening.
constexpr LONG kNothingNew = 15;

}  // namespace

CSvnUpdateTask::~CSvnUpdateTask() {
  // The worker reads the call's path and writes its result in this object, so it has to end before
  // the members go.
  Cancel(INFINITE);
  Reset();
}

void CSvnUpdateTask::Reset() {
  CSelectionTask::Reset();
  m_svnClient.reset();
}

void CSvnUpdateTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kTitle);
  CHelper* helper = CHelper::GetInstance();
  m_sourceFolders.clear();
  m_collected.clear();
  m_runStopped = false;
  m_svnClient = ConnectedSvnClient();
  // Without a client, both this block and the next are skipped and the run just ends.
  if (m_svnClient && !EnsureSvnLogOn(host, *m_svnClient)) {
    WriteTaskLine(kUserCancelled);
    return EndRun(kCompleted);
  }
  if (m_svnClient && !StopForOpenPainters(host)) {
    auto* items = AsSelection(selection);
    // The widest item wins: a selection with both a workspace and a target is updated as a
    // workspace.
    m_mode = ContainsWorkspaceItem(items) ? kUpdateWorkspace : ContainsTargetItem(items) ? kUpdateTarget : kUpdateFiles;
    Start(kCollectStep, true);
    m_result = UpdateSelection();
    if (m_runStopped) {
      // Asked to stop (the painter closing, the workspace closed): one line; nothing is compiled or reopened.
      WriteTaskLine(kUserCancelled);
      helper->SetBusy(0);
      return Close();
    }
    // Three outcomes meet here: 15 becomes 1 and counts as success without a reopen; 1 reopens the
    // workspace unless only files were updated; 0 falls through to the failure line.
    if (m_result == kNothingNew) {
      m_result = 1;
    } else if (m_result != 0 && m_mode != kUpdateFiles) {
      if (!helper->ReopenWorkspace(true, host)) ReportReopenFailure();
    }
    if (m_result != 0) {
      WriteTaskLine(kSucceeded);
    } else {
      if (!m_sourceFolders.empty() || !m_collected.empty()) WriteSvnErrorLine(*m_svnClient);
      WriteTaskFailure(kFailed);
    }
    helper->NotifyTreeview();
    EndRun(kCompleted);
    return Close();
  }
  EndRun(kCompleted);
}

void CSvnUpdateTask::Run(LONG step) {
  if (step == kCollectStep && m_mode == kUpdateFiles) {
    // Only the files mode needs these lists; in the other modes the step does nothing and the
    // lists stay empty.
    LONG bare = 0;
    CollectLibraryPaths(m_host, AsSelection(m_selection), m_sourceFolders, m_collected, bare);
  }
  if (step == kClientStep && m_svnClient) {
    SvnStopScope stoppable(*m_svnClient, *this);
    const auto report = reinterpret_cast<void*>(&OnSvnNotify);
    // Run receives just a step number, so the path, the kind of call and the result travel through
    // members. That works because CallClient waits for each step before it sets up the next.
    m_callResult = m_callResolve ? m_svnClient->Resolve(m_callPath.c_str(), report, this)
                                 : m_svnClient->Update(m_callPath.c_str(), report, this);
  }
}

void CSvnUpdateTask::OnSvnNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t*, int32_t,
                                 const char16_t*, void*) {
  ReportSvnNotification(path, action, kind, true);
}

LONG CSvnUpdateTask::CallClient(bool resolve, const std::u16string& path) {
  // After a stop no further call is started, so loops over libraries can run to their end without
  // contacting the client.
  if (m_runStopped) return -1;
  m_callResolve = resolve;
  m_callPath = path;
  // If the step never starts, this value stays and reads as a failure, as it is neither 0 nor 15.
  m_callResult = -1;
  Start(kClientStep, true);
  // A stop outweighs the result, even if the call completed. Callers must test m_runStopped before
  // they look at the value, or they would report the -1 as a failed update.
  if (IsStopRequested()) {
    m_runStopped = true;
    return -1;
  }
  return m_callResult;
}

LONG CSvnUpdateTask::Update(const std::u16string& path) { return CallClient(false, path); }
LONG CSvnUpdateTask::Resolve(const std::u16string& path) { return CallClient(true, path); }

void CSvnUpdateTask::UpdateLibrary(const std::u16string& entry) {
  std::u16string library = entry;
  // The entry may be a library's source folder instead of the library, so it is mapped first;
  // anything that is still no library is ignored.
  if (IsLibrarySourceFolder(entry)) library = GetLibraryOfSourceFile(entry);
  if (!IsLibraryFile(library)) return;
  Update(library);
  // The update's own result is not passed on; only a conflict left on the library is acted upon.
  if (!m_runStopped && TaskFileStatus(library) == kStatusConflicted) Resolve(library);
}

LONG CSvnUpdateTask::UpdateSelection() {
  switch (m_mode) {
    case kUpdateWorkspace: return UpdateWorkspace();
    case kUpdateTarget: return UpdateTarget();
    default: return UpdateFiles();
  }
}

LONG CSvnUpdateTask::UpdateWorkspace() {
  const std::u16string workspaceFile = HostWorkspaceFile(m_host);
  if (workspaceFile.empty()) {
    WriteTaskFailure(kNoWorkspaceFile);
    return 0;
  }
  std::u16string folder = workspaceFile;
  // The host may give a folder or a file; for a file, its parent is what gets updated.
  if (!IsExistingFolder(folder)) folder = GetParentPath(folder);
  if (folder.empty() || !IsExistingFolder(folder)) {
    WriteTaskFailure(kNoWorkspaceDirectory, workspaceFile + u".");
    return 0;
  }
  WriteTaskLine(kUpdatingWorkspace);
  const LONG updated = Update(folder);
  if (m_runStopped) return 0;
  // With nothing new in the whole folder, the libraries need no update and the costly import and
  // compile is skipped.
  if (updated == kNothingNew) return kNothingNew;
  if (updated != 0) {
    WriteTaskFailure(kUpdateFailed, folder);
    return 0;
  }
  std::vector<std::u16string> libraries;
  ReadWorkspaceTargets(libraries, m_host);
  for (const auto& library : libraries) UpdateLibrary(library);
  if (m_runStopped) return 0;
  return CHelper::GetInstance()->ImportAndCompile1(m_host, workspaceFile) ? 1 : 0;
}

LONG CSvnUpdateTask::UpdateTarget() {
  WriteTaskLine(kUpdatingTarget);
  std::u16string target;
  if (!CollectItemPaths(m_host, AsSelection(m_selection), target)) return 0;
  const LONG updated = Update(target);
  if (m_runStopped) return 0;
  if (updated != 0 && updated != kNothingNew) {
    WriteTaskFailure(kTargetFailed, target + u".");
    return 0;
  }
  // Starts from the target file's own update and is raised to 1 if a source folder brings changes.
  // With the target at 15 and one folder at 0 the result is 1; with all at 15 it stays 15 and
  // Execute does not reopen.
  LONG result = updated == kNothingNew ? kNothingNew : 1;
  std::vector<std::u16string> libraries;
  ReadTargetLibraries(libraries, target);
  if (libraries.empty()) return result;
  bool librariesChanged = false;
  ComRef<IQX_IdeWorkspace> workspace = QueryWorkspace(m_host);
  for (const auto& library : libraries) {
    UpdateLibrary(library);
    if (m_runStopped) return 0;
    // Entries that are not library files were already dealt with by UpdateLibrary and have no
    // source folder to look up here.
    if (!IsLibraryFile(library)) continue;
    std::u16string folder;
    if (!workspace || !GetObjectSourceFolder(library, workspace.Get(), folder) || folder.empty()) continue;
    const LONG folderUpdated = Update(folder);
    if (m_runStopped) return 0;
    if (folderUpdated == 0) {
      librariesChanged = true;
    } else if (folderUpdated != kNothingNew) {
      WriteTaskFailure(kLibraryFailed, folder + u".");
      return 0;
    }
  }
  // Done once after all the folders, so several changed libraries cost one import and compile.
  if (librariesChanged) {
    if (!CHelper::GetInstance()->ImportAndCompile2(m_host, target)) return 0;
    result = 1;
  }
  return result;
}

LONG CSvnUpdateTask::UpdateFiles() {
  WriteTaskLine(kUpdatingFiles);
  // Nothing to update counts as success, not as a failure.
  if (m_collected.empty()) return 1;
  // When source folders were collected they stand for the whole selection, and the single paths
  // are not updated one by one.
  if (!m_sourceFolders.empty()) {
    for (const auto& folder : m_sourceFolders) {
      const LONG updated = Update(folder);
      if (m_runStopped) return 0;
      if (updated == 0) {
        // Only a folder that brought changes is imported; a failed import ends the run before the
        // next folder.
        if (!CHelper::GetInstance()->ImportIntoLibrary(m_host, m_selection, folder)) return 0;
      } else if (updated == kNothingNew) {
        WriteTaskLine(kNoFileUpdatedAt, folder + u".");
      } else {
        WriteTaskFailure(kDirectoryFailed, folder + u".");
        return 0;
      }
    }
    return 1;
  }
  std::unique_ptr<CCompiler> compiler;
  for (const auto& path : m_collected) {
    if (IsLibraryFile(path)) continue;
    const LONG updated = Update(path);
    if (m_runStopped) return 0;
    if (updated == kNothingNew) continue;
    if (updated != 0) {
      WriteTaskFailure(kFileFailed, path + u".");
      return 0;
    }
    std::u16string folder = path;
    if (!ResolveFolderPath(folder) || !IsObjectSourceFile(path)) continue;
    const std::u16string library = GetLibraryOfSourceFile(folder);
    if (library.empty()) continue;
    // Created for the first file that needs an import and then reused, so a run without changed
    // object sources creates none.
    if (!compiler) compiler.reset(CCompiler::Create());
    if (!compiler || ImportFile(m_host, path, *compiler, m_selection, library) != 0) return 0;
  }
  return 1;
}

}  // namespace SourceControlNS
