// repository.h - an open repository behind a handle, and the paths of its work tree.
#pragma once

#include <git2.h>

#include <mutex>
#include <string>
#include <vector>

#include "git_ptr.h"

namespace gitclient {

struct Repository {
  // One operation at a time: a task's worker and the user-interface thread may share a handle.
  std::mutex mutex;
  RepositoryPtr git;
  // Host path of the work tree, canonical, ending in '/'; empty for a bare repository.
  std::string workdir;
  // The work tree as callers name it (a Windows path without a final backslash), the root of every path handed
  // back, so that callers can compare them with their own.
  std::string callerRoot;
};

// A file or folder named by the caller, placed in the work tree.
struct WorkPath {
  std::string host;      // host path
  std::string relative;  // path inside the work tree with '/' separators; empty for the root itself
};

// Opens the repository that the folder holds, or makes a new one there.
int OpenRepository(const char* folder, Repository& out);
int CreateRepository(const char* folder, Repository& out);
// Fills a Repository for a git_repository already open, from the folder (a host path) it was opened in.
int AdoptRepository(git_repository* git, const std::string& folder, Repository& out);

// Places one caller's path in the work tree; fails for a path outside it or inside the ".git" folder.
int ResolveWorkPath(const Repository& repo, const char* path, WorkPath& out);
int ResolveWorkPaths(const Repository& repo, const std::vector<std::string>& paths, std::vector<WorkPath>& out);
// The Windows path (UTF-8) of a path inside the work tree, the form handed back to callers.
std::string CallerPathOf(const Repository& repo, const std::string& relative);

// Folders have no content of their own in Git; the root of the work tree counts as one.
bool IsFolder(const WorkPath& path);
bool ExistsOnDisk(const std::string& host);
// The path has an entry in the index, merged or in conflict.
bool InIndex(git_index* index, const std::string& relative);

// The repository's index, read again when the file changed; fails for a corrupt or unreadable index.
int LoadIndex(Repository& repo, IndexPtr& index);
// Fails when the index on disk cannot be read. libgit2's status would go on with an empty index and call
// every file deleted and new, so every reader checks first.
int CheckIndexReadable(Repository& repo);
// Fails with GIT_ELOCKED while another writer holds the index, before anything is changed.
int CheckIndexUnlocked(const Repository& repo);
// The tree of HEAD; null (and 0) while the branch has no commit yet.
int HeadTree(Repository& repo, TreePtr& tree);

}  // namespace gitclient
