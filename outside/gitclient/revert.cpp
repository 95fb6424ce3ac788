// revert.cpp - giving up local changes: index and work tree back to the last commit.
#include <sys/stat.h>

#include "errors.h"
#include "file_status.h"
#include "index_edit.h"
#include "operations.h"

namespace gitclient {

namespace {

struct RevertItem {
  WorkPath place;
  unsigned int status = 0;
  TreeEntryPtr committed;  // null when the last commit does not hold the file
};

// Each file's status from its own entries where that is plain: libgit2's status of one file lists its whole
// folder, and a revert of one file at a time would pay for that once per file.
int CollectRevertItems(Repository& repo, git_index* index, git_tree* head, const std::vector<WorkPath>& places,
                       std::vector<RevertItem>& items) {
  FileStatusRules rules;
  if (rules.Load(repo.git.Get(), index) < 0) {
    git_error_clear();
    rules.usable = false;
  }
  for (auto& place : places) {
    if (IsFolder(place)) continue;
    unsigned int status = 0;
    const bool plain = PlainFileStatus(repo.git.Get(), index, head, rules, repo.workdir, place.relative, status);
    if (int error = plain ? 0 : git_status_file(&status, repo.git.Get(), place.relative.c_str()); error < 0) {
      if (error == GIT_ENOTFOUND) return Fail(error, "Git does not know '" + place.relative + "'");
      return FailFromGit(error);
    }
    if (!IsNeedRevert(status)) continue;
    RevertItem item{place, status, {}};
    if (head && git_tree_entry_bypath(item.committed.Out(), head, place.relative.c_str()) < 0) git_error_clear();
    items.push_back(std::move(item));
  }
  return 0;
}

bool HasConflict(git_index* index, const char* path) {
  for (int stage = 1; stage <= 3; ++stage)
    if (git_index_get_bypath(index, path, stage)) return true;
  return false;
}

// The entry is the last commit's already and the checkout cannot take the changed file for it by its stat
// (another size or another second), so the checkout compares the content and brings the file back.
bool EntryNeedsNoChange(git_index* index, const RevertItem& item) {
  const char* path = item.place.relative.c_str();
  const git_index_entry* staged = git_index_get_bypath(index, path, 0);
  if (!staged || HasConflict(index, path) || (staged->flags & GIT_INDEX_ENTRY_VALID) ||
      (staged->flags_extended & (GIT_INDEX_ENTRY_SKIP_WORKTREE | GIT_INDEX_ENTRY_INTENT_TO_ADD)) ||
      staged->mode != git_tree_entry_filemode(item.committed.Get()) ||
      !git_oid_equal(&staged->id, git_tree_entry_id(item.committed.Get())))
    return false;
  struct stat st;
  if (::lstat(item.place.host.c_str(), &st) != 0) return true;
  return staged->file_size != static_cast<uint32_t>(st.st_size) ||
         staged->mtime.seconds != static_cast<int32_t>(st.st_mtim.tv_sec);
}

// The index entry of each file as the last commit has it; a file it lacks is only unstaged. changed tells
// whether the index is any different for it.
int RevertIndex(git_index* index, const std::vector<RevertItem>& items, bool& changed) {
  changed = false;
  for (auto& item : items) {
    const char* path = item.place.relative.c_str();
    if (item.committed && EntryNeedsNoChange(index, item)) continue;
    changed = true;
    if (git_index_conflict_remove(index, path) < 0) git_error_clear();
    int error = 0;
    if (item.committed) {
      git_index_entry entry{};
      entry.mode = git_tree_entry_filemode(item.committed.Get());
      entry.id = *git_tree_entry_id(item.committed.Get());
      entry.path = path;
      error = git_index_add(index, &entry);
    } else {
      error = git_index_remove_bypath(index, path);
    }
    if (error < 0) return FailFromGit(error);
  }
  return 0;
}

// keepIndexFile: the index file is left as it is (its entries are the last commit's already); the checkout
// refreshes the stat data of the index it holds, and any later write of the index takes them along.
int RevertWorkFiles(Repository& repo, git_tree* head, const std::vector<RevertItem>& items, bool keepIndexFile) {
  std::vector<const char*> paths;
  for (auto& item : items)
    if (item.committed) paths.push_back(item.place.relative.c_str());
  if (paths.empty()) return 0;
  git_checkout_options options = GIT_CHECKOUT_OPTIONS_INIT;
  options.checkout_strategy = GIT_CHECKOUT_FORCE | GIT_CHECKOUT_DISABLE_PATHSPEC_MATCH;
  if (keepIndexFile) options.checkout_strategy |= GIT_CHECKOUT_DONT_WRITE_INDEX;
  options.paths.strings = const_cast<char**>(paths.data());
  options.paths.count = paths.size();
  if (int error = git_checkout_tree(repo.git.Get(), reinterpret_cast<git_object*>(head), &options); error < 0)
    return FailFromGit(error);
  return 0;
}

}  // namespace

int RevertFiles(Repository& repo, const PathList& files, GitFileProgressCallback callback, void* context) {
  IndexEdit edit;
  if (int error = edit.Begin(repo); error < 0) return error;
  std::vector<WorkPath> places;
  if (int error = ResolveWorkPaths(repo, files, places); error < 0) return error;
  TreePtr head;
  if (int error = HeadTree(repo, head); error < 0) return error;
  std::vector<RevertItem> items;
  if (int error = CollectRevertItems(repo, edit.Get(), head.Get(), places, items); error < 0) return error;
  if (items.empty()) return 0;

  bool changed = false;
  if (int error = RevertIndex(edit.Get(), items, changed); error < 0) return error;
  // An index whose entries are the same is not written: a revert of one file at a time would write the
  // whole index once for each file.
  if (changed) {
    if (int error = edit.Write(); error < 0) return error;
  } else {
    edit.Unchanged();
  }
  if (int error = RevertWorkFiles(repo, head.Get(), items, !changed); error < 0) return error;
  if (callback) {
    int total = static_cast<int>(items.size());
    for (int i = 0; i < total; ++i)
      callback(CallerPathOf(repo, items[i].place.relative).c_str(), i + 1, total, items[i].status, context);
  }
  return 0;
}

}  // namespace gitclient
