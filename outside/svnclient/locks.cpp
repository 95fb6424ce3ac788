// locks.cpp - repository locks on files of a working copy.
#include <windows.h>

#include <svn_client.h>
#include <svn_error_codes.h>
#include <svn_props.h>

#include <cstring>

#include "local_paths.h"
#include "node_status.h"
#include "operations.h"

namespace svnclient {

namespace {

// libsvn reports a path it could not lock only to the notification; the call fails with the first of them.
svn_error_t* FirstFailure(Session& session, svn_error_t* err) {
  svn_error_t* failure = session.Notifications().TakeFirstFailure();
  if (err) {
    svn_error_clear(failure);
    return err;
  }
  return failure;
}

bool SameToken(const svn_lock_t* a, const svn_lock_t* b) {
  return a && b && a->token && b->token && std::strcmp(a->token, b->token) == 0;
}

}  // namespace

svn_error_t* LockPaths(Session& session, apr_pool_t* pool, const char16_t* const* files, int32_t count,
                       const char16_t* comment, bool steal, SvnNotifyFunc notify, void* context) {
  apr_array_header_t* targets;
  SVN_ERR(LocalPaths(files, count, pool, &targets));
  if (targets->nelts == 0) return SVN_NO_ERROR;
  session.OfferCredentialsFor(APR_ARRAY_IDX(targets, 0, const char*), pool);
  NotifyScope scope(session.Notifications(), notify, context);
  const char* note = text::Length(comment) ? Utf8(comment, pool) : nullptr;
  return FirstFailure(session, svn_client_lock(targets, note, steal, session.Context(), pool));
}

svn_error_t* UnlockPaths(Session& session, apr_pool_t* pool, const char16_t* const* files, int32_t count,
                         bool breakLock, SvnNotifyFunc notify, void* context) {
  apr_array_header_t* targets;
  SVN_ERR(LocalPaths(files, count, pool, &targets));
  if (targets->nelts == 0) return SVN_NO_ERROR;
  session.OfferCredentialsFor(APR_ARRAY_IDX(targets, 0, const char*), pool);
  NotifyScope scope(session.Notifications(), notify, context);
  return FirstFailure(session, svn_client_unlock(targets, breakLock, session.Context(), pool));
}

svn_error_t* QueryLock(Session& session, apr_pool_t* pool, const char16_t* path, LockInfo& info) {
  const char* target;
  SVN_ERR(LocalPath(path, pool, &target));
  session.OfferCredentialsFor(target, pool);
  svn_client_status_t* status = nullptr;
  bool remote = true;
  // Without the repository only this working copy's own lock is known.
  if (svn_error_t* err = StatusOfNode(session, target, true, pool, &status)) {
    svn_error_clear(err);
    remote = false;
    SVN_ERR(StatusOfNode(session, target, false, pool, &status));
  }
  info = LockInfo();
  if (!status || !status->versioned || status->kind != svn_node_file) return SVN_NO_ERROR;
  // A token the repository no longer knows is a lock that was broken or stolen.
  info.lockedHere = status->lock && (!remote || SameToken(status->lock, status->repos_lock));
  // An added file does not exist in the repository yet, so there is nothing to lock.
  info.lockable = status->node_status != svn_wc_status_added && !info.lockedHere;
  const svn_lock_t* lock = status->repos_lock ? status->repos_lock : status->lock;
  if (lock) {
    info.owner = text::FromUtf8(lock->owner ? lock->owner : "");
    info.comment = text::FromUtf8(lock->comment ? lock->comment : "");
  }
  return SVN_NO_ERROR;
}

svn_error_t* QueryNeedsLock(Session& session, apr_pool_t* pool, const char16_t* path, bool* needsLock) {
  const char* target;
  SVN_ERR(LocalPath(path, pool, &target));
  *needsLock = false;
  bool versioned;
  SVN_ERR(IsVersioned(session, target, pool, &versioned));
  if (!versioned) return SVN_NO_ERROR;
  svn_opt_revision_t working{};
  working.kind = svn_opt_revision_working;
  apr_hash_t* props;
  SVN_ERR(svn_client_propget5(&props, nullptr, SVN_PROP_NEEDS_LOCK, target, &working, &working, nullptr,
                              svn_depth_empty, nullptr, session.Context(), pool, pool));
  *needsLock = props && apr_hash_count(props) > 0;
  return SVN_NO_ERROR;
}

}  // namespace svnclient
