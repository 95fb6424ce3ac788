// ide_target_folders.h - what a target bound to a folder answers besides its own interface. The host's targets
// answer both identifiers only when their file names a folder.
#pragma once

#include <qxshr190/objects.h>
#include <windows.h>

// {4D291CC5-070B-11D3-810B-00104BA05E59}: a target whose files lie in a folder.
inline constexpr IID IID_IQX_TargetFolder = {0x4D291CC5, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};
// {D8D8F0D3-0C44-4CCC-9239-3C7EFD54C7B6}: a target deployed from a folder.
inline constexpr IID IID_IQX_TargetDeployFolder = {
    0xD8D8F0D3, 0x0C44, 0x4CCC, {0x92, 0x39, 0x3C, 0x7E, 0xFD, 0x54, 0xC7, 0xB6}};

// Both identifiers answer this layout.
struct IQX_TargetFolder : IUnknown {
  // 3: the folder, referenced for the caller.
  virtual HRESULT GetFolder(IStringObject** out) = 0;

  // The IDE's work on files of the folder, each list an enumerator of path string objects: 4 builds them, 5
  // deploys them, 6 deploys them to the EP server; 7 migrates the target's web files (the value is 0).
  virtual HRESULT BuildFiles(IEnumObjects*) = 0;
  virtual HRESULT DeployFiles(IEnumObjects*) = 0;
  virtual HRESULT DeployFilesToEp(IEnumObjects*) = 0;
  virtual HRESULT MigrateWeb(LONG) = 0;
};
