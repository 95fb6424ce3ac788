// Name patterns: the dialect, compiling, and failures that must not crash.
#include <gtest/gtest.h>
#include <qxshr190.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Compiles a name pattern into a buffer of WCHARs and then runs that compiled form against a text.
// Matches joins the two steps and gives 1 for a match and 0 for none. A failed compile is recorded
// as a test failure but does not stop the match, which then runs on whatever the buffer holds. The
// other tests call the compiler directly to check its results: 0 for success, -1 for a bad
// expression and -2 for a buffer that is too small.
int Matches(const std::u16string& pattern, const std::u16string& text) {
  std::vector<WCHAR> compiled(pattern.size() * 3 + 1);
  EXPECT_EQ(0, ShrRegexCompile(compiled.data(), pattern.c_str(), static_cast<int>(compiled.size())))
      << text::ToUtf8(pattern);
  return ShrMatchPattern(text.c_str(), compiled.data());
}

}  // namespace

TEST(Pattern, Dialect) {
  struct Case {
    const char16_t* pattern;
    const char16_t* text;
    int match;
  };
  // Some rows settle how a pattern is read. "^a|b$" finds "xb" because each anchor belongs to its
  // own branch: "a" at the start, or "b" at the end. A "]" right after the opening bracket and a
  // "-" right before the closing one are plain characters. In "^d_emp?.srq$" the "p" may be
  // absent, so "d_em" is followed by any one character, here the dot.
  const Case cases[] = {
      {u"^.*$", u"w_main.win", 1},
      {u"^.*$", u"", 1},
      {u".*srw$", u"w_main.srw", 1},
      {u".*srw$", u"W_MAIN.SRW", 1},  // names ignore case
      {u".*srw$", u"w_main.srw.bak", 0},
      {u".*win$", u"w_main.srw", 0},
      {u"srw", u"a.srw.x", 1},  // unanchored: anywhere
      {u"^w_.*\\.win$", u"w_about.win", 1},
      {u"^w_.*\\.win$", u"w_aboutXwin", 0},
      {u"^w_.*.win$", u"w_aboutXwin", 1},  // "." is any character
      {u"^d_emp?.srq$", u"d_em.srq", 1},
      {u"^a.c$", u"abbc", 0},
      {u"^[a-c]+$", u"cab", 1},
      {u"^[a-c]+$", u"CAB", 1},
      {u"^[^a-c]+$", u"xyz", 1},
      {u"^[^a-c]+$", u"xaz", 0},
      {u"^[]x]$", u"]", 1},
      {u"^[a-]$", u"-", 1},
      {u"^(win|men)$", u"men", 1},
      {u"^(win|men)$", u"mem", 0},
      {u"^a|b$", u"xb", 1},
      {u"^(ab)+$", u"ababab", 1},
      {u"^(ab)+$", u"aba", 0},
      {u"^x()y$", u"xy", 1},
      {u"^ü.*$", u"Über", 1},
      {u"^漢.字$", u"漢x字", 1},
      {u"^\\*$", u"*", 1},
      {u"^a\\|b$", u"a|b", 1},
      // one literal, anchored or not: tested without running the program
      {u"^w_main", u"W_MAIN.win", 1},
      {u"^w_main", u"xw_main", 0},
      {u"^w_main.*$", u"w_main.srw", 1},
      {u"^abc$", u"ABC", 1},
      {u"^abc$", u"abcd", 0},
      {u"in$", u"w_main.win", 1},
      {u"in$", u"w_main.wint", 0},
      {u".*ai.*", u"w_main.win", 1},
      {u"ai", u"w_mxin.win", 0},
      {u"^$", u"", 1},
      {u"^$", u"x", 0},
      {u"^ärger", u"ÄRGER.srw", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.pattern) + " on " + text::ToUtf8(c.text));
    EXPECT_EQ(c.match, Matches(c.pattern, c.text));
  }
}

TEST(Pattern, InvalidPatternsAreErrors) {
  // Each of these breaks the syntax: a repetition with nothing before it, an unbalanced
  // parenthesis, an unclosed class, a range running backwards, or a backslash with nothing after
  // it.
  for (auto bad : {u"*abc", u"a(b", u"a)b", u"[abc", u"[z-a]", u"abc\\", u"+", u"a|*", u"[\\"}) {
    WCHAR buffer[64];
    EXPECT_EQ(-1, ShrRegexCompile(buffer, bad, 64)) << text::ToUtf8(bad);
  }
  EXPECT_EQ(-1, ShrRegexCompile(nullptr, nullptr, 0));
  std::u16string deep(100000, u'(');
  WCHAR buffer[8];
  EXPECT_EQ(-1, ShrRegexCompile(buffer, deep.c_str(), 8)) << "deep nesting is refused, not a stack overflow";
}

TEST(Pattern, CompiledFormFitsThreeTimesTheExpressionAndNeedsItsMarker) {
  WCHAR small[4];
  EXPECT_EQ(-2, ShrRegexCompile(small, u"^.*srw$", 4));
  // Three WCHARs for each of the 7 characters and one more make 22, the same rule Matches uses for
  // its buffer. The 4 above are too few for this expression.
  WCHAR fits[3 * 7 + 1];
  EXPECT_EQ(0, ShrRegexCompile(fits, u"^.*srw$", 22));
  EXPECT_EQ(1, ShrMatchPattern(u"x.srw", fits));
  EXPECT_EQ(0, ShrMatchPattern(u"x.srw", u"^.*srw$")) << "an uncompiled expression is not a compiled pattern";
  EXPECT_EQ(0, ShrMatchPattern(nullptr, fits));
}

TEST(Pattern, NestedRepetitionStaysLinear) {
  // No "b" ever comes, so a matcher that backtracks would try every way of dividing 20000 letters
  // among the nested stars. The single time limit covers both matches.
  std::u16string text(20000, u'a');
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, Matches(u"^(a*)*b$", text));
  EXPECT_EQ(1, Matches(u"^(a|a)*$", text));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
