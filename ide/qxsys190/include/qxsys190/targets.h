// targets.h - the targets of the IDE's open workspace as the system opens them, and the target record on
// which a runtime session runs when the workspace has no target.
#pragma once

#include "qxsys190/context.h"

#include <string>
#include <vector>

// A record laid out as an IDE context record, with what a session over the runtime files needs.
struct SysTargetRecord {
  IdeContext context;  // first: the record is handed out as an IDE context record
  HMODULE module;      // the module whose folder holds the virtual machine
  void* vmObject;      // what the session's opener is given
};

// Opens the target of the workspace that the service provider offers. With a name and no candidates the
// target of that label or file is opened; with candidates (a collection of targets) the user chooses one of
// them in a dialog titled with the name, the operation named above the list. access is the rights the caller
// asks for. 0 and the target, referenced for the caller (the workspace keeps its targets alive), or an error
// and null (the user cancelled the chooser: HRESULT_FROM_WIN32(ERROR_CANCELLED)).
SYSAPI HRESULT SysOpenTarget(IUnknown* services, LPCWSTR operation, LPCWSTR name, IUnknown* candidates, DWORD access,
                             IUnknown** out);
// The target record of the IDE context: made on first request with a pool of its own and no session, then
// kept until another context is attached. It describes the same IDE; its application word is the caller's.
SYSAPI SysTargetRecord* SysGetTarget(IdeContext* context);

namespace qxsys {

// The IDE's dialogs that edit a target's lists of files, and the edit that shows the paths one a line.
inline constexpr char16_t kLibraryListCaption[] = u"Library List";
inline constexpr char16_t kAssembliesCaption[] = u".NET Assemblies";
inline constexpr int kTargetPathsEdit = 1001;
// Runs such a dialog modally under owner; true with the edited paths (trimmed, blank lines dropped) on OK, false
// and the paths unchanged on Cancel.
__attribute__((visibility("default"))) bool EditTargetPaths(HWND owner, LPCWSTR caption,
                                                            std::vector<std::u16string>& paths);
// The paths an edit shows one a line, as such a dialog takes them (trimmed, blank lines dropped).
__attribute__((visibility("default"))) std::vector<std::u16string> EditedPaths(HWND edit);

// Frees the target records of every context but the one kept (null: all).
void FreeTargetRecords(IdeContext* keep);

}  // namespace qxsys
