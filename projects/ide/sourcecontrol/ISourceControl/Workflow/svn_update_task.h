// svn_update_task.h - SVN Update: brings the working copy of the selection up to date and the libraries in
// line with the updated sources; reopens the workspace when a workspace or target changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISourceControl/Workflow/task_common.h"
#include "clients/client_interfaces.h"

namespace SourceControlNS {

class CSvnUpdateTask final : public CSelectionTask {
 public:
  enum : LONG { kUpdateStep = 10, kCollectStep = 11, kClientStep = 12 };
  enum Mode : LONG { kUpdateWorkspace = 0, kUpdateTarget = 1, kUpdateFiles = 2 };

  CSvnUpdateTask() = default;
  ~CSvnUpdateTask() override;

  void Execute(IUnknown* selection, IUnknown* host) override;
  void Reset() override;
  void Run(LONG step) override;

 private:
  static void OnSvnNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t* lockOwner,
                          int32_t error, const char16_t* message, void* context);
  LONG Update(const std::u16string& path);
  LONG Resolve(const std::u16string& path);
  // Runs one client call on the worker, stoppable by the task, while this thread answers window messages:
  // the painter closing must reach the task while the library works. The call's result; -1 once stopped.
  LONG CallClient(bool resolve, const std::u16string& path);
  // Updates a library file and resolves it when the update left it conflicted.
  void UpdateLibrary(const std::u16string& entry);
  // On the user-interface thread: 0 failure, 1 success, 15 nothing changed.
  LONG UpdateSelection();
  LONG UpdateWorkspace();
  LONG UpdateTarget();
  LONG UpdateFiles();

  std::shared_ptr<ISvnClient> m_svnClient;
  LONG m_mode = kUpdateWorkspace;
  LONG m_result = 0;
  // The client call that the worker makes for the user-interface thread, and its result.
  bool m_callResolve = false;
  std::u16string m_callPath;
  LONG m_callResult = 0;
  // A client call of this run was stopped: the run ends with the stop line and nothing more.
  bool m_runStopped = false;
  std::vector<std::u16string> m_sourceFolders;
  std::vector<std::u16string> m_collected;
};

}  // namespace SourceControlNS
