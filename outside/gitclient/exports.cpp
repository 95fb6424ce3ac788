// exports.cpp - the library's entry points: check the arguments, run the operation, keep its failure text.
#include <unistd.h>

#include <algorithm>
#include <new>

#include "errors.h"
#include "host_paths.h"
#include "library.h"
#include "network.h"
#include "operations.h"

using namespace gitclient;

namespace {

// No exception leaves the library; libgit2 needs its start-up before anything else.
template <typename Body>
int Guarded(Body&& body) {
  // Checked ahead of the body, so no handle is looked up and no libgit2 call is made before the
  // start-up.
  if (!IsLibraryStarted()) return Fail(GIT_ERROR, "the Git client library is not started");
  try {
    // The body's result passes through unchanged, including the positive 1 that the yes/no entry
    // points rely on.
    return body();
  } catch (const std::bad_alloc&) {
    // Must stand before the std::exception handler, which would otherwise catch this derived type
    // too.
    return Fail(GIT_ERROR, "out of memory");
  } catch (const std::exception& e) {
    return Fail(GIT_ERROR, e.what());
  }
}

// Runs an operation on the handle's repository, one operation at a time per repository.
template <typename Body>
int WithRepository(GitRepoHandle handle, Body&& body) {
  return Guarded([&]() -> int {
    auto repo = Repositories().Find(handle);
    if (!repo) return Fail(GIT_EINVALID, "not an open repository handle");
    // Held until the body returns, so the file callbacks of an operation such as CommitFiles run
    // with the repository locked.
    std::lock_guard lock(repo->mutex);
    return body(*repo);
  });
}

// Copies the caller's strings into out. A count of 0 is valid even with a null array and gives an
// empty list; a null entry fails the whole call before the operation touches any file.
int ReadFileList(const char* const* files, int count, PathList& out) {
  if (count < 0 || (count > 0 && !files)) return Fail(GIT_EINVALID, "no file list");
  for (int i = 0; i < count; ++i) {
    if (!files[i]) return Fail(GIT_EINVALID, "a file of the list is missing");
    out.emplace_back(files[i]);
  }
  return 0;
}

// Adds the file list to WithRepository. The checks run in a fixed order: library started, handle
// known, list readable. A call with both a bad handle and a bad list therefore reports the handle.
template <typename Body>
int WithFiles(GitRepoHandle handle, const char* const* files, int count, Body&& body) {
  return WithRepository(handle, [&](Repository& repo) {
    PathList list;
    if (int error = ReadFileList(files, count, list); error < 0) return error;
    return body(repo, list);
  });
}

// Opens or makes a repository and hands out its handle.
template <typename Open>
int HandOut(GitRepoHandle* out, Open&& open) {
  // Cleared outside Guarded, so the caller finds null even when the library is not started.
  if (out) *out = nullptr;
  return Guarded([&]() -> int {
    if (!out) return Fail(GIT_EINVALID, "no place for the repository handle");
    auto repo = std::make_shared<Repository>();
    // The repository is registered only after open succeeds. On failure the shared pointer is its
    // last owner and releases whatever open had already put in it.
    if (int error = open(*repo); error < 0) return error;
    *out = Repositories().Add(std::move(repo));
    return 0;
  });
}

// Building a std::string from a null pointer is undefined, so null becomes an empty text here.
std::string Text(const char* text) { return text ? text : ""; }

// Output buffers read as empty on every path that does not fill them.
void ClearOut(char* buffer, int size) {
  // The size test matters as much as the pointer: with a size of 0 there is no byte to write the
  // terminator to.
  if (buffer && size > 0) buffer[0] = '\0';
}

}  // namespace

// Cannot go through Guarded, which refuses every call until this one has succeeded.
GITCLIENT_API int libgit_int() {
  try {
    return StartLibrary();
  } catch (const std::bad_alloc&) {
    return Fail(GIT_ERROR, "out of memory");
  }
}

// Also outside Guarded, so a call on a library that is not started reaches ShutdownLibrary, which
// decides the result.
GITCLIENT_API int libgit_shutdown() {
  try {
    return ShutdownLibrary();
  } catch (const std::bad_alloc&) {
    return Fail(GIT_ERROR, "out of memory");
  }
}

GITCLIENT_API int repository_open(GitRepoHandle* repo, const char* folder) {
  return HandOut(repo, [&](Repository& r) { return OpenRepository(folder, r); });
}

GITCLIENT_API int create_local_repo(GitRepoHandle* repo, const char* folder) {
  return HandOut(repo, [&](Repository& r) { return CreateRepository(folder, r); });
}

// Strict, unlike repository_free: closing the same handle twice gives 0 and then GIT_EINVALID.
GITCLIENT_API int repository_close(GitRepoHandle repo) {
  return Guarded([&] { return Repositories().Remove(repo) ? 0 : Fail(GIT_EINVALID, "not an open repository"); });
}

GITCLIENT_API int repository_free(GitRepoHandle repo) {
  // Closing released it already; freeing what is gone is no failure.
  return Guarded([&] {
    // The answer is ignored on purpose, so both close then free and free alone return 0. Only a
    // library that is not started makes this fail.
    Repositories().Remove(repo);
    return 0;
  });
}

// No repository lock is involved: the new repository has no handle, and so no other user, until
// the clone has succeeded.
GITCLIENT_API int CloneRepository(GitRepoHandle* repo, const char* url, const char* folder,
                                  GitTransferCallback callback, void* context) {
  return HandOut(repo, [&](Repository& r) { return CloneInto(url, folder, callback, context, r); });
}

GITCLIENT_API int add(GitRepoHandle repo, const char* const* files, int count, GitFileCallback callback,
                      void* context) {
  return WithFiles(repo, files, count, [&](Repository& r, const PathList& list) {
    return AddFiles(r, list, callback, context);
  });
}

// A null comment is accepted. CommitFiles then uses an empty message or, during a merge, the one
// prepared for it.
GITCLIENT_API int commit(GitRepoHandle repo, const char* const* files, int count, const char* comment,
                         GitFileCallback callback, void* context) {
  return WithFiles(repo, files, count, [&](Repository& r, const PathList& list) {
    return CommitFiles(r, list, comment, callback, context);
  });
}

// Takes no file list, so it needs only the handle check and the lock of WithRepository.
GITCLIENT_API int push(GitRepoHandle repo, const char* url, GitTransferCallback callback, void* context) {
  return WithRepository(repo, [&](Repository& r) { return PushBranch(r, url, callback, context); });
}

GITCLIENT_API int pull(GitRepoHandle repo, const char* const* files, int count, GitFileProgressCallback callback,
                       void* context) {
  return WithFiles(repo, files, count, [&](Repository& r, const PathList& list) {
    return PullBranch(r, list, callback, context);
  });
}

GITCLIENT_API int revert(GitRepoHandle repo, const char* const* files, int count, GitFileProgressCallback callback,
                         void* context) {
  return WithFiles(repo, files, count, [&](Repository& r, const PathList& list) {
    return RevertFiles(r, list, callback, context);
  });
}

GITCLIENT_API int resolve(GitRepoHandle repo, const char* const* files, int count, GitFileCallback callback,
                          void* context) {
  return WithFiles(repo, files, count, [&](Repository& r, const PathList& list) {
    return ResolveFiles(r, list, callback, context);
  });
}

// Any nonzero keepWorkFiles counts as true.
GITCLIENT_API int git_remove(GitRepoHandle repo, const char* const* files, int count, int keepWorkFiles,
                             GitFileCallback callback, void* context) {
  return WithFiles(repo, files, count, [&](Repository& r, const PathList& list) {
    return RemoveFiles(r, list, keepWorkFiles != 0, callback, context);
  });
}

GITCLIENT_API int unstage(GitRepoHandle repo, const char* const* files, int count) {
  return WithFiles(repo, files, count, [&](Repository& r, const PathList& list) { return UnstageFiles(r, list); });
}

GITCLIENT_API int status_select(GitRepoHandle repo, const char* const* files, int count, unsigned int* status) {
  return WithFiles(repo, files, count, [&](Repository& r, const PathList& list) {
    // Tested after the handle and the list, so those failures are reported first. In all of these
    // cases *status is left as the caller had it.
    if (!status) return Fail(GIT_EINVALID, "no place for the status");
    return SelectStatus(r, list, *status);
  });
}

// Returns a pointer, so Guarded with its int result does not fit. Null means failure, with the
// reason kept for last_error_text. The caller owns the object and gives it back through
// DestoryStatusListObject.
GITCLIENT_API GitStatusList* CreateStatusListObject() {
  try {
    return NewStatusList();
  } catch (const std::bad_alloc&) {
    Fail(GIT_ERROR, "out of memory");
    return nullptr;
  }
}

// The list object is the caller's; it is filled while the repository's lock is held.
GITCLIENT_API int status_list(GitRepoHandle repo, const char* const* files, int count, unsigned int options,
                              GitStatusList* list) {
  return WithFiles(repo, files, count, [&](Repository& r, const PathList& paths) {
    if (!list) return Fail(GIT_EINVALID, "no status list object");
    return ListStatus(r, paths, options, *list);
  });
}

// Reads only the list object, so it takes no repository handle and no lock. The status is zeroed
// first and reads as 0 after a failed check.
GITCLIENT_API int status_list_status(const GitStatusList* list, int index, unsigned int* status) {
  if (status) *status = 0;
  return Guarded([&] {
    if (!list || !status) return Fail(GIT_EINVALID, "no status list object or no place for the status");
    return ListedStatus(*list, index, *status);
  });
}

// Has no start check, so a list can still be handed back when the library is not started.
GITCLIENT_API void DestoryStatusListObject(GitStatusList* list) { DeleteStatusList(list); }

// Follows the pattern of HandOut for connections: the handle is nulled first and given out only
// once ConnectRemote has succeeded, so a failed connection leaves nothing to free.
GITCLIENT_API int remote_connect(GitRemoteHandle* remote, const char* url, const char* user, const char* password) {
  if (remote) *remote = nullptr;
  return Guarded([&]() -> int {
    if (!remote) return Fail(GIT_EINVALID, "no place for the remote handle");
    auto connection = std::make_shared<Remote>();
    if (int error = ConnectRemote(url, user, password, *connection); error < 0) return error;
    *remote = Remotes().Add(std::move(connection));
    return 0;
  });
}

// Unlike repository_free, freeing an unknown or already freed handle is a failure.
GITCLIENT_API int remote_free(GitRemoteHandle remote) {
  return Guarded([&] { return Remotes().Remove(remote) ? 0 : Fail(GIT_EINVALID, "not a remote handle"); });
}

// The repository handle is ignored and may be null, since SetProxy takes no repository. Null texts
// are passed on as empty ones.
GITCLIENT_API int setproxy(GitRepoHandle, const char* url, const char* port, const char* user,
                           const char* password) {
  return Guarded([&] {
    SetProxy(Text(url), Text(port), Text(user), Text(password));
    return 0;
  });
}

GITCLIENT_API int setserverinfo(GitRepoHandle repo, const char* url, const char* user, const char* password) {
  return WithRepository(repo, [&](Repository& r) { return StoreServerInfo(r, url, user, password); });
}

GITCLIENT_API int getserverinfo(GitRepoHandle repo, char* url, int urlSize, char* user, int userSize,
                                char* password, int passwordSize) {
  // Cleared before the handle is checked, so a bad handle also leaves three empty texts rather
  // than old buffer content.
  ClearOut(url, urlSize);
  ClearOut(user, userSize);
  ClearOut(password, passwordSize);
  return WithRepository(repo, [&](Repository& r) {
    std::string storedUrl, storedUser, storedPassword;
    if (int error = LoadServerInfo(r, storedUrl, storedUser, storedPassword); error < 0) return error;
    // Each copy runs only if the one before it fitted. Example: the URL fits, but the user "alice"
    // needs 6 bytes with its terminator and the buffer has 4. CopyOut records GIT_EBUFS, the
    // password is not copied, and the URL already written is wiped below.
    int error = CopyOut(storedUrl, url, urlSize);
    if (error == 0) error = CopyOut(storedUser, user, userSize);
    if (error == 0) error = CopyOut(storedPassword, password, passwordSize);
    if (error < 0) {
      // All three or none.
      ClearOut(url, urlSize);
      ClearOut(user, userSize);
      ClearOut(password, passwordSize);
    }
    // ClearOut records nothing, so the failure text from CopyOut is still the last one when the
    // caller asks for it.
    return error;
  });
}

GITCLIENT_API int savesignatureconfig(GitRepoHandle repo, const char* author, const char* email) {
  return WithRepository(repo, [&](Repository& r) { return SaveSignature(r, author, email); });
}

// Works as getserverinfo does: both texts are delivered, or both buffers end up empty.
GITCLIENT_API int getsignatureconfig(GitRepoHandle repo, char* author, int authorSize, char* email, int emailSize) {
  ClearOut(author, authorSize);
  ClearOut(email, emailSize);
  return WithRepository(repo, [&](Repository& r) {
    std::string storedAuthor, storedEmail;
    if (int error = LoadSignature(r, storedAuthor, storedEmail); error < 0) return error;
    int error = CopyOut(storedAuthor, author, authorSize);
    if (error == 0) error = CopyOut(storedEmail, email, emailSize);
    if (error < 0) {
      ClearOut(author, authorSize);
      ClearOut(email, emailSize);
    }
    return error;
  });
}

// A plain bit test that needs no started library. Untracked and ignored files are not in the mask
// because Git holds no earlier state of them. Example: GIT_STATUS_WT_NEW alone gives 0, while
// GIT_STATUS_INDEX_NEW with GIT_STATUS_WT_MODIFIED gives 1.
GITCLIENT_API int IsNeedRevert(unsigned int status) {
  const unsigned int revertible = GIT_STATUS_INDEX_NEW | GIT_STATUS_INDEX_MODIFIED | GIT_STATUS_INDEX_DELETED |
                                  GIT_STATUS_INDEX_RENAMED | GIT_STATUS_INDEX_TYPECHANGE | GIT_STATUS_WT_MODIFIED |
                                  GIT_STATUS_WT_DELETED | GIT_STATUS_WT_TYPECHANGE | GIT_STATUS_WT_RENAMED |
                                  GIT_STATUS_CONFLICTED;
  return (status & revertible) ? 1 : 0;
}

GITCLIENT_API int IsNeedMergeCommit(GitRepoHandle repo, std::string* message) {
  int answer = WithRepository(repo, [&](Repository& r) { return MergeWaitingForCommit(r, message); });
  // Negative codes become 0, so a bad handle reads as "no merge waiting"; its reason is still
  // recorded for last_error_text.
  return answer == 1 ? 1 : 0;
}

GITCLIENT_API int GetBaseTempFilePath(GitRepoHandle repo, const char* path, char* buffer, int size) {
  ClearOut(buffer, size);
  return WithRepository(repo, [&](Repository& r) {
    std::string temp;
    if (int error = WriteBaseTempFile(r, path, temp); error < 0) return error;
    // An empty temp after success is passed on as an empty text with result 0. A file that was
    // written but has no Windows path is a failure, so the two cases must be kept apart.
    std::string shown = temp.empty() ? temp : WindowsPathOf(temp);
    int error = !temp.empty() && shown.empty()
                    ? Fail(GIT_ERROR, "no drive holds the temporary folder '" + temp + "'")
                    : CopyOut(shown, buffer, size);
    // The caller never learns the file's name on this path and could not delete it, so it is
    // removed here.
    if (error < 0 && !temp.empty()) ::unlink(temp.c_str());
    return error;
  });
}

// The version text is copied whole or not at all: a buffer that is too small stays empty and the
// call returns GIT_EBUFS.
GITCLIENT_API int GetBaseFileVision(GitRepoHandle repo, const char* path, char* buffer, int size) {
  ClearOut(buffer, size);
  return WithRepository(repo, [&](Repository& r) {
    std::string version;
    if (int error = BaseVersionOf(r, path, version); error < 0) return error;
    return CopyOut(version, buffer, size);
  });
}

GITCLIENT_API int IsCanShowDiff(GitRepoHandle repo, const char* path) {
  // Comparing with 1 turns failure codes into 0, so the caller gets a plain yes or no.
  return WithRepository(repo, [&](Repository& r) { return CanShowDiff(r, path) ? 1 : 0; }) == 1 ? 1 : 0;
}

GITCLIENT_API int IsCanShowLog(GitRepoHandle repo, const char* path) {
  // Folds failures into 0 the same way as IsCanShowDiff.
  return WithRepository(repo, [&](Repository& r) { return CanShowLog(r, path) ? 1 : 0; }) == 1 ? 1 : 0;
}

// Skips Guarded so that it can explain a failed start-up too. It must be called on the thread
// whose call failed, and only after a failure, because a success does not reset the record.
GITCLIENT_API int last_error_text(char* buffer, int size) {
  const Failure& failure = LastFailure();
  if (buffer && size > 0) {
    // Unlike CopyOut, this shortens a long text, since part of a reason is still useful. Example:
    // with a size of 5, "out of memory" becomes "out " plus the terminator.
    std::string text = failure.text.substr(0, static_cast<size_t>(size) - 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = '\0';
  }
  // The code is returned even when no buffer is given.
  return failure.code;
}
