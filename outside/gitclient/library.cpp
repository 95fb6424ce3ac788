// library.cpp - the library's life and its handle tables.
#include "library.h"

#include <mutex>

#include "errors.h"
#include "operations.h"

namespace gitclient {

namespace {

std::mutex g_lifeMutex;
int g_starts = 0;
constexpr size_t kTreeCacheLimit = 16 * 1024 * 1024;

}  // namespace

HandleTable<GitRepoHandle, Repository>& Repositories() {
  static auto* table = new HandleTable<GitRepoHandle, Repository>;
  return *table;
}

HandleTable<GitRemoteHandle, Remote>& Remotes() {
  static auto* table = new HandleTable<GitRemoteHandle, Remote>;
  return *table;
}

int StartLibrary() {
  std::lock_guard lock(g_lifeMutex);
  int error = git_libgit2_init();
  if (error < 0) return FailFromGit(error);
  // libgit2 itself stays up for the process once started: its last shutdown frees only the calling thread's
  // error state, and the last client often goes on a task's worker thread.
  static const bool kept = git_libgit2_init() > 0;
  (void)kept;
  // libgit2 keeps no tree over 4 KB parsed, so a folder of thousands of files had its tree inflated and parsed
  // again for each file's status: keep trees up to a size far past any folder's.
  if (error = git_libgit2_opts(GIT_OPT_SET_CACHE_OBJECT_LIMIT, GIT_OBJECT_TREE, kTreeCacheLimit); error < 0) {
    git_libgit2_shutdown();
    return FailFromGit(error);
  }
  return ++g_starts;
}

int ShutdownLibrary() {
  std::lock_guard lock(g_lifeMutex);
  if (g_starts == 0) return Fail(GIT_ERROR, "the library was not started");
  if (g_starts == 1) {
    // Repositories and connections must go while libgit2 still stands.
    Remotes().RemoveAll();
    Repositories().RemoveAll();
    RemoveBaseCopies();
  }
  git_libgit2_shutdown();
  return --g_starts;
}

bool IsLibraryStarted() {
  std::lock_guard lock(g_lifeMutex);
  return g_starts > 0;
}

}  // namespace gitclient
