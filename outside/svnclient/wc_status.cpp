// wc_status.cpp - what state a working copy and its files are in.
#include <windows.h>

#include <svn_client.h>
#include <svn_error_codes.h>
#include <svn_wc.h>

#include "local_paths.h"
#include "node_status.h"
#include "operations.h"

namespace svnclient {

namespace {

struct PathCollector {
  std::vector<std::u16string>* paths;
};

svn_error_t* CollectPath(void* baton, const char* path, const svn_client_status_t*, apr_pool_t*) {
  try {
    static_cast<PathCollector*>(baton)->paths->push_back(WindowsPath(path));
  } catch (const std::bad_alloc&) {
    return svn_error_create(APR_ENOMEM, nullptr, "Out of memory");
  }
  return SVN_NO_ERROR;
}

svn_error_t* StatusOfPath(Session& session, apr_pool_t* pool, const char16_t* path, svn_client_status_t** status) {
  const char* target;
  SVN_ERR(LocalPath(path, pool, &target));
  return StatusOfNode(session, target, false, pool, status);
}

}  // namespace

svn_error_t* QueryNodeStatus(Session& session, apr_pool_t* pool, const char16_t* path, int32_t* result) {
  svn_client_status_t* status = nullptr;
  svn_error_t* err = StatusOfPath(session, pool, path, &status);
  // Inside a working copy, a path that is neither on disk nor versioned is simply not there.
  if (err && err->apr_err == SVN_ERR_WC_PATH_NOT_FOUND) {
    svn_error_clear(err);
    err = SVN_NO_ERROR;
  }
  SVN_ERR(err);
  *result = status ? static_cast<int32_t>(status->node_status) : kSvnStatusNone;
  return SVN_NO_ERROR;
}

svn_error_t* CollectStatusPaths(Session& session, apr_pool_t* pool, const char16_t* path, int32_t depth,
                                std::vector<std::u16string>& paths) {
  svn_depth_t walk;
  if (depth == kSvnWalkImmediates)
    walk = svn_depth_immediates;
  else if (depth == kSvnWalkRecursive)
    walk = svn_depth_infinity;
  else
    return svn_error_createf(SVN_ERR_INCORRECT_PARAMS, nullptr, "Unknown status depth %d", depth);
  const char* target;
  SVN_ERR(LocalPath(path, pool, &target));
  svn_opt_revision_t head{};
  head.kind = svn_opt_revision_head;
  PathCollector collector{&paths};
  // Only what deserves attention: changed, unversioned, missing, locked or conflicted paths.
  return svn_client_status6(nullptr, session.Context(), target, &head, walk, FALSE, FALSE, TRUE, FALSE, TRUE, FALSE,
                            nullptr, CollectPath, &collector, pool);
}

svn_error_t* QueryNeedsUpgrade(Session& session, apr_pool_t* pool, const char16_t* path, bool* needsUpgrade) {
  svn_client_status_t* status;
  svn_error_t* err = StatusOfPath(session, pool, path, &status);
  *needsUpgrade = err && err->apr_err == SVN_ERR_WC_UPGRADE_REQUIRED;
  if (*needsUpgrade) {
    svn_error_clear(err);
    return SVN_NO_ERROR;
  }
  return err;
}

svn_error_t* QueryWorkingCopyFolder(Session& session, apr_pool_t* pool, const char16_t* path, bool checkUsable,
                                    bool* valid) {
  const char* target;
  SVN_ERR(LocalPath(path, pool, &target));
  int format = 0;
  SVN_ERR(svn_wc_check_wc2(&format, session.Context()->wc_ctx, target, pool));
  if (format == 0) {
    // An older format also reads as 0 here: it is still a working copy, only not a usable one.
    svn_client_status_t* status;
    svn_error_t* err = StatusOfNode(session, target, false, pool, &status);
    *valid = err && err->apr_err == SVN_ERR_WC_UPGRADE_REQUIRED && !checkUsable;
    svn_error_clear(err);
    return SVN_NO_ERROR;
  }
  *valid = true;
  if (checkUsable) {
    // A write lock left behind by an interrupted operation blocks every change until a cleanup.
    svn_boolean_t locked = FALSE;
    SVN_ERR(svn_wc_locked2(nullptr, &locked, session.Context()->wc_ctx, target, pool));
    *valid = !locked;
  }
  return SVN_NO_ERROR;
}

svn_error_t* QueryCanShowDiff(Session& session, apr_pool_t* pool, const char16_t* path, bool* can) {
  svn_client_status_t* status = nullptr;
  SVN_ERR(StatusOfPath(session, pool, path, &status));
  // An added or replaced file has no base text to compare with.
  *can = status && status->versioned && status->kind == svn_node_file &&
         status->node_status != svn_wc_status_added && status->node_status != svn_wc_status_replaced &&
         (status->text_status == svn_wc_status_modified || status->text_status == svn_wc_status_merged ||
          status->text_status == svn_wc_status_conflicted);
  return SVN_NO_ERROR;
}

svn_error_t* QueryCanShowLog(Session& session, apr_pool_t* pool, const char16_t* path, bool* can) {
  svn_client_status_t* status = nullptr;
  SVN_ERR(StatusOfPath(session, pool, path, &status));
  // A plain addition has no history yet; a copy brings its source's.
  *can = status && status->versioned && (status->node_status != svn_wc_status_added || status->copied);
  return SVN_NO_ERROR;
}

bool IsRevertibleStatus(int32_t status) {
  switch (status) {
    case kSvnStatusAdded:
    case kSvnStatusMissing:
    case kSvnStatusDeleted:
    case kSvnStatusReplaced:
    case kSvnStatusModified:
    case kSvnStatusMerged:
    case kSvnStatusConflicted:
      return true;
    default:
      return false;
  }
}

}  // namespace svnclient
