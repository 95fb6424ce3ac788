// context_target.h - the target a context record belongs to, its target file, and the VM session the
// context works with.
#pragma once

#include <ide_services.h>
#include <qxhost/workspace_files.h>
#include <qxsys190.h>

#include <string>
#include <vector>

namespace qxdev {

struct ContextTarget {
  platform::ComRef<IQX_Workspace> workspace;
  platform::ComRef<IQX_Target> target;
  IdeContext* record = nullptr;  // the target's own context record
  std::u16string path;           // the target file
};

// The target of the open workspace whose record the context is; for any other context with a workspace
// open, the workspace's current target. False when there is none.
bool FindContextTarget(IdeContext* context, ContextTarget* out);
// The target file as the host reads it; false when there is no target or its file does not read.
bool ReadContextTarget(IdeContext* context, qxhost::TargetDefinition* out, ContextTarget* found = nullptr);

// The libraries of the open Gridlet project, in its file's order; false without a project.
bool ReadContextProject(IdeContext* context, std::vector<std::u16string>* libraries);
// The VM session of the context, or of its target when it has none of its own; null when neither has one.
void* SessionOf(IdeContext* context);
// The session's list in order; the machine's own library left out unless asked for.
std::vector<std::u16string> SessionLibraries(void* session, bool withMachine = false);
// Gives the session the libraries, then the machine's own entries of its list as they stand. False, with
// the list unchanged, when the session refuses it.
bool PutSessionLibraries(void* session, const std::vector<std::u16string>& libraries);

}  // namespace qxdev
