// source_control.h - the engine's source-control facade: opening and closing workspaces, the system type
// and the painter's commands.
#pragma once

#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

template <typename>
class SingleInstance;

class CHelper;

class CSourceControl final : public ISourceControl {
 public:
  static CSourceControl* GetInstance();

  LONG Open(IUnknown* workspace) override;
  LONG Close(IUnknown* workspace) override;
  LONG SetSystemType(LPCWSTR systemType) override;
  LONG ExecuteCommand(IUnknown* items, IUnknown* view, LONG command) override;
  void CancelAllTasks() override;
  // Frees the instance; the next GetInstance makes a fresh one.
  void Release() override;

  // Loads the workspace's settings, binds the client of its system and prepares the activity log.
  // 0 success, 1 the engine is not initialised, -1 failure.
  LONG SetUpWorkspace(IUnknown* workspace, bool sameWorkspace);

 private:
  template <typename>
  friend class SingleInstance;
  CSourceControl() = default;
  ~CSourceControl() = default;
};

// Drops the open workspace's client and converter and clears the state's settings (Git closes its
// repository first); the workspace path stays.
void ReleaseWorkspaceClients(CHelper* helper);

}  // namespace SourceControlNS
