// source_control_exports.h - the settings side of the SCC client: the workspace's "SourceControl" settings
// and the functions through which the rest of the IDE finds a workspace's client.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include "framework/holders/interface_ptr.h"
#include "framework/utilities/source_control_client.h"
#include "scc/vexa_session.h"

// The client's options as one record, in the order the properties keep them.
struct SCC_OptionSettings {
  LONG logging;
  LONG checkinComments;
  LONG offline;
  LONG deleteGeneratedFiles;
  LONG logAppend;
  LONG refreshRate;
  LONG diffFiles;
  IStringObject* logFile;  // held with a reference; null when the section names none
  LONG logLevel;
  LONG clobberFiles;
  LONG maxArraySize;
  LONG connectionChanged;
};

extern "C" {
// A null workspace path means the current workspace. Texts go out as pool copies, null when missing.
LONG SCC_ReadConnectionSettings(ShrPool* pool, LPCWSTR workspacePath, LPWSTR* provider, LPWSTR* userId,
                                LPWSTR* project, LPWSTR* auxProject, LPWSTR* localRoot);
HRESULT SCC_ReadOptionSettings(LPCWSTR workspacePath, SCC_OptionSettings* options);
HRESULT SCC_WriteOptionSettings(LPCWSTR workspacePath, const SCC_OptionSettings* options);
// 1 when the five texts were written (and the live ones set) or "(None)" cleared the section; 0 when a
// write failed, the section then as it was before.
LONG SCC_StoreConnectionSettings(LPCWSTR workspacePath, LPCWSTR provider, LPCWSTR userId, LPCWSTR project,
                                 LPCWSTR auxProject, LPCWSTR localRoot);
LONG SCC_IsPathWithin(LPCWSTR path, LPCWSTR folder, LONG mode);
// Exported: whether the context's workspace has a "SourceControl" section; whether the workspace file (of a
// workspace object or a service container's workspace) may be edited: 0 when it is read-only.
__attribute__((visibility("default"))) LONG QX_IsSourceControlConfigured(IdeContext* context);
__attribute__((visibility("default"))) LONG QX_IsWorkspaceEditable(IQX_ServiceContainer* object);
// Whether a target file may be edited: 0 when source control holds it without the current user's check-out,
// or when it is read-only.
__attribute__((visibility("default"))) LONG QX_IsTargetEditable(IQX_ServiceContainer* object, IStringObject* targetPath);
// The library's exported source folder below the current workspace's folder, into a buffer of 260
// characters; E_FAIL (the buffer untouched) outside that folder or when it would not fit.
__attribute__((visibility("default"))) HRESULT QX_SourceControl_GetQXLSrcPath(LPCWSTR libraryPath, LPWSTR buffer);
// The library-entry information of the Git/SVN user interface's compiler object; E_FAIL without it.
__attribute__((visibility("default"))) HRESULT QX_SourceControl_GetQxlEntryInfo(void* first, void* second,
                                                                               void* third, void* fourth, void* fifth);
// Gets a target file (relative to the local root, or full) and the files its map records; 1 when fetched.
LONG SCC_PrepareWebTarget(LPCWSTR targetPath);
// Gets the files the target's map records, read-only where controlled and not checked out; 1 when fetched.
LONG SCC_GetWebTargetFiles(IdeContext* context, IQX_SourceControl* client, IStringObject* targetPath);
LONG SCC_FreeItemCallback(void* item, ShrPool* pool);
void* SCC_ItemKeyCallback(void* record);
}

namespace qxlib {

// The client of the current workspace, referenced; empty when there is none.
InterfacePtr<IQX_SourceControl> WorkspaceSourceControl();
// Whether the record is the connection of the current workspace's own client.
bool IsWorkspaceClientConnection(const SMS_Connection* connection);

}  // namespace qxlib
