// network.cpp - credentials, proxy and progress for the operations that reach a server.
#include "network.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "errors.h"

namespace gitclient {

namespace {

// Gives server operations their credentials, proxy and progress callbacks, and turns libgit2's
// result into the library's codes. A NetworkSession is built for a URL, copies the process-wide
// proxy settings under the mutex, and hands libgit2 static callbacks whose payload is the session
// itself. The callbacks leave notes in the session (credentials refused, stopped by the caller,
// reference rejected), which Finish and Rejection give out once libgit2 returns. The session must
// therefore outlive the operation.
struct ProxySettings {
  std::string url;
  Credentials credentials;
};

std::mutex g_proxyMutex;
// Unset until the caller gives settings: libgit2 then follows the Git configuration and the environment.
std::optional<ProxySettings> g_proxy;

}  // namespace

std::string ProxyUrl(const std::string& url, const std::string& port) {
  if (url.empty()) return {};
  std::string full = url.find("://") == std::string::npos ? "http://" + url : url;
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  // A port the URL already names wins.
  size_t hostStart = full.find("://") + 3;
  // Without a path, find gives npos and the host ends with the text; with one, the port goes in
  // before the slash.
  size_t hostEnd = std::min(full.find('/', hostStart), full.size());
  std::string_view host(full.data() + hostStart, hostEnd - hostStart);
  // A colon between user name and password must not count as the start of a port.
  if (auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  auto bracket = host.rfind(']');  // an IPv6 address holds colons of its own
  bool hasPort = host.find(':', bracket == std::string_view::npos ? 0 : bracket) != std::string_view::npos;
  if (!hasPort && !port.empty() && port != "0") full.insert(hostEnd, ":" + port);
  return full;
}

void SetProxy(const std::string& url, const std::string& port, const std::string& user,
              const std::string& password) {
  std::lock_guard lock(g_proxyMutex);
  g_proxy = ProxySettings{ProxyUrl(url, port), {user, password}};
}

NetworkSession::NetworkSession(Credentials server, const std::string& url) : m_server(std::move(server)) {
  m_callbacks.credentials = OnCredentials;
  m_callbacks.push_update_reference = OnPushUpdate;
  m_callbacks.payload = this;
  bool local = url.empty() || url[0] == '/' || url.rfind("file://", 0) == 0;
  std::lock_guard lock(g_proxyMutex);
  if (local) {
    m_proxy.type = GIT_PROXY_NONE;
  } else if (!g_proxy) {
    m_proxy.type = GIT_PROXY_AUTO;
  } else if (g_proxy->url.empty()) {
    m_proxy.type = GIT_PROXY_NONE;
  } else {
    m_proxyUrl = g_proxy->url;
    // Own copies, because m_proxy.url points into m_proxyUrl and a later SetProxy may replace the
    // shared settings during the operation.
    m_proxyCredentials = g_proxy->credentials;
    m_proxy.type = GIT_PROXY_SPECIFIED;
    m_proxy.url = m_proxyUrl.c_str();
    m_proxy.credentials = OnProxyCredentials;
    m_proxy.payload = this;
  }
}

void NetworkSession::ReportTransfer(GitTransferCallback callback, void* context) {
  m_transfer = callback;
  m_transferContext = context;
  // Report calls m_transfer unchecked, so without a callback libgit2 must get none either. Set
  // this before Callbacks() is copied into an operation's options, or the copy lacks it.
  m_callbacks.transfer_progress = callback ? OnFetchProgress : nullptr;
  m_callbacks.push_transfer_progress = callback ? OnPushProgress : nullptr;
}

int NetworkSession::Finish(int error) {
  if (error >= 0) return 0;
  // The caller's stop comes first: libgit2 returns only the code Report gave it, which says
  // nothing useful to the caller.
  if (m_cancelled) return Fail(GITCLIENT_ECANCELLED, "stopped by the caller");
  // libgit2 sets no text of its own when a credential callback refuses: whatever it holds then is left
  // from an earlier, unrelated lookup.
  if (m_refused) return Fail(GITCLIENT_EAUTH, "the server refused the user name or password");
  // No credentials were refused here, as when Offer had no user name to give, so libgit2's own
  // text belongs to this failure.
  if (error == GIT_EAUTH) {
    const git_error* last = git_error_last();
    return Fail(GITCLIENT_EAUTH, std::string("the server asks for a user name and password") +
                                     (last && last->message ? std::string(": ") + last->message : ""));
  }
  return FailFromGit(error);
}

int NetworkSession::Offer(git_credential** out, const Credentials& credentials, int& attempts,
                          unsigned int allowed) {
  // One try only: offering the same refused credentials again would only loop.
  if (!(allowed & GIT_CREDENTIAL_USERPASS_PLAINTEXT) || credentials.user.empty()) return GIT_PASSTHROUGH;
  // The first request finds 0 and gets the credentials; a second finds 1, which means the server
  // did not accept them. Server and proxy count separately, so each gets its one try.
  if (attempts++ > 0) {
    m_refused = true;
    return GIT_EAUTH;
  }
  return git_credential_userpass_plaintext_new(out, credentials.user.c_str(), credentials.password.c_str());
}

int NetworkSession::OnCredentials(git_credential** out, const char*, const char*, unsigned int allowed,
                                  void* payload) {
  auto* self = static_cast<NetworkSession*>(payload);
  return self->Offer(out, self->m_server, self->m_serverAttempts, allowed);
}

int NetworkSession::OnProxyCredentials(git_credential** out, const char*, const char*, unsigned int allowed,
                                       void* payload) {
  auto* self = static_cast<NetworkSession*>(payload);
  return self->Offer(out, self->m_proxyCredentials, self->m_proxyAttempts, allowed);
}

int NetworkSession::Report(unsigned int current, unsigned int total) {
  if (m_transfer(static_cast<int>(current), static_cast<int>(total), m_transferContext) == 0) return 0;
  m_cancelled = true;
  return GIT_EUSER;
}

int NetworkSession::OnFetchProgress(const git_indexer_progress* stats, void* payload) {
  return static_cast<NetworkSession*>(payload)->Report(stats->received_objects, stats->total_objects);
}

int NetworkSession::OnPushProgress(unsigned int current, unsigned int total, size_t, void* payload) {
  return static_cast<NetworkSession*>(payload)->Report(current, total);
}

int NetworkSession::OnPushUpdate(const char* reference, const char* status, void* payload) {
  auto* self = static_cast<NetworkSession*>(payload);
  // Only the first refusal is kept. Finish does not look at it, so a push must check Rejection()
  // even after success.
  if (status && self->m_rejection.empty()) self->m_rejection = std::string(reference) + ": " + status;
  return 0;
}

}  // namespace gitclient
