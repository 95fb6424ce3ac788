// network.h - what every operation that talks to a server shares: credentials, proxy, progress, outcome.
#pragma once

#include <git2.h>

#include <string>

#include "gitclient.h"

namespace gitclient {

struct Credentials {
  std::string user;
  std::string password;
};

// The proxy of every later network operation. An empty URL means a direct connection.
void SetProxy(const std::string& url, const std::string& port, const std::string& user,
              const std::string& password);
// "http://host:port" from what the proxy settings hold.
std::string ProxyUrl(const std::string& url, const std::string& port);

// Callbacks and proxy options for one operation; lives as long as the operation.
class NetworkSession {
 public:
  // The URL decides whether a proxy applies: never to a repository on this machine.
  NetworkSession(Credentials server, const std::string& url);
  NetworkSession(const NetworkSession&) = delete;
  NetworkSession& operator=(const NetworkSession&) = delete;

  // Reports objects received (fetch, clone) and sent (push).
  void ReportTransfer(GitTransferCallback callback, void* context);
  const git_remote_callbacks& Callbacks() const { return m_callbacks; }
  const git_proxy_options& Proxy() const { return m_proxy; }
  // What the server said about a reference it would not update, empty when it took every one.
  const std::string& Rejection() const { return m_rejection; }

  // The outcome as callers see it: refused credentials, a stop asked by the caller, or libgit2's failure.
  int Finish(int error);

 private:
  static int OnCredentials(git_credential** out, const char* url, const char* userFromUrl, unsigned int allowed,
                           void* payload);
  static int OnProxyCredentials(git_credential** out, const char* url, const char* userFromUrl,
                                unsigned int allowed, void* payload);
  static int OnFetchProgress(const git_indexer_progress* stats, void* payload);
  static int OnPushProgress(unsigned int current, unsigned int total, size_t bytes, void* payload);
  static int OnPushUpdate(const char* reference, const char* status, void* payload);
  int Offer(git_credential** out, const Credentials& credentials, int& attempts, unsigned int allowed);
  int Report(unsigned int current, unsigned int total);

  Credentials m_server;
  Credentials m_proxyCredentials;
  std::string m_proxyUrl;
  git_remote_callbacks m_callbacks = GIT_REMOTE_CALLBACKS_INIT;
  git_proxy_options m_proxy = GIT_PROXY_OPTIONS_INIT;
  GitTransferCallback m_transfer = nullptr;
  void* m_transferContext = nullptr;
  int m_serverAttempts = 0;
  int m_proxyAttempts = 0;
  bool m_refused = false;
  bool m_cancelled = false;
  std::string m_rejection;
};

}  // namespace gitclient
