// task_common.h - what the workspace, pull, push, commit and update tasks share: their lines, the client
// error line, the file state of a path, the open-painter check and the workspace of the host.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "output/output.h"
#include "output/resource_strings.h"

namespace SourceControlNS {

class IGitClient;
class ISvnClient;

inline std::u16string TaskText(const ResourceText& text) { return LoadResourceString(text); }
inline void TaskLine(const ResourceText& text, LONG kind = kOutputProgress) {
  WriteOutputMessage(TaskText(text), kind);
}
// The text directly followed by the rest, as one progress line.
inline void TaskLine(const ResourceText& text, const std::u16string& rest) {
  WriteOutputMessage(TaskText(text) + rest, kOutputProgress);
}

// "Git client error code: " / "SVN client error code: " with the text of the client's last error.
void WriteGitErrorLine(IGitClient& client);
void WriteSvnErrorLine(ISvnClient& client);

// The engine state of a path (at most 259 characters of it are asked about).
LONG TaskFileStatus(const std::u16string& path);

// When painters are open in the IDE: the line and a warning box on the IDE's window; true then.
bool StopForOpenPainters(IUnknown* host);

// The host's workspace file; empty when it gives none.
std::u16string HostWorkspaceFile(IUnknown* host);

// The Subversion client library's report, as the client adapters hand it on.
typedef void (*SvnReportFunc)(const char16_t* path, uint32_t action, int32_t kind, const char16_t* lockOwner,
                              int32_t error, const char16_t* message, void* context);
// Writes the report's line; library files give none when skipLibraries.
void ReportSvnNotification(const char16_t* path, uint32_t action, int32_t kind, bool skipLibraries);

}  // namespace SourceControlNS
