// qxdiffview - a diff viewer: its first two file arguments are the base and the working file, compared
// with "diff -u"; "/path:" and "/path2:" arguments count as files, other switches are ignored.
#include <windows.h>

#include "viewer_run.h"

int main(int argc, char** argv) {
  viewers::Arguments arguments = viewers::ReadArguments(argc, argv);
  viewers::ToolRun run;
  if (arguments.files.size() < 2) {
    run.output = "a base and a working file are needed\n";
    run.exitCode = 2;
  } else {
    const std::string base = viewers::HostPathOf(arguments.files[0]);
    const std::string mine = viewers::HostPathOf(arguments.files[1]);
    run = viewers::RunTool({"diff", "-u", "--", base.empty() ? text::ToUtf8(arguments.files[0]) : base,
                            mine.empty() ? text::ToUtf8(arguments.files[1]) : mine});
  }
  if (!viewers::WriteRecord("qxdiffview", argc, argv, arguments, run)) return 3;
  return run.exitCode < 0 ? 2 : 0;
}
