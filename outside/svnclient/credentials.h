// credentials.h - user names and passwords a session keeps in memory, and the libsvn providers that offer them.
#pragma once

#include <apr_pools.h>
#include <svn_auth.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svnclient {

struct Credential {
  std::string user;  // UTF-8, as libsvn takes them
  std::string password;
};

// A working-copy folder bound to its server.
struct FolderBinding {
  std::string folder;  // canonical host path
  std::string url;     // canonical URL
  Credential credential;
};

// Credentials by URL and folder bindings. Nothing here is ever written anywhere; passwords are wiped when
// they are replaced or the store goes.
class CredentialStore {
 public:
  CredentialStore() = default;
  CredentialStore(const CredentialStore&) = delete;
  CredentialStore& operator=(const CredentialStore&) = delete;
  ~CredentialStore();

  void Remember(const std::string& url, Credential credential);
  void Forget(const std::string& url);
  void Bind(FolderBinding binding);

  // The credentials kept for url or the closest URL above it.
  const Credential* ForUrl(std::string_view url) const;
  // The binding of localPath's folder or the closest folder above it.
  const FolderBinding* BindingOf(std::string_view localPath) const;

  // What the running call offers to servers that ask; no value means nothing is offered.
  void SetOffered(std::optional<Credential> credential);
  const std::optional<Credential>& Offered() const { return m_offered; }

 private:
  struct UrlEntry {
    std::string url;
    Credential credential;
  };
  std::vector<UrlEntry> m_urls;
  std::vector<FolderBinding> m_folders;
  std::optional<Credential> m_offered;
};

// An authentication baton whose providers answer from store, never prompt and never save.
svn_auth_baton_t* OpenMemoryAuth(CredentialStore& store, const char* configFolder, apr_pool_t* pool);

// Overwrites the text's characters before it is freed.
void Wipe(std::string& secret);

}  // namespace svnclient
