// workspace_readers.h - the targets of a workspace file and the libraries of a target file, read line by
// line as the IDE writes them, to find the libraries a checkout touched.
#pragma once

#include <qxsys190/context.h>

#include <string>
#include <string_view>
#include <vector>

namespace SourceControlNS {

using WorkspaceTargetList = std::vector<std::u16string>;

// Full target paths in the order of the lines. 1 when the file was read (an empty list when it has no
// target block); 0 for an empty path, no context to take the line buffer from, or a file that does not open.
LONG ParseWorkspaceTargets(LPCWSTR path, IdeContext* context, WorkspaceTargetList& targets);
// The application name (lower case), the application library (full path) and the library list. 1 when the
// file was read; 0 as for a workspace. A malformed key line ends the reading; what came before stays.
LONG ParseTargetFile(LPCWSTR path, IdeContext* context, std::u16string& applicationName,
                     std::u16string& applicationLibrary, std::vector<std::u16string>& libraries);
// Appends the ";"-separated pieces of the list, leaving out the application library (letter case aside)
// and, while there is none, empty pieces; the empty rest after the last ";" never counts. Always 1.
LONG SplitLibraryList(std::u16string_view list, std::u16string_view applicationLibrary,
                      std::vector<std::u16string>& libraries);
// Shrinks every run of backslashes, then every run of slashes, to one.
std::u16string CollapseDoubledSeparators(std::u16string text);

}  // namespace SourceControlNS
