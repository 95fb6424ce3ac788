// host_programs.cpp - host programs under the Windows names programs are known by ("NAME.exe").
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/file_system.h"
#include "kernel/host_names.h"
#include "win/error.h"

namespace platform {
namespace {

bool IsHostProgram(const std::string& path, std::string_view name) {
  struct stat st;
  return name.find('.') == std::string_view::npos && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string HostProgramBehind(LPCWSTR name) {
  const std::u16string_view windowsName(name ? name : u"");
  if (!EndsWithNoCase(windowsName, u".exe")) return {};
  const std::u16string program(windowsName.substr(0, windowsName.size() - 4));
  // Looking is no failure: the caller's own error stays.
  const DWORD error = GetLastError();
  std::string host;
  const bool found = !program.empty() && HostPathOf(program.c_str(), host) && IsHostProgram(host, LastNameOf(host));
  SetLastError(error);
  return found ? host : std::string();
}

std::string ListedNameOf(const std::string& folder, const std::string& hostName) {
  const std::string full = folder == "/" ? "/" + hostName : folder + "/" + hostName;
  return IsHostProgram(full, hostName) ? hostName + ".exe" : hostName;
}

}  // namespace platform
