// qxlogview - a log viewer: "/path:<path>" names a file or folder, whose history comes from "git log" or
// "svn log", whichever working copy holds it.
#include <sys/stat.h>

#include "viewer_run.h"

namespace {

// The working copy holding the path, by the administrative folder of the nearest folder that has one.
std::string SystemOf(const std::string& hostPath, std::string& folder) {
  struct stat st;
  folder = ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? hostPath : hostPath.substr(0, hostPath.rfind('/'));
  for (std::string at = folder; !at.empty(); at = at.substr(0, at.rfind('/'))) {
    if (::stat((at + "/.git").c_str(), &st) == 0) return "git";
    if (::stat((at + "/.svn").c_str(), &st) == 0) return "svn";
    if (at == "/") break;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  viewers::Arguments arguments = viewers::ReadArguments(argc, argv);
  viewers::ToolRun run;
  const std::string path = arguments.files.empty() ? std::string() : viewers::HostPathOf(arguments.files[0]);
  std::string folder;
  const std::string system = path.empty() ? std::string() : SystemOf(path, folder);
  if (system == "git")
    run = viewers::RunTool({"git", "-C", folder, "log", "--", path});
  else if (system == "svn")
    run = viewers::RunTool({"svn", "log", "--non-interactive", path});
  else {
    run.output = "no working copy holds the path\n";
    run.exitCode = 2;
  }
  if (!viewers::WriteRecord("qxlogview", argc, argv, arguments, run)) return 3;
  return run.exitCode < 0 ? 2 : 0;
}
