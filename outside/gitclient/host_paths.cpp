// host_paths.cpp - translation through the platform's drive map.
#include "host_paths.h"

#include <git2.h>
#include <windows.h>

#include <filesystem>

#include "errors.h"

namespace gitclient {

int HostPathOf(const char* windowsPath, std::string& host) {
  host.clear();
  if (!windowsPath || !*windowsPath) return Fail(GIT_EINVALID, "no path given");
  std::string mapped;
  if (!platform::ToHostPath(text::FromUtf8(windowsPath), mapped))
    return Fail(GIT_EINVALID, std::string("the path '") + windowsPath + "' has no place on this machine");
  // Canonical, so that a path through a link still compares equal with the work tree libgit2 reports.
  std::error_code ec;
  auto canonical = std::filesystem::weakly_canonical(mapped, ec);
  host = ec ? mapped : canonical.string();
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return 0;
}

std::string WindowsPathOf(const std::string& host) { return text::ToUtf8(platform::FromHostPath(host)); }

}  // namespace gitclient
