// repository.cpp - questions and changes addressed to the repository itself.
#include <windows.h>

#include <svn_client.h>
#include <svn_dirent_uri.h>
#include <svn_error_codes.h>
#include <svn_path.h>

#include "local_paths.h"
#include "operations.h"

namespace svnclient {

namespace {

// Lists, searches and changes a repository through its URL. CheckRepository and FindFileWithSuffix
// also take a working-copy path and resolve it first, while MakeRepositoryFolder wants a URL.
// Credentials must be offered before the libsvn call, as that decides what authentication can hand
// out. Listings arrive entry by entry in a callback: IgnoreEntry drops them because only success
// counts, and MatchSuffix ends the listing early with an error that FindFileWithSuffix turns back
// into success.
svn_error_t* IgnoreEntry(void*, const char*, const svn_dirent_t*, const svn_lock_t*, const char*, const char*,
                         const char*, apr_pool_t*) {
  return SVN_NO_ERROR;
}

struct SuffixSearch {
  std::u16string suffix;
  bool found = false;
};

// path is the entry's path below the listed target, empty for the target itself, which absPath names.
svn_error_t* MatchSuffix(void* baton, const char* path, const svn_dirent_t* dirent, const svn_lock_t*,
                         const char* absPath, const char*, const char*, apr_pool_t*) {
  auto* search = static_cast<SuffixSearch*>(baton);
  if (!dirent || dirent->kind != svn_node_file) return SVN_NO_ERROR;
  std::string_view entry(path && *path ? path : absPath ? absPath : "");
  // "src/Main.txt" gives "Main.txt". Without a slash, npos + 1 wraps to 0 and the whole entry is
  // the name.
  std::u16string name = text::FromUtf8(entry.substr(entry.rfind('/') + 1));
  // The length test must come first, or the subtraction would wrap and substr would throw.
  // "Main.TXT" with suffix ".txt" is compared from position 8 - 4 = 4.
  if (name.size() >= search->suffix.size() &&
      text::EqualNoCase(std::u16string_view(name).substr(name.size() - search->suffix.size()), search->suffix)) {
    search->found = true;
    return svn_error_create(SVN_ERR_CEASE_INVOCATION, nullptr, nullptr);  // one is enough
  }
  return SVN_NO_ERROR;
}

// The repository URL of a URL or of a working-copy path.
svn_error_t* RepositoryUrl(Session& session, apr_pool_t* pool, const char16_t* urlOrPath, const char** url) {
  const char* target;
  SVN_ERR(UrlOrLocalPath(urlOrPath, pool, &target));
  if (svn_path_is_url(target)) {
    *url = target;
    return SVN_NO_ERROR;
  }
  return svn_client_url_from_path2(url, target, session.Context(), pool, pool);
}

}  // namespace

svn_error_t* CheckRepository(Session& session, apr_pool_t* pool, const char16_t* urlOrPath, const char16_t* user,
                             const char16_t* password) {
  const char* url;
  SVN_ERR(RepositoryUrl(session, pool, urlOrPath, &url));
  // Without a user, the credentials already kept for the URL are used, and a failed check does not
  // forget them.
  bool remembered = text::Length(user) > 0;
  if (remembered)
    session.Credentials().Remember(url, {text::ToUtf8(user), text::ToUtf8(text::View(password))});
  // Must follow Remember, since the offer is looked up by URL among the kept credentials.
  session.OfferCredentialsFor(url, pool);
  svn_opt_revision_t head = Head();
  // Depth empty asks for the target alone, which is enough to learn whether it exists and can be
  // read.
  svn_error_t* err = svn_client_list4(url, &head, &head, nullptr, svn_depth_empty, SVN_DIRENT_KIND, FALSE, FALSE,
                                      IgnoreEntry, nullptr, session.Context(), pool);
  // Credentials that did not get in are not kept.
  if (err && remembered) session.Credentials().Forget(url);
  return err;
}

svn_error_t* MakeRepositoryFolder(Session& session, apr_pool_t* pool, const char16_t* url,
                                  const char16_t* comment) {
  const char* target;
  SVN_ERR(Url(url, pool, &target));
  session.OfferCredentialsFor(target, pool);
  // Creating a folder by URL commits at once, and LogMessage reads this comment during the commit,
  // so it has to be set beforehand.
  session.SetComment(text::ToUtf8(text::View(comment)));
  apr_array_header_t* paths = apr_array_make(pool, 1, sizeof(const char*));
  APR_ARRAY_PUSH(paths, const char*) = target;
  // The first FALSE tells libsvn not to create missing parents; the parent folder must exist.
  return svn_client_mkdir4(paths, FALSE, nullptr, nullptr, nullptr, session.Context(), pool);
}

svn_error_t* FindFileWithSuffix(Session& session, apr_pool_t* pool, const char16_t* urlOrPath,
                                const char16_t* suffix, bool recursive, bool* found) {
  // A null suffix must stop here, because SuffixSearch builds a string from it.
  if (!suffix) return svn_error_create(SVN_ERR_INCORRECT_PARAMS, nullptr, "The file suffix is missing");
  const char* url;
  SVN_ERR(RepositoryUrl(session, pool, urlOrPath, &url));
  session.OfferCredentialsFor(url, pool);
  SuffixSearch search{suffix, false};
  svn_opt_revision_t head = Head();
  svn_error_t* err = svn_client_list4(url, &head, &head, nullptr, recursive ? svn_depth_infinity : svn_depth_immediates,
                                      SVN_DIRENT_KIND, FALSE, FALSE, MatchSuffix, &search, session.Context(), pool);
  // Only the callback's own stop signal becomes success; a real failure or a cancellation goes on
  // to the caller.
  if (err && err->apr_err == SVN_ERR_CEASE_INVOCATION) {
    svn_error_clear(err);
    err = SVN_NO_ERROR;
  }
  *found = search.found;
  return err;
}

}  // namespace svnclient
