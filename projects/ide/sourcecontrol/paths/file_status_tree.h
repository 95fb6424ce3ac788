// file_status_tree.h - the tree of folders and files with their states that the painter's commit, lock,
// resolve, revert and upload dialogs show, and the paths the user left ticked in it.
#pragma once

#include <string>
#include <vector>

#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

enum : LONG { kNodeFolder = 1, kNodeFile = 2 };
// States of the tree.
enum : LONG { kTreeNone = 0, kTreeNew = 1, kTreeDeleted = 2, kTreeModified = 3, kTreeConflicted = 4 };

// A path a task found, with its engine state and (Subversion) its lock flags.
struct FileStatusEntry {
  std::u16string path;
  LONG status;
  LONG extra;
};

// The tree state of an engine state.
LONG TreeStatusOf(LONG engineStatus);

// Builds the tree of the selected paths below the root folder, every folder and file with the state the
// state object gives it (the root itself has none). Nothing happens when *root is set already or nothing is
// selected. Paths outside the root folder, and paths too long for a node, are left out rather than cut.
void CollectFilesWithStatus(FileStatusNode** root, const std::u16string& rootFolder,
                            const std::vector<std::u16string>& paths);
// The same for paths whose states the task has already: files take the entry's own state and lock flags,
// and only folders ask the state object.
void CollectFilesWithKnownStatus(FileStatusNode** root, const std::u16string& rootFolder,
                                 const std::vector<FileStatusEntry>& entries);

// Appends, depth first, the path of every ticked node of the node's subtree and of its following siblings'.
void CollectCheckedPaths(std::vector<std::u16string>& paths, const FileStatusNode* node);

// Frees the node with its subtree and its following siblings with theirs.
void FreeFileStatusTree(FileStatusNode* node);

}  // namespace SourceControlNS
