// workspace_upload_task.h - Add to Source Control: puts the open workspace under Git or Subversion for the
// first time, with the files the user leaves ticked, in one commit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISourceControl/Workflow/task_common.h"
#include "paths/directory_enumerate.h"

namespace SourceControlNS {

class CWorkspaceUploadTask final : public CFileDialogTask {
 public:
  enum : LONG { kFindStep = 1, kUploadStep = 2 };

  CWorkspaceUploadTask() = default;
  ~CWorkspaceUploadTask() override;

  void Execute(IUnknown* selection, IUnknown* host) override;
  void Run(LONG step) override;

  void FindWorkspaceFiles();
  // 1 on success, else 0.
  LONG UploadFiles(IUnknown* host, const std::u16string& comment, IUnknown* selection);
  LONG ImportSvnWorkspace(const std::u16string& url, const std::u16string& name, const std::u16string& folder,
                          const std::vector<std::u16string>& paths, const std::u16string& comment);
  LONG CreateGitRepository(const std::u16string& url, const std::u16string& folder, const std::u16string& name,
                           const std::vector<std::u16string>& paths, const std::u16string& comment);
  LONG SaveUploadedWorkspaceInfo(IUnknown* host, IUnknown* selection);

 protected:
  void OnRunFailed(LONG step) override;

 private:
  // 0 go on, 1 cancelled.
  LONG AskSystemType();
  LONG AskUploadLogin();
  const std::vector<std::u16string>& WalkWorkspaceFolder(bool skipLibraries);
  void UploadWorkspace();
  void Complete();
  // After a stopped import: the additions it scheduled are taken back, and a working copy it made goes (its
  // administrative folder only: the user's files stay).
  void TakeBackStoppedImport(ISvnClient& client, const std::u16string& folder, const std::vector<std::u16string>& paths,
                             bool hadWorkingCopy);
  static void OnSvnUploadNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t* lockOwner,
                                int32_t error, const char16_t* message, void* context);
  static int OnGitAddProgress(const char* path, void* context);

  std::u16string m_comment;
  std::u16string m_workspaceFile;
  LONG m_system = 0;
  LONG m_uploadLibraries = 0;
  std::unique_ptr<CDirectoryEnumerateCallback> m_collector;
  std::unique_ptr<CDirectoryEnumerate> m_walker;
  std::vector<std::u16string> m_paths;  // what goes up: the ticked paths
  bool m_uploadStopped = false;         // the upload step's worker alone
};

}  // namespace SourceControlNS
