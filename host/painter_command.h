#pragma once

#include <string>
#include <vector>

// Opens the library painter on the workspace as the IDE does (its stored layout, or the default for a new
// user), runs the commands in order, prints the layout and the painter window, and closes it, keeping the
// layout. 1 when the workspace or the painter cannot be opened.
int RunPainterCommand(const std::u16string& workspace, const std::vector<unsigned>& commands);
