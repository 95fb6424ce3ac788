// svnclient.h - the Subversion client library: one session per caller, texts and paths in UTF-16.
//
// Every call takes the session handle that Init returned. Paths are Windows paths; URLs are Subversion URLs.
// A call that fails returns the Subversion error number of the failure and keeps the error's text for
// GetLastErrorStr; an unknown session handle fails with kSvnErrIncorrectParams.
#pragma once

#include <cstdint>

#define SVNCLIENT_API extern "C" __attribute__((visibility("default")))

struct SvnSession;
typedef SvnSession* SvnSessionHandle;

// One report per path while a call works. action is the Subversion notification number (0xFFFF reports a
// conflicted path), kind 1 a file, 2 a folder, 0 nothing on disk. For lock reports lockOwner names the
// lock's owner; a failed path carries its error number and text. Texts live only during the call.
typedef void (*SvnNotifyFunc)(const char16_t* path, uint32_t action, int32_t kind, const char16_t* lockOwner,
                              int32_t error, const char16_t* message, void* context);

// Asked between the steps of the session's calls made on the thread that set it: non-zero stops the call,
// which then fails with kSvnErrCancelled and leaves the working copy unlocked and whole. A commit that is
// being finalized is no longer stopped: it ends as committed.
typedef int32_t (*SvnCancelFunc)(void* context);

// The paths a status walk found worth attention, as Windows paths. Freed by DestoryStatusListObject.
class ISvnStatusList {
 public:
  virtual void Clear() = 0;
  virtual int32_t Count() = 0;
  // The path at index, valid until the list is cleared, refilled or freed; null when out of range.
  virtual const char16_t* Entry(int32_t index) = 0;

 protected:
  ~ISvnStatusList() = default;
};

// The session's HTTP proxy. Freed by DestroyProxyObject; the settings stay with the session.
class ISvnProxy {
 public:
  virtual uint8_t Disable() = 0;
  virtual uint8_t IsEnabled() = 0;
  virtual int32_t Port() = 0;
  // url is the proxy host, with or without "http://"; timeout in seconds, 0 for the default.
  virtual uint8_t Set(const char16_t* url, int32_t port, const char16_t* user, const char16_t* password,
                      int32_t timeout) = 0;

 protected:
  ~ISvnProxy() = default;
};

// Working-copy status numbers of GetWcStatus.
inline constexpr int32_t kSvnStatusNone = 1;
inline constexpr int32_t kSvnStatusUnversioned = 2;
inline constexpr int32_t kSvnStatusNormal = 3;
inline constexpr int32_t kSvnStatusAdded = 4;
inline constexpr int32_t kSvnStatusMissing = 5;
inline constexpr int32_t kSvnStatusDeleted = 6;
inline constexpr int32_t kSvnStatusReplaced = 7;
inline constexpr int32_t kSvnStatusModified = 8;
inline constexpr int32_t kSvnStatusMerged = 9;
inline constexpr int32_t kSvnStatusConflicted = 10;
inline constexpr int32_t kSvnStatusIgnored = 11;
inline constexpr int32_t kSvnStatusObstructed = 12;
inline constexpr int32_t kSvnStatusExternal = 13;
inline constexpr int32_t kSvnStatusIncomplete = 14;

// Depth values of WalkStatus: the folder and its direct entries, or everything below it.
inline constexpr int32_t kSvnWalkImmediates = 32;
inline constexpr int32_t kSvnWalkRecursive = 512;

inline constexpr uint32_t kSvnNotifyConflict = 0xFFFF;
inline constexpr int32_t kSvnNothingToUpdate = -2;
inline constexpr int32_t kSvnErrIncorrectParams = 200004;
inline constexpr int32_t kSvnErrCancelled = 200015;

// A new session, or null when the Subversion libraries cannot start.
SVNCLIENT_API SvnSessionHandle Init();
SVNCLIENT_API int32_t UnInit(SvnSessionHandle session);

// Sets the calling thread's cancel function for the session's calls; a null func removes it.
SVNCLIENT_API int32_t SetCancelFunc(SvnSessionHandle session, SvnCancelFunc func, void* context);
// Cleans up the working copy that holds path.
SVNCLIENT_API int32_t Clear(SvnSessionHandle session, const char16_t* path, int32_t breakLocks,
                            int32_t fixTimestamps, int32_t clearDavCache, int32_t vacuumPristines,
                            int32_t includeExternals);
// Checks that url (or the repository of a working-copy path) can be read with these credentials, which the
// session keeps in memory for url.
SVNCLIENT_API int32_t List(SvnSessionHandle session, const char16_t* url, const char16_t* user,
                           const char16_t* password);
SVNCLIENT_API int32_t MkDir(SvnSessionHandle session, const char16_t* url, const char16_t* comment);
SVNCLIENT_API int32_t CheckOut(SvnSessionHandle session, const char16_t* url, const char16_t* folder,
                               SvnNotifyFunc notify, void* context);
// Commits exactly the listed paths (a listed folder contributes only its own change), with the newly added
// folders above them that the commit cannot do without.
SVNCLIENT_API int32_t Commit(SvnSessionHandle session, const char16_t* const* files, int32_t count,
                             const char16_t* comment, int32_t keepLocks, SvnNotifyFunc notify, void* context);
// Schedules the paths for addition, with their parents and, for folders, everything below; paths already
// under version control are left as they are.
SVNCLIENT_API int32_t Add(SvnSessionHandle session, const char16_t* const* files, int32_t count,
                          SvnNotifyFunc notify, void* context);
SVNCLIENT_API int32_t Delete(SvnSessionHandle session, const char16_t* path, int32_t force, int32_t keepLocal);
// 0 when something changed, kSvnNothingToUpdate when nothing did; conflicts are reported, not failures.
SVNCLIENT_API int32_t Update(SvnSessionHandle session, const char16_t* path, SvnNotifyFunc notify,
                             void* context);
SVNCLIENT_API int32_t Revert(SvnSessionHandle session, const char16_t* const* files, int32_t count,
                             SvnNotifyFunc notify, void* context);
// Marks the conflicts at and below path resolved, keeping the working file as it is.
SVNCLIENT_API int32_t Resolve(SvnSessionHandle session, const char16_t* path, SvnNotifyFunc notify,
                              void* context);
// Lock and UnLock report each path; they fail with the error of the first path they could not handle.
SVNCLIENT_API int32_t Lock(SvnSessionHandle session, const char16_t* const* files, int32_t count,
                           const char16_t* comment, int32_t stealLock, SvnNotifyFunc notify, void* context);
SVNCLIENT_API int32_t UnLock(SvnSessionHandle session, const char16_t* const* files, int32_t count,
                             int32_t breakLock, SvnNotifyFunc notify, void* context);
// lockable: a committed file that this working copy holds no lock on; lockedHere: this working copy holds
// the file's lock. owner and comment describe the lock, wherever it is held (a size of 0 means 260).
SVNCLIENT_API int32_t GetLockInfo(SvnSessionHandle session, const char16_t* path, uint8_t* lockable,
                                  uint8_t* lockedHere, char16_t* owner, int32_t ownerSize, char16_t* comment,
                                  int32_t commentSize);
// The working-copy status number of path; kSvnStatusNone inside a working copy where nothing is.
SVNCLIENT_API int32_t GetWcStatus(SvnSessionHandle session, const char16_t* path, int32_t* status);

SVNCLIENT_API ISvnStatusList* CreateStatusListObject();
// Fills list with the changed, unversioned, locked or conflicted paths at path and below, to depth.
SVNCLIENT_API int32_t WalkStatus(SvnSessionHandle session, const char16_t* path, int32_t depth,
                                 ISvnStatusList* list);
SVNCLIENT_API void DestoryStatusListObject(ISvnStatusList* list);

// Non-zero when the session holds credentials for url; sizes are buffer capacities in characters on input
// and the text lengths on output.
SVNCLIENT_API int32_t ReadAuthData(SvnSessionHandle session, const char16_t* url, char16_t* user,
                                   int32_t* userSize, char16_t* password, int32_t* passwordSize);
// needsLock: the file carries the needs-lock property (an unversioned file never does).
SVNCLIENT_API int32_t HasPropOfNeedsLock(SvnSessionHandle session, const char16_t* path, uint8_t* needsLock);
// With a null buffer: stores and returns the text's length. Otherwise copies at most *length characters and a
// terminator and returns the number copied.
SVNCLIENT_API int32_t GetLastErrorStr(SvnSessionHandle session, char16_t* buffer, int32_t* length);
// Binds folder to url and keeps the credentials in memory for both.
SVNCLIENT_API int32_t SetServerInfo(SvnSessionHandle session, const char16_t* folder, const char16_t* url,
                                    const char16_t* user, const char16_t* password);
// The URL, user and password for path: what SetServerInfo bound to it, else the working copy's URL and the
// credentials kept for it. A null buffer asks for that text's length; lengths count no terminator, and a
// buffer holds its length plus one.
SVNCLIENT_API int32_t GetServerInfo(SvnSessionHandle session, const char16_t* path, char16_t* url,
                                    int32_t* urlLength, char16_t* user, int32_t* userLength, char16_t* password,
                                    int32_t* passwordLength);
// found: a file whose name ends with suffix (any case) lies at url, or anywhere below it when recursive.
SVNCLIENT_API int32_t IsFileSuffixExistByUrl(SvnSessionHandle session, const char16_t* url,
                                             const char16_t* suffix, int32_t recursive, uint8_t* found);
SVNCLIENT_API int32_t IsNeedUpgrade(SvnSessionHandle session, const char16_t* path, uint8_t* needsUpgrade);
SVNCLIENT_API int32_t IsStatusCanRevert(SvnSessionHandle session, int32_t status);
// A fresh copy of the file's base text in the working copy's temporary folder, named like the file; with
// expandKeywords its keywords are expanded as in the working file. A size of 0 means 260.
SVNCLIENT_API int32_t GetBaseFilePath(SvnSessionHandle session, const char16_t* path, int32_t expandKeywords,
                                      char16_t* buffer, int32_t size);
// The base revision, or the revision the path last changed in; -1 on failure.
SVNCLIENT_API int32_t GetBaseRevision(SvnSessionHandle session, const char16_t* path, int32_t lastChanged);
SVNCLIENT_API int32_t IsCanShowDiff(SvnSessionHandle session, const char16_t* path);
SVNCLIENT_API int32_t IsCanShowLog(SvnSessionHandle session, const char16_t* path);
SVNCLIENT_API int32_t IsValidWorkingcopy(SvnSessionHandle session, const char16_t* path);
// A working-copy folder that, with checkUsable, also needs no upgrade and is not locked by an unfinished
// operation.
SVNCLIENT_API int32_t ValidateWorkingcopy(SvnSessionHandle session, const char16_t* path, int32_t checkUsable);
SVNCLIENT_API ISvnProxy* CreateProxyObject(SvnSessionHandle session);
SVNCLIENT_API void DestroyProxyObject(ISvnProxy* proxy);
