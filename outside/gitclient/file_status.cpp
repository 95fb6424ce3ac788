// file_status.cpp - the status of one file from its own entries, without walking the work tree.
//
// libgit2's status of a single file lists the whole folder the file is in and snapshots the whole index, so
// asking it for each of n files costs n^2. A plain file's status depends only on its entry in HEAD's tree,
// its entry in the index and its own stat, and is worked out here from those the way libgit2's status decides
// it. Everything less plain (conflicts, links, submodules, flags that change the rules) is left to libgit2.
#include "file_status.h"

#include <sys/stat.h>

#include <cerrno>

namespace gitclient {

namespace {

bool ConfigFlag(git_config* config, const char* name, bool fallback) {
  int value = 0;
  if (git_config_get_bool(&value, config, name) < 0) {
    git_error_clear();
    return fallback;
  }
  return value != 0;
}

bool IsRegularBlob(unsigned int mode) { return mode == GIT_FILEMODE_BLOB || mode == GIT_FILEMODE_BLOB_EXECUTABLE; }

unsigned int ModeOfStat(const struct stat& st) {
  return (st.st_mode & S_IXUSR) ? GIT_FILEMODE_BLOB_EXECUTABLE : GIT_FILEMODE_BLOB;
}

bool SameTime(const git_index_time& recorded, const struct timespec& now) {
  return recorded.seconds == static_cast<int32_t>(now.tv_sec) &&
         recorded.nanoseconds == static_cast<uint32_t>(now.tv_nsec);
}

// A file written no earlier than the index may have changed after its entry was made within the same tick.
bool NewerThanIndex(const struct stat& st, const struct stat& index) {
  const auto fileSeconds = static_cast<int32_t>(st.st_mtim.tv_sec);
  const auto indexSeconds = static_cast<int32_t>(index.st_mtim.tv_sec);
  if (indexSeconds != fileSeconds) return indexSeconds < fileSeconds;
  return index.st_mtim.tv_nsec <= st.st_mtim.tv_nsec;
}

bool HasStagedConflict(git_index* index, const char* path) {
  for (int stage = 1; stage <= 3; ++stage)
    if (git_index_get_bypath(index, path, stage)) return true;
  return false;
}

// An untracked file is ignored when a folder above it is (nothing below an ignored folder comes back) or
// when its own rules say so. Fails (false) when a folder above it holds a repository of its own.
bool UntrackedIsIgnored(git_repository* git, const std::string& workdir, const std::string& relative, bool& ignored) {
  ignored = false;
  for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
    const std::string folder = relative.substr(0, slash + 1);
    struct stat st;
    if (::lstat((workdir + folder + ".git").c_str(), &st) == 0) return false;
    int answer = 0;
    if (git_ignore_path_is_ignored(&answer, git, folder.c_str()) < 0) return false;
    if (answer) {
      ignored = true;
      return true;
    }
  }
  int answer = 0;
  if (git_ignore_path_is_ignored(&answer, git, relative.c_str()) < 0) return false;
  ignored = answer != 0;
  return true;
}

}  // namespace

int FileStatusRules::Load(git_repository* git, git_index* index) {
  ConfigPtr config;
  if (int error = git_repository_config_snapshot(config.Out(), git); error < 0) return error;
  trustModeBits = ConfigFlag(config.Get(), "core.filemode", true);
  trustCtime = ConfigFlag(config.Get(), "core.trustctime", true);
  const bool ignoreStat = ConfigFlag(config.Get(), "core.ignorestat", false);
  const bool ignoreCase = (git_index_caps(index) & GIT_INDEX_CAPABILITY_IGNORE_CASE) != 0;
  // The index's time is taken before it is read again: a write in between only makes more files doubtful.
  const char* indexPath = git_index_path(index);
  indexStamped = indexPath && ::stat(indexPath, &indexStat) == 0 && indexStat.st_mtim.tv_sec != 0;
  if (int error = git_index_read(index, 0); error < 0) return error;
  usable = !ignoreStat && !ignoreCase;
  return 0;
}

bool PlainFileStatus(git_repository* git, git_index* index, git_tree* head, const FileStatusRules& rules,
                     const std::string& workdir, const std::string& relative, unsigned int& status) {
  if (!rules.usable) return false;
  const char* path = relative.c_str();
  if (HasStagedConflict(index, path)) return false;
  const git_index_entry* staged = git_index_get_bypath(index, path, 0);
  if (staged && (!IsRegularBlob(staged->mode) || (staged->flags & GIT_INDEX_ENTRY_VALID) ||
                 (staged->flags_extended & (GIT_INDEX_ENTRY_SKIP_WORKTREE | GIT_INDEX_ENTRY_INTENT_TO_ADD))))
    return false;
  TreeEntryPtr committed;
  if (head) {
    int error = git_tree_entry_bypath(committed.Out(), head, path);
    git_error_clear();
    if (error < 0 && error != GIT_ENOTFOUND) return false;
    if (committed && !IsRegularBlob(git_tree_entry_filemode(committed.Get()))) return false;
  }
  const std::string host = workdir + relative;
  struct stat st;
  const bool onDisk = ::lstat(host.c_str(), &st) == 0;
  if (!onDisk && errno != ENOENT && errno != ENOTDIR) return false;
  if (onDisk && !S_ISREG(st.st_mode)) return false;
  if (!staged && !committed && !onDisk) return false;  // unknown: libgit2 words the failure

  unsigned int flags = 0;
  if (staged && !committed) {
    flags |= GIT_STATUS_INDEX_NEW;
  } else if (!staged && committed) {
    flags |= GIT_STATUS_INDEX_DELETED;
  } else if (staged && committed) {
    if (staged->mode != git_tree_entry_filemode(committed.Get()) ||
        !git_oid_equal(&staged->id, git_tree_entry_id(committed.Get())))
      flags |= GIT_STATUS_INDEX_MODIFIED;
  }

  if (!staged) {
    if (onDisk) {
      bool ignored = false;
      if (!UntrackedIsIgnored(git, workdir, relative, ignored)) return false;
      flags |= ignored ? GIT_STATUS_IGNORED : GIT_STATUS_WT_NEW;
    }
    status = flags;
    return true;
  }
  if (!onDisk) {
    status = flags | GIT_STATUS_WT_DELETED;
    return true;
  }

  // The work-tree file against its index entry: a different mode or size is a change; different stat data,
  // or a file as new as the index, only a doubt that its content settles.
  const unsigned int oldMode = staged->mode;
  const unsigned int newMode = rules.trustModeBits ? ModeOfStat(st) : oldMode;
  const auto size = static_cast<uint32_t>(st.st_size);
  bool modified = false;
  bool uncertain = false;
  if (oldMode != newMode || staged->file_size != size) {
    modified = true;
    uncertain = staged->file_size == 0 && size > 0;
  } else if (!SameTime(staged->mtime, st.st_mtim) || (rules.trustCtime && !SameTime(staged->ctime, st.st_ctim)) ||
             staged->ino != static_cast<uint32_t>(st.st_ino) || staged->uid != st.st_uid ||
             staged->gid != st.st_gid || (rules.indexStamped && NewerThanIndex(st, rules.indexStat))) {
    modified = true;
    uncertain = true;
  }
  if (uncertain) {
    git_oid content;
    if (git_repository_hashfile(&content, git, host.c_str(), GIT_OBJECT_BLOB, path) < 0) {
      git_error_clear();
      return false;
    }
    if (oldMode == newMode && git_oid_equal(&staged->id, &content)) modified = false;
  }
  if (modified) flags |= GIT_STATUS_WT_MODIFIED;
  status = flags;
  return true;
}

}  // namespace gitclient
