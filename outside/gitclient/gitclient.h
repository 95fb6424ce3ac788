// gitclient.h - the exports of the Git client library, as the engine's Git adapter calls them.
//
// Every export is extern "C" and is looked up by name. Texts are UTF-8. Paths are Windows paths ("T:\ws\a.srw",
// translated through the platform's drive map); paths handed back are Windows paths too. A URL is a Windows path
// of a local repository, a "file://" URL of one, or a network URL (http, https, ssh, git).
//
// Results: 0 for success, otherwise a negative libgit2 error code (GIT_ENOTFOUND -3, GIT_ENONFASTFORWARD -11,
// GIT_ELOCKED -14, ...) or one of this library's own codes below. The text of the last failure on the calling
// thread is kept for last_error_text.
//
// File lists are an array of paths and its length. add and git_remove take a folder as every file below it;
// commit, revert and resolve take files only and skip a folder in the list: a folder has no content of its own,
// and callers that list a folder beside the files the user picked must not commit or discard the others.
#pragma once

#include <string>

#define GITCLIENT_API extern "C" __attribute__((visibility("default")))

// The library's own result codes.
enum : int {
  GITCLIENT_EAUTH = -301,          // the server refused the user name or password
  GITCLIENT_EINVALIDURL = -302,    // the URL has no form the library can reach
  GITCLIENT_ECANCELLED = -303,     // a progress callback asked to stop
  GITCLIENT_EGENERIC = -304,
  GITCLIENT_ECONFLICT = -306,      // files are left in conflict (pull) or still are (commit of a merge)
  GITCLIENT_ENOTHINGNEW = -307,    // nothing to update (pull) or nothing to commit (commit)
};

// Handles are pointer-sized and opaque. A handle that was closed or freed is refused, never followed.
typedef struct GitRepositoryHandle* GitRepoHandle;
typedef struct GitRemoteHandleData* GitRemoteHandle;

// add, commit, resolve, git_remove: once per file, before it is processed; non-zero stops the operation
// (GITCLIENT_ECANCELLED) before anything is written.
typedef int (*GitFileCallback)(const char* path, void* context);
// pull: once per file the update touched; revert: once per file reverted. completed counts from 1 to total;
// status holds the file's status flags (0x8000 conflicted).
typedef void (*GitFileProgressCallback)(const char* path, int completed, int total, unsigned int status,
                                        void* context);
// clone: objects received of the total; push: objects sent of the total. Non-zero cancels.
typedef int (*GitTransferCallback)(int current, int total, void* context);

// The list status_list fills: after the two operations the library fills it with, the count of entries and
// an entry's path. Created and destroyed only by the library's exports.
class GitStatusList {
 public:
  virtual void Clear() = 0;
  virtual void Append(const char* path) = 0;
  virtual int Count() const = 0;
  // The entry's path, empty when the index is out of range.
  virtual std::string Entry(int index) const = 0;

 protected:
  ~GitStatusList() = default;
};

// Start-up (a count of start-ups, 0 or more) and shut-down; every other export fails until start-up.
GITCLIENT_API int libgit_int();
GITCLIENT_API int libgit_shutdown();

// Repositories. The out handle is set to null first and filled only on success. The folder must hold the
// repository itself: no search upwards, so a workspace inside another repository is never mistaken for it.
GITCLIENT_API int repository_open(GitRepoHandle* repo, const char* folder);
GITCLIENT_API int create_local_repo(GitRepoHandle* repo, const char* folder);
// close releases the repository and the handle; free releases a handle close has not. Either order is safe.
GITCLIENT_API int repository_close(GitRepoHandle repo);
GITCLIENT_API int repository_free(GitRepoHandle repo);
// Clones into the folder (missing or empty) and checks the default branch out; context reaches the callback.
// "clone" is also a C library call, so C++ callers name this export CloneRepository.
GITCLIENT_API int CloneRepository(GitRepoHandle* repo, const char* url, const char* folder,
                                  GitTransferCallback callback, void* context) __asm__("clone");

// Stages the files' work-tree state: new and modified files are added, missing ones staged as deleted.
GITCLIENT_API int add(GitRepoHandle repo, const char* const* files, int count, GitFileCallback callback,
                      void* context);
// Commits the listed files' work-tree state, nothing else staged, with the configured signature. While a merge
// is in progress the commit is the merge commit of the whole index (comment, or the merge message when empty).
GITCLIENT_API int commit(GitRepoHandle repo, const char* const* files, int count, const char* comment,
                         GitFileCallback callback, void* context);
// Pushes the current branch to the branch of that name at the URL (fast-forward only).
GITCLIENT_API int push(GitRepoHandle repo, const char* url, GitTransferCallback callback, void* context);
// Fetches from the server and merges into the current branch: the whole branch, whatever files are named.
// GITCLIENT_ENOTHINGNEW when already up to date; GIT_ECONFLICT (-13) when local changes would be overwritten
// (nothing changed); GITCLIENT_ECONFLICT when the merge left conflicts, which stay for resolve and commit.
GITCLIENT_API int pull(GitRepoHandle repo, const char* const* files, int count, GitFileProgressCallback callback,
                       void* context);
// Gives up the files' changes: work tree and index back to the last commit (an added file is only unstaged).
GITCLIENT_API int revert(GitRepoHandle repo, const char* const* files, int count, GitFileProgressCallback callback,
                         void* context);
// Marks conflicted files resolved with their work-tree content; files without a conflict are left alone.
GITCLIENT_API int resolve(GitRepoHandle repo, const char* const* files, int count, GitFileCallback callback,
                          void* context);
// Removes tracked files from the index and, unless keepWorkFiles, from the work tree.
GITCLIENT_API int git_remove(GitRepoHandle repo, const char* const* files, int count, int keepWorkFiles,
                             GitFileCallback callback, void* context);

// Status flags (libgit2's values) of the files, or-ed; 0 for a folder of the work tree; GIT_ENOTFOUND (-3) for
// a path Git does not know.
// The files' index entries back to the last commit's (out of the index when it lacks them): what an add staged is
// staged no more, and the files on disk stay as they are.
GITCLIENT_API int unstage(GitRepoHandle repo, const char* const* files, int count);
GITCLIENT_API int status_select(GitRepoHandle repo, const char* const* files, int count, unsigned int* status);
GITCLIENT_API GitStatusList* CreateStatusListObject();
// Fills the list with every changed, new or deleted file below the folders (the whole work tree for its root);
// options adds libgit2 status option bits (4 includes unchanged files). The list is emptied first.
GITCLIENT_API int status_list(GitRepoHandle repo, const char* const* files, int count, unsigned int options,
                              GitStatusList* list);
// The status flags status_list found for the entry at index, the same status_select gives for its file, so
// that a caller walking the list needs no second pass over the files. GIT_ENOTFOUND for an index out of range
// or an entry appended by other means.
GITCLIENT_API int status_list_status(const GitStatusList* list, int index, unsigned int* status);
GITCLIENT_API void DestoryStatusListObject(GitStatusList* list);

// Connects to the URL with the credentials. GITCLIENT_EAUTH, GITCLIENT_EINVALIDURL, GIT_ENOTFOUND when the
// folder or server holds no repository there, or libgit2's failure to reach the server (GIT_ERROR).
GITCLIENT_API int remote_connect(GitRemoteHandle* remote, const char* url, const char* user, const char* password);
GITCLIENT_API int remote_free(GitRemoteHandle remote);
// The proxy for every later network operation, whatever repository (null allowed); an empty URL means none.
GITCLIENT_API int setproxy(GitRepoHandle repo, const char* url, const char* port, const char* user,
                           const char* password);
// The server of the repository: fetched from and authenticated with. The URL becomes the remote "origin"
// (without a password it may hold); the credentials are kept only encrypted.
GITCLIENT_API int setserverinfo(GitRepoHandle repo, const char* url, const char* user, const char* password);
// The three texts setserverinfo stored; GIT_ENOTFOUND when it never did. GIT_EBUFS (-6) and empty buffers
// when a text does not fit (never a cut-off text).
GITCLIENT_API int getserverinfo(GitRepoHandle repo, char* url, int urlSize, char* user, int userSize,
                                char* password, int passwordSize);
// The commit signature, in the repository's own configuration.
GITCLIENT_API int savesignatureconfig(GitRepoHandle repo, const char* author, const char* email);
GITCLIENT_API int getsignatureconfig(GitRepoHandle repo, char* author, int authorSize, char* email, int emailSize);

// 1 when a file of that status has changes a revert gives up, else 0.
GITCLIENT_API int IsNeedRevert(unsigned int status);
// 1 while a merge waits for its commit, with the proposed message in message (UTF-8, may be null); else 0.
GITCLIENT_API int IsNeedMergeCommit(GitRepoHandle repo, std::string* message);
// Writes the committed version of the file to a new temporary file named "<stem>.<3 hex digits>.<extension>"
// and gives its path; 0 and an empty text when the file has no committed version.
GITCLIENT_API int GetBaseTempFilePath(GitRepoHandle repo, const char* path, char* buffer, int size);
// The id of the commit the file's base version comes from; 0 and an empty text when it has none.
GITCLIENT_API int GetBaseFileVision(GitRepoHandle repo, const char* path, char* buffer, int size);
// 1 when the file has a committed version and local changes to compare with it, else 0.
GITCLIENT_API int IsCanShowDiff(GitRepoHandle repo, const char* path);
// 1 when the file, or a file below the folder, has history, else 0.
GITCLIENT_API int IsCanShowLog(GitRepoHandle repo, const char* path);

// The text of the last failure on this thread, cut to fit the buffer (empty when there was none); the result
// is that failure's code (0 when there was none). Added beside the exports the adapter names, so that the
// libgit2 text behind a code is not lost.
GITCLIENT_API int last_error_text(char* buffer, int size);
