// working_copy.cpp - check-out, update, commit and the other changes to a working copy.
#include <windows.h>

#include <svn_client.h>
#include <svn_dirent_uri.h>
#include <svn_error_codes.h>

#include <cstring>
#include <set>
#include <string>

#include "local_paths.h"
#include "node_status.h"
#include "operations.h"

namespace svnclient {

namespace {

apr_array_header_t* OnePath(const char* path, apr_pool_t* pool) {
  apr_array_header_t* paths = apr_array_make(pool, 1, sizeof(const char*));
  APR_ARRAY_PUSH(paths, const char*) = path;
  return paths;
}

// Adds the newly added folders above the targets: a new file cannot be committed without them, and with
// depth empty they bring nothing else along.
svn_error_t* AddNewParents(Session& session, apr_array_header_t* targets, apr_pool_t* pool) {
  std::set<std::string> listed;
  for (int i = 0; i < targets->nelts; ++i) listed.insert(APR_ARRAY_IDX(targets, i, const char*));
  int count = targets->nelts;
  for (int i = 0; i < count; ++i) {
    const char* parent = APR_ARRAY_IDX(targets, i, const char*);
    while (!svn_dirent_is_root(parent, std::strlen(parent))) {
      parent = svn_dirent_dirname(parent, pool);
      if (listed.count(parent)) break;
      svn_client_status_t* status = nullptr;
      svn_error_t* err = StatusOfNode(session, parent, false, pool, &status);
      if (err) {
        svn_error_clear(err);  // the commit itself reports what is wrong up there
        break;
      }
      if (!status || (status->node_status != svn_wc_status_added && status->node_status != svn_wc_status_replaced))
        break;
      listed.insert(parent);
      APR_ARRAY_PUSH(targets, const char*) = parent;
    }
  }
  return SVN_NO_ERROR;
}

// A stopped call leaves its working copy locked, with its unfinished work queued: the cleanup runs the queue
// and takes the locks away, so the user's next call works without one. The stop's error is what the caller
// hears.
svn_error_t* TidyAfterStop(Session& session, const char* path, svn_error_t* err, apr_pool_t* pool) {
  if (!err || !svn_error_find_cause(err, SVN_ERR_CANCELLED)) return err;
  const char* root = nullptr;
  svn_error_t* tidy = svn_client_get_wc_root(&root, path, session.Context(), pool, pool);
  if (!tidy) {
    session.HoldStops(true);
    tidy = svn_client_cleanup2(root, TRUE, FALSE, FALSE, FALSE, FALSE, session.Context(), pool);
    session.HoldStops(false);
  }
  svn_error_clear(tidy);
  return err;
}

}  // namespace

svn_error_t* CleanUpWorkingCopy(Session& session, apr_pool_t* pool, const char16_t* path, bool breakLocks,
                                bool fixTimestamps, bool clearDavCache, bool vacuumPristines,
                                bool includeExternals) {
  const char* folder;
  SVN_ERR(LocalPath(path, pool, &folder));
  return svn_client_cleanup2(folder, breakLocks, fixTimestamps, clearDavCache, vacuumPristines, includeExternals,
                             session.Context(), pool);
}

svn_error_t* CheckOutUrl(Session& session, apr_pool_t* pool, const char16_t* url, const char16_t* folder,
                         SvnNotifyFunc notify, void* context) {
  const char* from;
  const char* to;
  SVN_ERR(Url(url, pool, &from));
  SVN_ERR(LocalPath(folder, pool, &to));
  session.OfferCredentialsFor(from, pool);
  NotifyScope scope(session.Notifications(), notify, context);
  svn_opt_revision_t head = Head();
  // Files already in the folder stay and show up as local changes, so a folder can be put under control.
  return svn_client_checkout3(nullptr, from, to, &head, &head, svn_depth_infinity, FALSE, TRUE, session.Context(),
                              pool);
}

svn_error_t* CommitPaths(Session& session, apr_pool_t* pool, const char16_t* const* files, int32_t count,
                         const char16_t* comment, bool keepLocks, SvnNotifyFunc notify, void* context) {
  apr_array_header_t* targets;
  SVN_ERR(LocalPaths(files, count, pool, &targets));
  if (targets->nelts == 0) return SVN_NO_ERROR;
  SVN_ERR(AddNewParents(session, targets, pool));
  session.OfferCredentialsFor(APR_ARRAY_IDX(targets, 0, const char*), pool);
  session.SetComment(text::ToUtf8(text::View(comment)));
  NotifyScope scope(session.Notifications(), notify, context);
  // Depth empty: a listed folder must not bring along changes below it that the caller left out.
  return svn_client_commit6(targets, svn_depth_empty, keepLocks, FALSE, FALSE, TRUE, FALSE, nullptr, nullptr,
                            nullptr, nullptr, session.Context(), pool);
}

svn_error_t* AddPaths(Session& session, apr_pool_t* pool, const char16_t* const* files, int32_t count,
                      SvnNotifyFunc notify, void* context) {
  apr_array_header_t* targets;
  SVN_ERR(LocalPaths(files, count, pool, &targets));
  NotifyScope scope(session.Notifications(), notify, context);
  for (int i = 0; i < targets->nelts; ++i) {
    const char* path = APR_ARRAY_IDX(targets, i, const char*);
    svn_error_t* err = svn_client_add5(path, svn_depth_infinity, TRUE, FALSE, FALSE, TRUE, session.Context(), pool);
    // A versioned file that is missing from disk is under version control already.
    if (err && err->apr_err == SVN_ERR_WC_PATH_NOT_FOUND) {
      bool versioned = false;
      svn_error_t* probe = IsVersioned(session, path, pool, &versioned);
      svn_error_clear(probe);
      if (!probe && versioned) {
        svn_error_clear(err);
        err = SVN_NO_ERROR;
      }
    }
    SVN_ERR(err);
  }
  return SVN_NO_ERROR;
}

svn_error_t* DeletePath(Session& session, apr_pool_t* pool, const char16_t* path, bool force, bool keepLocal) {
  const char* target;
  SVN_ERR(LocalPath(path, pool, &target));
  return svn_client_delete4(OnePath(target, pool), force, keepLocal, nullptr, nullptr, nullptr, session.Context(),
                            pool);
}

svn_error_t* UpdatePath(Session& session, apr_pool_t* pool, const char16_t* path, SvnNotifyFunc notify,
                        void* context, bool* changed) {
  const char* target;
  SVN_ERR(LocalPath(path, pool, &target));
  // libsvn only skips a path outside any working copy; callers must hear that it is not one.
  const char* root;
  SVN_ERR(svn_client_get_wc_root(&root, target, session.Context(), pool, pool));
  session.OfferCredentialsFor(target, pool);
  NotifyScope scope(session.Notifications(), notify, context);
  svn_opt_revision_t head = Head();
  SVN_ERR(TidyAfterStop(session, target,
                        svn_client_update4(nullptr, OnePath(target, pool), &head, svn_depth_unknown, FALSE, FALSE,
                                           FALSE, TRUE, FALSE, session.Context(), pool),
                        pool));
  *changed = session.Notifications().Changes() > 0;
  return SVN_NO_ERROR;
}

svn_error_t* RevertPaths(Session& session, apr_pool_t* pool, const char16_t* const* files, int32_t count,
                         SvnNotifyFunc notify, void* context) {
  apr_array_header_t* targets;
  SVN_ERR(LocalPaths(files, count, pool, &targets));
  if (targets->nelts == 0) return SVN_NO_ERROR;
  NotifyScope scope(session.Notifications(), notify, context);
  // Reverting an addition keeps the file on disk, unversioned: the user's work is never thrown away by it.
  return svn_client_revert4(targets, svn_depth_infinity, nullptr, FALSE, FALSE, TRUE, session.Context(), pool);
}

svn_error_t* ResolvePath(Session& session, apr_pool_t* pool, const char16_t* path, SvnNotifyFunc notify,
                         void* context) {
  const char* target;
  SVN_ERR(LocalPath(path, pool, &target));
  NotifyScope scope(session.Notifications(), notify, context);
  return svn_client_resolve(target, svn_depth_infinity, svn_wc_conflict_choose_merged, session.Context(), pool);
}

}  // namespace svnclient
