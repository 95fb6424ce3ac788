// workspace_settings.h - the settings store of a workspace: named keys holding texts and numbers, kept
// apart from the workspace file (so a read-only workspace under source control still takes settings), one
// store per workspace path in the data folder.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include "qxsys190/context.h"

// {00E541C3-AF00-11D1-BB3E-000086095DDA}: the store opened for reading; {00E541C2-...}: for writing.
inline constexpr IID IID_IQX_WorkspaceSettingsRead = {
    0x00E541C3, 0xAF00, 0x11D1, {0xBB, 0x3E, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};
inline constexpr IID IID_IQX_WorkspaceSettingsWrite = {
    0x00E541C2, 0xAF00, 0x11D1, {0xBB, 0x3E, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};

// Values of a key; names compare without regard to case. Writes fail with E_ACCESSDENIED on a key opened
// for reading.
struct IQX_WorkspaceSettingsKey : IUnknown {
  // 3, 4: E_FAIL and null (0) when the key has no such value of that kind.
  virtual HRESULT GetText(LPCWSTR name, IStringObject** out) = 0;
  virtual HRESULT GetNumber(LPCWSTR name, LONG* out) = 0;
  // 5, 6
  virtual HRESULT SetText(LPCWSTR name, LPCWSTR text) = 0;
  virtual HRESULT SetNumber(LPCWSTR name, LONG value) = 0;
};

struct IQX_WorkspaceSettings : IUnknown {
  // 3: an existing key; E_FAIL and null when there is none.
  virtual HRESULT OpenKey(LPCWSTR name, REGSAM access, IQX_WorkspaceSettingsKey** out) = 0;
  // 4: the key, made when missing; E_ACCESSDENIED on a store opened for reading.
  virtual HRESULT CreateKey(LPCWSTR name, REGSAM access, IQX_WorkspaceSettingsKey** out) = 0;
  // 5: the key with its values; S_FALSE when there was none.
  virtual HRESULT DeleteKey(LPCWSTR name) = 0;
};

// The store of the workspace file at the path; with a null path, the store of the workspace object given
// (its file name, slot 5 of the IDE workspace interface). Read access (KEY_READ) or write (KEY_WRITE bits);
// E_INVALIDARG without a path or a workspace file name.
SYSAPI HRESULT SysOpenWorkspaceSettings(LPCWSTR workspacePath, IUnknown* workspace, REGSAM access,
                                        IQX_WorkspaceSettings** out);
