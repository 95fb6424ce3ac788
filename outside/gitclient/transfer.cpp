// transfer.cpp - clone, push and the connection test: the operations that send or take whole histories.
#include <cstring>

#include "errors.h"
#include "host_paths.h"
#include "library.h"
#include "operations.h"
#include "remote_url.h"
#include "server_info.h"

namespace gitclient {

namespace {

// The remote to push to: "origin" when the URL is its own, so that its tracking branch follows.
int PushRemote(Repository& repo, const std::string& url, RemotePtr& remote) {
  if (git_remote_lookup(remote.Out(), repo.git.Get(), "origin") == 0) {
    const char* originUrl = git_remote_url(remote.Get());
    if (originUrl && url == originUrl) return 0;
  }
  git_error_clear();
  if (int error = git_remote_create_anonymous(remote.Out(), repo.git.Get(), url.c_str()); error < 0)
    return Fail(GITCLIENT_EINVALIDURL, "libgit2 takes no remote at '" + url + "'");
  return 0;
}

// A folder of this machine that holds no repository, or a server that says it has none there.
bool NamesNoRepository(const std::string& target) {
  if (!target.empty() && target[0] == '/') {
    git_repository* found = nullptr;
    const bool opened = git_repository_open_ext(&found, target.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) == 0;
    git_repository_free(found);
    return !opened;
  }
  const git_error* last = git_error_last();
  return last && last->klass == GIT_ERROR_HTTP && last->message && std::strstr(last->message, "404");
}

int CurrentBranch(Repository& repo, ReferencePtr& head) {
  int error = git_repository_head(head.Out(), repo.git.Get());
  if (error == GIT_EUNBORNBRANCH || error == GIT_ENOTFOUND)
    return Fail(GIT_EUNBORNBRANCH, "the branch has no commit yet");
  if (error < 0) return FailFromGit(error);
  if (!git_reference_is_branch(head.Get())) return Fail(GIT_EINVALID, "HEAD is not on a branch");
  return 0;
}

}  // namespace

int CloneInto(const char* url, const char* folder, GitTransferCallback callback, void* context, Repository& out) {
  std::string source, target;
  if (int error = ResolveUrl(url, source); error < 0) return error;
  if (int error = HostPathOf(folder, target); error < 0) return error;
  NetworkSession session({}, source);
  session.ReportTransfer(callback, context);
  git_clone_options options = GIT_CLONE_OPTIONS_INIT;
  options.fetch_opts.callbacks = session.Callbacks();
  options.fetch_opts.proxy_opts = session.Proxy();
  options.checkout_opts.checkout_strategy = GIT_CHECKOUT_SAFE;
  // Through the transport also for a folder on this machine: a copy behind the transport's back reports no
  // progress, and callers show the objects received.
  options.local = GIT_CLONE_NO_LOCAL;
  git_repository* git = nullptr;
  if (int error = git_clone(&git, source.c_str(), target.c_str(), &options); error < 0) return session.Finish(error);
  return AdoptRepository(git, target, out);
}

int PushBranch(Repository& repo, const char* url, GitTransferCallback callback, void* context) {
  std::string target;
  if (int error = ResolveUrl(url, target); error < 0) return error;
  ReferencePtr head;
  if (int error = CurrentBranch(repo, head); error < 0) return error;
  RemotePtr remote;
  if (int error = PushRemote(repo, target, remote); error < 0) return error;

  NetworkSession session(StoredCredentials(repo), target);
  session.ReportTransfer(callback, context);
  git_push_options options = GIT_PUSH_OPTIONS_INIT;
  options.callbacks = session.Callbacks();
  options.proxy_opts = session.Proxy();
  std::string refspec = std::string(git_reference_name(head.Get())) + ":" + git_reference_name(head.Get());
  const char* specs[] = {refspec.c_str()};
  git_strarray refspecs = {const_cast<char**>(specs), 1};
  if (int error = git_remote_push(remote.Get(), &refspecs, &options); error < 0) return session.Finish(error);
  if (const std::string& rejection = session.Rejection(); !rejection.empty()) {
    bool behind = rejection.find("fast-forward") != std::string::npos ||
                  rejection.find("fetch first") != std::string::npos;
    return Fail(behind ? GIT_ENONFASTFORWARD : GIT_ERROR, "the server refused the push of " + rejection);
  }
  return 0;
}

int ConnectRemote(const char* url, const char* user, const char* password, Remote& out) {
  std::string target;
  if (int error = ResolveUrl(url, target); error < 0) return error;
  if (git_remote_create_detached(out.git.Out(), target.c_str()) < 0)
    return Fail(GITCLIENT_EINVALIDURL, "libgit2 takes no remote at '" + target + "'");
  out.session = std::make_unique<NetworkSession>(Credentials{user ? user : "", password ? password : ""}, target);
  const git_proxy_options& proxy = out.session->Proxy();
  if (int error = git_remote_connect(out.git.Get(), GIT_DIRECTION_FETCH, &out.session->Callbacks(), &proxy, nullptr);
      error < 0) {
    const int finished = out.session->Finish(error);
    if (finished == GITCLIENT_EAUTH || finished == GITCLIENT_ECANCELLED) return finished;
    // Callers answer a URL that names no repository otherwise than a server they cannot reach.
    if (NamesNoRepository(target)) return Fail(GIT_ENOTFOUND, "there is no repository at '" + target + "'");
    return finished;
  }
  return 0;
}

}  // namespace gitclient
