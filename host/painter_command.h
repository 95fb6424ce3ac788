// painter_command.h - "orvanta painter WORKSPACE [--select TREEPATH] [--command N]... [--answer TEXT]...".
#pragma once

#include <string>
#include <vector>

struct PainterRun {
  std::u16string workspace;
  // Empty: the painter as the IDE's library painter, rooted at the computer. Else the IDE's workspace view
  // (one tree rooted at the workspace) with the node TREEPATH names selected; its first part names the root.
  std::u16string select;
  std::vector<unsigned> commands;
};

// Opens the library painter on the workspace as the IDE does (its stored layout, or the default for a new
// user), with the source-control engine attached; runs the commands in order (with a selection, each as the
// entry of the node's context menu that carries it, else as the painter's own command); waits for the engine's work; prints the layout and the painter window, and
// closes it, keeping the layout. 1 when the workspace, the painter or the node cannot be opened; 3 when a Git
// or Subversion task it ran failed.
int RunPainterCommand(const PainterRun& run);
