// svn_commit_tasks.h - SVN Commit commits every changed file below the selected items; Upload QXL adds and
// commits the selected libraries. Both find the files while the commit dialog opens.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISourceControl/Workflow/task_common.h"
#include "clients/client_interfaces.h"
#include "paths/file_status_tree.h"

namespace SourceControlNS {

// What both tasks share: the hand-over to the dialog, the add and the commit.
class CSvnCommitTaskBase : public CFileDialogTask {
 public:
  enum : LONG { kCommitStep = 6 };

  void Reset() override;
  void Run(LONG step) override;

 protected:
  virtual void Collect() = 0;
  // Before the add: what the task does to each chosen path; paths to add go to the list.
  virtual void PrepareChosen(const std::u16string& path, std::vector<std::u16string>& toAdd) = 0;
  virtual LONG KeepLocks() const = 0;
  virtual void Complete() = 0;
  void OnRunFailed(LONG step) override;

  static void OnSvnNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t* lockOwner,
                          int32_t error, const char16_t* message, void* context);
  // The host's workspace folder, when the selection and the host are there.
  void ReadWorkspaceFolder();
  void HandOverFound(FileStatusNode* tree, size_t found);
  void AddAndCommit();

  std::vector<std::u16string> m_collected;
  std::vector<std::u16string> m_chosen;
  std::vector<std::u16string> m_sourceFolders;
  std::u16string m_comment;
  std::u16string m_workspaceFolder;
  std::shared_ptr<ISvnClient> m_svnClient;
};

class CSvnCommitTask final : public CSvnCommitTaskBase {
 public:
  CSvnCommitTask() = default;
  ~CSvnCommitTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;

 private:
  void Collect() override;
  void PrepareChosen(const std::u16string& path, std::vector<std::u16string>& toAdd) override;
  LONG KeepLocks() const override { return m_keepLocks ? 1 : 0; }
  void Complete() override;

  std::vector<FileStatusEntry> m_candidates;
  LONG m_keepLocks = 0;
};

class CSvnUploadQXLTask final : public CSvnCommitTaskBase {
 public:
  CSvnUploadQXLTask() = default;
  ~CSvnUploadQXLTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;

 private:
  void Collect() override;
  void PrepareChosen(const std::u16string& path, std::vector<std::u16string>& toAdd) override;
  LONG KeepLocks() const override { return 0; }
  void Complete() override;
};

}  // namespace SourceControlNS
