// workspace_folder.h - the open workspace's own folder, which a workspace tree shows beside the targets
// when the IDE's extensions are on. Reached by slot: 0 QueryInterface, 1 AddRef, 2 Release, then these.
#pragma once

#include <windows.h>

// {A8E5757D-ADB3-47D1-B970-4E5F0FDA6946}, asked of the workspace.
inline constexpr IID IID_IQX_WorkspaceFolder = {
    0xA8E5757D, 0xADB3, 0x47D1, {0xB9, 0x70, 0x4E, 0x5F, 0x0F, 0xDA, 0x69, 0x46}};

// Each operation hands out a new text from the shared allocator, which the caller frees with ShrFree.
struct IQX_WorkspaceFolder : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  // 5, 6
  virtual HRESULT GetFolderName(LPWSTR* name) = 0;
  virtual HRESULT GetFolderPath(LPWSTR* path) = 0;
};
