// node_status.h - the status of one node, the building block of the status queries.
#pragma once

#include <svn_client.h>

#include "session.h"

namespace svnclient {

// The status of abspath alone; *status is null when libsvn reports nothing for it. With remote, the
// repository is asked too (out-of-date and lock information).
svn_error_t* StatusOfNode(Session& session, const char* abspath, bool remote, apr_pool_t* pool,
                          svn_client_status_t** status);

// Whether abspath is under version control (missing from disk counts).
svn_error_t* IsVersioned(Session& session, const char* abspath, apr_pool_t* pool, bool* versioned);

}  // namespace svnclient
