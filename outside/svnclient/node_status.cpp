// node_status.cpp - one node's status through libsvn's status walk.
#include "node_status.h"

#include <svn_wc.h>

namespace svnclient {

namespace {

// Fetches what libsvn knows about a single node. StatusOfNode runs a status walk of depth empty,
// whose callback KeepStatus hands the result back through StatusBaton, while IsVersioned skips the
// walk and reads the node kind from the working copy's own data.
struct StatusBaton {
  svn_client_status_t* status = nullptr;
  apr_pool_t* pool;
};

svn_error_t* KeepStatus(void* baton, const char*, const svn_client_status_t* status, apr_pool_t*) {
  auto* keep = static_cast<StatusBaton*>(baton);
  // The reported status belongs to the walk and may be gone after the callback, so it is copied
  // into the caller's pool.
  keep->status = svn_client_status_dup(status, keep->pool);
  return SVN_NO_ERROR;
}

}  // namespace

svn_error_t* StatusOfNode(Session& session, const char* abspath, bool remote, apr_pool_t* pool,
                          svn_client_status_t** status) {
  svn_opt_revision_t head{};
  head.kind = svn_opt_revision_head;
  StatusBaton baton{nullptr, pool};
  SVN_ERR(svn_client_status6(nullptr, session.Context(), abspath, &head, svn_depth_empty, TRUE, remote, TRUE, TRUE,
                             TRUE, FALSE, nullptr, KeepStatus, &baton, pool));
  *status = baton.status;
  return SVN_NO_ERROR;
}

svn_error_t* IsVersioned(Session& session, const char* abspath, apr_pool_t* pool, bool* versioned) {
  svn_node_kind_t kind;
  // With both flags FALSE, deleted and hidden nodes read as svn_node_none and so count as not
  // versioned.
  SVN_ERR(svn_wc_read_kind2(&kind, session.Context()->wc_ctx, abspath, FALSE, FALSE, pool));
  *versioned = kind != svn_node_none;
  return SVN_NO_ERROR;
}

}  // namespace svnclient
