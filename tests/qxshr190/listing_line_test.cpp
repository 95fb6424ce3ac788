// The listing line of an entry and the fields its readers take out of it.
#include <qxshr190.h>

#include <gtest/gtest.h>

#include <ctime>

#include "library/listing_line.h"

namespace {

ShrEntryListRecordEx Record(const char16_t* name, DWORD size, LONG time, WCHAR mark, const char16_t* comment) {
  ShrEntryListRecordEx record{};
  lstrcpyW(record.comment, comment);
  record.modifiedTime = time;
  record.size = size;
  record.name = name;
  record.mark = mark;
  return record;
}

// The seconds of a local time.
LONG Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return static_cast<LONG>(std::mktime(&t));
}

}  // namespace

TEST(ListingLine, MarkerByKind) {
  struct Case {
    const char16_t* name;
    char16_t marker;
  };
  const Case cases[] = {{u"w_main.win", u'w'}, {u"d_emp.gto", u'd'}, {u"w_main.srw", u's'}, {u"S_DATA.STR", u's'},
                        {u"d_emp.SRQ", u's'},  {u"p.jjj", u'j'},     {u"x.xxy", u'x'},      {u"w_main.bin", u'b'},
                        {u"noext", u'n'}};
  for (const auto& c : cases) EXPECT_EQ(c.marker, shr::ListingMarker(c.name)) << text::ToUtf8(c.name);
}

// The fields an entry item takes out of its listing line (a compiled entry's line followed directly by its
// source entry's line), by blanks and parentheses as the item does.
struct Fields {
  std::u16string size, date, time, sourceDate, sourceTime, comment;
};
Fields Split(const std::u16string& line, bool compiled) {
  Fields f;
  std::u16string rest = line.substr(line.find(u' ', line.find(u'.')) + 1);
  size_t open = rest.find(u'(', rest.find(u' '));
  size_t close = rest.find(u')', open);
  f.size = rest.substr(open + 1, close - open - 1);
  size_t date = rest.find(u' ', close) + 1;
  size_t time = rest.find(u' ', date) + 1;
  f.date = rest.substr(date, time - 1 - date);
  f.time = rest.substr(time, rest.find(u' ', time) - time);
  rest = rest.substr(time);
  if (compiled) {
    size_t second = rest.find(u')', rest.find(u')') + 1) + 2;
    size_t secondTime = rest.find(u' ', second) + 1;
    f.sourceDate = rest.substr(second, secondTime - 1 - second);
    f.sourceTime = rest.substr(secondTime, rest.find(u' ', secondTime) - secondTime);
    rest = rest.substr(secondTime);
  }
  size_t blank = rest.find(u' ');
  f.comment = blank == std::u16string::npos ? u"" : rest.substr(blank + 1);
  return f;
}

TEST(ListingLine, LayoutTheReadersSplit) {
  auto line = shr::ListingLine(Record(u"w_main.win", 1234, Local(2024, 1, 5, 9, 7, 3), u'x', u"compiled"),
                               u"yyyy-mm-dd", u"hh:mm:ss");
  EXPECT_EQ(u"ww_main.win (x) (1234) 2024-01-05 09:07:03 compiled", line);
  auto source = shr::ListingLine(Record(u"w_main.srw", 99, Local(2024, 2, 1, 10, 0, 0), u'r', u"Main window"),
                                 u"yyyy-mm-dd", u"hh:mm:ss");
  Fields f = Split(line + source, true);
  EXPECT_EQ(u"1234", f.size);
  EXPECT_EQ(u"2024-01-05", f.date);
  EXPECT_EQ(u"09:07:03", f.time);
  EXPECT_EQ(u"2024-02-01", f.sourceDate);
  EXPECT_EQ(u"10:00:00", f.sourceTime);
  EXPECT_EQ(u"Main window", f.comment);

  Fields query = Split(shr::ListingLine(Record(u"d_emp.qry", 7, Local(2023, 12, 31, 23, 59, 58), u'x', u"Emp list"),
                                        u"yyyy-mm-dd", u"hh:mm:ss"),
                       false);
  EXPECT_EQ(u"7", query.size);
  EXPECT_EQ(u"2023-12-31", query.date);
  EXPECT_EQ(u"23:59:58", query.time);
  EXPECT_EQ(u"Emp list", query.comment);
}

TEST(ListingLine, NoTimeMeansNowAndEmptyCommentLeavesTheBlank) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  auto line = shr::ListingLine(Record(u"a.srw", 0, 0, u'x', u""), u"yyyy", u"hh");
  EXPECT_EQ(u"sa.srw (x) (0) " + text::FromUtf8(std::to_string(local.tm_year + 1900)), line.substr(0, 19));
  EXPECT_EQ(u' ', line.back());
}
