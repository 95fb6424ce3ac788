// operation.h - the frame of every session call: the session's lock, a scratch pool, the translated result.
#pragma once

#include <apr_errno.h>
#include <svn_pools.h>

#include <new>

#include "session.h"
#include "utf8_locale.h"

namespace svnclient {

class ScratchPool {
 public:
  explicit ScratchPool(apr_pool_t* parent) : m_pool(svn_pool_create(parent)) {}
  ~ScratchPool() { svn_pool_destroy(m_pool); }
  ScratchPool(const ScratchPool&) = delete;
  ScratchPool& operator=(const ScratchPool&) = delete;
  apr_pool_t* Get() const { return m_pool; }

 private:
  apr_pool_t* m_pool;
};

// Runs body(session, pool) for the session behind handle and returns 0 or the Subversion error number, whose
// text the session keeps for GetLastErrorStr.
template <class Body>
int32_t RunOperation(SvnSessionHandle handle, Body&& body) {
  std::shared_ptr<Session> session = FindSession(handle);
  if (!session) return kSvnErrIncorrectParams;
  std::lock_guard lock(session->Mutex());
  Utf8Locale locale;
  ScratchPool pool(session->Pool());
  svn_error_t* err;
  try {
    err = body(*session, pool.Get());
  } catch (const std::bad_alloc&) {
    err = svn_error_create(APR_ENOMEM, nullptr, "Out of memory");
  }
  return session->Finish(err);
}

}  // namespace svnclient
