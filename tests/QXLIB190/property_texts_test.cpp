// The property pages' texts: suffixes by kind, the file page's 12-hour date line and a shortened location.
#include <gtest/gtest.h>

#include <string>

#include "entrydialogs/properties/property_texts.h"

namespace {

// Table-driven checks of three text helpers: suffixes by kind code, a date line built from a
// SYSTEMTIME, and a location cut to a length limit. Each test walks its rows through one helper.
// Codes may share a result, as 1 and 25 do, and 16 and -1 give the same pair.
TEST(PropertyTextsTest, KindCodesNameTheirSourceAndCompiledSuffixes) {
  struct Case {
    LONG kind;
    const char16_t* source;
    const char16_t* compiled;
  } cases[] = {
      {0, u"sra", u"apl"},  {1, u"srd", u"gto"},  {2, u"srf", u"fun"},  {7, u"srm", u"men"},
      {9, u"srs", u"str"},  {15, u"sru", u"udo"}, {25, u"srd", u"gto"}, {26, u"srq", u""},
      {34, u"srp", u""},    {35, u"srj", u""},    {36, u"srx", u"xxy"}, {16, u"srw", u"win"},
      {-1, u"srw", u"win"},
  };
  for (const Case& c : cases) {
    qxlib::PropertySuffixes suffixes = qxlib::EntryPropertySuffixes(c.kind);
    // Building a std::u16string makes this compare characters; two plain pointers would be
    // compared by address.
    EXPECT_EQ(std::u16string(suffixes.source), c.source) << "kind " << c.kind;
    EXPECT_EQ(std::u16string(suffixes.compiled), c.compiled) << "kind " << c.kind;
  }
}

// Hour 0 becomes 12 AM, 12 stays 12 PM and 13 becomes 1 PM. The hour has no leading zero, while
// month, day, minute and second are padded to two digits.
TEST(PropertyTextsTest, FileDateUsesTheTwelveHourClock) {
  struct Case {
    WORD hour;
    const char16_t* expected;
  } cases[] = {
      {0, u"03/07/2026 12:05:09 AM"}, {1, u"03/07/2026 1:05:09 AM"},   {9, u"03/07/2026 9:05:09 AM"},
      {10, u"03/07/2026 10:05:09 AM"}, {11, u"03/07/2026 11:05:09 AM"}, {12, u"03/07/2026 12:05:09 PM"},
      {13, u"03/07/2026 1:05:09 PM"},  {15, u"03/07/2026 3:05:09 PM"},  {21, u"03/07/2026 9:05:09 PM"},
      {22, u"03/07/2026 10:05:09 PM"}, {23, u"03/07/2026 11:05:09 PM"},
  };
  for (const Case& c : cases) {
    SYSTEMTIME local{};
    local.wYear = 2026;
    local.wMonth = 3;
    local.wDay = 7;
    local.wHour = c.hour;
    local.wMinute = 5;
    local.wSecond = 9;
    EXPECT_EQ(qxlib::FilePropertyDateText(local), c.expected) << "hour " << c.hour;
  }
}

TEST(PropertyTextsTest, LongLocationsKeepTheirEndsAroundAnEllipsis) {
  struct Case {
    std::u16string location;
    std::u16string expected;
  } cases[] = {
      // At most 40 characters: kept.
      {u"C:\\apps\\orders\\lib", u"C:\\apps\\orders\\lib"},
      {std::u16string(u"C:\\") + std::u16string(37, u'a'), std::u16string(u"C:\\") + std::u16string(37, u'a')},
      // 60 characters: segments from both ends, alternately, while below 37 together.
      {u"C:\\projects\\accounting\\ledger2026\\quarterly\\reports\\final\\lib",
       u"C:\\projects...\\reports\\final\\lib"},
      // One more segment would reach 37 characters: only the first and the last segment stay.
      {u"C:\\" + std::u16string(30, u'b') + u"\\mid\\" + std::u16string(30, u'c'),
       u"C:...\\" + std::u16string(30, u'c')},
      // No folder to leave out.
      {std::u16string(45, u'd') + u"\\x", std::u16string(45, u'd') + u"\\x"},
  };
  for (const Case& c : cases) {
    // The limit of 40 less three dots leaves at most 36 characters of segments. In the b and c row
    // the two ends take 2 + 31 = 33, and "\mid" would make 37, so it is dropped.
    std::u16string shortened = qxlib::ShortenLocation(c.location, 40);
    EXPECT_EQ(shortened, c.expected);
    // A location of two segments comes back whole even at 47 characters, so the length is checked
    // only when something was cut.
    if (shortened != c.location) {
      EXPECT_LT(shortened.size(), 40u);
    }
  }
}

}  // namespace
