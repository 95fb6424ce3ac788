// operations.h - the work behind the exports, on a session that the caller has locked, in a scratch pool.
#pragma once

#include <apr_pools.h>
#include <svn_error.h>
#include <svn_opt.h>
#include <svn_types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "session.h"
#include "svnclient.h"

namespace svnclient {

// Declares operations that share one shape: a Session, a pool and the caller's UTF-16 arguments go
// in, a libsvn error comes out, and results travel through out parameters. That shape fits the
// body RunOperation calls, which owns the scratch pool and turns the error into a number. LockInfo
// and ServerInfo hold their own strings, so their contents outlive that pool. Head supplies the
// revision for repository listings, which pass it as both peg and operative revision.
inline svn_opt_revision_t Head() {
  svn_opt_revision_t revision{};
  revision.kind = svn_opt_revision_head;
  return revision;
}

// working_copy.cpp
svn_error_t* CleanUpWorkingCopy(Session& session, apr_pool_t* pool, const char16_t* path, bool breakLocks,
                                bool fixTimestamps, bool clearDavCache, bool vacuumPristines,
                                bool includeExternals);
svn_error_t* CheckOutUrl(Session& session, apr_pool_t* pool, const char16_t* url, const char16_t* folder,
                         SvnNotifyFunc notify, void* context);
svn_error_t* CommitPaths(Session& session, apr_pool_t* pool, const char16_t* const* files, int32_t count,
                         const char16_t* comment, bool keepLocks, SvnNotifyFunc notify, void* context);
svn_error_t* AddPaths(Session& session, apr_pool_t* pool, const char16_t* const* files, int32_t count,
                      SvnNotifyFunc notify, void* context);
svn_error_t* DeletePath(Session& session, apr_pool_t* pool, const char16_t* path, bool force, bool keepLocal);
svn_error_t* UpdatePath(Session& session, apr_pool_t* pool, const char16_t* path, SvnNotifyFunc notify,
                        void* context, bool* changed);
svn_error_t* RevertPaths(Session& session, apr_pool_t* pool, const char16_t* const* files, int32_t count,
                         SvnNotifyFunc notify, void* context);
svn_error_t* ResolvePath(Session& session, apr_pool_t* pool, const char16_t* path, SvnNotifyFunc notify,
                         void* context);

// locks.cpp
struct LockInfo {
  // True for a versioned file that is neither newly added nor locked by this working copy. A lock
  // held elsewhere does not clear it; owner then tells who has the file.
  bool lockable = false;
  // Needs a lock token in the working copy which, if the repository answered, equals the
  // repository's. Local token A against repository token B gives false here and leaves the file
  // lockable.
  bool lockedHere = false;
  // Owner and comment come from the repository's lock when one was reported, else from the working
  // copy's, and stay empty without either.
  std::u16string owner;
  std::u16string comment;
};
// An empty comment is passed on as no comment, and a list without targets succeeds without calling
// the server. The first path alone decides which credentials are offered, for the whole list.
svn_error_t* LockPaths(Session& session, apr_pool_t* pool, const char16_t* const* files, int32_t count,
                       const char16_t* comment, bool steal, SvnNotifyFunc notify, void* context);
// With breakLock, libsvn also removes a lock whose token this working copy does not hold.
svn_error_t* UnlockPaths(Session& session, apr_pool_t* pool, const char16_t* const* files, int32_t count,
                         bool breakLock, SvnNotifyFunc notify, void* context);
// A failed repository query is not an error: the status is read again locally, and only a failure
// there is returned. Folders and unversioned nodes leave info at its defaults.
svn_error_t* QueryLock(Session& session, apr_pool_t* pool, const char16_t* path, LockInfo& info);
// The presence of the property decides, not its value. An unversioned path gives false and no
// error.
svn_error_t* QueryNeedsLock(Session& session, apr_pool_t* pool, const char16_t* path, bool* needsLock);

// wc_status.cpp
svn_error_t* QueryNodeStatus(Session& session, apr_pool_t* pool, const char16_t* path, int32_t* status);
svn_error_t* CollectStatusPaths(Session& session, apr_pool_t* pool, const char16_t* path, int32_t depth,
                                std::vector<std::u16string>& paths);
svn_error_t* QueryNeedsUpgrade(Session& session, apr_pool_t* pool, const char16_t* path, bool* needsUpgrade);
svn_error_t* QueryWorkingCopyFolder(Session& session, apr_pool_t* pool, const char16_t* path, bool checkUsable,
                                    bool* valid);
svn_error_t* QueryCanShowDiff(Session& session, apr_pool_t* pool, const char16_t* path, bool* can);
svn_error_t* QueryCanShowLog(Session& session, apr_pool_t* pool, const char16_t* path, bool* can);
bool IsRevertibleStatus(int32_t status);

// repository.cpp
svn_error_t* CheckRepository(Session& session, apr_pool_t* pool, const char16_t* url, const char16_t* user,
                             const char16_t* password);
svn_error_t* MakeRepositoryFolder(Session& session, apr_pool_t* pool, const char16_t* url,
                                  const char16_t* comment);
// Compares the ends of file names without regard to case; folders never match.
svn_error_t* FindFileWithSuffix(Session& session, apr_pool_t* pool, const char16_t* url, const char16_t* suffix,
                                bool recursive, bool* found);

// server_info.cpp
struct ServerInfo {
  std::u16string url;
  std::u16string user;
  std::u16string password;
};
// Contacts no server, so wrong credentials show up only in a later call.
svn_error_t* BindServer(Session& session, apr_pool_t* pool, const char16_t* folder, const char16_t* url,
                        const char16_t* user, const char16_t* password);
// A binding made by BindServer wins over the URL the working copy itself records.
svn_error_t* QueryServerInfo(Session& session, apr_pool_t* pool, const char16_t* path, ServerInfo& info);
svn_error_t* QueryAuthData(Session& session, apr_pool_t* pool, const char16_t* url, ServerInfo& info,
                           bool* found);

// base_file.cpp
svn_error_t* WriteBaseFile(Session& session, apr_pool_t* pool, const char16_t* path, bool expandKeywords,
                           std::u16string& basePath);
svn_error_t* QueryBaseRevision(Session& session, apr_pool_t* pool, const char16_t* path, bool lastChanged,
                               svn_revnum_t* revision);

}  // namespace svnclient
