// workspace_folder.h - the open workspace's own folder, which a workspace tree shows beside the targets
// when the IDE's extensions are on: the folder of the workspace's C# solution. The interface is the
// workspace's (IQX_WorkspaceFolder, declared with the host's services).
#pragma once

#include <ide_services.h>
