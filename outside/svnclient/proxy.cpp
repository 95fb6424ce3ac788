// proxy.cpp - HTTP proxy settings of a session, kept in its in-memory configuration only.
#include "proxy.h"

#include <windows.h>

#include <svn_error_codes.h>

#include <new>

#include "live_objects.h"
#include "operation.h"

namespace svnclient {

namespace {

// Gives callers Proxy objects that hold a session handle and no session. Each call goes through
// RunOperation, which looks the handle up again and takes the session's lock, so a Proxy that
// outlives its session gets a failure. NewProxy enters the object in a table of live objects, and
// DeleteProxy frees it only if that table still held it.
LiveObjects<ISvnProxy>& Proxies() {
  static auto* proxies = new LiveObjects<ISvnProxy>;
  return *proxies;
}

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::u16string ProxyHost(std::u16string_view url) {
  std::u16string_view host = Trim(url);
  if (size_t scheme = host.find(u"://"); scheme != std::u16string_view::npos) host.remove_prefix(scheme + 3);
  // Without a slash, find gives npos and the whole text stays. "host:3128/x" becomes "host:3128"
  // here and "host" after the cut at the colon.
  host = host.substr(0, host.find(u'/'));
  // A bracketed IPv6 host contains colons, so it is cut after its bracket: "[::1]:3128" gives
  // "[::1]". If the bracket is never closed, npos + 1 wraps to 0 and the host comes out empty,
  // which Set rejects.
  if (!host.empty() && host.front() == u'[') return std::u16string(host.substr(0, host.find(u']') + 1));
  return std::u16string(host.substr(0, host.find(u':')));
}

uint8_t Proxy::Disable() {
  return RunOperation(m_session, [](Session& session, apr_pool_t*) -> svn_error_t* {
           session.ClearProxy();
           return SVN_NO_ERROR;
         }) == 0;
}

uint8_t Proxy::IsEnabled() {
  bool enabled = false;
  // The returned number is dropped: with an unknown handle the body does not run, and the answer
  // stays false.
  RunOperation(m_session, [&](Session& session, apr_pool_t*) -> svn_error_t* {
    enabled = session.HasProxy();
    return SVN_NO_ERROR;
  });
  return enabled;
}

int32_t Proxy::Port() {
  int32_t port = 0;
  RunOperation(m_session, [&](Session& session, apr_pool_t*) -> svn_error_t* {
    port = session.ProxyPort();
    return SVN_NO_ERROR;
  });
  return port;
}

uint8_t Proxy::Set(const char16_t* url, int32_t port, const char16_t* user, const char16_t* password,
                   int32_t timeout) {
  return RunOperation(m_session, [&](Session& session, apr_pool_t*) -> svn_error_t* {
           // All checks come before SetProxy, so a rejected call leaves the earlier settings
           // untouched. A time-out of 0 is accepted and removes the option.
           std::u16string host = ProxyHost(text::View(url));
           if (host.empty()) return svn_error_create(SVN_ERR_INCORRECT_PARAMS, nullptr, "The proxy has no host");
           if (port < 1 || port > 65535)
             return svn_error_createf(SVN_ERR_INCORRECT_PARAMS, nullptr, "Invalid proxy port %d", port);
           if (timeout < 0)
             return svn_error_createf(SVN_ERR_INCORRECT_PARAMS, nullptr, "Invalid time-out %d", timeout);
           session.SetProxy(text::ToUtf8(host).c_str(), port, text::ToUtf8(text::View(user)).c_str(),
                            text::ToUtf8(text::View(password)).c_str(), timeout);
           return SVN_NO_ERROR;
         }) == 0;
}

Proxy* NewProxy(SvnSessionHandle session) {
  if (!FindSession(session)) return nullptr;
  auto* proxy = new (std::nothrow) Proxy(session);
  if (proxy) Proxies().Add(proxy);
  return proxy;
}

void DeleteProxy(ISvnProxy* proxy) {
  // The downcast holds because NewProxy puts nothing but Proxy objects into the table.
  if (proxy && Proxies().Remove(proxy)) delete static_cast<Proxy*>(proxy);
}

}  // namespace svnclient
