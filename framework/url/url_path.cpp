// url_path.cpp - path prefixes and path-part matching for the browsers.
#include "framework/url/url_path.h"

#include "framework/url/item_url.h"

namespace qxlib {

// Splits a path into growing prefixes and tests URL parts against a wanted path. The matcher
// prepares its trimmed form once, when constructed, and MatchesUrl and Texts both rest on the same
// two forms.
std::vector<std::u16string> UrlPathPrefixes(std::u16string_view path) {
  std::vector<std::u16string> prefixes;
  std::u16string accumulated;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view component = path.substr(start, end - start);
    accumulated.append(component);
    accumulated += u'\\';
    // For "\\srv\a" two empty components first build up "\\", then "\\srv\" and "\\srv\a\" are
    // added.
    if (!component.empty()) prefixes.push_back(accumulated);
    // Without a closing backslash this goes one past the size, which ends the loop.
    start = end + 1;
  }
  return prefixes;
}

UrlPathMatcher::UrlPathMatcher(IStringObject* wanted) : m_wanted(StringObjectPtr::Share(wanted)) {
  if (m_wanted && FAILED(m_wanted.Get()->Trim(u"\\", 1, m_trimmed.Out()))) m_trimmed.Reset();
}

bool UrlPathMatcher::MatchesPart(IStringObject* part) const {
  if (!part || !m_wanted) return false;
  StringObjectPtr held = StringObjectPtr::Share(part);
  // Only the wanted side is trimmed: wanted "C:\apps" does not match a part "C:\apps\".
  return held.Equals(m_wanted) || (m_trimmed && held.Equals(m_trimmed));
}

std::vector<std::u16string> UrlPathMatcher::Texts() const {
  std::vector<std::u16string> texts;
  if (!m_wanted) return texts;
  texts.emplace_back(text::View(m_wanted.GetText()));
  if (!m_trimmed) return texts;
  std::u16string trimmed(text::View(m_trimmed.GetText()));
  if (trimmed != texts.front()) texts.push_back(std::move(trimmed));
  return texts;
}

bool UrlPathMatcher::MatchesUrl(IStringObject* url, bool byObject) const {
  ItemUrl parsed = ItemUrl::Parse(url);
  // A URL that does not parse gives an empty part, which MatchesPart turns down.
  return MatchesPart(parsed.Get(byObject ? kUrlObject : kUrlPath).Get());
}

}  // namespace qxlib
