// commit.cpp - commits of chosen files, and the merge commit that ends a pull with conflicts.
#include "errors.h"
#include "index_edit.h"
#include "operations.h"

namespace gitclient {

namespace {

// True when the index or HEAD's tree has the path. A null tree, as on a branch without commits,
// leaves the index alone to decide.
bool Known(git_index* index, git_tree* tree, const std::string& relative) {
  if (InIndex(index, relative)) return true;
  TreeEntryPtr entry;
  bool inTree = tree && git_tree_entry_bypath(entry.Out(), tree, relative.c_str()) == 0;
  // A failed tree lookup leaves an error text in libgit2, and "not there" is an ordinary answer
  // here, so the text is dropped.
  git_error_clear();
  return inTree;
}

// Returning 0 keeps git_repository_mergehead_foreach going; any other value would stop it before
// every merge head is collected.
int MergeHeadCollector(const git_oid* id, void* payload) {
  static_cast<std::vector<git_oid>*>(payload)->push_back(*id);
  return 0;
}

// HEAD's commit (none on a branch without commits) and, during a merge, the commits being merged.
int CollectParents(Repository& repo, bool merging, std::vector<CommitPtr>& parents) {
  // HEAD goes in before the merge heads because git_commit_create wants the branch's current tip
  // as first parent. A first commit gets no parents, an ordinary one gets one, and a merge of one
  // branch gets two.
  std::vector<git_oid> ids;
  git_oid head;
  int error = git_reference_name_to_id(&head, repo.git.Get(), "HEAD");
  if (error == 0)
    ids.push_back(head);
  else if (error != GIT_ENOTFOUND && error != GIT_EUNBORNBRANCH)
    return FailFromGit(error);
  git_error_clear();
  if (merging)
    if (error = git_repository_mergehead_foreach(repo.git.Get(), MergeHeadCollector, &ids); error < 0)
      return FailFromGit(error);
  for (auto& id : ids) {
    CommitPtr commit;
    if (error = git_commit_lookup(commit.Out(), repo.git.Get(), &id); error < 0) return FailFromGit(error);
    parents.push_back(std::move(commit));
  }
  return 0;
}

// Stages one listed file's work-tree state in the repository's index and, outside a merge, in the index that
// holds HEAD plus the listed files only.
int StageForCommit(Repository& repo, git_index* index, git_index* only, git_tree* head, const WorkPath& place) {
  const char* path = place.relative.c_str();
  if (ExistsOnDisk(place.host)) {
    // Hashes the file into the repository's object database and drops the conflict entries of the
    // path, which is how listing a file during a merge resolves it.
    if (int error = git_index_add_bypath(index, path); error < 0) return FailFromGit(error);
    if (!only) return 0;
    // The in-memory index has no repository or work tree to add from, so it takes a copy of the
    // entry just made, with the same blob id and mode.
    const git_index_entry* entry = git_index_get_bypath(index, path, 0);
    if (int error = entry ? git_index_add(only, entry) : GIT_ENOTFOUND; error < 0) return FailFromGit(error);
    return 0;
  }
  if (!Known(index, head, place.relative))
    return Fail(GIT_ENOTFOUND, "'" + place.relative + "' is neither in the work tree nor known to Git");
  // Gone from the work tree: the commit records the deletion.
  if (int error = git_index_remove_bypath(index, path); error < 0) return FailFromGit(error);
  // A file staged as new but absent from HEAD is in the repository's index and not in this one;
  // removing it unchecked would fail.
  if (only && git_index_get_bypath(only, path, 0))
    if (int error = git_index_remove(only, path, 0); error < 0) return FailFromGit(error);
  return 0;
}

// Reads the message Git prepared for the merge. Without one the result is empty and no error is
// left behind.
std::string MergeMessage(Repository& repo) {
  GitBuffer message;
  if (git_repository_message(&message.buf, repo.git.Get()) < 0) {
    git_error_clear();
    return {};
  }
  return std::string(message.buf.ptr, message.buf.size);
}

}  // namespace

int CommitFiles(Repository& repo, const PathList& files, const char* comment, GitFileCallback callback,
                void* context) {
  SignaturePtr signature;
  // Needs a configured name and email, so it comes first: without them the call ends before
  // anything is staged.
  if (int error = git_signature_default(signature.Out(), repo.git.Get()); error < 0) return FailFromGit(error);
  IndexEdit edit;
  std::vector<WorkPath> places;
  TreePtr head;
  if (int error = BeginFileEdit(repo, files, edit, places, head); error < 0) return error;

  bool merging = git_repository_state(repo.git.Get()) == GIT_REPOSITORY_STATE_MERGE;
  // Outside a merge the commit holds HEAD plus the listed files, whatever else is staged.
  IndexPtr only;
  if (!merging) {
    // Example: HEAD holds a and b, a change to b is already staged, and only a is listed. This
    // index starts from HEAD and gets the new a, so the commit keeps the old b. Without a HEAD
    // tree it starts empty.
    if (int error = git_index_new(only.Out()); error < 0) return FailFromGit(error);
    if (head)
      if (int error = git_index_read_tree(only.Get(), head.Get()); error < 0) return FailFromGit(error);
  }
  for (auto& place : places) {
    if (IsFolder(place)) continue;
    if (int error = NotifyFile(callback, context, CallerPathOf(repo, place.relative)); error < 0) return error;
    if (int error = StageForCommit(repo, edit.Get(), only.Get(), head.Get(), place); error < 0) return error;
  }

  // A merge commits the whole index, since the files merged from the other side are staged there
  // without being listed.
  git_index* content = merging ? edit.Get() : only.Get();
  if (git_index_has_conflicts(content))
    return Fail(GITCLIENT_ECONFLICT, "files are still in conflict: resolve them before the commit");
  git_oid tree;
  if (int error = git_index_write_tree_to(&tree, content, repo.git.Get()); error < 0) return FailFromGit(error);
  // Equal tree ids mean equal content. On a branch without commits there is no tree to compare, so
  // an empty index counts as unchanged. A merge is exempt because its commit records the second
  // parent even when the files stay the same.
  bool unchanged = head ? git_oid_equal(&tree, git_tree_id(head.Get())) : git_index_entrycount(content) == 0;
  if (!merging && unchanged) return Fail(GITCLIENT_ENOTHINGNEW, "nothing to commit");

  std::vector<CommitPtr> parents;
  if (int error = CollectParents(repo, merging, parents); error < 0) return error;
  // Only borrowed pointers: parents must stay alive until git_commit_create returns.
  std::vector<const git_commit*> parentList;
  for (auto& parent : parents) parentList.push_back(parent.Get());
  TreePtr treeObject;
  if (int error = git_tree_lookup(treeObject.Out(), repo.git.Get(), &tree); error < 0) return FailFromGit(error);
  std::string message = comment ? comment : "";
  if (message.empty() && merging) message = MergeMessage(repo);

  git_oid id;
  // Naming "HEAD" moves the current branch to the new commit in the same call. One signature
  // serves as author and committer.
  if (int error = git_commit_create(&id, repo.git.Get(), "HEAD", signature.Get(), signature.Get(), nullptr,
                                    message.c_str(), treeObject.Get(), parentList.size(), parentList.data());
      error < 0)
    return FailFromGit(error);
  // The commit is made: the merge is over even if the index cannot be written below.
  if (merging) git_repository_state_cleanup(repo.git.Get());
  // A failure here returns a negative code although the commit exists, so the text begins with
  // "committed" to keep the caller from simply trying again.
  if (int error = edit.Write(); error < 0)
    return Fail(error, "committed, but the index could not be written: " + LastFailure().text);
  return 0;
}

// Answers 1 or 0 and never a failure code. The message is written only when a merge is waiting,
// and may be null.
int MergeWaitingForCommit(Repository& repo, std::string* message) {
  if (git_repository_state(repo.git.Get()) != GIT_REPOSITORY_STATE_MERGE) return 0;
  if (message) *message = MergeMessage(repo);
  return 1;
}

}  // namespace gitclient
