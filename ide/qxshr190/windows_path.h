// windows_path.h - full Windows paths and their host counterparts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shr {

// The absolute form of a Windows path: relative paths are taken against the process's current folder,
// "." and ".." are resolved. Nothing when the current folder lies on no drive.
std::optional<std::u16string> FullWindowsPath(std::u16string_view path);
// The host path of a Windows path; false with the Windows error in last error.
bool HostPathOf(std::u16string_view path, std::string& hostPath);

}  // namespace shr
