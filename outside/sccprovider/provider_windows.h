// provider_windows.h - the provider's modal windows, from the module's own dialog templates. None is shown
// without a parent window.
#pragma once

#include <string>
#include <vector>

#include "context.h"

namespace sccprovider {

// The options of a command; true when the user pressed OK (the choices then wait in the context).
bool ShowOptionsWindow(Context& context, HWND parent, LONG command);
// The password of the user; false when cancelled.
bool AskPassword(HWND parent, const std::string& user, std::string& password);
// The versions of one file; "Get" writes the chosen version: 5, or the failure; 0 when closed.
long ShowHistoryWindow(Context& context, HWND parent, const FileName& file, const FileRecord& record);
// The comparison report of one file.
void ShowDiffReport(HWND parent, const std::string& caption, const std::string& report);
// Read-only lines: a file's properties, the project's files.
void ShowTextWindow(HWND parent, const std::string& caption, const std::vector<std::string>& lines);
// Picks a project of the server folder or names a new one; false when cancelled.
bool ChooseProject(HWND parent, const std::vector<std::string>& projects, bool allowNew, std::string& project,
                   bool& isNew);
// Picks archive files; false when cancelled.
bool ChooseFiles(HWND parent, const std::vector<std::string>& names, std::vector<std::string>& chosen);

}  // namespace sccprovider
