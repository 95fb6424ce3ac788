// Date templates, time formatting and the local time.
#include <gtest/gtest.h>
#include <qxshr190.h>

#include <ctime>

TEST(Dates, TemplatesBecomePatterns) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  };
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
    ShrFormatFileTime(&time, c.pattern, buffer, 64);
    EXPECT_EQ(std::u16string(c.out), buffer) << text::ToUtf8(c.pattern);
  }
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
  EXPECT_GE(t.hour, 0);
  EXPECT_LT(t.hour, 24);
}
