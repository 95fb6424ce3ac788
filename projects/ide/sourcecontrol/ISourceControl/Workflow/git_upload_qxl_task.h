// git_upload_qxl_task.h - Upload QXL for Git: commits the selected libraries that changed, after the user
// confirmed them; conflicted libraries are resolved first and new ones added.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ISourceControl/Workflow/task_common.h"
#include "clients/client_interfaces.h"

namespace SourceControlNS {

class CGitUploadQXLTask final : public CFileDialogTask {
 public:
  enum : LONG { kCommitStep = 6 };
  CGitUploadQXLTask() = default;
  ~CGitUploadQXLTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;
  void Reset() override;
  void Run(LONG step) override;

 private:
  static int OnGitCommitProgress(const char* path, void* context);
  void FindLibraryFiles();
  // 1 when the commit succeeded.
  LONG AddAndCommitLibraries();

  std::vector<std::u16string> m_selectedPaths;
  std::vector<std::u16string> m_candidates;  // then the chosen paths
  std::shared_ptr<IGitClient> m_gitClient;
  std::u16string m_comment;
  std::u16string m_workspaceFolder;
};

}  // namespace SourceControlNS
