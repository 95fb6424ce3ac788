// server_info.cpp - the repository's server, its credentials and the commit signature, in its configuration.
#include "server_info.h"

#include "errors.h"
#include "git_ptr.h"
#include "operations.h"
#include "remote_url.h"
#include "sealed_text.h"

namespace gitclient {

namespace {

// Keeps the server's URL, user and password as one sealed value in the repository's configuration,
// and the commit signature as plain settings beside it. StoreServerInfo() joins the three fields
// with zero bytes before sealing, and LoadServerInfo() splits them at the same places, so the two
// must change together. Storing also points "origin" at the server, so that ordinary remote
// operations find it.
constexpr const char kServerKey[] = "gitclient.server";

// The repository's own configuration file, where settings of this repository are written.
int LocalConfig(Repository& repo, ConfigPtr& local) {
  ConfigPtr all;
  if (int error = git_repository_config(all.Out(), repo.git.Get()); error < 0) return FailFromGit(error);
  if (int error = git_config_open_level(local.Out(), all.Get(), GIT_CONFIG_LEVEL_LOCAL); error < 0)
    return FailFromGit(error);
  return 0;
}

int ReadString(git_config* config, const char* name, std::string& value) {
  GitBuffer buffer;
  if (int error = git_config_get_string_buf(&buffer.buf, config, name); error < 0) return FailFromGit(error);
  value.assign(buffer.buf.ptr, buffer.buf.size);
  return 0;
}

// Creates "origin" or changes its URL, whichever fits; a lookup error other than "not found"
// changes nothing and is passed on by the last line.
int PointOriginAt(Repository& repo, const std::string& url) {
  RemotePtr origin;
  int error = git_remote_lookup(origin.Out(), repo.git.Get(), "origin");
  if (error == GIT_ENOTFOUND) {
    git_error_clear();
    error = git_remote_create(origin.Out(), repo.git.Get(), "origin", url.c_str());
  } else if (error == 0) {
    error = git_remote_set_url(repo.git.Get(), "origin", url.c_str());
  }
  return error < 0 ? FailFromGit(error) : 0;
}

}  // namespace

int StoreServerInfo(Repository& repo, const char* url, const char* user, const char* password) {
  std::string resolved;
  if (int error = ResolveUrl(url, resolved); error < 0) return error;
  // The URL goes in as the caller gave it, not as resolved. A zero byte can separate the fields
  // because none of these C strings can contain one; a null user or password becomes an empty
  // field.
  std::string plain = std::string(url) + '\0' + (user ? user : "") + '\0' + (password ? password : "");
  std::string sealed;
  if (int error = Seal(plain, sealed); error < 0) return error;
  ConfigPtr local;
  if (int error = LocalConfig(repo, local); error < 0) return error;
  // The remote's URL is stored in clear, so the password is taken out of it. Sealing comes
  // earlier, so a key that cannot be loaded leaves "origin" as it was.
  if (int error = PointOriginAt(repo, WithoutPassword(resolved)); error < 0) return error;
  if (int error = git_config_set_string(local.Get(), kServerKey, sealed.c_str()); error < 0)
    return FailFromGit(error);
  return 0;
}

int LoadServerInfo(Repository& repo, std::string& url, std::string& user, std::string& password) {
  ConfigPtr local;
  if (int error = LocalConfig(repo, local); error < 0) return error;
  std::string sealed, plain;
  if (int error = ReadString(local.Get(), kServerKey, sealed); error < 0) {
    if (error == GIT_ENOTFOUND) return Fail(error, "no server information is stored for this repository");
    return error;
  }
  if (int error = Unseal(sealed, plain); error < 0) return error;
  size_t first = plain.find('\0');
  // For "u\0bob\0pw" first is 1 and second is 5, which makes the user the 3 characters from 2 and
  // the password the rest from 6.
  size_t second = first == std::string::npos ? first : plain.find('\0', first + 1);
  if (second == std::string::npos) return Fail(GIT_EINVALID, "the stored server information is damaged");
  url = plain.substr(0, first);
  user = plain.substr(first + 1, second - first - 1);
  password = plain.substr(second + 1);
  return 0;
}

Credentials StoredCredentials(Repository& repo) {
  std::string url;
  Credentials credentials;
  // A failure is not passed on: the caller goes on with an empty user and password, as PushBranch
  // does.
  if (LoadServerInfo(repo, url, credentials.user, credentials.password) < 0) return {};
  return credentials;
}

int SaveSignature(Repository& repo, const char* author, const char* email) {
  if (!author || !*author || !email || !*email)
    return Fail(GIT_EINVALID, "a signature needs an author and an e-mail address");
  ConfigPtr local;
  if (int error = LocalConfig(repo, local); error < 0) return error;
  if (int error = git_config_set_string(local.Get(), "user.name", author); error < 0) return FailFromGit(error);
  if (int error = git_config_set_string(local.Get(), "user.email", email); error < 0) return FailFromGit(error);
  return 0;
}

int LoadSignature(Repository& repo, std::string& author, std::string& email) {
  ConfigPtr snapshot;
  // Reads all configuration levels, not just the local one SaveSignature() writes, so a name from
  // the user's global settings serves when the repository has none. The snapshot keeps both reads
  // on one state.
  if (int error = git_repository_config_snapshot(snapshot.Out(), repo.git.Get()); error < 0)
    return FailFromGit(error);
  if (int error = ReadString(snapshot.Get(), "user.name", author); error < 0) return error;
  return ReadString(snapshot.Get(), "user.email", email);
}

}  // namespace gitclient
