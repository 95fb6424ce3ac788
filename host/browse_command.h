// browse_command.h - "orvanta browse PATH [TREEPATH]".
#pragma once

#include <string>

// Shows PATH in a tree browser (a workspace or project file as the open workspace or project), expands the
// nodes TREEPATH names ("/" between them), shows the last in the list browser and prints both. 1 when a
// node is not found (after printing what was shown) or the file cannot be shown.
int RunBrowseCommand(const std::u16string& path, const std::u16string& treePath);
