// server_info.cpp - which server a working copy belongs to, and the credentials kept for it.
#include <windows.h>

#include <svn_client.h>
#include <svn_error_codes.h>
#include <svn_path.h>

#include "local_paths.h"
#include "operations.h"

namespace svnclient {

namespace {

// Records and reports which server and credentials go with a folder, using the session's
// credential store. BindServer ties a folder to a URL, QueryServerInfo prefers such a binding to
// the working copy's own URL, and QueryAuthData looks up by URL alone. Both queries answer through
// Fill, which leaves user and password empty when there is no credential.
void Fill(ServerInfo& info, const std::string& url, const Credential* credential) {
  info.url = text::FromUtf8(url);
  info.user = credential ? text::FromUtf8(credential->user) : std::u16string();
  info.password = credential ? text::FromUtf8(credential->password) : std::u16string();
}

}  // namespace

svn_error_t* BindServer(Session& session, apr_pool_t* pool, const char16_t* folder, const char16_t* url,
                        const char16_t* user, const char16_t* password) {
  const char* local;
  const char* server;
  SVN_ERR(LocalPath(folder, pool, &local));
  SVN_ERR(Url(url, pool, &server));
  // Path and URL are stored in canonical form, the same form in which the queries look them up.
  session.Credentials().Bind({local, server, {text::ToUtf8(text::View(user)), text::ToUtf8(text::View(password))}});
  return SVN_NO_ERROR;
}

svn_error_t* QueryServerInfo(Session& session, apr_pool_t* pool, const char16_t* path, ServerInfo& info) {
  const char* local;
  SVN_ERR(LocalPath(path, pool, &local));
  if (auto* binding = session.Credentials().BindingOf(local)) {
    Fill(info, binding->url, &binding->credential);
    return SVN_NO_ERROR;
  }
  const char* url;
  SVN_ERR(svn_client_url_from_path2(&url, local, session.Context(), pool, pool));
  // libsvn can report a missing URL as null without an error; Fill needs a real text to build its
  // string from.
  if (!url) return svn_error_createf(SVN_ERR_ENTRY_MISSING_URL, nullptr, "'%s' has no URL", local);
  Fill(info, url, session.Credentials().ForUrl(url));
  return SVN_NO_ERROR;
}

svn_error_t* QueryAuthData(Session& session, apr_pool_t* pool, const char16_t* url, ServerInfo& info, bool* found) {
  const char* server;
  SVN_ERR(Url(url, pool, &server));
  const Credential* credential = session.Credentials().ForUrl(server);
  *found = credential != nullptr;
  // Runs even when nothing was found, so info still carries the canonical URL.
  Fill(info, server, credential);
  return SVN_NO_ERROR;
}

}  // namespace svnclient
