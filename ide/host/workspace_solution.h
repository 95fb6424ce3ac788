// workspace_solution.h - the C# solution of the open workspace: the workspace answers IQX_WorkspaceFolder
// with this part of itself, whose folder is the solution file's.
#pragma once

#include <ide_services.h>

#include <mutex>
#include <string>

namespace qxhost {

class WorkspaceSolution final : public IQX_WorkspaceFolder {
 public:
  explicit WorkspaceSolution(IUnknown* workspace) : m_workspace(workspace) {}
  WorkspaceSolution(const WorkspaceSolution&) = delete;
  WorkspaceSolution& operator=(const WorkspaceSolution&) = delete;

  HRESULT QueryInterface(REFIID riid, void** out) override { return m_workspace->QueryInterface(riid, out); }
  ULONG AddRef() override { return m_workspace->AddRef(); }
  ULONG Release() override { return m_workspace->Release(); }
  HRESULT AddSolution(LPCWSTR path) override;
  HRESULT RemoveSolution() override;
  // The solution's name (its file name without extension) and its folder.
  HRESULT GetFolderName(LPWSTR* name) override;
  HRESULT GetFolderPath(LPWSTR* path) override;

 private:
  IUnknown* m_workspace;  // the owner, which this object lives in
  std::mutex m_lock;
  std::u16string m_solution;
};

}  // namespace qxhost
