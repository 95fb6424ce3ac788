// ide_queries.h - what the engine asks of the IDE's objects: the workspace and its file.
#pragma once

#include <string>

#include "bridges/com_ref.h"

namespace SourceControlNS {

// The text of an IDE object through its sixth operation (for the workspace, its file's path); 1 on success.
int GetObjectText(IUnknown* object, std::u16string& text);
// The workspace object the object answers itself or as a service container, referenced, or an empty holder.
ComRef<IQX_IdeWorkspace> QueryWorkspace(IUnknown* object);
// The path of the object's workspace file; 1 on success, else 0 and the text empty.
int QueryIdeItem(IUnknown* object, std::u16string& text);
// The object's context record interface, referenced, or an empty holder.
ComRef<IUnknown> QueryIdeItemInterface(IUnknown* object);
// The path of the workspace of the host that the helper was given; 1 on success.
int GetHostWorkspacePath(std::u16string& path);

}  // namespace SourceControlNS
