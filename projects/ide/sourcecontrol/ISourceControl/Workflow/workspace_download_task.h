// workspace_download_task.h - Connect to Workspace: clones or checks out a workspace that lives in a
// repository, finds its workspace file, writes its settings and opens it in the IDE.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "ISourceControl/Workflow/task_common.h"

namespace SourceControlNS {

class CWorkspaceDownloadTask final : public CSelectionTask {
 public:
  enum : LONG { kDownloadStep = 3 };

  CWorkspaceDownloadTask() = default;
  ~CWorkspaceDownloadTask() override;

  void Execute(IUnknown* selection, IUnknown* host) override;
  void Run(LONG step) override;

  // On the worker: 1 when the repository arrived and a workspace file was found in it.
  LONG DownloadWorkspace();
  static LONG CheckoutSvnWorkspace(const std::u16string& url, const std::u16string& folder,
                                   CWorkspaceDownloadTask* task);
  static LONG CloneGitWorkspace(const std::u16string& url, const std::u16string& folder,
                                CWorkspaceDownloadTask* task);
  // 1 when the settings object exists (and was written).
  LONG WriteSourceControlInfo();
  // 1 when the workspace was opened and its settings saved.
  LONG OpenDownloadedWorkspace(IUnknown* host);

  const std::u16string& WorkspaceFile() const { return m_workspaceFile; }

 private:
  static void OnSvnCheckoutNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t* lockOwner,
                                  int32_t error, const char16_t* message, void* context);
  static int OnGitCloneProgress(int received, int total, void* context);
  static void SaveGitSignature();
  // The workspace file below the checkout folder: by the repository's name, else the first ".qxw" there.
  bool FindWorkspaceFile(const std::u16string& folder, const std::u16string& name);

  std::atomic<LONG> m_result{0};
  std::u16string m_workspaceFile;  // the worker's while it runs
};

}  // namespace SourceControlNS
