// refresh_folder_tasks.h - Refresh brings the selected libraries, target or workspace in line with the
// object sources on disk; Open Containing Folder opens the Explorer at the selected item; the library
// download command only keeps its arguments.
#pragma once

#include <string>
#include <vector>

#include "ISourceControl/Workflow/task_common.h"

namespace SourceControlNS {

class CRefreshTask final : public CSelectionTask {
 public:
  enum : LONG { kRefreshStep = 4, kCollectStep = 5 };
  CRefreshTask() = default;
  ~CRefreshTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;
  void Run(LONG step) override;

 private:
  // On the user-interface thread, where the painter's compiler service runs.
  LONG RefreshLibraries();
  LONG ImportSourceFolders();

  std::vector<std::u16string> m_collected;
  std::vector<std::u16string> m_sourceFolders;
  LONG m_bare = 0;
};

// Starts the Explorer at the folder, or at the file's folder with the file selected; false with the thread's
// last error set when the path is not there or the start was refused.
bool OpenInExplorer(const std::u16string& path);

class COpenContainingFloderTask final : public CSelectionTask {
 public:
  enum : LONG { kFindStep = 1 };
  COpenContainingFloderTask() = default;
  ~COpenContainingFloderTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;
  void Reset() override;
  void Run(LONG step) override;

 private:
  // The selected item's path; a library with a source folder stands for that folder.
  std::u16string FindItemPath();

  std::u16string m_itemPath;
};

// The line for an Explorer that could not be opened at the task's item, by the thread's last error.
std::u16string GetOpenFolderErrorText(const std::u16string& itemPath);

class CDownloadQXLTask final : public CSelectionTask {
 public:
  CDownloadQXLTask() = default;
  ~CDownloadQXLTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;
};

}  // namespace SourceControlNS
