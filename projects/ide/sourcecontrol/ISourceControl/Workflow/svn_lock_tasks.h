// svn_lock_tasks.h - SVN Get Lock and SVN Release Lock take and give back Subversion locks on the chosen
// files. A library is never locked on the server: its read-only attribute is switched instead, with the
// temporary attribute as the mark of a library this working copy holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ISourceControl/Workflow/task_common.h"
#include "clients/client_interfaces.h"

namespace SourceControlNS {

// What both share: the client, the collect step and the chosen list.
class CSvnLockTaskBase : public CFileDialogTask {
 public:
  void Reset() override;

 protected:
  // Whether the task offers the path in its dialog.
  virtual bool Offers(const std::u16string& path) = 0;
  void Collect();
  // The ticked paths, folders left out.
  void TakeChosen();
  // One file's lock query: 0 with the flags on success.
  LONG QueryLock(const std::u16string& path, BYTE& lockable, BYTE& lockedHere);
  bool NeedsLock(const std::u16string& path);

  std::shared_ptr<ISvnClient> m_svnClient;
  std::vector<std::u16string> m_chosen;
};

class CSvnGetLockTask final : public CSvnLockTaskBase {
 public:
  enum : LONG { kUpdateStep = 10, kLockStep = 20 };
  CSvnGetLockTask() = default;
  ~CSvnGetLockTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;
  void Run(LONG step) override;

 private:
  bool Offers(const std::u16string& path) override;
  static void OnLockNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t* lockOwner,
                          int32_t error, const char16_t* message, void* context);
  static void OnUpdateNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t* lockOwner,
                            int32_t error, const char16_t* message, void* context);
  void Lock();
  void UpdateForRetry();
  // The user's answer in the task dialog: true for Update.
  bool AskRetry();
  // On the user-interface thread, after a retry's update: the painter imports there, never on a worker. A
  // failed import fails the update.
  bool ImportUpdatedSources();
  void BringLibrariesInLine();

  std::u16string m_comment;
  BYTE m_lockFlag = 0;
  BYTE m_retryUpdated = 0;
  BYTE m_deletedFile = 0;
  std::vector<std::u16string> m_retry;
  std::vector<std::u16string> m_retryImports;  // updated sources of the selection, each for its library
};

class CSvnReleaseLockTask final : public CSvnLockTaskBase {
 public:
  enum : LONG { kUnlockStep = 21 };
  CSvnReleaseLockTask() = default;
  ~CSvnReleaseLockTask() override;
  void Execute(IUnknown* selection, IUnknown* host) override;
  void Run(LONG step) override;

 private:
  bool Offers(const std::u16string& path) override;
  static void OnUnlockNotify(const char16_t* path, uint32_t action, int32_t kind, const char16_t* lockOwner,
                             int32_t error, const char16_t* message, void* context);
  void Unlock(const std::vector<std::u16string>& paths);
  void Release();

  BYTE m_unlockFlag = 0;
};

}  // namespace SourceControlNS
