// svn_resolve_revert_tasks.h - SVN Resolve marks the conflicted files of the selection resolved; SVN Revert
// gives up their local changes and brings the libraries and the open workspace back in line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISourceControl/Workflow/task_common.h"
#include "clients/client_interfaces.h"

namespace SourceControlNS {

// What resolve and revert share: the selection's paths, its source folders and the Subversion client.
class CSvnFileTask : public CFileDialogTask {
 public:
  void Reset() override;

 protected:
  // The lists emptied, the workspace folder read and the client taken; false without a client.
  bool Prepare();
  // The selection's paths and source folders. True when the user picked one item that came as its bare
  // path: then only that item counts, never the other files of its folder.
  bool CollectSelection();
  void WalkSourceFolders();
  void DropWorkspaceFolder(std::vector<std::u16string>& paths) const;
  static void OnSvnNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t* lockOwner,
                          int32_t error, const char16_t* message, void* context);

  std::vector<std::u16string> m_collected;
  std::vector<std::u16string> m_sourceFolders;
  std::vector<std::u16string> m_candidates;
  std::vector<std::u16string> m_chosen;
  std::u16string m_workspaceFolder;
  LONG m_bare = 0;
  std::shared_ptr<ISvnClient> m_svnClient;
};

class CSvnResolveTask final : public CSvnFileTask {
 public:
  enum : LONG { kConflictStep = 12, kResolveStep = 13 };
  CSvnResolveTask() = default;
  ~CSvnResolveTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;
  void Run(LONG step) override;

 private:
  LONG CollectStep() const override { return kConflictStep; }
  void CollectConflicts();
  // On a worker: marks the chosen files resolved.
  void Resolve();
  // On the user-interface thread: the resolved sources into their libraries, and the run's end.
  void FinishResolve();

  bool m_resolved = false;
};

class CSvnRevertTask final : public CSvnFileTask {
 public:
  enum : LONG { kCandidateStep = 16, kRevertStep = 17 };
  CSvnRevertTask() = default;
  ~CSvnRevertTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;
  void Run(LONG step) override;

 private:
  LONG CollectStep() const override { return kCandidateStep; }
  void CollectCandidates();
  // On the user-interface thread.
  void Revert();
  void ReopenAfterRevert();
  void ImportRemovedSources();

  LONG m_workspaceFile = 0;  // the workspace or target file itself can be reverted
  LONG m_removedFile = 0;    // a reverted file left the working copy
  LONG m_success = 1;
  bool m_revertFailed = false;
};

}  // namespace SourceControlNS
