// git_resolve_revert_tasks.h - Git Resolve marks the conflicted files of the selection resolved, Git Revert
// gives up their local changes and puts the sources back into their libraries.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ISourceControl/Workflow/task_common.h"
#include "clients/client_interfaces.h"

namespace SourceControlNS {

// What resolve and revert share: the selection's paths, its source folders and the Git client.
class CGitFileTask : public CFileDialogTask {
 public:
  void Reset() override;

 protected:
  // The lists emptied, the workspace folder read and the client taken; false without a client.
  bool Prepare();
  LONG CollectStep() const override = 0;
  // Drops the workspace folder from the list when it comes first.
  void DropWorkspaceFolder(std::vector<std::u16string>& paths) const;

  std::vector<std::u16string> m_selectedPaths;
  std::vector<std::u16string> m_chosen;
  std::vector<std::u16string> m_sourceFolders;
  std::u16string m_workspacePath;
  LONG m_bare = 0;  // the selected item came as its bare path
  std::shared_ptr<IGitClient> m_gitClient;
};

class CGitResolveTask final : public CGitFileTask {
 public:
  enum : LONG { kConflictStep = 14, kResolveStep = 15 };
  CGitResolveTask() = default;
  ~CGitResolveTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;
  void Run(LONG step) override;

 private:
  LONG CollectStep() const override { return kConflictStep; }
  static int OnResolveProgress(const char* path, void* context);
  void CollectConflicts();
  // On a worker: marks the chosen files resolved.
  void Resolve();
  // On the user-interface thread: the resolved sources into their libraries, and the run's end.
  void FinishResolve();

  bool m_resolved = false;
};

class CGitRevertTask final : public CGitFileTask {
 public:
  enum : LONG { kCandidateStep = 18, kRevertStep = 19 };
  CGitRevertTask() = default;
  ~CGitRevertTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;
  void Run(LONG step) override;

 private:
  LONG CollectStep() const override { return kCandidateStep; }
  static void OnRevertProgress(const char* path, int completed, int total, unsigned int status, void* context);
  void CollectCandidates();
  // On the user-interface thread: reverts the ticked files and puts their sources back.
  void Revert();
  void ReopenAfterRevert();

  LONG m_reopen = 0;
  LONG m_result = 1;
  bool m_revertFailed = false;
};

}  // namespace SourceControlNS
