// FILETIME, SYSTEMTIME, local time and the clock.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <string>

namespace {

// Widening the high half to 64 bits before the shift is required, since shifting a 32-bit DWORD by
// 32 is undefined. High 1 and low 0 give 0x100000000.
uint64_t ValueOf(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
// Inverse of ValueOf. DWORD(v) keeps just the low 32 bits, and the braces fill the low half first
// because that is the member order of FILETIME.
FILETIME FileTimeOf(uint64_t v) { return FILETIME{DWORD(v), DWORD(v >> 32)}; }

std::string Show(const SYSTEMTIME& s) {
  // Seven separators, five characters of " dow " and eight numbers of up to five digits stay
  // within 64 characters, even for the nonsense times in the refusal test.
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u.%03u dow %u", s.wYear, s.wMonth, s.wDay, s.wHour,
           s.wMinute, s.wSecond, s.wMilliseconds, s.wDayOfWeek);
  return buffer;
}

TEST(FileTimes, SystemTimesAndFileTimesConvertBothWays) {
  struct Case {
    SYSTEMTIME time;  // year, month, day of week, day, hour, minute, second, milliseconds
    uint64_t value;
  };
  // Values count 100 ns steps since 1601-01-01 UTC, so the first row is 0 and 1970 is 11644473600
  // seconds times 10000000.
  const Case cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ull},
      {{2024, 3, 0, 31, 0, 59, 59, 0}, 133563203990000000ull},
      {{9999, 12, 5, 31, 23, 59, 59, 999}, 2650467743999990000ull},
      {{30827, 12, 5, 31, 23, 59, 59, 999}, 0x7FFF35F4F06C58F0ull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.time));
    FILETIME file{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &file));
    EXPECT_EQ(c.value, ValueOf(file));
    SYSTEMTIME back{};
    // One millisecond is 10000 steps, so 9999 is the largest remainder that must still round down
    // to the same SYSTEMTIME.
    FILETIME exact = FileTimeOf(c.value + 9999);  // below a millisecond is dropped
    ASSERT_TRUE(FileTimeToSystemTime(&exact, &back));
    // Comparing the text covers the eight fields at once, including the day of week, which the
    // conversion has to work out from the value.
    EXPECT_EQ(Show(c.time), Show(back));
  }
}

TEST(FileTimes, InvalidTimesAreRefused) {
  // Each row breaks one field just past its limit. The day of week stays 0 throughout and is not
  // what gets a row refused: the leap day below passes with 0 too, though it was a Tuesday.
  const SYSTEMTIME bad[] = {
      {1600, 12, 0, 31, 0, 0, 0, 0}, {2021, 13, 0, 1, 0, 0, 0, 0},  {2021, 0, 0, 1, 0, 0, 0, 0},
      {2021, 2, 0, 29, 0, 0, 0, 0},  {1900, 2, 0, 29, 0, 0, 0, 0},  {2021, 4, 0, 31, 0, 0, 0, 0},
      {2021, 1, 0, 0, 0, 0, 0, 0},   {2021, 1, 0, 1, 24, 0, 0, 0},  {2021, 1, 0, 1, 0, 60, 0, 0},
      {2021, 1, 0, 1, 0, 0, 60, 0},  {2021, 1, 0, 1, 0, 0, 0, 1000}, {30828, 1, 0, 1, 0, 0, 0, 0},
  };
  for (const auto& time : bad) {
    SCOPED_TRACE(Show(time));
    FILETIME file{7, 7};
    // Clearing the error first keeps the code left by the previous row from satisfying the check.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&time, &file));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  }
  SYSTEMTIME leap{2000, 2, 0, 29, 0, 0, 0, 0};
  FILETIME file;
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &file));  // 2000 is a leap year, 1900 was not

  // This is the first value with the top bit set, one past the largest a signed 64-bit count can
  // hold.
  const FILETIME tooLarge = FileTimeOf(0x8000000000000000ull);
  SYSTEMTIME out;
  EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &out));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  EXPECT_FALSE(FileTimeToSystemTime(nullptr, &out));
  EXPECT_FALSE(SystemTimeToFileTime(&leap, nullptr));
}

TEST(FileTimes, CompareOrdersByTheWholeValue) {
  struct Case {
    uint64_t a, b;
    LONG result;
  };
  // Rows three and four have low halves that order the opposite way to the whole values, so
  // comparing low halves first would fail them.
  const Case cases[] = {
      {5, 5, 0},
      {4, 5, -1},
      {0x100000000ull, 0xFFFFFFFFull, 1},  // the high part decides first
      {0x1FFFFFFFFull, 0x200000000ull, -1},
  };
  for (const auto& c : cases) {
    FILETIME a = FileTimeOf(c.a), b = FileTimeOf(c.b);
    EXPECT_EQ(c.result, CompareFileTime(&a, &b));
  }
}

TEST(FileTimes, TheClockIsUtc) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // Subtracting the 1970 value and dividing by the steps in a second gives Unix time:
  // 116444736010000000 becomes 1.
  int64_t unixNow = static_cast<int64_t>((ValueOf(now) - 116444736000000000ull) / 10000000);
  EXPECT_LE(std::llabs(unixNow - static_cast<int64_t>(::time(nullptr))), 2);
  SYSTEMTIME system;
  GetSystemTime(&system);
  FILETIME fromSystem;
  ASSERT_TRUE(SystemTimeToFileTime(&system, &fromSystem));
  // The system time is read second but holds whole milliseconds, so it can appear up to 9999 steps
  // earlier than now. The upper bound is two seconds.
  int64_t apart = static_cast<int64_t>(ValueOf(fromSystem)) - static_cast<int64_t>(ValueOf(now));
  EXPECT_GT(apart, -10000);  // no earlier than now, but for the dropped fraction of a millisecond
  EXPECT_LT(apart, 20000000);
}

// Puts the process in a zone with summer time for one test, without needing the zone database.
class LocalTime : public ::testing::Test {
 protected:
  // The rule string means one hour ahead of UTC, two from the last Sunday of March until the last
  // Sunday of October. The old TZ is copied into a string because setenv may invalidate the
  // pointer getenv returned.
  void SetUp() override {
    if (const char* old = ::getenv("TZ")) {
      m_saved = old;
      m_had = true;
    }
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
  }
  // An unset TZ and an empty one mean different zones, so m_had decides between restoring and
  // unsetting. tzset makes the C library reread the variable.
  void TearDown() override {
    if (m_had)
      ::setenv("TZ", m_saved.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string m_saved;
  bool m_had = false;
};

TEST_F(LocalTime, UsesTheOffsetOfTheMomentItself) {
  struct Case {
    SYSTEMTIME utc, local;
  };
  const Case cases[] = {
      {{2021, 1, 0, 15, 12, 0, 0, 0}, {2021, 1, 0, 15, 13, 0, 0, 0}},      // winter: +1
      {{2021, 7, 0, 15, 12, 0, 0, 0}, {2021, 7, 0, 15, 14, 0, 0, 0}},      // summer: +2
      {{2021, 12, 0, 31, 23, 30, 0, 0}, {2022, 1, 0, 1, 0, 30, 0, 0}},     // across a year
      {{2021, 3, 0, 28, 0, 59, 59, 0}, {2021, 3, 0, 28, 1, 59, 59, 0}},    // just before summer time
      {{2021, 3, 0, 28, 1, 0, 0, 0}, {2021, 3, 0, 28, 3, 0, 0, 0}},        // its first second
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.utc));
    FILETIME utc, local, expected, back;
    ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &utc));
    ASSERT_TRUE(SystemTimeToFileTime(&c.local, &expected));
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(ValueOf(expected), ValueOf(local));
    // The way back has a single answer here, because no row falls in the hour skipped in March or
    // the one repeated in October.
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(ValueOf(utc), ValueOf(back));
  }
}

TEST_F(LocalTime, LocalClockIsAheadOfUtc) {
  SYSTEMTIME utc, local;
  GetSystemTime(&utc);
  GetLocalTime(&local);
  FILETIME a, b;
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &a));
  ASSERT_TRUE(SystemTimeToFileTime(&local, &b));
  // A minute is 600000000 steps and the division truncates, so a gap slightly under a full hour
  // shows as 59 or 119.
  int64_t minutes = (static_cast<int64_t>(ValueOf(b)) - static_cast<int64_t>(ValueOf(a))) / 600000000;
  EXPECT_TRUE(minutes == 60 || minutes == 120 || minutes == 59 || minutes == 119) << minutes;
}

TEST_F(LocalTime, NullsAreRefused) {
  FILETIME t{};
  EXPECT_FALSE(FileTimeToLocalFileTime(nullptr, &t));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  EXPECT_FALSE(LocalFileTimeToFileTime(&t, nullptr));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

}  // namespace
