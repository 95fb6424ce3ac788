// host_paths.cpp - translation through the platform's drive map.
#include "host_paths.h"

#include <git2.h>
#include <windows.h>

#include <filesystem>

#include "errors.h"

namespace gitclient {

// Turns the callers' UTF-8 Windows paths into host paths and back through the platform's drive
// map, with a link-resolving form for comparing places.
int HostPathOf(const char* windowsPath, std::string& host) {
  host.clear();
  if (!windowsPath || !*windowsPath) return Fail(GIT_EINVALID, "no path given");
  if (!platform::ToHostPath(text::FromUtf8(windowsPath), host))
    return Fail(GIT_EINVALID, std::string("the path '") + windowsPath + "' has no place on this machine");
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return 0;
}

std::string CanonicalPath(const std::string& host) {
  namespace fs = std::filesystem;
  fs::path path(host);
  // The root is its own parent and a bare name has none: neither has a folder to resolve.
  if (!path.has_parent_path() || path.parent_path() == path) return host;
  std::error_code ec;
  fs::path folder = fs::weakly_canonical(path.parent_path(), ec);
  // Folders that cannot be resolved are no failure: the path comes back as given.
  return ec ? host : (folder / path.filename()).string();
}

std::string WindowsPathOf(const std::string& host) { return text::ToUtf8(platform::FromHostPath(host)); }

}  // namespace gitclient
