// revert.cpp - giving up local changes: index and work tree back to the last commit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <git2/sys/index.h>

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
// (another size or another second), so the revert compares the content and brings the file back.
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

// A file the writer below brings back by itself: a plain file in the last commit, and a plain file, a link
// (replaced, never written through) or nothing at all in its place now.
bool WrittenHere(const RevertItem& item) {
  const git_filemode_t mode = git_tree_entry_filemode(item.committed.Get());
  if (mode != GIT_FILEMODE_BLOB && mode != GIT_FILEMODE_BLOB_EXECUTABLE) return false;
  struct stat st;
  if (::lstat(item.place.host.c_str(), &st) == 0) return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
  return errno == ENOENT;
}

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return -1;
    data += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return 0;
}

// The committed text (as the work tree's filters give it) goes to a new file beside the old one, which is
// renamed over it only when complete: the file is the changed one or the committed one, never half of each.
// A plain file that is there keeps its permission bits; otherwise the committed mode applies under the umask.
int ReplaceWithCommitted(const RevertItem& item, git_blob* blob) {
  const std::string& host = item.place.host;
  GitBuffer text;
  git_blob_filter_options filtering = GIT_BLOB_FILTER_OPTIONS_INIT;
  filtering.flags = 0;  // the filters judge binary content themselves, as on any checkout
  if (int error = git_blob_filter(&text.buf, blob, item.place.relative.c_str(), &filtering); error < 0)
    return FailFromGit(error);

  struct stat old;
  const bool existed = ::lstat(host.c_str(), &old) == 0;
  const bool keepMode = existed && S_ISREG(old.st_mode);
  if (!existed) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
    if (ec) return Fail(GIT_ERROR, "cannot make the folder of '" + item.place.relative + "'");
  }
  const bool executable = git_tree_entry_filemode(item.committed.Get()) == GIT_FILEMODE_BLOB_EXECUTABLE;
  const size_t slash = host.rfind('/');
  const std::string stem = host.substr(0, slash + 1) + "." + host.substr(slash + 1) + ".revert-" +
                           std::to_string(::getpid()) + "-";
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = stem + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, executable ? 0777 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Fail(GIT_ERROR, "cannot write beside '" + item.place.relative + "'");
  bool written = (!keepMode || ::fchmod(fd, old.st_mode & 07777) == 0) &&
                 WriteAll(fd, text.buf.ptr, text.buf.size) == 0;
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temp.c_str(), host.c_str()) != 0) {
    ::unlink(temp.c_str());
    return Fail(GIT_ERROR, "cannot write '" + item.place.relative + "'");
  }
  return 0;
}

// The index entry of a file just written, with its stat data, so that later status calls trust the file.
int RecordWrittenFile(git_index* index, const RevertItem& item) {
  struct stat st;
  if (::lstat(item.place.host.c_str(), &st) != 0)
    return Fail(GIT_ERROR, "cannot read the state of '" + item.place.relative + "'");
  git_index_entry entry{};
  entry.ctime.seconds = static_cast<int32_t>(st.st_ctim.tv_sec);
  entry.ctime.nanoseconds = static_cast<uint32_t>(st.st_ctim.tv_nsec);
  entry.mtime.seconds = static_cast<int32_t>(st.st_mtim.tv_sec);
  entry.mtime.nanoseconds = static_cast<uint32_t>(st.st_mtim.tv_nsec);
  entry.dev = static_cast<uint32_t>(st.st_dev);
  entry.ino = static_cast<uint32_t>(st.st_ino);
  entry.uid = st.st_uid;
  entry.gid = st.st_gid;
  entry.file_size = static_cast<uint32_t>(st.st_size);
  entry.mode = git_tree_entry_filemode(item.committed.Get());
  entry.id = *git_tree_entry_id(item.committed.Get());
  entry.path = item.place.relative.c_str();
  if (int error = git_index_add(index, &entry); error < 0) return FailFromGit(error);
  return 0;
}

// One file back to the last commit, unless its text (through the filters) is that already. Looks at this
// file alone: a checkout of one path lists its whole folder, and a revert of one file at a time would pay
// for that once per file.
int RevertWorkFile(Repository& repo, git_index* index, const RevertItem& item) {
  const git_oid* committed = git_tree_entry_id(item.committed.Get());
  struct stat st;
  if (::lstat(item.place.host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    git_oid current;
    if (git_repository_hashfile(&current, repo.git.Get(), item.place.host.c_str(), GIT_OBJECT_BLOB,
                                item.place.relative.c_str()) == 0 &&
        git_oid_equal(&current, committed))
      return 0;
    git_error_clear();
  }
  BlobPtr blob;
  if (int error = git_blob_lookup(blob.Out(), repo.git.Get(), committed); error < 0) return FailFromGit(error);
  if (int error = ReplaceWithCommitted(item, blob.Get()); error < 0) return error;
  return RecordWrittenFile(index, item);
}

// Links and submodules of the last commit, and files that became anything but a file or a link, take
// libgit2's checkout.
int CheckoutFiles(Repository& repo, git_tree* head, const std::vector<const char*>& paths, bool keepIndexFile) {
  git_checkout_options options = GIT_CHECKOUT_OPTIONS_INIT;
  options.checkout_strategy = GIT_CHECKOUT_FORCE | GIT_CHECKOUT_DISABLE_PATHSPEC_MATCH;
  if (keepIndexFile) options.checkout_strategy |= GIT_CHECKOUT_DONT_WRITE_INDEX;
  options.paths.strings = const_cast<char**>(paths.data());
  options.paths.count = paths.size();
  if (int error = git_checkout_tree(repo.git.Get(), reinterpret_cast<git_object*>(head), &options); error < 0)
    return FailFromGit(error);
  return 0;
}

// keepIndexFile: the index file is left as it is (its entries are the last commit's already); the stat data
// of the files written go into the index held in memory, and any later write of the index takes them along.
int RevertWorkFiles(Repository& repo, git_index* index, git_tree* head, const std::vector<RevertItem>& items,
                    bool keepIndexFile) {
  auto inCommit = [](const RevertItem& item) { return static_cast<bool>(item.committed); };
  if (std::none_of(items.begin(), items.end(), inCommit)) return 0;
  // As a checkout does: the records of resolved conflicts go with the revert.
  git_index_name_clear(index);
  git_index_reuc_clear(index);
  std::vector<const char*> others;
  for (auto& item : items) {
    if (!item.committed) continue;
    if (!WrittenHere(item)) {
      others.push_back(item.place.relative.c_str());
      continue;
    }
    if (int error = RevertWorkFile(repo, index, item); error < 0) return error;
  }
  if (!others.empty()) return CheckoutFiles(repo, head, others, keepIndexFile);
  if (!keepIndexFile) {
    if (int error = git_index_write(index); error < 0) return FailFromGit(error);
  }
  return 0;
}

}  // namespace

int RevertFiles(Repository& repo, const PathList& files, GitFileProgressCallback callback, void* context) {
  IndexEdit edit;
  std::vector<WorkPath> places;
  TreePtr head;
  if (int error = BeginFileEdit(repo, files, edit, places, head); error < 0) return error;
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
  if (int error = RevertWorkFiles(repo, edit.Get(), head.Get(), items, !changed); error < 0) return error;
  if (callback) {
    int total = static_cast<int>(items.size());
    for (int i = 0; i < total; ++i)
      callback(CallerPathOf(repo, items[i].place.relative).c_str(), i + 1, total, items[i].status, context);
  }
  return 0;
}

}  // namespace gitclient
