// The library search's matching: the line matcher and its tolerances, the scan of a plain text, the scan of a
// source script by script with its flags, and the match records' URLs.
#include <win/text.h>

#include <random>
#include <string>
#include <vector>

#include "framework/url/item_url.h"
#include "search_fixture.h"

namespace {

using searchtest::FoundScript;

// Tests the matching below the library level, with texts handed in directly, so T:\app.qxl is only
// a name. SearchMatchLine is checked first, against a table and against a slow matcher that tries
// every place of the line. SearchPlainText and SearchEntrySource then run over whole texts, and
// Found shows which script each line was assigned to. AddScriptMatch is called alone to check the
// URL it builds. SetPattern has to come before each scan, as it prepares the shift table the
// matcher uses, and loops free the results so that cases do not add up.
class SearchMatchingTest : public searchtest::SearchFixture {
 protected:
  ResultListRecord* NewResult(LPCWSTR object, LONG kind) {
    return PL_UtilAddSearchResult(&m_state, u"T:\\app.qxl", object, kind);
  }
  void SearchSource(LONG kind = 16) {
    std::u16string source = searchtest::kOrdersWindow;
    SearchEntrySource(&m_state, u"T:\\app.qxl", kind, u"w_orders.win", source.c_str(),
                      static_cast<LONG>((source.size() + 1) * sizeof(char16_t)), u"qxl://?path=T:\\app.qxl&object=w_orders");
  }
};

TEST_F(SearchMatchingTest, LineMatcherTable) {
  struct Case {
    const char* name;
    std::u16string pattern, line;
    bool caseSensitive;
    LONG expected;
  };
  // In "ababac" the pattern "abac" fails at place 0 on its last character. The character after
  // that window is the 'a' at 4, and the pattern's last 'a' is at 2, so a move by 2 lands on the
  // match; moving to where the comparison stopped, at 3, would jump over it. A blank of the
  // pattern accepts a TAB in the line, but not the other way round.
  const Case kCases[] = {
      {"plain", u"count", u"return il_count", false, 1},
      {"absent", u"xyz", u"return il_count", false, 0},
      // The window moves by the character after it, not after where the comparison stopped.
      {"abac in ababac", u"abac", u"ababac", false, 1},
      {"abac in xababacx", u"abac", u"xababacx", true, 1},
      {"blank against TAB", u"a b", u"a\tb", false, 1},
      {"TAB in the pattern wants a TAB", u"a\tb", u"a b", false, 0},
      {"doubled character skipped", u"ab", u"aab", false, 1},
      {"doubled character in both", u"aab", u"aab", false, 1},
      {"doubled character later", u"ab", u"xxaab", false, 1},
      // The doubled character comes after a blank that a TAB matched: the whole pattern stands there.
      {"blank against TAB before a doubled character", u" ll_count", u"\tll_count = 1", false, 1},
      {"ignoring case", u"HeLLo", u"say hello", false, 1},
      {"ignoring case, upper text", u"hello", u"SAY HELLO", false, 1},
      {"case-sensitive", u"HeLLo", u"say hello", true, 0},
      {"case-sensitive, same case", u"HeLLo", u"say HeLLo", true, 1},
      // Built from the lower-cased pattern, the table does not jump past a lower-case match.
      {"upper-case pattern ignoring case", u"xA", u"yxa", false, 1},
      {"line shorter than the pattern", u"abcdef", u"abc", false, 0},
      {"empty line", u"a", u"", false, 0},
      {"empty pattern", u"", u"anything", false, 1},
      {"at the end", u"end", u"the end", false, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetPattern(c.pattern, c.caseSensitive);
    EXPECT_EQ(c.expected, SearchMatchLine(&m_state, c.line.c_str()));
  }
}

// The matcher's comparison tried at every place of the line, without a window shift: what the shifted
// search has to agree with.
bool MatchesSomewhere(std::u16string_view pattern, std::u16string_view line) {
  const size_t m = pattern.size(), n = line.size();
  // An empty pattern matches any line, as in the table above.
  if (m == 0) return true;
  // The whole pattern at a place, a TAB standing for a blank of it as everywhere else.
  auto whole = [&](size_t at) {
    // The bound is checked here because callers pass places near or at the end of the line.
    if (at + m > n) return false;
    for (size_t i = 0; i < m; ++i)
      if (pattern[i] != line[at + i] && !(pattern[i] == u' ' && line[at + i] == u'\t')) return false;
    return true;
  };
  // Written as a sum because n - m would wrap around for a line shorter than the pattern.
  for (size_t pos = 0; pos + m <= n; ++pos) {
    size_t t = pos, p = 0;
    bool matched = false;
    // The line can run out first, since a doubled character uses up two places of it for one of
    // the pattern.
    while (p < m && t < n) {
      if (pattern[p] == line[t]) {
        if (!matched && t + 1 < n && line[t + 1] == line[t]) {
          // Stepping over the pair would lose a pattern that itself has the doubled character.
          // With " ll_count" against a TAB and "ll_count", the TAB takes the blank, then both l
          // are stepped over and the pattern's second l meets '_'. Trying the whole pattern from
          // pos first finds it.
          if (whole(pos)) return true;
          // "ab" in "aab": the first 'a' of the pattern takes both of the line, and 'b' then
          // matches at 2.
          t += 2;
        } else {
          ++t;
        }
        ++p;
        // Only an equal character sets this. A TAB taken for a blank does not, so the character
        // after it may still be treated as doubled.
        matched = true;
      } else if (line[t] == u'\t' && pattern[p] == u' ') {
        ++t;
        ++p;
      } else {
        break;
      }
    }
    // A comparison that broke off gets one more try where it stopped: "ab" in "aaab" steps over
    // two 'a', fails at 2, and the whole pattern stands there.
    if (p == m || (matched && whole(t))) return true;
  }
  return false;
}

TEST_F(SearchMatchingTest, BlankMatchesTabAfterTheWindowMoved) {
  struct Case {
    std::u16string pattern, line;
  };
  // In the second line the window reaches "kkm" at 4 and the character after it is the TAB at 7.
  // Counted as a blank, it moves the window by 2 to "m", TAB, "n" at 6; counted as a character the
  // pattern lacks, it would move it by 4, past the match.
  const Case kCases[] = {{u"m n", u"// kkm\tn"}, {u"m n", u"// kkkm\tn"}, {u"m n", u"xxxxxxxm\tn"}, {u"a b", u"zzz a\tb"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.line));
    SetPattern(c.pattern);
    EXPECT_EQ(1, SearchMatchLine(&m_state, c.line.c_str()));
  }
}

TEST_F(SearchMatchingTest, RandomBlankAndTabLinesAgreeWithTheUnshiftedMatcher) {
  // With a fixed seed the standard fixes this generator's numbers, and taking remainders avoids
  // the library's own distributions, so a failure repeats everywhere.
  std::mt19937 random(20260611);
  const char16_t kLetters[] = {u'a', u'b', u'm', u' ', u'\t'};
  auto randomText = [&](size_t length, bool tabs) {
    std::u16string text;
    // The TAB is the last letter, so a remainder of 4 keeps it out of the patterns.
    for (size_t i = 0; i < length; ++i) text += kLetters[random() % (tabs ? 5 : 4)];
    return text;
  };
  int mismatches = 0;
  std::u16string firstMismatch;
  for (int i = 0; i < 1000; ++i) {
    std::u16string pattern = randomText(2 + random() % 4, false);
    if (pattern.find(u' ') == std::u16string::npos) pattern[random() % pattern.size()] = u' ';
    std::u16string line = randomText(random() % 24, true);
    SetPattern(pattern, true);
    const LONG expected = MatchesSomewhere(pattern, line) ? 1 : 0;
    if (SearchMatchLine(&m_state, line.c_str()) != expected) {
      // Only the first differing pair is kept, for one readable failure instead of up to a
      // thousand.
      if (mismatches++ == 0) firstMismatch = u"\"" + pattern + u"\" in \"" + line + u"\"";
    }
  }
  EXPECT_EQ(0, mismatches) << "first: " << text::ToUtf8(firstMismatch);
}

TEST_F(SearchMatchingTest, PlainTextKeepsOneScriptMatchWithEveryLine) {
  SetPattern(u"A");
  SearchPlainText(&m_state, u"T:\\app.qxl", u"q_all", u"select a,\tb\r\n\r\n\r\nfrom t\nwhere A = 1\rorder by x",
                  13, u"");
  // Lines keep their case; TABs become blanks; a run of breaks counts once.
  std::vector<FoundScript> expected = {
      {u"q_all", u"q_all", u"", kScriptText, {u"1|select a, b", u"3|where A = 1"}}};
  EXPECT_EQ(expected, Found());
  EXPECT_EQ(2, m_state.matchCount);

  PL_UtilFreeSearchResults(&m_state);
  SearchPlainText(&m_state, u"T:\\app.qxl", u"d_emp", u"a1\na2\na3", 7, u"");
  ASSERT_EQ(1u, Found().size());
  EXPECT_EQ(3u, Found()[0].lines.size());
  // The count goes on from 2 to 5, since freeing the results does not touch it.
  EXPECT_EQ(5, m_state.matchCount);
}

TEST_F(SearchMatchingTest, PlainTextWithoutMatchAddsNoResult) {
  SetPattern(u"zz");
  SearchPlainText(&m_state, u"T:\\app.qxl", u"q_all", u"select a\r\nfrom b", 13, u"");
  EXPECT_TRUE(Found().empty());
  EXPECT_EQ(0, m_state.matchCount);
}

TEST_F(SearchMatchingTest, SourceMatchesByScript) {
  SetPattern(u"il_count");
  SearchSource();
  // Declarations and event lines are kept with number 0, a function's lines with their place in
  // its body: the comment is 1 and the return 2. The clicked line names il_count twice and counts
  // once.
  std::vector<FoundScript> expected = {
      {u"w_orders", u"w_orders", u"", kScriptProperties, {u"0|protected long il_count = 0"}},
      {u"w_orders", u"w_orders", u"open", kScriptEvent, {u"0|il_count = 0"}},
      {u"w_orders", u"cb_ok", u"clicked", kScriptEvent, {u"0| il_count = il_count + 1"}},
      {u"w_orders", u"of_count", u"of_count", kScriptPrototype, {u"2|return il_count"}},
  };
  EXPECT_EQ(expected, Found());
  EXPECT_EQ(4, m_state.matchCount);
}

TEST_F(SearchMatchingTest, FlagsChooseDeclarationsOrScripts) {
  struct Case {
    const char* name;
    LONG declarations, scripts;
    std::vector<std::u16string> owners;
  };
  // The function's header counts as a declaration: with scripts only, "of_count (" is not found
  // although the header stands right above the body. With both flags on, the prototype and the
  // header still give a single of_count row.
  const Case kCases[] = {
      {"both", 1, 1, {u"of_count", u"cb_ok"}},
      {"declarations only", 1, 0, {u"of_count"}},
      {"scripts only", 0, 1, {u"cb_ok"}},
      {"neither", 0, 0, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PL_UtilFreeSearchResults(&m_state);
    m_state.searchDeclarations = c.declarations;
    m_state.searchScripts = c.scripts;
    // "of_count (" is in the prototype and the function's header; "close(" only in a script.
    SetPattern(u"of_count (");
    // Both searches add to the same results, so one Found call shows the owners of both patterns.
    SearchSource();
    SetPattern(u"close(");
    SearchSource();
    std::vector<std::u16string> owners;
    for (const FoundScript& found : Found()) owners.push_back(found.owner);
    EXPECT_EQ(c.owners, owners);
  }
}

TEST_F(SearchMatchingTest, ANulInAStringLiteralHidesNothingAfterIt) {
  using namespace std::string_view_literals;
  // Stored as the painter stores it, with a final NUL.
  std::u16string source(u"global type w_x from window\r\nend type\r\n"
                        u"on w_x.open\r\nstring ls_a = \"a\0b\"; ls_a += \"after_nul\"\r\nls_a = \"found_later\"\r\nend on\r\n\0"sv);
  // The sv literal keeps the NUL inside the string and the one at its end; built from a plain
  // pointer, the source would stop after "a. One pattern stands on the NUL's own line, the other
  // on the next.
  for (std::u16string pattern : {u"after_nul", u"found_later"}) {
    SCOPED_TRACE(text::ToUtf8(pattern));
    PL_UtilFreeSearchResults(&m_state);
    SetPattern(pattern);
    // The source already ends in its NUL, so the size needs no extra character here.
    SearchEntrySource(&m_state, u"T:\\app.qxl", 16, u"w_x.win", source.data(),
                      static_cast<LONG>(source.size() * sizeof(char16_t)), u"");
    std::vector<FoundScript> found = Found();
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(u"open", found[0].script);
    EXPECT_EQ(1u, found[0].lines.size());
  }
}

TEST_F(SearchMatchingTest, ASourceThatDoesNotParseHasNoMatches) {
  SetPattern(u"type");
  // "type" does occur in the text, so the empty result comes from the missing "end type" and not
  // from a pattern that is absent.
  std::u16string broken = u"global type w_x from window\r\n";
  SearchEntrySource(&m_state, u"T:\\app.qxl", 16, u"w_x.win", broken.c_str(),
                    static_cast<LONG>(broken.size() * sizeof(char16_t)), u"");
  EXPECT_TRUE(Found().empty());
}

TEST_F(SearchMatchingTest, ScriptMatchUrlParameters) {
  struct Case {
    const char* name;
    LPCWSTR object;
    LONG resultKind;
    LPCWSTR owner, script;
    LONG scriptKind;
    LPCWSTR function, prototype;
    LPCWSTR url;
    LONG section, line;
    // Expected parameters, "" for absent; the record's owner.
    std::u16string event, view, function_, functionProto, control, structure, service, lineText, recordOwner;
  };
  const LPCWSTR url = u"qxl://?path=T:\\app.qxl&object=w_orders&type=Window";
  // In these cases section 8 gives the view INSTANCE and 7 gives SHARED. Section 3 names a
  // control, unless the entry is of kind 14 or the script of kind 6, which name a structure. A
  // function's record is owned by the function, not by the entry. The service becomes "userobject"
  // for a qxl URL, while "user object" is kept.
  const Case kCases[] = {
      {"event of the object", u"w_orders", 16, u"w_orders", u"open", 0, nullptr, nullptr, url, 4, 3,
       u"open", u"", u"", u"", u"", u"", u"userobject", u"3", u"w_orders"},
      {"instance variables", u"w_orders", 16, u"w_orders", nullptr, 1, nullptr, nullptr, url, 8, 1,
       u"", u"INSTANCE", u"", u"", u"", u"", u"userobject", u"1", u"w_orders"},
      {"shared variables", u"w_orders", 16, u"w_orders", nullptr, 1, nullptr, nullptr, url, 7, 2,
       u"", u"SHARED", u"", u"", u"", u"", u"userobject", u"2", u"w_orders"},
      {"function", u"w_orders", 16, u"w_orders", u"of_a", 2, u"of_a", u"of_a (long x)", url, 5, 9,
       u"", u"", u"of_a", u"of_a (long x)", u"", u"", u"userobject", u"9", u"of_a"},
      {"control's event", u"w_orders", 16, u"cb_ok", u"clicked", 0, nullptr, nullptr, url, 4, 1,
       u"clicked", u"", u"", u"", u"cb_ok", u"", u"userobject", u"1", u"cb_ok"},
      {"control without script", u"w_orders", 16, u"cb_ok", nullptr, 1, nullptr, nullptr, url, 3, 1,
       u"", u"", u"", u"", u"cb_ok", u"", u"userobject", u"1", u"cb_ok"},
      {"structure of a structure entry", u"s_all", 14, u"s_point", nullptr, 1, nullptr, nullptr, url, 3, 4,
       u"", u"", u"", u"", u"", u"s_point", u"userobject", u"4", u"s_point"},
      {"global structure type", u"w_orders", 16, u"s_point", nullptr, 6, nullptr, nullptr, url, 3, 4,
       u"", u"", u"", u"", u"", u"s_point", u"userobject", u"4", u"s_point"},
      {"user object service kept", u"u_bar", 15, u"u_bar", u"constructor", 0, nullptr, nullptr,
       u"user object://?path=T:\\app.qxl&object=u_bar", 4, 5, u"constructor", u"", u"", u"", u"", u"", u"user object",
       u"5", u"u_bar"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ResultListRecord* result = NewResult(c.object, c.resultKind);
    ScriptMatchRecord* match = AddScriptMatch(&m_state, result, c.owner, c.script, c.scriptKind, c.function,
                                              c.prototype, c.url, c.section, c.line);
    // ASSERT, because the lines below read through the pointer.
    ASSERT_NE(nullptr, match);
    EXPECT_EQ(c.recordOwner, text::View(match->ownerName));
    EXPECT_EQ(c.scriptKind, match->scriptKind);
    // A new match starts without lines; they are added separately.
    EXPECT_EQ(0u, ShrListCount(match->lines));
    qxlib::ItemUrl parts = qxlib::ItemUrl::Parse(match->url);
    ASSERT_TRUE(parts.IsValid()) << text::ToUtf8(text::View(match->url));
    auto part = [&](LPCWSTR name) { return std::u16string(text::View(parts.GetText(name))); };
    EXPECT_EQ(c.event, part(u"event"));
    EXPECT_EQ(c.view, part(u"view"));
    EXPECT_EQ(c.function_, part(u"function"));
    EXPECT_EQ(c.functionProto, part(u"functionproto"));
    EXPECT_EQ(c.control, part(u"control"));
    EXPECT_EQ(c.structure, part(u"structure"));
    EXPECT_EQ(c.service, part(u"service"));
    EXPECT_EQ(c.lineText, part(u"line"));
    EXPECT_EQ(u"T:\\app.qxl", part(u"path"));
  }
}

TEST_F(SearchMatchingTest, WithoutAUsableUrlTheMatchHasAnEmptyOne) {
  ResultListRecord* result = NewResult(u"w_orders", 16);
  // The cast gives the list one element type, as a bare nullptr would not fit beside the strings.
  // A null, an empty and an unreadable URL still give a match each, three in all, only without a
  // place to go to.
  for (LPCWSTR url : {static_cast<LPCWSTR>(nullptr), u"", u"no url at all"}) {
    ScriptMatchRecord* match = AddScriptMatch(&m_state, result, u"w_orders", u"open", 0, nullptr, nullptr, url, 4, 1);
    ASSERT_NE(nullptr, match);
    EXPECT_EQ(u"", text::View(match->url));
  }
  EXPECT_EQ(3u, ShrListCount(result->matches));
}

}  // namespace
