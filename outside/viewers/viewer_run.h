// viewer_run.h - what both viewers share: reading their Windows arguments, running their tool without a
// shell, and writing the record of the run.
#pragma once

#include <string>
#include <vector>

namespace viewers {

struct Arguments {
  std::vector<std::u16string> files;     // file arguments, "/path:" and "/path2:" forms included, in order
  std::vector<std::u16string> switches;  // every other "/..." argument, kept for the record only
};

// Splits the program's own arguments (after the program name).
Arguments ReadArguments(int argc, char** argv);

// The host path of a Windows path, through the drive map the viewer was handed; empty when it has none.
std::string HostPathOf(const std::u16string& windowsPath);

struct ToolRun {
  std::vector<std::string> command;  // the tool and its arguments, as the tool got them
  std::string output;                // standard output and error, in the order written
  int exitCode = -1;                 // -1 when the tool could not be started
};

// Runs the tool (found on PATH) with the arguments, without a shell, and waits for it.
ToolRun RunTool(const std::vector<std::string>& command);

// Writes the record of one run into a new file under $ORVANTA_HOME/viewers/; false when it cannot.
bool WriteRecord(const std::string& viewer, int argc, char** argv, const Arguments& arguments, const ToolRun& run);

}  // namespace viewers
