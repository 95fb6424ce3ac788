// url_text.h - the text form of a URL: "service://path?name=value&name=value".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shr {

// Parts in order: "service" first, then "path" when the URL has one, then the parameters as written.
using UrlParts = std::vector<std::pair<std::u16string, std::u16string>>;

// Nothing when the text has no "://" or no service before it.
std::optional<UrlParts> ParseUrl(std::u16string_view url);
// Nothing when there is no non-empty "service". An empty "path" is left out, as parsing leaves it out.
std::optional<std::u16string> FormatUrl(const UrlParts& parts);
// The URL with its parameters in name order; a text that is not a URL is its own key.
std::u16string UrlKeyOf(std::u16string_view url);

}  // namespace shr
