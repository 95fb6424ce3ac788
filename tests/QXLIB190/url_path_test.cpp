// Finding items by the path of their URLs: the prefixes a browser walks and the path-part match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/url/url_path.h"
#include "url_test_strings.h"

using qxtest::Str;

// Each prefix ends with a backslash, including the last one, even where the path names a file. A
// prefix thus never stops in the middle of a component.
TEST(UrlPath, PrefixesFollowTheComponents) {
  struct Case {
    const char16_t* path;
    std::vector<std::u16string> prefixes;
  };
  // Backslashes at the start give no prefix of their own, so the server name comes first for a
  // network path. A doubled backslash inside the path adds no extra prefix, but both characters
  // are kept in the next one.
  const Case cases[] = {
      {u"C:\\apps\\demo\\demo.qxl", {u"C:\\", u"C:\\apps\\", u"C:\\apps\\demo\\", u"C:\\apps\\demo\\demo.qxl\\"}},
      {u"C:\\apps\\", {u"C:\\", u"C:\\apps\\"}},
      {u"C:", {u"C:\\"}},
      {u"", {}},
      {u"\\", {}},
      {u"C:\\\\apps", {u"C:\\", u"C:\\\\apps\\"}},
      {u"\\\\server\\share\\a.qxl", {u"\\\\server\\", u"\\\\server\\share\\", u"\\\\server\\share\\a.qxl\\"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    EXPECT_EQ(c.prefixes, qxlib::UrlPathPrefixes(c.path));
  }
}

TEST(UrlPath, MatchesAPartWithAndWithoutTrailingBackslash) {
  struct Case {
    const char16_t* wanted;
    const char16_t* url;
    bool byObject;
    bool matches;
  };
  // Trailing backslashes are ignored, however many there are, but the rest must match in full:
  // C:\app does not match C:\apps. The byObject flag selects the object part instead of the path,
  // never both.
  const Case cases[] = {
      {u"C:\\apps\\", u"file://C:\\apps?type=Folder", false, true},
      {u"C:\\apps", u"file://C:\\apps?type=Folder", false, true},
      {u"C:\\", u"file://C:\\?type=Drive", false, true},
      {u"C:\\apps\\\\", u"file://C:\\apps?type=Folder", false, true},
      {u"C:\\apps\\", u"file://C:\\apps\\demo?type=Folder", false, false},
      {u"C:\\app", u"file://C:\\apps?type=Folder", false, false},
      {u"w_main", u"qxl://C:\\a.qxl?object=w_main&type=Window", true, true},
      {u"w_main", u"qxl://C:\\a.qxl?object=w_main&type=Window", false, false},
      {u"C:\\a.qxl", u"qxl://C:\\a.qxl?object=w_main", true, false},
      {u"", u"file://?type=Computer", false, false},
      {u"C:\\apps", u"not a url", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.wanted) + " in " + text::ToUtf8(c.url));
    qxlib::UrlPathMatcher matcher(Str(c.wanted).Get());
    EXPECT_EQ(c.matches, matcher.MatchesUrl(Str(c.url).Get(), c.byObject));
  }
  // A matcher made from null matches nothing, like one made from an empty text.
  qxlib::UrlPathMatcher nothing(nullptr);
  EXPECT_FALSE(nothing.MatchesUrl(Str(u"file://C:\\?type=Drive").Get(), false));
}
