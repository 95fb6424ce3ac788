// host_programs.cpp - host programs under the Windows names programs are known by ("NAME.exe").
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/file_system.h"
#include "kernel/host_names.h"
#include "win/error.h"

namespace platform {
namespace {

// type is the entry's kind as a folder listing gives it: only a link or an unknown kind needs a look at what
// the name is.
bool IsHostProgram(const std::string& path, std::string_view name, unsigned char type = DT_UNKNOWN) {
  if (name.find('.') != std::string_view::npos) return false;
  if (type != DT_UNKNOWN && type != DT_LNK && type != DT_REG) return false;
  struct stat st;
  if (type != DT_REG && !(::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))) return false;
  return ::access(path.c_str(), X_OK) == 0;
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

std::string ListedNameOf(const std::string& folder, const std::string& hostName, unsigned char hostType) {
  if (hostName.find('.') != std::string::npos) return hostName;
  const std::string full = folder == "/" ? "/" + hostName : folder + "/" + hostName;
  return IsHostProgram(full, hostName, hostType) ? hostName + ".exe" : hostName;
}

}  // namespace platform
