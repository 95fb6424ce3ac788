// refresh_folder_tasks.cpp - Refresh, Open Containing Folder and the library download command.
#include "ISourceControl/Workflow/refresh_folder_tasks.h"

#include "bridges/ide_queries.h"
#include "compiler.h"
#include "helper.h"
#include "paths/object_sources.h"
#include "paths/paths.h"

namespace SourceControlNS {
namespace {

// Imports object sources back into their libraries, opens the Explorer at a selected item, and
// stores the arguments of a third command. The first two share one pattern: Execute begins the
// run, lets a worker step gather paths into members while the calling thread pumps messages, and
// then acts on those members itself. The worker and the calling thread therefore take turns with
// the members and need no lock for them. A failed import or a refused Explorer start still reaches
// EndRun and its completion line.
constexpr ResourceText kCompileFailed{121, u"Failed to compile QXL: "};
constexpr ResourceText kRefreshTitle{300, u"Refresh"};
constexpr ResourceText kRefreshing{301, u"Refreshing, please wait..."};
constexpr ResourceText kRefreshCompleted{302, u"Refresh completed."};
constexpr ResourceText kOpenCompleted{556, u"Open Containing Folder completed."};
constexpr ResourceText kOpenSucceeded{557, u"Open containing folder succeeded."};
constexpr ResourceText kOpenFailed{558, u"Failed to open the containing folder: %s. Error code: %d."};
constexpr ResourceText kOpenTitle{559, u"Open Containing Folder"};
constexpr ResourceText kFolderGone{564,
                                   u"Unable to open the containing folder: %s. It might have been deleted or existing "
                                   u"permissions might be insufficient."};
constexpr ResourceText kFolderDenied{565, u"No permission to access the containing folder: %s. "};
constexpr ResourceText kBadExecutable{567, u"It is not a valid Win32 application."};

}  // namespace

// ---- Refresh ----

CRefreshTask::~CRefreshTask() {
  // The worker must end while this object is still whole: the base destructor waits too, but by
  // then the path lists are destroyed and Run would no longer reach this class.
  Cancel(INFINITE);
  Reset();
}

void CRefreshTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kRefreshTitle);
  m_collected.clear();
  m_sourceFolders.clear();
  m_bare = 0;
  if (StopForOpenPainters(host)) return EndRun(kRefreshCompleted);
  if (!Start(kCollectStep, true)) return;
  // Called directly and not through Start, so the import runs on the calling thread.
  Run(kRefreshStep);
}

void CRefreshTask::Run(LONG step) {
  if (step == kCollectStep) {
    m_collected.clear();
    m_sourceFolders.clear();
    m_bare = 0;
    CollectLibraryPaths(m_host, Items(), m_sourceFolders, m_collected, m_bare);
  }
  if (step == kRefreshStep) {
    // The tree is told only of a refresh that returned non-zero; the completion line follows
    // either way.
    if (RefreshLibraries()) CHelper::GetInstance()->NotifyTreeview();
    EndRun(kRefreshCompleted);
    Close();
  }
}

// Takes the first kind that matches: a workspace, then a target, then the collected paths. A
// selection with both a workspace and a library therefore imports the workspace alone. A 0 makes
// Run skip the tree notification.
LONG CRefreshTask::RefreshLibraries() {
  WriteTaskLine(kRefreshing);
  CHelper* helper = CHelper::GetInstance();
  if (ContainsWorkspaceItem(Items())) {
    std::u16string workspace;
    if (!m_host || !m_selection || !QueryIdeItem(m_host, workspace)) return 0;
    return helper->ImportAndCompile1(m_host, workspace);
  }
  if (ContainsTargetItem(Items())) {
    std::u16string target;
    CollectItemPaths(m_host, Items(), target);
    return helper->ImportAndCompile2(m_host, target);
  }
  // A selection marked bare whose first path is not a library is a single source, and only that
  // one is imported into its library.
  if (m_bare && !m_collected.empty() && !IsLibraryFile(m_collected.front())) return ImportSourceIntoItsLibrary(m_host, m_selection, m_collected.front()) ? 1 : 0;
  return ImportSourceFolders();
}

// Stops at the first folder that fails. With three folders and a failure in the second, the first
// stays imported, the third is not tried, and the answer is 0. No folders at all counts as
// success.
LONG CRefreshTask::ImportSourceFolders() {
  for (const auto& folder : m_sourceFolders) {
    if (!CHelper::GetInstance()->ImportIntoLibrary(m_host, m_selection, folder)) {
      WriteTaskFailure(kCompileFailed, folder);
      return 0;
    }
  }
  return 1;
}

// ---- Open containing folder ----

bool OpenInExplorer(const std::u16string& path) {
  // ShellExecuteW reports only whether explorer.exe started, not whether the path exists, so a
  // missing path is caught here, with an error code that GetOpenFolderErrorText can word.
  if (path.empty() || !PathExists(path)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  const std::u16string parameters = IsExistingFolder(path) ? path : u"/select," + path;
  const HINSTANCE started = ShellExecuteW(nullptr, u"open", u"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
  // The returned HINSTANCE is no real handle: a value above 32 means success, and 32 or less is an
  // error.
  return reinterpret_cast<INT_PTR>(started) > 32;
}

std::u16string GetOpenFolderErrorText(const std::u16string& itemPath) {
  // Read first, before loading or formatting a text can change the thread's last error.
  const DWORD error = GetLastError();
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return text::Format(TaskText(kFolderGone).c_str(), itemPath.c_str());
    case ERROR_ACCESS_DENIED: return text::Format(TaskText(kFolderDenied).c_str(), itemPath.c_str());
    case ERROR_BAD_EXE_FORMAT: return TaskText(kBadExecutable);
    default: return text::Format(TaskText(kOpenFailed).c_str(), itemPath.c_str(), static_cast<int>(error));
  }
}

COpenContainingFloderTask::~COpenContainingFloderTask() {
  Cancel(INFINITE);
  Reset();
}

void COpenContainingFloderTask::Reset() {
  CSelectionTask::Reset();
  m_itemPath.clear();
}

void COpenContainingFloderTask::Execute(IUnknown* selection, IUnknown* host) {
  BeginRun(selection, host, &kOpenTitle);
  if (!Start(kFindStep, true)) return;
  // When the step found no path, m_itemPath is empty, and OpenInExplorer refuses it as a path not
  // found.
  if (OpenInExplorer(m_itemPath)) {
    WriteTaskLine(kOpenSucceeded);
  } else {
    MarkTaskFailure();
    WriteOutputMessage(GetOpenFolderErrorText(m_itemPath), kOutputProgress);
  }
  EndRun(kOpenCompleted);
  Close();
}

void COpenContainingFloderTask::Run(LONG step) {
  if (step == kFindStep) m_itemPath = FindItemPath();
}

std::u16string COpenContainingFloderTask::FindItemPath() {
  std::u16string path;
  if (!CollectItemPaths(m_host, Items(), path)) return {};
  if (!IsLibraryFile(path)) return path;
  std::u16string folder;
  ComRef<IQX_IdeWorkspace> workspace = QueryWorkspace(m_host);
  // The source folder replaces the library only when the workspace answers, a folder is known and
  // it exists on disk. Otherwise the library's own path is returned, and the Explorer opens with
  // that file selected.
  if (workspace && GetObjectSourceFolder(path, workspace.Get(), folder) && IsExistingFolder(folder)) return folder;
  return path;
}

// ---- Library download ----

CDownloadQXLTask::~CDownloadQXLTask() { Reset(); }

void CDownloadQXLTask::Execute(IUnknown* selection, IUnknown* host) {
  // No menu sends the command; it keeps its arguments until the next one, and nothing more.
  Reset();
  m_selection = selection;
  m_host = host;
}

}  // namespace SourceControlNS
