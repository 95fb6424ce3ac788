// session.cpp - starting libsvn, the session's configuration, and the table of session handles.
#include "session.h"

#include <apr_general.h>
#include <apr_strings.h>
#include <svn_config.h>
#include <svn_dso.h>
#include <svn_hash.h>
#include <svn_io.h>
#include <svn_path.h>
#include <svn_pools.h>

#include <cstdlib>
#include <unordered_map>

#include "svn_result.h"
#include "win/paths.h"
#include "utf8_locale.h"

namespace svnclient {

// Starts APR and libsvn, builds each Session around one libsvn client context, and keeps the table
// that maps handles to sessions. Create points the context's callbacks at the Session, so
// notifications, log messages and cancel checks reach its members while an operation runs. A call
// finds its session by handle, offers credentials where needed, and ends in Finish, which keeps
// the error text and frees the error. Proxy settings change only the configuration in memory.
bool StartLibraries() {
  // The static initializer runs once even if several threads arrive together, and its result is
  // kept, a failure included.
  static const bool started = [] {
    if (apr_initialize() != APR_SUCCESS) return false;
    // A broken assertion inside libsvn must come back as an error, not end the process.
    svn_error_set_malfunction_handler(svn_error_raise_on_malfunction);
    svn_error_t* err = svn_dso_initialize2();
    bool ok = err == SVN_NO_ERROR;
    svn_error_clear(err);
    return ok;
  }();
  return started;
}

namespace {

// Our own configuration folder beside the platform's data, so the user's own Subversion setup is left alone.
std::string ConfigFolder() { return platform::DataFolder() + "/svn"; }

void SetAll(apr_hash_t* config, const char* category, const char* section,
            std::initializer_list<std::pair<const char*, const char*>> options) {
  auto* cfg = static_cast<svn_config_t*>(svn_hash_gets(config, category));
  // A category missing from the configuration is skipped without an error.
  if (!cfg) return;
  for (auto& [name, value] : options) svn_config_set(cfg, section, name, value);
}

// Credentials are never stored: not in clear text, not in a key ring.
void DisableCredentialStores(apr_hash_t* config) {
  SetAll(config, SVN_CONFIG_CATEGORY_CONFIG, SVN_CONFIG_SECTION_AUTH,
         {{SVN_CONFIG_OPTION_STORE_PASSWORDS, "no"},
          {SVN_CONFIG_OPTION_STORE_AUTH_CREDS, "no"},
          {SVN_CONFIG_OPTION_PASSWORD_STORES, ""}});
  // The servers category has its own store options, which can override the general ones, so both
  // are switched off. The changes stay in memory; the files in the folder are not rewritten.
  SetAll(config, SVN_CONFIG_CATEGORY_SERVERS, SVN_CONFIG_SECTION_GLOBAL,
         {{SVN_CONFIG_OPTION_STORE_PASSWORDS, "no"},
          {SVN_CONFIG_OPTION_STORE_PLAINTEXT_PASSWORDS, "no"},
          {SVN_CONFIG_OPTION_STORE_AUTH_CREDS, "no"}});
}

struct SessionTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<Session>> sessions;
  // Numbers only go up, so an old handle finds nothing instead of a newer session. Starting at 1
  // keeps null from being a valid handle.
  uintptr_t next = 1;
};

SessionTable& Table() {
  // Allocated once and not destroyed, so the table is still there for code that runs while the
  // process exits.
  static auto* table = new SessionTable;
  return *table;
}

}  // namespace

// Sets out only when everything worked. If a step fails, the local pointer destroys the half-built
// session together with its pool.
svn_error_t* Session::Create(std::shared_ptr<Session>& out) {
  std::shared_ptr<Session> session(new Session);
  // A pool without a parent, so its life is tied to this Session alone.
  session->m_pool = svn_pool_create(nullptr);
  apr_pool_t* pool = session->m_pool;

  // ConfigFolder returns a temporary string; the copy in the pool lasts as long as the session.
  const char* folder = apr_pstrdup(pool, ConfigFolder().c_str());
  SVN_ERR(svn_io_make_dir_recursively(folder, pool));
  SVN_ERR(svn_config_ensure(folder, pool));
  apr_hash_t* config;
  SVN_ERR(svn_config_get_config(&config, folder, pool));
  // Comes before the context is created, so no operation runs with the stores switched on.
  DisableCredentialStores(config);

  SVN_ERR(svn_client_create_context2(&session->m_context, config, pool));
  svn_client_ctx_t* ctx = session->m_context;
  ctx->auth_baton = OpenMemoryAuth(session->m_credentials, folder, pool);
  ctx->notify_func2 = Notifier::Receive;
  // The batons are plain pointers into the Session. They stay valid because the context lives in
  // the pool that the Session's destructor destroys.
  ctx->notify_baton2 = &session->m_notifier;
  ctx->log_msg_func3 = LogMessage;
  ctx->log_msg_baton3 = session.get();
  ctx->cancel_func = CheckCancel;
  ctx->cancel_baton = session.get();
  // Conflicts are left in the working copy for the user to resolve.
  ctx->conflict_func2 = nullptr;
  out = std::move(session);
  return SVN_NO_ERROR;
}

Session::~Session() {
  // Runs before the members are destroyed, so whatever the pool cleans up can still reach the
  // notifier and the credentials.
  if (m_pool) svn_pool_destroy(m_pool);
}

// Keeps one check per thread, so a function set for one thread does not stop work on another; null
// removes it. The separate mutex matters because RunOperation holds the session's lock for the
// whole call, and setting a check would otherwise wait for that call to end.
void Session::SetCancel(std::thread::id thread, SvnCancelFunc func, void* context) {
  std::lock_guard lock(m_cancelMutex);
  if (func)
    m_cancelChecks[thread] = CancelCheck{func, context};
  else
    m_cancelChecks.erase(thread);
}

svn_error_t* Session::CheckCancel(void* baton) {
  auto* session = static_cast<Session*>(baton);
  // Stopping a commit past this point would leave the repository ahead of the working copy.
  if (session->m_notifier.Finalizing() || session->m_holdStops) return SVN_NO_ERROR;
  // The check is copied under the lock and called after it is released, so the caller's function
  // may itself call SetCancel without a deadlock.
  CancelCheck check{nullptr, nullptr};
  {
    std::lock_guard lock(session->m_cancelMutex);
    auto found = session->m_cancelChecks.find(std::this_thread::get_id());
    if (found != session->m_cancelChecks.end()) check = found->second;
  }
  // Any value but zero stops the operation; libsvn then unwinds with SVN_ERR_CANCELLED.
  if (check.func && check.func(check.context) != 0)
    return svn_error_create(SVN_ERR_CANCELLED, nullptr, "The operation was stopped");
  return SVN_NO_ERROR;
}

// libsvn calls this when a commit needs its message. A null message would make it abandon the
// commit, so an empty comment is passed as an empty text.
svn_error_t* Session::LogMessage(const char** message, const char** tmpFile, const apr_array_header_t*,
                                 void* baton, apr_pool_t* pool) {
  *message = apr_pstrdup(pool, static_cast<Session*>(baton)->m_comment.c_str());
  *tmpFile = nullptr;
  return SVN_NO_ERROR;
}

void Session::OfferCredentialsFor(const char* target, apr_pool_t* pool) {
  // Starts empty and is handed to SetOffered on each path below, so credentials for an earlier
  // target do not stay on offer.
  std::optional<Credential> offered;
  if (svn_path_is_url(target)) {
    if (auto* credential = m_credentials.ForUrl(target)) offered = *credential;
  } else if (auto* binding = m_credentials.BindingOf(target)) {
    // A binding covers paths whose folder libsvn may not know yet; only without one is the working
    // copy asked for its URL.
    offered = binding->credential;
  } else {
    const char* url = nullptr;
    svn_error_t* err = svn_client_url_from_path2(&url, target, m_context, pool, pool);
    if (err) {
      svn_error_clear(err);  // not in a working copy: the call itself will say so
    } else if (url) {
      if (auto* credential = m_credentials.ForUrl(url)) offered = *credential;
    }
  }
  m_credentials.SetOffered(std::move(offered));
  // libsvn caches what a provider gave; the next call may need other credentials.
  svn_error_clear(svn_auth_forget_credentials(m_context->auth_baton, nullptr, nullptr, pool));
}

svn_config_t* Session::Servers() const {
  return static_cast<svn_config_t*>(svn_hash_gets(m_context->config, SVN_CONFIG_CATEGORY_SERVERS));
}

// Every option is written on each call, and a null value removes it, so nothing is left over from
// an earlier proxy.
void Session::SetProxy(const char* host, int32_t port, const char* user, const char* password, int32_t timeout) {
  svn_config_t* servers = Servers();
  if (!servers) return;
  const char* global = SVN_CONFIG_SECTION_GLOBAL;
  svn_config_set(servers, global, SVN_CONFIG_OPTION_HTTP_PROXY_HOST, host);
  svn_config_set(servers, global, SVN_CONFIG_OPTION_HTTP_PROXY_PORT, std::to_string(port).c_str());
  svn_config_set(servers, global, SVN_CONFIG_OPTION_HTTP_PROXY_USERNAME, user && *user ? user : nullptr);
  svn_config_set(servers, global, SVN_CONFIG_OPTION_HTTP_PROXY_PASSWORD, password && *password ? password : nullptr);
  // A time-out of 30 is stored as "30"; 0 removes the option and leaves libsvn its default.
  svn_config_set(servers, global, SVN_CONFIG_OPTION_HTTP_TIMEOUT,
                 timeout > 0 ? std::to_string(timeout).c_str() : nullptr);
}

void Session::ClearProxy() {
  svn_config_t* servers = Servers();
  if (!servers) return;
  // The time-out goes as well, because SetProxy sets it along with the proxy.
  for (const char* option : {SVN_CONFIG_OPTION_HTTP_PROXY_HOST, SVN_CONFIG_OPTION_HTTP_PROXY_PORT,
                             SVN_CONFIG_OPTION_HTTP_PROXY_USERNAME, SVN_CONFIG_OPTION_HTTP_PROXY_PASSWORD,
                             SVN_CONFIG_OPTION_HTTP_TIMEOUT})
    svn_config_set(servers, SVN_CONFIG_SECTION_GLOBAL, option, nullptr);
}

// The host alone decides. One read from the configuration folder counts just like one from
// SetProxy.
bool Session::HasProxy() const {
  const char* host = nullptr;
  if (svn_config_t* servers = Servers())
    svn_config_get(servers, &host, SVN_CONFIG_SECTION_GLOBAL, SVN_CONFIG_OPTION_HTTP_PROXY_HOST, nullptr);
  return host && *host;
}

int32_t Session::ProxyPort() const {
  const char* port = nullptr;
  if (svn_config_t* servers = Servers(); servers && HasProxy())
    svn_config_get(servers, &port, SVN_CONFIG_SECTION_GLOBAL, SVN_CONFIG_OPTION_HTTP_PROXY_PORT, nullptr);
  // Gives 0 without a host or a port, and atoi also gives 0 for text that is not a number.
  return port ? static_cast<int32_t>(std::atoi(port)) : 0;
}

int32_t Session::Finish(svn_error_t* err) {
  // Number and text must be taken before the error is cleared, which frees them. A success empties
  // the text of the previous failure.
  int32_t number = ErrorNumber(err);
  m_lastErrorText = err ? ErrorText(err) : std::u16string();
  svn_error_clear(err);
  return number;
}

SvnSessionHandle RegisterSession(std::shared_ptr<Session> session) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  uintptr_t id = table.next++;
  table.sessions.emplace(id, std::move(session));
  // The handle is the number in pointer form and points at nothing; it may only be looked up,
  // never dereferenced.
  return reinterpret_cast<SvnSessionHandle>(id);
}

// The returned pointer shares ownership, so a session removed during a call lives until that call
// ends. The table's lock is released on return and does not cover the operation.
std::shared_ptr<Session> FindSession(SvnSessionHandle handle) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.sessions.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.sessions.end() ? nullptr : it->second;
}

std::shared_ptr<Session> RemoveSession(SvnSessionHandle handle) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.sessions.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.sessions.end()) return nullptr;
  // Moved out rather than destroyed here, so the session's teardown does not happen under the
  // table's lock.
  auto session = std::move(it->second);
  table.sessions.erase(it);
  return session;
}

}  // namespace svnclient
