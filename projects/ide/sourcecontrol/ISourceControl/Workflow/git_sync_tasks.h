// git_sync_tasks.h - Git Pull brings the selection up to date and puts the changed sources back into their
// libraries; Git Push sends the workspace's commits to the server.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ISourceControl/Workflow/task_common.h"
#include "clients/client_interfaces.h"

namespace SourceControlNS {

class CGitPullTask final : public CSelectionTask {
 public:
  enum : LONG { kPullStep = 8, kCollectStep = 9 };
  enum PullKind : LONG { kPullWorkspace = 0, kPullTarget = 1, kPullFiles = 2 };

  CGitPullTask() = default;
  ~CGitPullTask() override;

  void Execute(IUnknown* selection, IUnknown* host) override;
  void Reset() override;
  void Run(LONG step) override;

 private:
  static void OnPullProgress(const char* path, int completed, int total, unsigned int status, void* context);
  LONG Pull(const std::u16string& path);
  // On the user-interface thread: 0 failure, 1 success, 15 nothing new.
  LONG PullSelection();
  LONG PullWorkspace();
  LONG PullTarget();
  LONG PullFiles();
  void ResolveConflictedLibrary(const std::u16string& entry);

  LONG m_kind = kPullWorkspace;
  LONG m_result = 0;
  // The client's last result right after the latest pull.
  LONG m_pullError = 0;
  std::vector<std::u16string> m_selectedPaths;
  std::vector<std::u16string> m_sourceFolders;
  std::vector<std::u16string> m_targetLibraries;
  std::vector<std::u16string> m_openPainters;
  LONG m_bareCount = 0;
  std::shared_ptr<IGitClient> m_gitClient;
};

class CGitPushTask final : public CSelectionTask {
 public:
  enum : LONG { kPushStep = 7 };

  CGitPushTask() = default;
  ~CGitPushTask() override;

  void Execute(IUnknown* selection, IUnknown* host) override;
  void Run(LONG step) override;

 protected:
  void OnRunFailed(LONG step) override;

 private:
  static int OnPushProgress(int current, int total, void* context);
  void Push();
};

}  // namespace SourceControlNS
