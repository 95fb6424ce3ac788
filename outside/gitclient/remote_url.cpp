// remote_url.cpp - checking and translating repository URLs before anything goes on the network.
#include "remote_url.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "errors.h"
#include "gitclient.h"
#include "host_paths.h"

namespace gitclient {

namespace {

bool IsDrivePath(std::string_view text) {
  return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
         (text[2] == '\\' || text[2] == '/');
}

// Gives -1 for anything but a hex digit, which PercentDecoded uses to tell a real escape from a
// plain '%'.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    int high = 0, low = 0;
    // Both digits must lie inside the text, so a '%' too near the end, or one before non-hex
    // characters, is kept as it stands. "%20" gives 2 * 16 + 0 = 32, a space.
    if (text[i] == '%' && i + 2 < text.size() && (high = HexValue(text[i + 1])) >= 0 &&
        (low = HexValue(text[i + 2])) >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

int Invalid(std::string_view url, const char* why) {
  return Fail(GITCLIENT_EINVALIDURL, "'" + std::string(url) + "' is not a valid URL: " + why);
}

int LocalRepository(std::string_view url, const std::string& windowsPath, std::string& out) {
  if (HostPathOf(windowsPath.c_str(), out) < 0) return Invalid(url, "the path has no place on this machine");
  return 0;
}

// The host of "scheme://[user[:password]@]host[:port]/path", or of "[user@]host:path".
bool HasHost(std::string_view authority) {
  // The last '@' ends the user part, so a password that itself holds '@' is still skipped whole.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return !authority.empty() && std::none_of(authority.begin(), authority.end(), [](char c) { return c == ' '; });
}

int FileUrl(std::string_view url, std::string_view rest, std::string& out) {
  std::string path = PercentDecoded(rest);
  if (path.size() > 1 && path[0] == '/' && IsDrivePath(std::string_view(path).substr(1)))
    return LocalRepository(url, path.substr(1), out);
  if (IsDrivePath(path)) return LocalRepository(url, path, out);
  if (!path.empty() && path[0] == '/') {
    out = path;  // a host path already
    return 0;
  }
  return Invalid(url, "a file URL must name a local folder");
}

}  // namespace

int ResolveUrl(const char* url, std::string& out) {
  out.clear();
  if (!url || !*url) return Fail(GITCLIENT_EINVALIDURL, "no URL given");
  std::string_view text(url);
  // The unsigned parameter keeps UTF-8 bytes from 0x80 up from turning negative and being taken
  // for control characters.
  if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
    return Invalid(text, "it holds control characters");
  if (IsDrivePath(text)) return LocalRepository(text, url, out);
  if (text[0] == '/') {
    out = url;
    return 0;
  }
  if (auto schemeEnd = text.find("://"); schemeEnd != std::string_view::npos) {
    std::string scheme(text.substr(0, schemeEnd));
    // Lower case serves the comparison only; out gets the URL as the caller spelled it.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string_view rest = text.substr(schemeEnd + 3);
    if (scheme == "file") return FileUrl(text, rest, out);
    static const char* const kNetworkSchemes[] = {"http", "https", "ssh", "git", "git+ssh", "ssh+git"};
    if (std::find(std::begin(kNetworkSchemes), std::end(kNetworkSchemes), scheme) == std::end(kNetworkSchemes))
      return Invalid(text, "no transport for that scheme");
    if (!HasHost(rest.substr(0, rest.find('/')))) return Invalid(text, "it names no host");
    out = url;
    return 0;
  }
  // "user@host:path", the short form of ssh; a single letter before the colon is a drive, not a host.
  auto colon = text.find(':');
  auto slash = text.find('/');
  // A slash before the colon means a path such as "dir/a:b", and "host:" with nothing after it
  // names no repository.
  if (colon != std::string_view::npos && colon > 1 && (slash == std::string_view::npos || colon < slash) &&
      colon + 1 < text.size() && HasHost(text.substr(0, colon))) {
    out = url;
    return 0;
  }
  return Invalid(text, "neither a URL nor the path of a repository");
}

std::string WithoutPassword(const std::string& url) {
  auto schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return url;
  size_t start = schemeEnd + 3;
  // Only the part before the first '/' is searched, so an '@' in the path is not taken for the end
  // of a user. Without a slash, find gives npos and min falls back to the length.
  size_t end = std::min(url.find('/', start), url.size());
  size_t at = url.rfind('@', end);
  if (at == std::string::npos || at < start) return url;
  size_t colon = url.find(':', start);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon) + url.substr(at);
}

}  // namespace gitclient
