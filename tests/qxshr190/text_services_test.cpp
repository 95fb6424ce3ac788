// The shared text services: trimming in place by mode, multibyte library texts in UTF-16, and the current
// date and time texts.
#include <qxshr190.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

namespace {

TEST(TextServices, TrimByMode) {
  struct Case {
    std::u16string text;
    int mode;
    std::u16string trimmed;
  };
  // Tabs and line ends are trimmed like spaces, while the space inside "a b" stays. Mode 0 trims
  // neither side but still returns the length.
  const Case cases[] = {
      {u"  name \t", SHR_TRIM_BOTH, u"name"},
      {u"\r\n a b \r\n", SHR_TRIM_BOTH, u"a b"},
      {u"  name  ", SHR_TRIM_LEFT, u"name  "},
      {u"  name  ", SHR_TRIM_RIGHT, u"  name"},
      {u"   ", SHR_TRIM_BOTH, u""},
      {u"", SHR_TRIM_BOTH, u""},
      {u" kept ", 0, u" kept "},
  };
  for (const Case& c : cases) {
    // The call changes the text in place, so it works on a copy of the constant row.
    std::u16string buffer = c.text;
    EXPECT_EQ(static_cast<int>(c.trimmed.size()), ShrStrTrim(buffer.data(), c.mode));
    // The string object keeps its old size after the trim. Going through c_str compares only up to
    // the new terminator.
    EXPECT_EQ(c.trimmed, std::u16string(buffer.c_str()));
  }
  EXPECT_EQ(0, ShrStrTrim(nullptr, SHR_TRIM_BOTH));
}

TEST(TextServices, MultibyteTextsInUtf16) {
  ShrPool* pool = ShrHeapCreate(0);
  LPWSTR wide = ShrMbToWide(pool, "T:\\libs\\app.qxl");
  ASSERT_NE(nullptr, wide);
  EXPECT_EQ(std::u16string(u"T:\\libs\\app.qxl"), wide);
  // The returned text is the caller's and goes back to the pool it was taken from.
  ShrHeapFree(pool, wide);
  EXPECT_EQ(nullptr, ShrMbToWide(pool, nullptr));
  // The byte 0xE9 is é in Windows-1252 but an incomplete sequence in UTF-8, so the result tells
  // the two apart.
  LPWSTR accented = ShrMbToWide(pool, "caf\xe9");
  ASSERT_NE(nullptr, accented);
  EXPECT_EQ(std::u16string(u"caf\u00e9"), accented) << "the process's code page";
  ShrHeapFree(pool, accented);
  LPWSTR duplicate = ShrHeapStrDupMultiByte(pool, "1.4 caf\xe9");
  ASSERT_NE(nullptr, duplicate);
  EXPECT_EQ(std::u16string(u"1.4 caf\u00e9"), duplicate);
  ShrHeapFree(pool, duplicate);
  EXPECT_EQ(nullptr, ShrHeapStrDupMultiByte(pool, nullptr));

  WCHAR buffer[8];
  EXPECT_EQ(3, ShrMbToWideInto("abc", buffer, 8));
  EXPECT_EQ(std::u16string(u"abc"), buffer);
  EXPECT_EQ(-1, ShrMbToWideInto("abcdefghij", buffer, 8)) << "too long for the buffer";
  // The buffer held "abc" from the call before, so this shows that a text that is too long leaves
  // an empty string and not its first part.
  EXPECT_EQ(std::u16string(), buffer);
  EXPECT_EQ(-1, ShrMbToWideInto(nullptr, buffer, 8));
  EXPECT_EQ(-1, ShrMbToWideInto("abc", buffer, 0));
  ShrHeapDestroy(pool);
}

TEST(TextServices, DateAndTimeTextsAreBoundedByTheBuffer) {
  WCHAR date[20] = {};
  WCHAR time[20] = {};
  int dateLength = ShrGetDateTimeText(date, 20, SHR_DATE_TEXT);
  int timeLength = ShrGetDateTimeText(time, 20, SHR_TIME_TEXT);
  ASSERT_GT(dateLength, 0);
  // At least five characters are needed for hours, colon and minutes, which makes index 2 below
  // the colon's place.
  ASSERT_GT(timeLength, 4);
  EXPECT_EQ(static_cast<size_t>(dateLength), std::u16string(date).size());
  EXPECT_EQ(u':', time[2]) << "hours and minutes lead the time";
  // Three places hold two characters and the terminator. With every place filled, a zero in the
  // last one can only come from the call.
  WCHAR tiny[3] = {u'#', u'#', u'#'};
  EXPECT_LE(ShrGetDateTimeText(tiny, 3, SHR_DATE_TEXT), 2);
  EXPECT_EQ(0, tiny[2]);
  // An unknown kind returns 0 and empties the buffer, which still held the date from above.
  EXPECT_EQ(0, ShrGetDateTimeText(date, 20, 7));
  EXPECT_EQ(std::u16string(), date);
}

}  // namespace
