// credentials.cpp - in-memory credentials and the providers that hand them to libsvn.
#include "credentials.h"

#include <apr_strings.h>
#include <apr_user.h>
#include <svn_error.h>
#include <svn_types.h>

#include <algorithm>
#include <cstring>

namespace svnclient {

namespace {

// child is parent itself or lies below it, by whole path components.
bool IsAtOrBelow(std::string_view parent, std::string_view child) {
  // substr stops at the end of child, so a child shorter than parent simply compares unequal.
  if (child.substr(0, parent.size()) != parent) return false;
  // The size test comes first so that the index stays in range. With parent "/wc/app", "/wc/app2"
  // has '2' at index 7 and is refused, while "/wc/app/x" has '/' there and matches. A parent that
  // ends in '/', such as a root, already ends on a component boundary.
  return child.size() == parent.size() || parent.ends_with('/') || child[parent.size()] == '/';
}

// Picks the matching entry with the longest key: for "/a/b/c", "/a/b" wins over "/a". Returns null
// when nothing matches. The result points into entries, so it is good only until that container
// changes.
template <class Entries, class Key>
auto ClosestAbove(const Entries& entries, std::string_view path, Key key) -> decltype(&entries.front()) {
  decltype(&entries.front()) best = nullptr;
  for (auto& entry : entries)
    if (IsAtOrBelow(key(entry), path) && (!best || key(entry).size() > key(*best).size())) best = &entry;
  return best;
}

void WipeCredential(Credential& credential) {
  Wipe(credential.user);
  Wipe(credential.password);
}

// Carries the store through libsvn's untyped provider_baton pointer. It does not own the store.
struct ProviderBaton {
  CredentialStore* store;
};

// The simple provider offers the call's credentials once; a refused password is not retried.
svn_error_t* SimpleFirst(void** credentials, void** iterBaton, void* providerBaton, apr_hash_t*, const char*,
                         apr_pool_t* pool) {
  *iterBaton = nullptr;
  *credentials = nullptr;
  // The store is read when libsvn asks, not when the provider is built, so SetOffered has to come
  // before the call that needs the credentials.
  auto& offered = static_cast<ProviderBaton*>(providerBaton)->store->Offered();
  // Null credentials without an error mean "nothing to offer". An empty user name counts as that;
  // an empty password does not.
  if (!offered || offered->user.empty()) return SVN_NO_ERROR;
  auto* simple = static_cast<svn_auth_cred_simple_t*>(apr_pcalloc(pool, sizeof(svn_auth_cred_simple_t)));
  // Copied into the pool because the store may wipe its own strings while libsvn still holds these
  // pointers.
  simple->username = apr_pstrdup(pool, offered->user.c_str());
  simple->password = apr_pstrdup(pool, offered->password.c_str());
  simple->may_save = FALSE;
  *credentials = simple;
  return SVN_NO_ERROR;
}

// The user name for servers that only need one (local repositories): the call's user, else the login name.
svn_error_t* UsernameFirst(void** credentials, void** iterBaton, void* providerBaton, apr_hash_t*, const char*,
                           apr_pool_t* pool) {
  *iterBaton = nullptr;
  *credentials = nullptr;
  auto& offered = static_cast<ProviderBaton*>(providerBaton)->store->Offered();
  const char* name = nullptr;
  if (offered && !offered->user.empty()) {
    name = apr_pstrdup(pool, offered->user.c_str());
  } else {
    apr_uid_t uid;
    apr_gid_t gid;
    char* login = nullptr;
    // If either lookup fails, name stays null and the provider offers nothing instead of failing
    // the operation.
    if (apr_uid_current(&uid, &gid, pool) == APR_SUCCESS && apr_uid_name_get(&login, uid, pool) == APR_SUCCESS)
      name = login;
  }
  if (!name) return SVN_NO_ERROR;
  auto* user = static_cast<svn_auth_cred_username_t*>(apr_pcalloc(pool, sizeof(svn_auth_cred_username_t)));
  user->username = name;
  user->may_save = FALSE;
  *credentials = user;
  return SVN_NO_ERROR;
}

// Reports "not saved" as a normal outcome, so libsvn does not treat it as an error.
svn_error_t* NeverSave(svn_boolean_t* saved, void*, void*, apr_hash_t*, const char*, apr_pool_t*) {
  *saved = FALSE;
  return SVN_NO_ERROR;
}

// Both First functions share one signature, so SimpleFirst's type serves for either. The objects
// live in pool, as libsvn keeps pointers to them.
svn_auth_provider_object_t* MakeProvider(const char* kind, decltype(&SimpleFirst) first, ProviderBaton* baton,
                                         apr_pool_t* pool) {
  auto* vtable = static_cast<svn_auth_provider_t*>(apr_pcalloc(pool, sizeof(svn_auth_provider_t)));
  vtable->cred_kind = kind;
  vtable->first_credentials = first;
  // With no next_credentials there is no second round, for user names as well as for passwords.
  vtable->next_credentials = nullptr;
  vtable->save_credentials = NeverSave;
  auto* object = static_cast<svn_auth_provider_object_t*>(apr_pcalloc(pool, sizeof(svn_auth_provider_object_t)));
  object->vtable = vtable;
  object->provider_baton = baton;
  return object;
}

}  // namespace

void Wipe(std::string& secret) {
  // volatile writes, so the compiler cannot drop them as dead stores
  volatile char* p = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  // Must follow the loop: clearing first would set size() to 0 and leave the characters untouched.
  secret.clear();
}

// The strings' own destructors free their memory without overwriting it, so the wiping has to be
// done here.
CredentialStore::~CredentialStore() {
  for (auto& entry : m_urls) WipeCredential(entry.credential);
  for (auto& binding : m_folders) WipeCredential(binding.credential);
  if (m_offered) WipeCredential(*m_offered);
}

// Forgetting first keeps one entry per URL. With duplicates, ClosestAbove would go on returning
// the older one, since it replaces its choice only for a longer key.
void CredentialStore::Remember(const std::string& url, Credential credential) {
  Forget(url);
  m_urls.push_back({url, std::move(credential)});
}

// Only an exact match is removed. An entry for a URL above stays, so ForUrl may still find
// credentials for this one.
void CredentialStore::Forget(const std::string& url) {
  auto it = std::find_if(m_urls.begin(), m_urls.end(), [&](const UrlEntry& e) { return e.url == url; });
  if (it == m_urls.end()) return;
  WipeCredential(it->credential);
  m_urls.erase(it);
}

// The credentials are kept twice, by URL and with the folder. Binding a second folder to the same
// URL replaces the URL's entry, but the first folder's binding keeps its own credentials.
void CredentialStore::Bind(FolderBinding binding) {
  Remember(binding.url, binding.credential);
  auto it = std::find_if(m_folders.begin(), m_folders.end(),
                         [&](const FolderBinding& b) { return b.folder == binding.folder; });
  if (it != m_folders.end()) {
    // Wiped before the assignment, which may release the old text without overwriting it.
    WipeCredential(it->credential);
    *it = std::move(binding);
  } else {
    m_folders.push_back(std::move(binding));
  }
}

// The pointer leads into m_urls and must not be kept across Remember, Forget or Bind.
const Credential* CredentialStore::ForUrl(std::string_view url) const {
  auto* entry = ClosestAbove(m_urls, url, [](const UrlEntry& e) -> std::string_view { return e.url; });
  return entry ? &entry->credential : nullptr;
}

const FolderBinding* CredentialStore::BindingOf(std::string_view localPath) const {
  return ClosestAbove(m_folders, localPath, [](const FolderBinding& b) -> std::string_view { return b.folder; });
}

// Passing no value withdraws the current offer and wipes it.
void CredentialStore::SetOffered(std::optional<Credential> credential) {
  if (m_offered) WipeCredential(*m_offered);
  m_offered = std::move(credential);
}

// The providers keep the address of store, so it must outlive the returned baton.
svn_auth_baton_t* OpenMemoryAuth(CredentialStore& store, const char* configFolder, apr_pool_t* pool) {
  auto* baton = static_cast<ProviderBaton*>(apr_pcalloc(pool, sizeof(ProviderBaton)));
  baton->store = &store;
  apr_array_header_t* providers = apr_array_make(pool, 3, sizeof(svn_auth_provider_object_t*));
  APR_ARRAY_PUSH(providers, svn_auth_provider_object_t*) =
      MakeProvider(SVN_AUTH_CRED_SIMPLE, SimpleFirst, baton, pool);
  APR_ARRAY_PUSH(providers, svn_auth_provider_object_t*) =
      MakeProvider(SVN_AUTH_CRED_USERNAME, UsernameFirst, baton, pool);
  // Server certificates the user accepted with other tools are trusted; nothing new is ever stored.
  svn_auth_provider_object_t* trust;
  svn_auth_get_ssl_server_trust_file_provider(&trust, pool);
  APR_ARRAY_PUSH(providers, svn_auth_provider_object_t*) = trust;

  svn_auth_baton_t* auth;
  svn_auth_open(&auth, providers, pool);
  svn_auth_set_parameter(auth, SVN_AUTH_PARAM_NON_INTERACTIVE, "");
  svn_auth_set_parameter(auth, SVN_AUTH_PARAM_NO_AUTH_CACHE, "");
  svn_auth_set_parameter(auth, SVN_AUTH_PARAM_DONT_STORE_PASSWORDS, "");
  // This is the folder in which the certificate trust provider looks for accepted certificates.
  // The path is copied because the baton keeps only the pointer.
  svn_auth_set_parameter(auth, SVN_AUTH_PARAM_CONFIG_DIR, apr_pstrdup(pool, configFolder));
  return auth;
}

}  // namespace svnclient
