// revert.cpp - giving up local changes: index and work tree back to the last commit.
#include "errors.h"
#include "index_edit.h"
#include "operations.h"

namespace gitclient {

namespace {

struct RevertItem {
  WorkPath place;
  unsigned int status = 0;
  TreeEntryPtr committed;  // null when the last commit does not hold the file
};

int CollectRevertItems(Repository& repo, git_tree* head, const std::vector<WorkPath>& places,
                       std::vector<RevertItem>& items) {
  for (auto& place : places) {
    if (IsFolder(place)) continue;
    unsigned int status = 0;
    if (int error = git_status_file(&status, repo.git.Get(), place.relative.c_str()); error < 0) {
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

// The index entry of each file as the last commit has it; a file it lacks is only unstaged.
int RevertIndex(git_index* index, const std::vector<RevertItem>& items) {
  for (auto& item : items) {
    const char* path = item.place.relative.c_str();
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

int RevertWorkFiles(Repository& repo, git_tree* head, const std::vector<RevertItem>& items) {
  std::vector<const char*> paths;
  for (auto& item : items)
    if (item.committed) paths.push_back(item.place.relative.c_str());
  if (paths.empty()) return 0;
  git_checkout_options options = GIT_CHECKOUT_OPTIONS_INIT;
  options.checkout_strategy = GIT_CHECKOUT_FORCE | GIT_CHECKOUT_DISABLE_PATHSPEC_MATCH;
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
  if (int error = CollectRevertItems(repo, head.Get(), places, items); error < 0) return error;
  if (items.empty()) return 0;

  if (int error = RevertIndex(edit.Get(), items); error < 0) return error;
  if (int error = edit.Write(); error < 0) return error;
  if (int error = RevertWorkFiles(repo, head.Get(), items); error < 0) return error;
  if (callback) {
    int total = static_cast<int>(items.size());
    for (int i = 0; i < total; ++i)
      callback(CallerPathOf(repo, items[i].place.relative).c_str(), i + 1, total, items[i].status, context);
  }
  return 0;
}

}  // namespace gitclient
