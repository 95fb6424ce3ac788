// Text conversion, casing, ordering and the wsprintf formatter.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kernel/collation.h"

// Checks the text layer from several sides: conversion between UTF-16, UTF-8 and the ANSI code
// page, casing, linguistic and ordinal comparison, bounded copying and printf-like formatting.
// Most tests walk a table of inputs with their expected results and call either the text:: helpers
// or the Windows functions. The comparison tests also check that sorted list boxes agree with
// lstrcmpiW, and that the faster comparison paths give the same answer as the slower ones on
// random strings. Those strings come from generators with fixed seeds, so a failing pair comes
// back on every run.
TEST(Utf8, RoundTripsEveryPlane) {
  // The samples cover one to four bytes per character in UTF-8; the emoji is also a surrogate pair
  // in UTF-16, so both halves must be joined and split again.
  const std::u16string samples[] = {u"", u"plain", u"Müller ñ", u"漢字テスト", u"emoji \U0001F600 end", u"\u0394\u03B1"};
  for (const auto& s : samples) {
    SCOPED_TRACE(text::ToUtf8(s));
    EXPECT_EQ(s, text::FromUtf8(text::ToUtf8(s)));
  }
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  // Each byte that cannot belong to a valid sequence gives its own U+FFFD, so the encoded
  // surrogate of three bytes gives three. Decoding resumes right after it, which is why "ok"
  // survives behind \xFF.
  const Case cases[] = {
      {"a\xC3", u"a\uFFFD"},            // truncated sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},    // overlong slash
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xFFok", u"\uFFFDok"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, text::FromUtf8(c.in));
}

TEST(Ansi, MapsWindows1252HighCharacters) {
  // The bytes 0x80 and 0x92 are where Windows-1252 differs from Latin-1: they stand for the euro
  // sign and the right quotation mark, not for control characters.
  EXPECT_EQ(u"\u20AC\u2019é", text::FromAnsi("\x80\x92\xE9"));
  bool lossy = false;
  EXPECT_EQ("\x80\x92\xE9", text::ToAnsi(u"\u20AC\u2019é", &lossy));
  EXPECT_FALSE(lossy);
  EXPECT_EQ("?", text::ToAnsi(u"漢", &lossy));
  EXPECT_TRUE(lossy);
  // Long text: 7-bit runs, mapped and unmapped characters inside a run and at its end.
  EXPECT_EQ("0123456789abcdefghij\x80klmnopqrstuvwxyz0123456789ABCDEFGHIJ?\xE9",
            text::ToAnsi(u"0123456789abcdefghij\u20ACklmnopqrstuvwxyz0123456789ABCDEFGHIJ漢é", &lossy));
  EXPECT_TRUE(lossy);
  // lossy is still true from the call before, so the check below also shows that a conversion
  // without loss clears it.
  EXPECT_EQ("0123456789abcdefghijklmnopqrstuvwxyz\x92", text::ToAnsi(u"0123456789abcdefghijklmnopqrstuvwxyz\u2019", &lossy));
  EXPECT_FALSE(lossy);
}

TEST(Case, UpperAndLowerBeyondAscii) {
  EXPECT_EQ(u"MÜLLER ΔΑ", text::ToUpper(u"müller δα"));
  EXPECT_EQ(u"müller δα", text::ToLower(u"MÜLLER ΔΑ"));
  EXPECT_TRUE(text::EqualNoCase(u"Demo.QXL", u"demo.qxl"));
  // A shared beginning is not enough; the lengths must match as well.
  EXPECT_FALSE(text::EqualNoCase(u"demo", u"demo2"));
}

TEST(Compare, SortedOrderPutsSymbolsThenDigitsThenLettersIgnoringCase) {
  std::vector<std::u16string> names = {u"beta", u"_under", u"Alpha", u"10", u"alpha2", u"Zed", u"~x", u"1"};
  std::sort(names.begin(), names.end(),
            [](const auto& a, const auto& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; });
  // By code point "~x" would come after all the letters and "Zed" before "alpha2".
  const std::vector<std::u16string> expected = {u"_under", u"~x", u"1", u"10", u"Alpha", u"alpha2", u"beta", u"Zed"};
  EXPECT_EQ(expected, names);
  EXPECT_EQ(0, lstrcmpiW(u"ABC", u"abc"));
  EXPECT_LT(lstrcmpW(u"abc", u"ABC"), 0);  // lower case first when only case differs
  EXPECT_EQ(CSTR_EQUAL, CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, u"Qx", -1, u"qX", -1));
  // Ordinal comparison goes by code point after folding to upper case: _ is 0x5F and Z is 0x5A, so
  // _ is greater. Folding to lower case would turn this round, as z is 0x7A.
  EXPECT_EQ(CSTR_GREATER_THAN, CompareStringOrdinal(u"_", -1, u"Z", -1, TRUE));
}

// The order people expect from a sorted list: accented letters beside their base letter, symbols in the
// collation's order rather than by code point, hyphen and apostrophe ignored but for ties (word sort), case
// only between otherwise equal names.
TEST(Compare, LinguisticOrderFollowsTheUnicodeCollation) {
  struct Case {
    const char* name;
    std::vector<std::u16string> sorted;
  };
  const Case cases[] = {
      {"accents beside the base letter", {u"cote", u"côte", u"coter", u"zebra"}},
      {"capital accented letters too", {u"apple", u"Ärger", u"Été", u"ezra", u"zulu"}},
      {"symbols in collation order", {u"_name", u"#name", u"name"}},
      {"hyphen ignored", {u"ba", u"b-c", u"bd"}},
      {"apostrophe ignored", {u"oa", u"o'brien", u"oc"}},
      {"hyphen breaks a tie", {u"coo", u"co-op", u"coop", u"cop"}},
      {"digits before letters", {u"9lives", u"alpha", u"Beta"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from the reverse of the expected order. The stable sort leaves equal names as they
    // stand, so two names wrongly compared as equal stay reversed and fail the check.
    std::vector<std::u16string> names(c.sorted.rbegin(), c.sorted.rend());
    std::stable_sort(names.begin(), names.end(),
                     [](const auto& a, const auto& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; });
    EXPECT_EQ(c.sorted, names);
    // Flags of 0 compare case and accents too, and each neighbour must be strictly less than the
    // next, not equal.
    for (size_t i = 0; i + 1 < c.sorted.size(); ++i)
      EXPECT_EQ(CSTR_LESS_THAN, CompareStringW(LOCALE_USER_DEFAULT, 0, c.sorted[i].c_str(), -1,
                                               c.sorted[i + 1].c_str(), -1))
          << text::ToUtf8(c.sorted[i]) << " before " << text::ToUtf8(c.sorted[i + 1]);
    // Sorted controls follow the same order.
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_POPUP | LBS_SORT | LBS_HASSTRINGS, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
    // Added last to first, so the list has to place each row itself.
    for (auto it = c.sorted.rbegin(); it != c.sorted.rend(); ++it)
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(it->c_str()));
    for (size_t i = 0; i < c.sorted.size(); ++i) {
      // LB_GETTEXT is not told the size of the buffer, so a name added to the cases must fit in 31
      // characters plus the terminator.
      WCHAR row[32] = {};
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
      EXPECT_EQ(c.sorted[i], row) << "row " << i;
    }
    DestroyWindow(list);
  }
  EXPECT_LT(lstrcmpW(u"resume", u"Resume"), 0) << "lower case first when only case differs";
  // Case alone would put the lower-case word first; the accents decide before case is looked at.
  EXPECT_LT(lstrcmpW(u"Resume", u"résumé"), 0) << "accents count before case";
  EXPECT_EQ(0, lstrcmpiW(u"ÉTÉ", u"été"));
  EXPECT_NE(0, lstrcmpiW(u"ete", u"été")) << "ignoring case does not ignore accents";
  EXPECT_EQ(CSTR_GREATER_THAN, CompareStringOrdinal(u"é", -1, u"z", -1, TRUE)) << "ordinal stays by code point";
}

// Names that are plain Latin text are compared by a shortcut: it must answer as the collator does.
TEST(Compare, ShortcutAgreesWithTheCollator) {
  // Mixes plain letters, digits and symbols with accented letters and a combining accent, so that
  // pairs fall on both sides of what a shortcut for plain Latin text can handle.
  const std::u16string alphabet = u"aAbBeEzZ019_ .#~-'éÉèøßÆ\u0301";
  std::mt19937 random(1212);
  for (int round = 0; round < 20000; ++round) {
    std::u16string a, b;
    // Both strings share up to three characters and then get up to three of their own, so equal
    // strings, prefixes and late differences all turn up often.
    size_t common = random() % 4;
    for (size_t i = 0; i < common; ++i) a += alphabet[random() % alphabet.size()];
    b = a;
    for (size_t i = random() % 4; i > 0; --i) a += alphabet[random() % alphabet.size()];
    for (size_t i = random() % 4; i > 0; --i) b += alphabet[random() % alphabet.size()];
    for (bool ignoreCase : {false, true}) {
      int expected = platform::kernel::CompareByCollator(a, b, ignoreCase);
      int got = text::CompareLinguistic(a, b, ignoreCase);
      // The results must be the same number, not merely have the same sign. ASSERT stops at the
      // first pair that differs instead of reporting thousands.
      ASSERT_EQ(expected, got) << "\"" << text::ToUtf8(a) << "\" and \"" << text::ToUtf8(b) << "\""
                               << (ignoreCase ? " ignoring case" : "");
    }
  }
}

// Sorted lists compare rows by the ranks kept beside them: the answer is the linguistic order's, ignoring case,
// for texts that differ early, late (past the kept ranks), only in case, accents, hyphens or in characters the
// ranks cannot place.
TEST(Compare, KeptRanksAgreeWithTheLinguisticOrder) {
  const std::u16string alphabet = u"aAbBzZ09_ .(-'éÉøß\u0301\u4e00";
  std::mt19937 random(4242);
  auto some = [&](size_t most) {
    std::u16string s;
    // The + 1 lets the length reach most itself, and keeps the modulus above zero when most is 0,
    // as random() % 30 below can make it.
    for (size_t i = random() % (most + 1); i > 0; --i) s += alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    // Odd rounds share a run of up to 29 k's, which pushes the difference far into the text; even
    // rounds share random characters, including ones the ranks cannot place.
    std::u16string common = round % 2 ? std::u16string(random() % 30, u'k') : some(random() % 30);
    std::u16string a = common + some(4), b = common + some(4);
    // Every fifth round drops b's own ending and makes it the upper-case form of a, so that ties
    // when ignoring case are tested as well.
    if (round % 5 == 0) b = text::ToUpper(a);
    // The keys must be taken from the final texts, hence after b may have been replaced. The
    // comparison receives each key together with its text.
    auto keyA = platform::kernel::LinguisticKeyOf(a), keyB = platform::kernel::LinguisticKeyOf(b);
    ASSERT_EQ(text::CompareLinguistic(a, b, true), platform::kernel::CompareLinguisticNoCase(keyA, a, keyB, b))
        << "\"" << text::ToUtf8(a) << "\" and \"" << text::ToUtf8(b) << "\"";
  }
}

TEST(StringCopy, TruncatesAndTerminates) {
  WCHAR buf[6];
  // The size counts the terminator, so 6 leaves room for five characters.
  lstrcpynW(buf, u"abcdefgh", 6);
  EXPECT_EQ(std::u16string(u"abcde"), buf);
  // The buffer still holds "abcde", so the empty result shows that a null source writes a
  // terminator.
  lstrcpynW(buf, nullptr, 6);
  EXPECT_EQ(0, lstrlenW(buf));
  EXPECT_EQ(0, lstrlenW(nullptr));
}

TEST(Format, Directives) {
  struct Case {
    std::u16string expected;
    std::u16string actual;
  };
  // Width counts the sign: %05d turns -42 into -0042, five characters with the zeros after the
  // minus. Precision cuts a string, as %.2s makes "ab" of "abc", but pads a number with zeros, as
  // %.3d makes 007 of 7. An unknown directive such as %q is copied as it stands.
  const Case cases[] = {
      {u"[abc]", text::Format(u"[%s]", u"abc")},
      {u"[  abc]", text::Format(u"[%5s]", u"abc")},
      {u"[abc  ]", text::Format(u"[%-5s]", u"abc")},
      {u"[ab]", text::Format(u"[%.2s]", u"abc")},
      {u"[(null)]", text::Format(u"[%s]", static_cast<const char16_t*>(nullptr))},
      {u"[narrow]", text::Format(u"[%S]", "narrow")},
      {u"[narrow]", text::Format(u"[%hs]", "narrow")},
      {u"[-42]", text::Format(u"[%d]", -42)},
      {u"[-0042]", text::Format(u"[%05d]", -42)},
      {u"[   42]", text::Format(u"[%5i]", 42)},
      {u"[42   ]", text::Format(u"[%-5d]", 42)},
      {u"[007]", text::Format(u"[%.3d]", 7)},
      {u"[4294967295]", text::Format(u"[%u]", 0xFFFFFFFFu)},
      {u"[-7]", text::Format(u"[%ld]", static_cast<LONG>(-7))},
      {u"[123]", text::Format(u"[%lu]", static_cast<ULONG>(123))},
      {u"[ff FF 0x1f]", text::Format(u"[%x %X %#x]", 255u, 255u, 31u)},
      {u"[000000FF]", text::Format(u"[%08X]", 255u)},
      {u"[x]", text::Format(u"[%c]", u'x')},
      {u"[100%]", text::Format(u"[%d%%]", 100)},
      {u"[-9000000000]", text::Format(u"[%I64d]", -9000000000LL)},
      {u"[%q]", text::Format(u"[%q]")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual);
}

TEST(Format, WsprintfStopsAt1024Characters) {
  std::u16string big(3000, u'x');
  // Larger than the 3000 characters of input, so output that ran past the limit would land inside
  // the buffer and be seen by the last check.
  std::vector<WCHAR> buf(4000, u'#');
  int n = wsprintfW(buf.data(), u"%s", big.c_str());
  // The limit of 1024 includes the terminator: 1023 characters are written, index 1023 holds the
  // terminator and index 1024 keeps its filler.
  EXPECT_EQ(1023, n);
  EXPECT_EQ(0, buf[1023]);
  EXPECT_EQ(u'#', buf[1024]);
}

TEST(CodePages, SizeQueryThenConvert) {
  const char* utf8 = "Grüße";
  // A length of -1 means up to and including the terminator, so the five characters of the word
  // give 6, and the converted buffer can be read as a string that ends by itself.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  ASSERT_EQ(6, n);
  std::vector<WCHAR> wide(n);
  ASSERT_EQ(n, MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), n));
  EXPECT_EQ(std::u16string(u"Grüße"), wide.data());
  char small[3];
  // The UTF-8 form needs 8 bytes with the terminator, as ü and ß take two each; 3 are too few, and
  // the result is 0 rather than part of the text.
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, small, 3, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
}

// The conversions write straight into the caller's buffer: what they write, the size they give and what they
// refuse.
TEST(CodePages, ConvertIntoTheCallersBuffer) {
  struct Case {
    UINT codePage;
    std::u16string wide;
    std::string narrow;
  };
  const Case cases[] = {
      {CP_UTF8, u"a\u00e9\u20ac\U0001F600z", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z"},
      {CP_UTF8, u"", ""},
      {CP_ACP, u"caf\u00e9 \u20ac\u2122", "caf\xe9 \x80\x99"},
  };
  for (const Case& c : cases) {
    // With explicit lengths no terminator is counted or written. The first case has 6 UTF-16
    // units, two of them for the emoji, and 11 UTF-8 bytes.
    int n = static_cast<int>(c.wide.size());
    EXPECT_EQ(static_cast<int>(c.narrow.size()), WideCharToMultiByte(c.codePage, 0, c.wide.data(), n, nullptr, 0, nullptr, nullptr));
    // Four bytes longer than the result, so the byte just after it exists and can be checked for
    // its filler.
    std::string narrow(c.narrow.size() + 4, '#');
    int written = WideCharToMultiByte(c.codePage, 0, c.wide.data(), n, narrow.data(), static_cast<int>(narrow.size()),
                                      nullptr, nullptr);
    EXPECT_EQ(c.narrow, narrow.substr(0, static_cast<size_t>(written)));
    EXPECT_EQ('#', narrow[static_cast<size_t>(written)]);  // nothing past the result
    int m = static_cast<int>(c.narrow.size());
    EXPECT_EQ(n, MultiByteToWideChar(c.codePage, 0, c.narrow.data(), m, nullptr, 0));
    std::u16string wide(c.wide.size() + 2, u'#');
    written = MultiByteToWideChar(c.codePage, 0, c.narrow.data(), m, wide.data(), static_cast<int>(wide.size()));
    EXPECT_EQ(c.wide, wide.substr(0, static_cast<size_t>(written)));
  }
  // An unmappable character takes the caller's default and says so, also when only the size is asked.
  BOOL used = FALSE;
  char out[8] = {};
  EXPECT_EQ(3, WideCharToMultiByte(CP_ACP, 0, u"a\u4e00b", 3, out, 8, "*", &used));
  EXPECT_EQ(std::string("a*b"), std::string(out, 3));
  EXPECT_TRUE(used);
  // Cleared first, so that TRUE afterwards has to come from the call that only asks for the size.
  used = FALSE;
  EXPECT_EQ(3, WideCharToMultiByte(CP_ACP, 0, u"a\u4e00b", 3, nullptr, 0, nullptr, &used));
  EXPECT_TRUE(used);
  // Here used goes in as TRUE, so the call must write FALSE when every character maps.
  EXPECT_EQ(3, WideCharToMultiByte(CP_ACP, 0, u"abc", 3, nullptr, 0, nullptr, &used));
  EXPECT_FALSE(used);
  // Malformed UTF-8 is refused when asked to be strict, and replaced otherwise.
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xc3(", 3, nullptr, 0));
  EXPECT_EQ(1113u, GetLastError());
  WCHAR replaced[4] = {};
  // \xc3 announces a second byte, but ( cannot be one. Only the lead byte is replaced and ( is
  // kept, which gives three units.
  EXPECT_EQ(3, MultiByteToWideChar(CP_UTF8, 0, "a\xc3(", 3, replaced, 4));
  EXPECT_EQ(std::u16string(u"a\uFFFD("), std::u16string(replaced, 3));
  // A buffer too small for the result is left alone.
  char small[2] = {'#', '#'};
  // Three characters with an explicit length need 3 bytes, one more than the buffer has.
  EXPECT_EQ(0, WideCharToMultiByte(CP_ACP, 0, u"abc", 3, small, 2, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  EXPECT_EQ('#', small[0]);
}
