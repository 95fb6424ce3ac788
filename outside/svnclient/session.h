// session.h - one caller's Subversion session: libsvn's client context, credentials, proxy and last error.
#pragma once

#include <apr_pools.h>
#include <svn_client.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "credentials.h"
#include "notify.h"
#include "svnclient.h"

namespace svnclient {

// Starts APR and libsvn once per process; false when they cannot run.
bool StartLibraries();

class Session {
 public:
  // Starts a session (after StartLibraries) whose configuration lives in our own folder and whose credentials stay in memory.
  static svn_error_t* Create(std::shared_ptr<Session>& out);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  apr_pool_t* Pool() const { return m_pool; }
  svn_client_ctx_t* Context() const { return m_context; }
  // Calls of one session run one at a time: a client context is not made for two threads.
  std::recursive_mutex& Mutex() { return m_mutex; }
  CredentialStore& Credentials() { return m_credentials; }
  Notifier& Notifications() { return m_notifier; }

  // Chooses the credentials offered to the server of target (a URL or a host path) for the running call.
  void OfferCredentialsFor(const char* target, apr_pool_t* pool);
  // The thread's cancel function for this session's calls; null removes it.
  void SetCancel(std::thread::id thread, SvnCancelFunc func, void* context);
  // While set, the session's calls are not stopped: what tidies up after a stopped call must run to its end.
  void HoldStops(bool hold) { m_holdStops = hold; }
  // The log message of the next commit.
  void SetComment(std::string comment) { m_comment = std::move(comment); }

  void SetProxy(const char* host, int32_t port, const char* user, const char* password, int32_t timeout);
  void ClearProxy();
  bool HasProxy() const;
  int32_t ProxyPort() const;

  // Stores err as the last error (freeing it) and returns its number; 0 clears the last error.
  int32_t Finish(svn_error_t* err);
  const std::u16string& LastErrorText() const { return m_lastErrorText; }

 private:
  Session() = default;
  svn_config_t* Servers() const;
  // libsvn's cancel check: the cancel function of the thread running the call.
  static svn_error_t* CheckCancel(void* baton);
  static svn_error_t* LogMessage(const char** message, const char** tmpFile, const apr_array_header_t* items,
                                 void* baton, apr_pool_t* pool);

  apr_pool_t* m_pool = nullptr;
  svn_client_ctx_t* m_context = nullptr;
  std::recursive_mutex m_mutex;
  CredentialStore m_credentials;
  Notifier m_notifier;
  std::string m_comment;
  std::u16string m_lastErrorText;
  struct CancelCheck {
    SvnCancelFunc func;
    void* context;
  };
  std::mutex m_cancelMutex;  // the checks are set from any thread, outside the session's calls
  std::unordered_map<std::thread::id, CancelCheck> m_cancelChecks;
  bool m_holdStops = false;  // set and read under the session's call lock
};

// Handles given to callers: a handle is never reused, so a stale one is refused instead of reaching freed memory.
SvnSessionHandle RegisterSession(std::shared_ptr<Session> session);
std::shared_ptr<Session> FindSession(SvnSessionHandle handle);
std::shared_ptr<Session> RemoveSession(SvnSessionHandle handle);

}  // namespace svnclient
