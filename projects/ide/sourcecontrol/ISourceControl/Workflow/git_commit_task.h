// git_commit_task.h - Git Commit: finds the changed files of the selection, asks which to commit, adds the
// new ones and commits.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ISourceControl/Workflow/task_common.h"
#include "clients/client_interfaces.h"

namespace SourceControlNS {

class CGitCommitTask final : public CFileDialogTask {
 public:
  enum : LONG { kCommitStep = 6 };

  CGitCommitTask() = default;
  ~CGitCommitTask() override;

  void Execute(IUnknown* selection, IUnknown* host) override;
  void Reset() override;
  void Run(LONG step) override;

 private:
  // The client library's report of each file it adds or commits; non-zero once the task is asked to stop.
  static int ReportFileOrStop(const char* path, void* task);
  void Collect();
  // False when the task was asked to stop before the candidates were all found.
  bool CollectCandidates();
  void Commit();
  void Complete();
  // The end of a run that was asked to stop: one line, and no completion line.
  void EndStopped();
  void DropHostPath(std::vector<std::u16string>& paths) const;

  // The collecting worker's: the user-interface thread may not touch them while it runs.
  std::vector<std::u16string> m_selectedPaths;
  std::vector<std::u16string> m_candidates;
  // Each candidate's status as the collect found it (by upper-case path), so that the commit step need not
  // ask for every chosen file again.
  std::unordered_map<std::u16string, LONG> m_candidateStatus;
  std::vector<std::u16string> m_sourceFolders;
  // What the user chose in the dialog, for the commit step.
  std::vector<std::u16string> m_chosen;
  // Held for the run, so that a workspace closed meanwhile cannot free it under the worker.
  std::shared_ptr<IGitClient> m_gitClient;
  std::u16string m_comment;
  std::u16string m_hostPath;
};

}  // namespace SourceControlNS
