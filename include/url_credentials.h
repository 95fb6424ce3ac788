// url_credentials.h - a repository URL with the user and password a person may type into it
// ("https://ann:secret@host/repo.git"), taken apart so that the password is never printed, shown or stored
// with the URL.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

struct UrlCredentials {
  std::u16string url;       // without "user:password@"
  std::u16string user;      // empty when the URL held no password
  std::u16string password;  // empty when the URL held none
};

namespace url_credentials_detail {

inline int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// "%40" and the like as the characters they stand for: a password holding "@" or ":" is typed so.
inline std::u16string Unescaped(std::u16string_view text) {
  std::u16string plain;
  plain.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    const int high = at + 2 < text.size() && text[at] == u'%' ? HexValue(text[at + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[at + 2]) : -1;
    if (low < 0) {
      plain += text[at];
      continue;
    }
    plain += static_cast<char16_t>(high * 16 + low);
    at += 2;
  }
  return plain;
}

}  // namespace url_credentials_detail

// The URL without the "user:password@" of its authority, and the user and password it held. A URL whose user
// part holds no password ("ssh://git@host/repo", "user@host:path") stays as it is: it holds no secret.
inline UrlCredentials SplitUrlCredentials(std::u16string_view url) {
  UrlCredentials parts{std::u16string(url), {}, {}};
  const size_t scheme = url.find(u"://");
  if (scheme == std::u16string_view::npos) return parts;
  const size_t start = scheme + 3;
  const size_t end = std::min(url.find_first_of(u"/?#", start), url.size());
  const size_t at = url.substr(0, end).rfind(u'@');
  if (at == std::u16string_view::npos || at < start) return parts;
  const std::u16string_view userInfo = url.substr(start, at - start);
  const size_t colon = userInfo.find(u':');
  if (colon == std::u16string_view::npos) return parts;
  parts.user = url_credentials_detail::Unescaped(userInfo.substr(0, colon));
  parts.password = url_credentials_detail::Unescaped(userInfo.substr(colon + 1));
  parts.url = std::u16string(url.substr(0, start)) + std::u16string(url.substr(at + 1));
  return parts;
}

// The URL as it may be printed, shown or stored.
inline std::u16string UrlWithoutPassword(std::u16string_view url) { return SplitUrlCredentials(url).url; }
