// staging.cpp - add, remove and resolve: changes to the index from the work tree.
#include <filesystem>
#include <set>

#include "errors.h"
#include "index_edit.h"
#include "operations.h"

namespace gitclient {

namespace {

// The changed and new files below a folder, as "git add" of the folder takes them. Conflicts are left to resolve.
int ChangedFilesBelow(Repository& repo, const std::string& folder, std::vector<std::string>& out) {
  git_status_options options = GIT_STATUS_OPTIONS_INIT;
  // Compares the work tree with the index only, so a change that is already fully staged is not
  // listed again.
  options.show = GIT_STATUS_SHOW_WORKDIR_ONLY;
  // Ignored files are not asked for, so adding a folder skips them. Recursing lists the files of a
  // new folder one by one instead of the folder as a single entry.
  options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS;
  const char* folderPattern = folder.c_str();
  // An empty folder is the root, and without a pathspec the whole work tree is listed. Otherwise
  // the name is taken literally, so that a "[" in it is not a pattern.
  if (!folder.empty()) {
    options.flags |= GIT_STATUS_OPT_DISABLE_PATHSPEC_MATCH;
    options.pathspec.strings = const_cast<char**>(&folderPattern);
    options.pathspec.count = 1;
  }
  StatusListPtr list;
  if (int error = git_status_list_new(list.Out(), repo.git.Get(), &options); error < 0) return FailFromGit(error);
  const unsigned int wanted = GIT_STATUS_WT_NEW | GIT_STATUS_WT_MODIFIED | GIT_STATUS_WT_DELETED |
                              GIT_STATUS_WT_TYPECHANGE;
  for (size_t i = 0, n = git_status_list_entrycount(list.Get()); i < n; ++i) {
    const git_status_entry* entry = git_status_byindex(list.Get(), i);
    if ((entry->status & GIT_STATUS_CONFLICTED) || !(entry->status & wanted) || !entry->index_to_workdir) continue;
    out.emplace_back(entry->index_to_workdir->new_file.path);
  }
  return 0;
}

// Every path of the index that is the file or lies below the folder (all of them for the root).
std::vector<std::string> IndexPathsAt(git_index* index, const std::string& relative) {
  std::vector<std::string> paths;
  // The slash keeps "src" from matching "src2/a.c". For the root the prefix is empty, and every
  // path begins with it.
  std::string prefix = relative.empty() ? std::string() : relative + "/";
  for (size_t i = 0, n = git_index_entrycount(index); i < n; ++i) {
    const git_index_entry* entry = git_index_get_byindex(index, i);
    std::string_view path(entry->path);
    if (path != relative && path.substr(0, prefix.size()) != prefix) continue;
    if (paths.empty() || paths.back() != path) paths.emplace_back(path);  // conflict stages come together
  }
  return paths;
}

// Deletes a removed file and the folders it leaves empty, up to the work tree.
int DeleteWorkFile(const Repository& repo, const std::string& relative) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file = repo.workdir + relative;
  // A file that is already gone is no error here: remove() then returns false and leaves ec clear.
  fs::remove(file, ec);
  if (ec) return Fail(GIT_ERROR, "removed from the index, but '" + file.string() + "' stays: " + ec.message());
  // The work tree's path ends in a slash, which parent_path() takes off: "/w/repo/" becomes
  // "/w/repo", the form the climbing loop can compare with.
  fs::path root = fs::path(repo.workdir).parent_path();
  // For "/w/repo/a/b.txt" the loop tries "/w/repo/a" and stops at "/w/repo". The length test ends
  // the climb even if the two paths never compare equal.
  for (fs::path folder = file.parent_path(); folder != root && folder.string().size() > root.string().size();
       folder = folder.parent_path()) {
    // A folder that is not empty or cannot be removed ends the climb without an error, since the
    // file itself is gone.
    if (!fs::is_empty(folder, ec) || ec || !fs::remove(folder, ec)) break;
  }
  return 0;
}

}  // namespace

// Called before each file is changed in the index. A result other than 0 makes the operation
// return before edit.Write(), so the changes already made to the index in memory are not written
// by it. A null callback lets every file pass.
int NotifyFile(GitFileCallback callback, void* context, const std::string& callerPath) {
  if (callback && callback(callerPath.c_str(), context) != 0)
    return Fail(GITCLIENT_ECANCELLED, "stopped by the caller at '" + callerPath + "'");
  return 0;
}

// Works in two passes: first all names are resolved and folders expanded into files, then each
// file is staged. The index is written once at the end, so an error at any file returns before
// that.
int AddFiles(Repository& repo, const PathList& files, GitFileCallback callback, void* context) {
  IndexEdit edit;
  if (int error = edit.Begin(repo); error < 0) return error;
  std::vector<WorkPath> places;
  if (int error = ResolveWorkPaths(repo, files, places); error < 0) return error;
  std::vector<std::string> targets;
  for (auto& place : places) {
    // A file named by itself is taken even when it is ignored, since git_index_add_bypath does not
    // look at the ignore rules; a folder brings in only what ChangedFilesBelow() lists.
    if (!IsFolder(place)) {
      targets.push_back(place.relative);
    } else if (int error = ChangedFilesBelow(repo, place.relative, targets); error < 0) {
      return error;
    }
  }
  for (auto& relative : targets) {
    if (int error = NotifyFile(callback, context, CallerPathOf(repo, relative)); error < 0) return error;
    int error = 0;
    if (ExistsOnDisk(repo.workdir + relative))
      error = git_index_add_bypath(edit.Get(), relative.c_str());
    else if (InIndex(edit.Get(), relative))
      error = git_index_remove_bypath(edit.Get(), relative.c_str());  // a deleted file: stage the deletion
    else
      return Fail(GIT_ENOTFOUND, "'" + relative + "' is neither in the work tree nor in the index");
    if (error < 0) return FailFromGit(error);
  }
  return edit.Write();
}

// Takes tracked files out of the index and, unless keepWorkFiles is set, deletes them from the
// disk afterwards. One name that matches nothing in the index fails the whole call before any file
// is touched.
int RemoveFiles(Repository& repo, const PathList& files, bool keepWorkFiles, GitFileCallback callback,
                void* context) {
  IndexEdit edit;
  if (int error = edit.Begin(repo); error < 0) return error;
  std::vector<WorkPath> places;
  if (int error = ResolveWorkPaths(repo, files, places); error < 0) return error;
  std::vector<std::string> targets;
  std::set<std::string> seen;
  for (auto& place : places) {
    auto paths = IndexPathsAt(edit.Get(), place.relative);
    if (paths.empty()) return Fail(GIT_ENOTFOUND, "'" + place.relative + "' is not tracked");
    // A file may be named by itself and again through its folder; the set lets it through once,
    // while targets keeps the order in which the files were found.
    for (auto& path : paths)
      if (seen.insert(path).second) targets.push_back(path);
  }
  for (auto& relative : targets) {
    if (int error = NotifyFile(callback, context, CallerPathOf(repo, relative)); error < 0) return error;
    if (int error = git_index_remove_bypath(edit.Get(), relative.c_str()); error < 0) return FailFromGit(error);
  }
  // The index is written before any file is deleted, so a failed write costs no work file. If a
  // deletion fails later, the index change stands.
  if (int error = edit.Write(); error < 0) return error;
  if (keepWorkFiles) return 0;
  for (auto& relative : targets)
    if (int error = DeleteWorkFile(repo, relative); error < 0) return error;
  return 0;
}

// Puts the entries of the named files back to what HEAD holds and leaves the work tree alone.
// Folders are skipped.
int UnstageFiles(Repository& repo, const PathList& files) {
  IndexEdit edit;
  std::vector<WorkPath> places;
  TreePtr head;
  if (int error = BeginFileEdit(repo, files, edit, places, head); error < 0) return error;
  bool changed = false;
  for (auto& place : places) {
    if (IsFolder(place)) continue;
    TreeEntryPtr committed;
    // Without a commit there is no head tree, and each file counts as not committed.
    int error = head ? git_tree_entry_bypath(committed.Out(), head.Get(), place.relative.c_str()) : GIT_ENOTFOUND;
    if (error == GIT_ENOTFOUND) {
      git_error_clear();
      // Not committed: out of the index, which leaves the file untracked as it was.
      if (!git_index_get_bypath(edit.Get(), place.relative.c_str(), 0)) continue;
      error = git_index_remove_bypath(edit.Get(), place.relative.c_str());
    } else if (error == 0) {
      // Only mode, id and path come from the commit. Size and times stay zero, because the ones on
      // disk describe the work file and not the committed content. git_index_add copies the entry,
      // so the borrowed path need not outlive the call.
      git_index_entry entry{};
      entry.mode = git_tree_entry_filemode(committed.Get());
      entry.id = *git_tree_entry_id(committed.Get());
      entry.path = place.relative.c_str();
      error = git_index_add(edit.Get(), &entry);
    }
    if (error < 0) return FailFromGit(error);
    changed = true;
  }
  if (!changed) {
    edit.Unchanged();
    return 0;
  }
  return edit.Write();
}

int ResolveFiles(Repository& repo, const PathList& files, GitFileCallback callback, void* context) {
  IndexEdit edit;
  if (int error = edit.Begin(repo); error < 0) return error;
  std::vector<WorkPath> places;
  if (int error = ResolveWorkPaths(repo, files, places); error < 0) return error;
  bool changed = false;
  for (auto& place : places) {
    if (IsFolder(place)) continue;
    const git_index_entry *ancestor = nullptr, *ours = nullptr, *theirs = nullptr;
    // Serves only as a test for a conflict; the three entries belong to the index and are not
    // used. Files without a conflict are passed over before the callback hears of them.
    int error = git_index_conflict_get(&ancestor, &ours, &theirs, edit.Get(), place.relative.c_str());
    if (error == GIT_ENOTFOUND) {
      git_error_clear();
      continue;  // nothing to resolve
    }
    if (error < 0) return FailFromGit(error);
    if (error = NotifyFile(callback, context, CallerPathOf(repo, place.relative)); error < 0) return error;
    // The work-tree file is the resolution; a file deleted from the work tree resolves as deleted.
    if (ExistsOnDisk(place.host))
      error = git_index_add_bypath(edit.Get(), place.relative.c_str());
    else
      error = git_index_remove_bypath(edit.Get(), place.relative.c_str());
    if (error < 0) return FailFromGit(error);
    changed = true;
  }
  // Adding or removing by path also drops the file's conflict entries from the index. If no file
  // had a conflict, nothing is written.
  return changed ? edit.Write() : 0;
}

}  // namespace gitclient
