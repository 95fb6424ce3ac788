// log_viewer.h - the command line of the configured log viewer, its start, and the line for a start that
// failed.
#pragma once

#include <windows.h>

#include <string>

#include "output/resource_strings.h"

namespace SourceControlNS {

// The log viewer's command line: the program, in quotation marks when it holds a blank and has none, and
// the path; whole, however long.
std::u16string BuildLogViewerCommand(const std::u16string& program, const std::u16string& path);
// Starts the command line and does not wait; 0, or the system error that refused it.
DWORD RunLogViewerProcess(const std::u16string& commandLine);
// The line for a start that failed with the code; otherText (with "%d") for a code without a text of its own.
std::u16string GetLogViewerErrorText(DWORD code, const ResourceText& otherText);

}  // namespace SourceControlNS
