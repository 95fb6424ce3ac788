// host_paths.h - the Windows paths callers use, and the host paths libgit2 needs.
#pragma once

#include <string>

namespace gitclient {

// The canonical host path of a Windows path given in UTF-8; GIT_EINVALID when it has no place on the host.
int HostPathOf(const char* windowsPath, std::string& host);
// The Windows path (UTF-8) of a host path.
std::string WindowsPathOf(const std::string& host);

}  // namespace gitclient
