// objects_command.h - "orvanta objects WORKSPACE [TAB [CLASS [HEADING]]]".
#pragma once

#include <string>

// Opens the workspace, opens the object Browser as the IDE does, selects the tab named TAB (any case), the
// class CLASS in the left pane and expands the right pane's HEADING, then prints the panes, the legend and the
// item count. With an RTF path, also writes the Browser's rich-text document of what it shows there. 1 when
// the workspace, Browser, tab, class or heading cannot be had, or the file cannot be written (with a message).
int RunObjectsCommand(const std::u16string& workspace, const std::u16string& tab, const std::u16string& className,
                      const std::u16string& heading, const std::u16string& rtfPath = {});
