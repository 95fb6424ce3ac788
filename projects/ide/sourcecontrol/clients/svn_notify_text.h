// svn_notify_text.h - the output line for a report of the Subversion client library.
#pragma once

#include <windows.h>

#include <string>

namespace SourceControlNS {

// Subversion node kinds: a file, or anything else (a folder).
enum : LONG { kSvnNodeFile = 1 };
// The report of a conflicted path, beside the library's own action numbers 0 to 79.
inline constexpr DWORD kSvnNotifyConflict = 0xFFFF;

// The line for the action on the path, with the file or the folder wording by kind; empty when the action
// is not worth a line.
std::u16string BuildSvnNotifyText(LPCWSTR path, DWORD action, LONG kind);

}  // namespace SourceControlNS
