// url_path.h - finding shown items by the "path" (or "object") part of their URLs.
#pragma once

#include <qxshr190.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/holders/string_object_ptr.h"

namespace qxlib {

// The prefixes of a path at which a browser looks for the next folder to expand: each component with
// everything before it and a closing backslash ("C:\", "C:\apps\", "C:\apps\demo.qxl\"). Repeated or
// leading backslashes stay in the prefixes (a network path keeps its "\\"); empty components give none.
std::vector<std::u16string> UrlPathPrefixes(std::u16string_view path);

// Matches the "path" or "object" part of items' URLs against a wanted text, with and without its
// trailing backslashes, so that "C:\apps\" finds the folder whose path is "C:\apps".
class UrlPathMatcher {
 public:
  explicit UrlPathMatcher(IStringObject* wanted);

  // The part itself equals the wanted text or its trimmed form.
  [[nodiscard]] bool MatchesPart(IStringObject* part) const;
  // The URL parses and its "object" (byObject) or "path" part matches.
  [[nodiscard]] bool MatchesUrl(IStringObject* url, bool byObject) const;
  // The texts a matching part equals: the wanted text, then its trimmed form when that differs.
  [[nodiscard]] std::vector<std::u16string> Texts() const;

 private:
  StringObjectPtr m_wanted;
  StringObjectPtr m_trimmed;  // empty when it could not be made
};

}  // namespace qxlib
