// base_version.cpp - the committed version of a file: as a temporary copy, its commit, and what can be shown.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "errors.h"
#include "operations.h"

namespace gitclient {

namespace {

// The committed entry of a file; null (and 0) when the last commit does not hold it.
int CommittedEntry(Repository& repo, const WorkPath& place, TreeEntryPtr& entry) {
  TreePtr head;
  if (int error = HeadTree(repo, head); error < 0) return error;
  // With no head tree, or for an empty relative path (the work tree's root), there is nothing to
  // look up. Callers must therefore test the entry as well as the result.
  if (!head || place.relative.empty()) return 0;
  if (int error = git_tree_entry_bypath(entry.Out(), head.Get(), place.relative.c_str()); error < 0) {
    if (error != GIT_ENOTFOUND) return FailFromGit(error);
    // Not found is an answer here, so libgit2's stored error is dropped and cannot be reported
    // later for some other failure.
    git_error_clear();
  }
  return 0;
}

// One folder per process for the copies: they stay for the viewer, which is not waited for, until the
// library shuts down or the process ends.
struct BaseCopyFolder {
  // Guards path and owner; path is empty until the first copy is made and again after removal.
  std::mutex mutex;
  std::string path;
  pid_t owner = 0;  // a forked child that exits must not take its parent's copies along
};

// Allocated and never deleted, so the mutex and path still exist when the exit handler runs,
// whatever the order of static destruction.
BaseCopyFolder& BaseCopies() {
  static auto* folder = new BaseCopyFolder;
  return *folder;
}

void RemoveBaseCopyFolderAtExit() { RemoveBaseCopies(); }

int TempFolder(std::string& folder) {
  BaseCopyFolder& copies = BaseCopies();
  std::lock_guard lock(copies.mutex);
  std::error_code ec;
  // A new folder is made on first use, in a forked child that inherited its parent's path, and
  // when the old folder has vanished from disk.
  if (copies.path.empty() || copies.owner != ::getpid() || !std::filesystem::is_directory(copies.path, ec)) {
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "gitclient-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) return Fail(GIT_ERROR, "cannot make a temporary folder");
    static std::once_flag registered;
    // Registered once a folder exists. A forked child inherits the registration, and the owner
    // test in RemoveBaseCopies keeps it off the parent's folder.
    std::call_once(registered, [] { std::atexit(RemoveBaseCopyFolderAtExit); });
    copies.path = pattern;
    copies.owner = ::getpid();
  }
  folder = copies.path;
  return 0;
}

// A new file "<stem>.<3 hex digits>.<extension>": the viewer's numbered copies count on from that number.
int CreateNumberedFile(const std::string& folder, const std::string& name, std::string& path, int& fd) {
  // Only the last dot splits the name: "a.test.cpp" gives "a.test.000.cpp", then "a.test.001.cpp";
  // a name without a dot gets just the number at its end.
  auto dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  for (int number = 0; number <= 0xfff; ++number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, ".%03x", number);
    path = folder + "/" + stem + digits + extension;
    // O_EXCL makes creation itself the test for a free name, since the folder's lock is no longer
    // held here. Only EEXIST moves on to the next number.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return 0;
    if (errno != EEXIST) break;
  }
  return Fail(GIT_ERROR, "cannot make a temporary copy of '" + name + "'");
}

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure too, otherwise a write without progress would loop forever.
    if (written <= 0) return -1;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

}  // namespace

void RemoveBaseCopies() {
  BaseCopyFolder& copies = BaseCopies();
  std::lock_guard lock(copies.mutex);
  if (copies.path.empty() || copies.owner != ::getpid()) return;
  std::error_code ec;
  // The error_code overload does not throw for file system errors, which matters while the process
  // is exiting.
  std::filesystem::remove_all(copies.path, ec);
  copies.path.clear();
}

int WriteBaseTempFile(Repository& repo, const char* path, std::string& tempPath) {
  tempPath.clear();
  WorkPath place;
  if (int error = ResolveWorkPath(repo, path, place); error < 0) return error;
  TreeEntryPtr entry;
  if (int error = CommittedEntry(repo, place, entry); error < 0) return error;
  // Success with an empty tempPath means there is no committed file to copy: no entry, or one that
  // is a folder or submodule.
  if (!entry || git_tree_entry_type(entry.Get()) != GIT_OBJECT_BLOB) return 0;
  BlobPtr blob;
  if (int error = git_blob_lookup(blob.Out(), repo.git.Get(), git_tree_entry_id(entry.Get())); error < 0)
    return FailFromGit(error);
  // As checkout would write it (line endings and other filters), so that a viewer compares like with like.
  GitBuffer content;
  git_blob_filter_options filter = GIT_BLOB_FILTER_OPTIONS_INIT;
  if (int error = git_blob_filter(&content.buf, blob.Get(), place.relative.c_str(), &filter); error < 0)
    return FailFromGit(error);
  std::string folder, file;
  int fd = -1;
  if (int error = TempFolder(folder); error < 0) return error;
  std::string name = std::filesystem::path(place.relative).filename().string();
  if (int error = CreateNumberedFile(folder, name, file, fd); error < 0) return error;
  bool written = WriteAll(fd, content.buf.ptr, content.buf.size) == 0;
  // close comes first in the test so that the descriptor is released even after a failed write; it
  // can also report a write error that surfaced late.
  if (::close(fd) != 0 || !written) {
    ::unlink(file.c_str());
    return Fail(GIT_ERROR, "cannot write the temporary copy '" + file + "'");
  }
  tempPath = file;
  return 0;
}

// The version is the id of the commit HEAD points to, not of the last commit that changed the
// file. It stays empty, with result 0, for an uncommitted file or when HEAD does not resolve.
int BaseVersionOf(Repository& repo, const char* path, std::string& version) {
  version.clear();
  WorkPath place;
  if (int error = ResolveWorkPath(repo, path, place); error < 0) return error;
  TreeEntryPtr entry;
  if (int error = CommittedEntry(repo, place, entry); error < 0) return error;
  if (!entry && !place.relative.empty()) return 0;
  git_oid head;
  if (git_reference_name_to_id(&head, repo.git.Get(), "HEAD") < 0) {
    git_error_clear();
    return 0;
  }
  char hex[GIT_OID_HEXSZ + 1];
  git_oid_tostr(hex, sizeof hex, &head);
  version = hex;
  return 0;
}

bool CanShowDiff(Repository& repo, const char* path) {
  WorkPath place;
  TreeEntryPtr entry;
  // The order matters: ResolveWorkPath fills the place that the later tests read, and
  // CommittedEntry fills the entry before it is tested.
  if (ResolveWorkPath(repo, path, place) < 0 || IsFolder(place) || CheckIndexReadable(repo) < 0 ||
      CommittedEntry(repo, place, entry) < 0 || !entry || !ExistsOnDisk(place.host))
    return false;
  unsigned int status = 0;
  if (git_status_file(&status, repo.git.Get(), place.relative.c_str()) < 0) return false;
  const unsigned int changed = GIT_STATUS_INDEX_MODIFIED | GIT_STATUS_INDEX_TYPECHANGE | GIT_STATUS_WT_MODIFIED |
                               GIT_STATUS_WT_TYPECHANGE | GIT_STATUS_CONFLICTED;
  // One matching bit is enough: a file modified in both index and work tree has 2 | 256 = 258,
  // which converts to true.
  return status & changed;
}

bool CanShowLog(Repository& repo, const char* path) {
  WorkPath place;
  if (ResolveWorkPath(repo, path, place) < 0) return false;
  TreePtr head;
  if (HeadTree(repo, head) < 0 || !head) return false;
  if (place.relative.empty()) return true;
  TreeEntryPtr entry;
  // The disk is not consulted, so a committed file deleted from the work tree still has a log,
  // while a newly added one has none.
  return git_tree_entry_bypath(entry.Out(), head.Get(), place.relative.c_str()) == 0;
}

}  // namespace gitclient
