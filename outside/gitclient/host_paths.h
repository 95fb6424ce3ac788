// host_paths.h - the Windows paths callers use, and the host paths libgit2 needs.
#pragma once

#include <string>

namespace gitclient {

// The host path of a Windows path given in UTF-8, through the drive map; GIT_EINVALID when it has no place on
// the host.
int HostPathOf(const char* windowsPath, std::string& host);
// The same place with every link in its folders resolved, for comparing with the work tree libgit2 reports.
// The last component stays as it is: a link the repository tracks is a file of its own.
std::string CanonicalPath(const std::string& host);
// The Windows path (UTF-8) of a host path; empty when no drive holds it.
std::string WindowsPathOf(const std::string& host);

}  // namespace gitclient
