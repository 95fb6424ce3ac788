// remote_url.h - the URLs callers give, in the form libgit2 takes.
#pragma once

#include <string>

namespace gitclient {

// A local repository (a Windows path, or a "file://" URL of one) becomes its host path; network URLs (http,
// https, ssh, git, and "user@host:path") stay as they are. GITCLIENT_EINVALIDURL for anything else.
int ResolveUrl(const char* url, std::string& out);
// The URL without a password its user part may hold: the form that may be written to disk.
std::string WithoutPassword(const std::string& url);

}  // namespace gitclient
