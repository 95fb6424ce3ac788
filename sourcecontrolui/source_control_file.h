// source_control_file.h - the painter's answers to the engine about browser items and the user's
// source-control settings: the file behind an item, the files of a workspace, target or library, and the
// "SourceControl" profile section. The engine makes one object per question.
#pragma once

#include <ide_services.h>
#include <qxsys190/context.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/shared_allocation.h"
#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

class CSourceControlFile final : public ISourceControlFile, public qxlib::SharedAllocation {
 public:
  // A path longer than the capacity (or than 259 characters for a scan's callback) is refused, never cut.
  LONG GetItemPath(IUnknown* owner, IUnknown* context, IUnknown* item, LPWSTR buffer, LONG capacity) override;
  LONG ScanItemFiles(IUnknown* owner, IUnknown* context, IUnknown* selection, ItemPathCallback callback,
                     void* callbackContext, LONG* flag) override;
  LONG GetItemTarget(IUnknown* selection, LPWSTR buffer) override;
  LONG IsWorkspaceItem(IUnknown* item) override;
  LONG IsTargetItem(IUnknown* item) override;
  LONG GetProxySettings(LPWSTR url, LONG urlSize, LONG* port, LPWSTR user, LONG userSize, LPWSTR password,
                        LONG passwordSize, LONG* timeout) override;
  LONG GetSetting(LPCWSTR key, LPWSTR buffer) override;
  LONG SetSetting(LPCWSTR key, LPCWSTR value) override;
  void Release() override { delete this; }

 private:
  // The item's file; empty when none. Also sets the workspace folder.
  std::u16string FindItemPath(IUnknown* owner, IUnknown* item);
  std::u16string EntrySourcePath(IUnknown* item);
  // Adds the file when it lies in the workspace folder's tree (every file while there is no workspace).
  void AddFile(const std::u16string& text);
  void ScanWorkspace(IQX_Workspace* workspace, IUnknown* item);
  void ScanTarget(IQX_Workspace* workspace, const std::u16string& targetPath);
  void ScanLibrary(const std::u16string& library);
  void ScanFolder(const std::u16string& folder);

  std::u16string m_itemPath;
  std::u16string m_workspaceFolder;
  std::vector<std::u16string> m_files;
  IdeContext* m_context = nullptr;
};

// The libraries of a target's list text, in order; empty pieces are left out.
std::vector<std::u16string> SplitLibraryList(std::u16string_view list);

// The path as the shell names the file; the text itself when the shell cannot tell.
std::u16string NormalisedPath(const std::u16string& text);

}  // namespace SourceControlNS
