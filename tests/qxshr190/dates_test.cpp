// Date templates, time formatting and the local time.
#include <gtest/gtest.h>
#include <qxshr190.h>

#include <algorithm>
#include <ctime>
#include <iterator>

// Tables of cases drive the shared date functions: bracketed templates become patterns, patterns
// are filled from a ShrTime, texts are parsed into a ShrTime, and two times are compared. A
// ShrTime counts as std::tm does, the year from 1900 and the month from 0, so {124, 0, 5} is 5
// January 2024. The tests share no state, and the local time is checked against the C library's
// own clock.
TEST(Dates, TemplatesBecomePatterns) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  };
  // A bracketed name that is not known, such as [OTHER], passes through unchanged, and so does
  // text that is already a pattern.
  const Case cases[] = {{u"[GENERAL]", u"yyyy-mm-dd"},
                        {u"[SHORTDATE] [TIME]", u"yyyy-mm-dd hh:mm:ss"},
                        {u"hh:mm:ss", u"hh:mm:ss"},
                        {u"[OTHER]", u"[OTHER]"}};
  for (const auto& c : cases) {
    WCHAR buffer[64];
    int length = ShrFormatDateTime(c.in, buffer, 64);
    EXPECT_EQ(std::u16string(c.out), buffer);
    EXPECT_EQ(static_cast<int>(text::Length(c.out)), length);
  }
  // Five characters hold four and the ending zero, so "hh:mm:ss" is cut to "hh:m" and the result
  // is the cut length, 4.
  WCHAR small[5];
  EXPECT_EQ(4, ShrFormatDateTime(u"[TIME]", small, 5));
  EXPECT_EQ(std::u16string(u"hh:m"), small);
}

TEST(Dates, PatternsFormatTimes) {
  const ShrTime time = {124, 0, 5, 9, 7, 3};  // 5 January 2024, 09:07:03
  struct Case {
    const char16_t* pattern;
    const char16_t* out;
  };
  // The letters mm mean month or minutes by what stands around them: "mm/dd/yy" gives 01 for
  // January, "mm:ss" gives 07 for the minutes though no hour comes first. A single letter drops
  // the leading zero, and characters that are no field are copied, so "x[y]" keeps its brackets.
  const Case cases[] = {
      {u"yyyy-mm-dd", u"2024-01-05"},
      {u"hh:mm:ss", u"09:07:03"},
      {u"mm/dd/yy", u"01/05/24"},
      {u"d.m.yyyy h:m", u"5.1.2024 9:7"},
      {u"mm:ss", u"07:03"},
      {u"yyyy-mm-dd hh:mm:ss", u"2024-01-05 09:07:03"},
      {u"x[y]", u"x[24]"},
  };
  for (const auto& c : cases) {
    WCHAR buffer[64];
    EXPECT_EQ(static_cast<int>(text::Length(c.out)), ShrFormatFileTime(&time, c.pattern, buffer, 64));
    EXPECT_EQ(std::u16string(c.out), buffer) << text::ToUtf8(c.pattern);
  }
  // The text is cut to the buffer, inside a number too, and always ended; no buffer takes nothing.
  const ShrTime negative = {-2000, 0, 5, 9, 7, 3};  // the year -100: zeros fill the width, the sign goes before
  struct Cut {
    const ShrTime* time;
    const char16_t* pattern;
    int capacity;
    const char16_t* out;
  };
  // The capacity counts the ending zero: 6 leaves room for "2024-", 3 cuts the year to "20", and 1
  // holds the zero alone. For the year -100, yy takes the last two digits, 00, and shows no sign.
  const Cut cuts[] = {{&time, u"yyyy-mm-dd", 6, u"2024-"},
                      {&time, u"yyyy-mm-dd", 3, u"20"},
                      {&time, u"hh:mm:ss", 1, u""},
                      {&negative, u"yyyy", 16, u"-0100"},
                      {&negative, u"yy", 16, u"00"}};
  for (const auto& c : cuts) {
    WCHAR buffer[64];
    // The filler makes a stray write visible: with capacity 3, "20" and its zero take places 0 to
    // 2, and place 3 must still hold '#'.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(static_cast<int>(text::Length(c.out)), ShrFormatFileTime(c.time, c.pattern, buffer, c.capacity));
    EXPECT_EQ(std::u16string(c.out), buffer) << text::ToUtf8(c.pattern) << " in " << c.capacity;
    EXPECT_EQ(u'#', buffer[c.capacity]) << "nothing written past the buffer";
  }
  WCHAR untouched[2] = {u'#', 0};
  EXPECT_EQ(0, ShrFormatFileTime(&time, u"yyyy", untouched, 0));
  EXPECT_EQ(u'#', untouched[0]);
  EXPECT_EQ(0, ShrFormatFileTime(&time, u"yyyy", nullptr, 10));
}

TEST(Dates, LocalTimeIsNow) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  ShrTime t{};
  ShrGetLocalTime(&t);
  EXPECT_EQ(local.tm_year, t.year);
  EXPECT_EQ(local.tm_mon, t.month);
  EXPECT_EQ(local.tm_mday, t.day);
  // The hour is held to its range alone, since it can turn over between the two readings of the
  // clock.
  EXPECT_GE(t.hour, 0);
  EXPECT_LT(t.hour, 24);
}

TEST(Dates, TextsParseIntoTimes) {
  struct Case {
    const char16_t* text;
    bool ok;
    ShrTime time;
  };
  // Month and day may have one digit, but the year needs four. The time may be left out; once
  // begun it needs minutes, while missing seconds count as 0. Spaces at the ends are accepted,
  // other trailing text is not. 1900 has no 29 February because it divides by 100 and not by 400;
  // 2000 has one.
  const Case cases[] = {
      {u"2024-01-05", true, {124, 0, 5, 0, 0, 0}},
      {u"2024-01-05 09:07:03", true, {124, 0, 5, 9, 7, 3}},
      {u" 2024-1-5 9:07 ", true, {124, 0, 5, 9, 7, 0}},
      {u"2024-02-29", true, {124, 1, 29, 0, 0, 0}},
      {u"2023-02-29", false, {}},
      {u"1900-02-29", false, {}},
      {u"2000-02-29", true, {100, 1, 29, 0, 0, 0}},
      {u"2024-13-01", false, {}},
      {u"2024-00-10", false, {}},
      {u"2024-04-31", false, {}},
      {u"2024-01-05 24:00", false, {}},
      {u"2024-01-05 10:60", false, {}},
      {u"2024-01-05 10", false, {}},
      {u"2024-01-05 10:07:03 pm", false, {}},
      {u"24-01-05", false, {}},
      {u"", false, {}},
      {u"yesterday", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    // Six different values stand in the fields beforehand, so a failed parse that had already
    // stored a field would show.
    ShrTime time{1, 2, 3, 4, 5, 6};
    ASSERT_EQ(c.ok, ShrParseDateTime(c.text, &time) != 0);
    const ShrTime& want = c.ok ? c.time : ShrTime{1, 2, 3, 4, 5, 6};  // untouched on failure
    EXPECT_EQ(want.year, time.year);
    EXPECT_EQ(want.month, time.month);
    EXPECT_EQ(want.day, time.day);
    EXPECT_EQ(want.hour, time.hour);
    EXPECT_EQ(want.minute, time.minute);
    EXPECT_EQ(want.second, time.second);
  }
  EXPECT_FALSE(ShrParseDateTime(nullptr, nullptr));
}

TEST(Dates, TimesCompareFieldByField) {
  struct Case {
    ShrTime a, b;
    int order;
  };
  // The first field that differs, from the year down, decides: 31 December 2023 23:59:59 comes
  // before 1 January 2024 00:00:00 although its later fields are all larger.
  const Case cases[] = {
      {{124, 0, 5, 9, 7, 3}, {124, 0, 5, 9, 7, 3}, 0},
      {{123, 11, 31, 23, 59, 59}, {124, 0, 1, 0, 0, 0}, -1},
      {{124, 1, 1, 0, 0, 0}, {124, 0, 31, 0, 0, 0}, 1},
      {{124, 0, 5, 9, 7, 2}, {124, 0, 5, 9, 7, 3}, -1},
      {{124, 0, 5, 10, 0, 0}, {124, 0, 5, 9, 59, 59}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.order, ShrCompareTime(&c.a, &c.b));
    EXPECT_EQ(-c.order, ShrCompareTime(&c.b, &c.a));
  }
}
