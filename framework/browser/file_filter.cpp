// file_filter.cpp - matching names against the browsers' file filter.
#include "framework/browser/file_filter.h"

#include <string_view>

namespace qxlib {
namespace {

// A pattern is read into a buffer of 260 characters with its terminator.
constexpr size_t kPatternLimit = MAX_PATH - 1;

bool PatternMatches(std::u16string_view pattern, std::u16string_view extension) {
  pattern = pattern.substr(0, kPatternLimit);
  if (!pattern.empty() && pattern.front() == u'*') pattern.remove_prefix(1);
  return text::EqualNoCase(pattern, extension);
}

}  // namespace

bool FileFilterMatches(LPCWSTR filter, LPCWSTR name) {
  if (!filter || text::EqualNoCase(filter, u"*.*")) return true;
  std::u16string_view nameText = text::View(name);
  size_t dot = nameText.rfind(u'.');
  if (dot == std::u16string_view::npos) return false;
  std::u16string_view extension = nameText.substr(dot);
  std::u16string_view rest = filter;
  for (;;) {
    size_t separator = rest.find(u';');
    if (PatternMatches(rest.substr(0, separator), extension)) return true;
    if (separator == std::u16string_view::npos) return false;
    rest.remove_prefix(separator + 1);
  }
}

}  // namespace qxlib
