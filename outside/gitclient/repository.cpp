// repository.cpp - opening repositories and placing callers' paths in their work trees.
#include "repository.h"

#include <sys/stat.h>

#include <filesystem>

#include "errors.h"
#include "host_paths.h"

namespace gitclient {

namespace {

// Opens or creates a repository and translates paths between the caller's Windows form, the host
// form and the form relative to the work tree. OpenRepository and CreateRepository both end in
// AdoptRepository, which fills the handle, workdir and callerRoot that the path functions depend
// on. ResolveWorkPath strips workdir from a host path, and CallerPathOf builds the way back from
// callerRoot. The remaining functions answer questions about the disk, the index and HEAD.
std::string CanonicalFolder(const char* path) {
  std::error_code ec;
  auto canonical = std::filesystem::weakly_canonical(path, ec);
  std::string folder = ec ? std::string(path) : canonical.string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The closing '/' makes the prefix test in ResolveWorkPath end at a folder boundary: "/w/repo/"
  // is no prefix of "/w/repo2/a".
  return folder + '/';
}

bool IsGitFolder(const std::string& relative) {
  // The slash in the second test keeps names such as ".gitignore" usable.
  return relative == ".git" || relative.rfind(".git/", 0) == 0;
}

}  // namespace

int AdoptRepository(git_repository* git, const std::string& folder, Repository& out) {
  out.git = RepositoryPtr(git);
  const char* workdir = git_repository_workdir(git);
  out.workdir = workdir ? CanonicalFolder(workdir) : std::string();
  out.callerRoot = WindowsPathOf(folder);
  // When the opened folder has no Windows path, the work tree's own is tried; a bare repository
  // has none to try.
  if (out.callerRoot.empty() && !out.workdir.empty()) out.callerRoot = WindowsPathOf(out.workdir);
  while (!out.callerRoot.empty() && out.callerRoot.back() == '\\') out.callerRoot.pop_back();
  return 0;
}

int OpenRepository(const char* folder, Repository& out) {
  std::string host;
  if (int error = HostPathOf(folder, host); error < 0) return error;
  git_repository* git = nullptr;
  // NO_SEARCH keeps libgit2 from walking up to a parent folder, so a subfolder of a work tree does
  // not open the repository around it.
  if (int error = git_repository_open_ext(&git, host.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr); error < 0)
    return FailFromGit(error);
  return AdoptRepository(git, host, out);
}

int CreateRepository(const char* folder, Repository& out) {
  std::string host;
  if (int error = HostPathOf(folder, host); error < 0) return error;
  git_repository_init_options options = GIT_REPOSITORY_INIT_OPTIONS_INIT;
  // MKPATH creates missing folders on the way to the new repository.
  options.flags = GIT_REPOSITORY_INIT_MKPATH;
  git_repository* git = nullptr;
  if (int error = git_repository_init_ext(&git, host.c_str(), &options); error < 0) return FailFromGit(error);
  return AdoptRepository(git, host, out);
}

int ResolveWorkPath(const Repository& repo, const char* path, WorkPath& out) {
  if (repo.workdir.empty()) return Fail(GIT_EBAREREPO, "the repository has no work tree");
  if (int error = HostPathOf(path, out.host); error < 0) return error;
  // workdir is canonical and the comparisons below are plain text, so the path needs the same form
  // first.
  out.host = CanonicalPath(out.host);
  std::string_view root(repo.workdir);
  // The root itself comes without the final '/', so it is compared separately and gets an empty
  // relative path.
  root.remove_suffix(1);
  if (out.host == root) {
    out.relative.clear();
    return 0;
  }
  if (out.host.compare(0, repo.workdir.size(), repo.workdir) != 0)
    return Fail(GIT_EINVALID, std::string("the path '") + path + "' is outside the work tree");
  // With workdir "/w/repo/", the host path "/w/repo/src/a.c" leaves "src/a.c".
  out.relative = out.host.substr(repo.workdir.size());
  if (IsGitFolder(out.relative))
    return Fail(GIT_EINVALID, std::string("the path '") + path + "' lies in the repository's own folder");
  return 0;
}

// Stops at the first path that fails; out then holds just the places before it.
int ResolveWorkPaths(const Repository& repo, const std::vector<std::string>& paths, std::vector<WorkPath>& out) {
  out.clear();
  out.reserve(paths.size());
  for (auto& path : paths) {
    WorkPath place;
    if (int error = ResolveWorkPath(repo, path.c_str(), place); error < 0) return error;
    out.push_back(std::move(place));
  }
  return 0;
}

// With callerRoot "C:\repo", "src/a.c" gives "C:\repo\src\a.c"; an empty path gives the root with
// no backslash added.
std::string CallerPathOf(const Repository& repo, const std::string& relative) {
  std::string path = repo.callerRoot;
  if (!relative.empty()) path += '\\';
  for (char c : relative) path += c == '/' ? '\\' : c;
  return path;
}

bool IsFolder(const WorkPath& path) {
  if (path.relative.empty()) return true;
  std::error_code ec;
  // symlink_status does not follow links, so a link to a folder counts as a file, as Git stores
  // it. A failed lookup gives false and does not throw.
  return std::filesystem::is_directory(std::filesystem::symlink_status(path.host, ec));
}

bool ExistsOnDisk(const std::string& host) {
  std::error_code ec;
  // A link whose target is gone still exists here, because the link itself is looked at.
  return std::filesystem::exists(std::filesystem::symlink_status(host, ec));
}

bool InIndex(git_index* index, const std::string& relative) {
  // Stage 0 is the merged entry. A conflicted path has none, just entries at stages 1 to 3, hence
  // the second lookup.
  if (git_index_get_bypath(index, relative.c_str(), 0)) return true;
  const git_index_entry *ancestor = nullptr, *ours = nullptr, *theirs = nullptr;
  bool conflicted = git_index_conflict_get(&ancestor, &ours, &theirs, index, relative.c_str()) == 0;
  // A path that is not found is an ordinary answer here, so libgit2's error message must not
  // linger for a later failure to report.
  git_error_clear();
  return conflicted;
}

int LoadIndex(Repository& repo, IndexPtr& index) {
  if (int error = git_repository_index(index.Out(), repo.git.Get()); error < 0) return FailFromGit(error);
  // Another program may have written it since: read it again when it changed on disk.
  if (int error = git_index_read(index.Get(), 0); error < 0) return FailFromGit(error);
  return 0;
}

int CheckIndexReadable(Repository& repo) {
  IndexPtr index;
  return LoadIndex(repo, index);
}

int CheckIndexUnlocked(const Repository& repo) {
  // git_repository_path ends in '/', so the name is appended directly.
  std::string lock = std::string(git_repository_path(repo.git.Get())) + "index.lock";
  struct stat st;
  // This looks for the file without taking the lock, so a 0 speaks for this moment alone.
  if (::stat(lock.c_str(), &st) == 0)
    return Fail(GIT_ELOCKED, "the index is locked by another program: '" + lock + "' exists");
  return 0;
}

int HeadTree(Repository& repo, TreePtr& tree) {
  // Cleared first, so a caller's earlier tree cannot pass for HEAD's on an unborn branch or after
  // an error.
  tree.Reset();
  ReferencePtr head;
  int error = git_repository_head(head.Out(), repo.git.Get());
  if (error == GIT_EUNBORNBRANCH || error == GIT_ENOTFOUND) {
    git_error_clear();  // no commit yet: everything compares with an empty tree
    return 0;
  }
  if (error < 0) return FailFromGit(error);
  ObjectPtr object;
  if (int peel = git_reference_peel(object.Out(), head.Get(), GIT_OBJECT_TREE); peel < 0) return FailFromGit(peel);
  // The peel asked for a tree, which makes the cast valid; Release hands the object over so that
  // it has one owner.
  tree = TreePtr(reinterpret_cast<git_tree*>(object.Release()));
  return 0;
}

}  // namespace gitclient
