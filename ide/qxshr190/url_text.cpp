// url_text.cpp - the text form of a URL.
//
// Inside every part "%", "&", "=" and "?" are written as %25, %26, %3D and %3F (and ":" as %3A in the
// service), so that any value reads back exactly. Only these escapes are decoded: a "%" that a caller
// typed into a URL of its own stays as it is.
#include "url_text.h"

#include <algorithm>

namespace shr {
namespace {

constexpr std::u16string_view kSchemeEnd = u"://";
constexpr std::u16string_view kService = u"service";
constexpr std::u16string_view kPath = u"path";

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

bool IsEscaped(char16_t c) { return c == u'%' || c == u'&' || c == u'=' || c == u'?' || c == u':'; }

std::u16string Escape(std::u16string_view text, bool inService) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (IsEscaped(c) && (c != u':' || inService)) {
      out += u'%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string Unescape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      auto c = static_cast<char16_t>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      if (IsEscaped(c)) {
        out += c;
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::optional<UrlParts> ParseUrl(std::u16string_view url) {
  size_t schemeEnd = url.find(kSchemeEnd);
  if (schemeEnd == std::u16string_view::npos || schemeEnd == 0) return std::nullopt;
  UrlParts parts;
  parts.emplace_back(kService, Unescape(url.substr(0, schemeEnd)));
  std::u16string_view rest = url.substr(schemeEnd + kSchemeEnd.size());
  size_t queryStart = rest.find(u'?');
  std::u16string_view path = rest.substr(0, queryStart);
  if (!path.empty()) parts.emplace_back(kPath, Unescape(path));
  if (queryStart == std::u16string_view::npos) return parts;
  std::u16string_view query = rest.substr(queryStart + 1);
  while (!query.empty()) {
    size_t end = query.find(u'&');
    std::u16string_view piece = query.substr(0, end);
    query = end == std::u16string_view::npos ? std::u16string_view() : query.substr(end + 1);
    size_t equals = piece.find(u'=');
    std::u16string name = Unescape(piece.substr(0, equals));
    if (name.empty()) continue;
    std::u16string value = equals == std::u16string_view::npos ? std::u16string() : Unescape(piece.substr(equals + 1));
    // A name given twice keeps the last value, in the place of the first.
    auto same = std::find_if(parts.begin(), parts.end(), [&](const auto& part) { return part.first == name; });
    if (same != parts.end())
      same->second = std::move(value);
    else
      parts.emplace_back(std::move(name), std::move(value));
  }
  // A parameter named "service" or "path" replaces that part. An empty service leaves the URL without one; an
  // empty path is left out, as an empty path before the query is.
  if (parts.front().second.empty()) return std::nullopt;
  std::erase_if(parts, [](const auto& part) { return part.first == kPath && part.second.empty(); });
  return parts;
}

std::optional<std::u16string> FormatUrl(const UrlParts& parts) {
  const std::u16string* service = nullptr;
  const std::u16string* path = nullptr;
  for (const auto& [name, value] : parts) {
    if (name == kService) service = &value;
    if (name == kPath) path = &value;
  }
  if (!service || service->empty()) return std::nullopt;
  std::u16string url = Escape(*service, true);
  url += kSchemeEnd;
  if (path) url += Escape(*path, false);
  char16_t separator = u'?';
  for (const auto& [name, value] : parts) {
    if (name == kService || name == kPath || name.empty()) continue;
    url += separator;
    url += Escape(name, false);
    url += u'=';
    url += Escape(value, false);
    separator = u'&';
  }
  return url;
}

std::u16string UrlKeyOf(std::u16string_view url) {
  auto parts = ParseUrl(url);
  if (!parts) return std::u16string(url);
  std::stable_sort(parts->begin(), parts->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto key = FormatUrl(*parts);
  return key ? *key : std::u16string(url);
}

}  // namespace shr
