// git_commit_task.h - Git Commit: finds the changed files of the selection, asks which to commit, adds the
// new ones and commits.
#pragma once

#include <string>
#include <vector>

#include "ISourceControl/Workflow/source_control_async_task.h"
#include "clients/client_interfaces.h"
#include "ISourceControl/Workflow/task_data.h"

namespace SourceControlNS {

class CGitCommitTask final : public CSourceControlTask {
 public:
  enum : LONG { kCollectStep = 1, kCommitStep = 6 };

  CGitCommitTask() = default;
  ~CGitCommitTask() override;

  void Execute(IUnknown* selection, IUnknown* host) override;
  void Reset() override;
  void Close() override { Reset(); }
  void Run(LONG step) override;

 protected:
  void OnRunFailed(LONG step) override;

 private:
  void Collect();
  void Commit();
  void Complete();
  void DropHostPath(std::vector<std::u16string>& paths) const;

  IUnknown* m_selection = nullptr;  // one reference, passed in with Execute
  IUnknown* m_host = nullptr;
  CTaskData m_taskData;
  std::vector<std::u16string> m_selectedPaths;
  std::vector<std::u16string> m_candidates;
  std::vector<std::u16string> m_sourceFolders;
  IGitClient* m_gitClient = nullptr;  // borrowed from the engine's context
  FileStatusNode* m_fileTree = nullptr;  // owned
  std::u16string m_comment;
  std::u16string m_hostPath;
};

}  // namespace SourceControlNS
