// pull.cpp - fetch from the server and merge into the current branch.
#include "errors.h"
#include "operations.h"
#include "server_info.h"

namespace gitclient {

namespace {

// Fetches from the server and brings the current branch up to date. PullBranch drives it: it
// refuses to start on an unfinished merge, fetches through a NetworkSession, finds the upstream
// reference and lets libgit2's merge analysis choose between stopping, moving the branch and
// making a merge commit. The tree HEAD had beforehand is kept, so that a diff against the new
// index tells which files the pull touched. Those are gathered as Update records before the
// caller's callback hears of the first.
struct Update {
  std::string relative;
  unsigned int status = 0;
};

// The branch HEAD names, also one without commits yet; a detached HEAD has none.
int BranchOfHead(Repository& repo, std::string& branch) {
  ReferencePtr head;
  // The lookup does not follow HEAD to a commit, so it also works while the branch has none.
  if (int error = git_reference_lookup(head.Out(), repo.git.Get(), "HEAD"); error < 0) return FailFromGit(error);
  if (git_reference_type(head.Get()) != GIT_REFERENCE_SYMBOLIC)
    return Fail(GIT_EINVALID, "HEAD is not on a branch: there is nothing to pull into");
  branch = git_reference_symbolic_target(head.Get());
  if (branch.rfind("refs/heads/", 0) != 0) return Fail(GIT_EINVALID, "HEAD names '" + branch + "', not a branch");
  return 0;
}

int FetchOrigin(Repository& repo) {
  RemotePtr origin;
  if (int error = git_remote_lookup(origin.Out(), repo.git.Get(), "origin"); error < 0) {
    if (error == GIT_ENOTFOUND) return Fail(error, "no server is set for this repository");
    return FailFromGit(error);
  }
  const char* url = git_remote_url(origin.Get());
  // The remote's URL decides on the proxy; the credentials come from what is stored for the
  // repository, not from the caller.
  NetworkSession session(StoredCredentials(repo), url ? url : "");
  git_fetch_options options = GIT_FETCH_OPTIONS_INIT;
  options.callbacks = session.Callbacks();
  options.proxy_opts = session.Proxy();
  // Null refspecs mean those configured for the remote. Finish turns refused credentials into
  // GITCLIENT_EAUTH.
  return session.Finish(git_remote_fetch(origin.Get(), nullptr, &options, "pull"));
}

// The branch's upstream as configured, or the server's branch of the same name.
std::string UpstreamOf(Repository& repo, const std::string& branch) {
  // Having no upstream configured is normal, so that error is cleared: "refs/heads/main" then
  // gives "refs/remotes/origin/main". The name may still not exist; PullBranch checks that.
  GitBuffer name;
  if (git_branch_upstream_name(&name.buf, repo.git.Get(), branch.c_str()) == 0)
    return std::string(name.buf.ptr, name.buf.size);
  git_error_clear();
  return "refs/remotes/origin/" + branch.substr(std::string("refs/heads/").size());
}

// Fast-forward, or a branch without commits taking the server's: the files first, so that a local change in
// the way stops the pull before the branch moves.
int MoveBranch(Repository& repo, const std::string& branch, const git_oid& target, bool unborn) {
  CommitPtr commit;
  if (int error = git_commit_lookup(commit.Out(), repo.git.Get(), &target); error < 0) return FailFromGit(error);
  git_checkout_options checkout = GIT_CHECKOUT_OPTIONS_INIT;
  // A safe checkout does not overwrite local changes; it fails instead, and the branch still
  // stands where it was.
  checkout.checkout_strategy = GIT_CHECKOUT_SAFE;
  if (int error = git_checkout_tree(repo.git.Get(), reinterpret_cast<git_object*>(commit.Get()), &checkout);
      error < 0)
    return FailFromGit(error);
  ReferencePtr moved;
  int error = 0;
  if (unborn) {
    // The 0 means no force: a branch that has come into being meanwhile makes this fail instead of
    // being replaced.
    error = git_reference_create(moved.Out(), repo.git.Get(), branch.c_str(), &target, 0, "pull");
  } else {
    ReferencePtr current;
    error = git_reference_lookup(current.Out(), repo.git.Get(), branch.c_str());
    if (error == 0) error = git_reference_set_target(moved.Out(), current.Get(), &target, "pull: fast-forward");
  }
  return error < 0 ? FailFromGit(error) : 0;
}

// Commits a merge that git_merge left in the index without conflicts. PullBranch checks that
// first, as a tree cannot be written from an index with conflicts.
int CommitMerge(Repository& repo, const git_annotated_commit* theirs) {
  SignaturePtr signature;
  if (int error = git_signature_default(signature.Out(), repo.git.Get()); error < 0) return FailFromGit(error);
  IndexPtr index;
  if (int error = LoadIndex(repo, index); error < 0) return error;
  git_oid treeId;
  if (int error = git_index_write_tree(&treeId, index.Get()); error < 0) return FailFromGit(error);
  TreePtr tree;
  CommitPtr ours, other;
  git_oid head;
  // Each step runs only if the ones before succeeded, so the first failure is the one reported.
  int error = git_tree_lookup(tree.Out(), repo.git.Get(), &treeId);
  if (error == 0) error = git_reference_name_to_id(&head, repo.git.Get(), "HEAD");
  if (error == 0) error = git_commit_lookup(ours.Out(), repo.git.Get(), &head);
  if (error == 0) error = git_commit_lookup(other.Out(), repo.git.Get(), git_annotated_commit_id(theirs));
  if (error < 0) return FailFromGit(error);
  GitBuffer message;
  // The message git_merge prepared is used; when it cannot be read, "Merge" stands in and the
  // stale error is dropped.
  if (git_repository_message(&message.buf, repo.git.Get()) < 0) git_error_clear();
  // Our commit comes first: libgit2 moves HEAD's branch only when the first parent is its current
  // tip.
  const git_commit* parents[] = {ours.Get(), other.Get()};
  git_oid id;
  error = git_commit_create(&id, repo.git.Get(), "HEAD", signature.Get(), signature.Get(), nullptr,
                            message.buf.ptr ? message.buf.ptr : "Merge", tree.Get(), 2, parents);
  if (error < 0) return FailFromGit(error);
  // Ends the merge state, and only after the commit exists: had the commit failed, the merge would
  // still be waiting. Left in place, the state would make the next pull refuse.
  git_repository_state_cleanup(repo.git.Get());
  return 0;
}

// The files the pull changed since the old tree, with their status now.
int CollectUpdates(Repository& repo, git_tree* before, std::vector<Update>& updates) {
  IndexPtr index;
  if (int error = LoadIndex(repo, index); error < 0) return error;
  DiffPtr diff;
  // A null tree counts as empty, so after the first pull into a branch without commits every file
  // in the index is listed.
  if (int error = git_diff_tree_to_index(diff.Out(), repo.git.Get(), before, index.Get(), nullptr); error < 0)
    return FailFromGit(error);
  for (size_t i = 0, n = git_diff_num_deltas(diff.Get()); i < n; ++i) {
    const git_diff_delta* delta = git_diff_get_delta(diff.Get(), i);
    Update update{delta->new_file.path, 0};
    // A conflicted path gets the flag directly, without a status lookup; callers recognise it by
    // 0x8000.
    if (delta->status == GIT_DELTA_CONFLICTED)
      update.status = GIT_STATUS_CONFLICTED;
    else if (git_status_file(&update.status, repo.git.Get(), update.relative.c_str()) < 0)
      git_error_clear();  // gone from the disk as the pull deleted it
    updates.push_back(std::move(update));
  }
  return 0;
}

void ReportUpdates(Repository& repo, const std::vector<Update>& updates, GitFileProgressCallback callback,
                   void* context) {
  if (!callback) return;
  int total = static_cast<int>(updates.size());
  // With three updates the callback hears 1 of 3, 2 of 3 and 3 of 3.
  for (int i = 0; i < total; ++i)
    callback(CallerPathOf(repo, updates[i].relative).c_str(), i + 1, total, updates[i].status, context);
}

}  // namespace

int PullBranch(Repository& repo, const PathList& files, GitFileProgressCallback callback, void* context) {
  std::vector<WorkPath> places;
  // The named files do not narrow the pull; a path that cannot be resolved only stops it before
  // anything is fetched.
  if (int error = ResolveWorkPaths(repo, files, places); error < 0) return error;
  if (int error = CheckIndexReadable(repo); error < 0) return error;
  // Checked before the fetch, since a second merge on top of an unfinished one would mix the two.
  if (git_repository_state(repo.git.Get()) != GIT_REPOSITORY_STATE_NONE)
    return Fail(GIT_EUNMERGED, "an earlier merge is not finished: resolve and commit it first");
  std::string branch;
  if (int error = BranchOfHead(repo, branch); error < 0) return error;
  if (int error = FetchOrigin(repo); error < 0) return error;

  std::string upstream = UpstreamOf(repo, branch);
  ReferencePtr upstreamRef;
  // After a successful fetch, a missing reference means the server lacks this branch, for example
  // because it is still empty: nothing to update, not a broken repository.
  if (git_reference_lookup(upstreamRef.Out(), repo.git.Get(), upstream.c_str()) < 0) {
    git_error_clear();
    return Fail(GITCLIENT_ENOTHINGNEW, "the server has no '" + upstream + "' to update from");
  }
  AnnotatedCommitPtr theirs;
  if (int error = git_annotated_commit_from_ref(theirs.Out(), repo.git.Get(), upstreamRef.Get()); error < 0)
    return FailFromGit(error);
  git_merge_analysis_t analysis;
  git_merge_preference_t preference;
  const git_annotated_commit* heads[] = {theirs.Get()};
  if (int error = git_merge_analysis(&analysis, &preference, repo.git.Get(), heads, 1); error < 0)
    return FailFromGit(error);
  // Also the answer when the local branch is merely ahead of the server.
  if (analysis & GIT_MERGE_ANALYSIS_UP_TO_DATE) return Fail(GITCLIENT_ENOTHINGNEW, "already up to date");

  // Must be read before the branch moves: afterwards HEAD gives the new tree and the diff would
  // find no changes.
  TreePtr before;
  if (int error = HeadTree(repo, before); error < 0) return error;
  bool unborn = analysis & GIT_MERGE_ANALYSIS_UNBORN;
  // Fast-forward is preferred whenever possible: no merge commit is made, so no signature is
  // needed.
  if (unborn || (analysis & GIT_MERGE_ANALYSIS_FASTFORWARD)) {
    if (int error = MoveBranch(repo, branch, *git_annotated_commit_id(theirs.Get()), unborn); error < 0)
      return error;
  } else {
    // A merge commit needs a signature: find out before the work tree changes.
    SignaturePtr signature;
    if (int error = git_signature_default(signature.Out(), repo.git.Get()); error < 0) return FailFromGit(error);
    git_merge_options merge = GIT_MERGE_OPTIONS_INIT;
    git_checkout_options checkout = GIT_CHECKOUT_OPTIONS_INIT;
    // Conflicts between the two sides are written to the files for the user to resolve, while
    // local changes in the way still make the merge fail.
    checkout.checkout_strategy = GIT_CHECKOUT_SAFE | GIT_CHECKOUT_ALLOW_CONFLICTS;
    if (int error = git_merge(repo.git.Get(), heads, 1, &merge, &checkout); error < 0) return FailFromGit(error);
    IndexPtr index;
    if (int error = LoadIndex(repo, index); error < 0) return error;
    if (git_index_has_conflicts(index.Get())) {
      std::vector<Update> updates;
      if (int error = CollectUpdates(repo, before.Get(), updates); error < 0) return error;
      // The caller learns of the files before the failure code, conflicted ones included. The
      // merge state stays, so that resolve and commit can finish it.
      ReportUpdates(repo, updates, callback, context);
      return Fail(GITCLIENT_ECONFLICT, "the pull left files in conflict: resolve them, then commit the merge");
    }
    if (int error = CommitMerge(repo, theirs.Get()); error < 0) return error;
  }
  // Both successful ways end here, with the branch already moved, so the statuses are measured
  // against the new HEAD.
  std::vector<Update> updates;
  if (int error = CollectUpdates(repo, before.Get(), updates); error < 0) return error;
  ReportUpdates(repo, updates, callback, context);
  return 0;
}

}  // namespace gitclient
