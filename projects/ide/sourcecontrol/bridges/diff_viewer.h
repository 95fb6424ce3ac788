// diff_viewer.h - the command lines of the configured diff viewers and their start.
#pragma once

#include <windows.h>

#include <string>

namespace SourceControlNS {

// Placeholders of the diff settings: the pristine copy, the working file and their titles.
inline constexpr char16_t kBasePlaceholder[] = u"%base";
inline constexpr char16_t kMinePlaceholder[] = u"%mine";
inline constexpr char16_t kBaseNamePlaceholder[] = u"%bname";
inline constexpr char16_t kMineNamePlaceholder[] = u"%yname";
// The default command of the log viewers.
inline constexpr char16_t kDefaultLogCommand[] = u"%s /command:log /path:\"%s\"";

struct DiffSettings {
  std::u16string program;
  std::u16string arguments;
};

// The Subversion viewer's command for the file: base is the pristine copy (empty when unknown) at the
// given base revision.
std::u16string BuildSvnDiffCommand(const DiffSettings& settings, const std::u16string& path,
                                   const std::u16string& base, LONG baseRevision, LONG mode);
// The Git viewer's command; in mode 2 the working file is shown as a new numbered copy of the base.
std::u16string BuildGitDiffCommand(const DiffSettings& settings, const std::u16string& path,
                                   const std::u16string& base, LONG mode);

// name.00f.ext becomes name.010.ext, created empty; 1 with the new name, 0 when there is none or it
// cannot be made.
int MakeNumberedCopy(const std::u16string& name, std::u16string& copy);

// Starts the command and does not wait for it; 0, or the error that refused it.
DWORD StartDiffViewer(const std::u16string& command);

}  // namespace SourceControlNS
