// target_dialogs.h - the IDE's dialogs that edit a target's lists of files: its library list and the .NET
// assemblies it references. Each shows the list one path per line and gives it back when the user accepts it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qxhost {

inline constexpr char16_t kLibraryListCaption[] = u"Library List";
inline constexpr char16_t kAssembliesCaption[] = u".NET Assemblies";
// The edit that holds the paths, one a line.
inline constexpr int kTargetPathsEdit = 1001;

// Runs the dialog modally under owner; true with the edited paths (blank lines dropped) on OK, false on Cancel.
bool EditTargetPaths(HWND owner, const std::u16string& caption, std::vector<std::u16string>& paths);

}  // namespace qxhost
