// output.h - lines for the IDE's source-control output pane, and the activity log beside it.
#pragma once

#include <windows.h>

#include <string>

namespace SourceControlNS {

// 0 the first line of an operation, 1 a progress or result line, 2 the closing line.
enum OutputKind : LONG { kOutputStart = 0, kOutputProgress = 1, kOutputEnd = 2 };

// Shows the line in the output pane through the painter and, while "LogAllActivity" is on, appends it
// to the activity log as an INFO line.
void WriteOutputMessage(const std::u16string& text, LONG kind);
// A line from the painter's string table, when it has the text.
void WriteOutputMessageById(UINT id);
// The painter's "Finding file: %s." line for the path.
void ReportFindingFile(const std::u16string& path);
void WriteOutputString(const std::u16string& text);
// The line for a report of the Subversion client library, when the report is worth one.
void ReportClientMessage(DWORD action, LPCWSTR path, LONG kind);

// A text of the painter library's string table, at most capacity - 1 characters; empty when missing.
std::u16string LoadPainterString(UINT id, int capacity);

}  // namespace SourceControlNS
