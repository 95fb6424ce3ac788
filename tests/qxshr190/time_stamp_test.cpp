// Time stamps, the minutes between two times and the clock that ShrGetLocalTime reads.
#include <gtest/gtest.h>

#include "test_objects.h"

using namespace shrtest;

namespace {

// The clock function receives nothing but the place to write to, so the time it is to give is
// passed through this variable. Set it before ShrGetLocalTime is called.
ShrTime g_timeStampTestNow{};

void TimeStampTestClock(ShrTime* out) { *out = g_timeStampTestNow; }

// year counted from 1900, month from 0
ShrTime TimeStampTestTime(int year, int month, int day, int hour, int minute) {
  // The test writes calendar values and this shifts them: 2026 and 12 are stored as 126 and 11,
  // with the seconds at 0.
  return {year - 1900, month - 1, day, hour, minute, 0};
}

}  // namespace

TEST(TimeStamp, GivesTheWholeTimeItsHourAndItsMinute) {
  ShrTime time = TimeStampTestTime(2026, 12, 13, 23, 58);
  IShrTimeStamp* stamp = nullptr;
  ASSERT_EQ(S_OK, ShrTimeStampCreate(&time, &stamp));
  // held owns the reference from here on, so the failing create below can overwrite stamp with
  // null without losing the object.
  ComRef<IShrTimeStamp> held(stamp);
  LONG hour = 0, minute = 0;
  ShrTime whole{};
  ASSERT_EQ(S_OK, stamp->GetHour(&hour));
  ASSERT_EQ(S_OK, stamp->GetMinute(&minute));
  ASSERT_EQ(S_OK, stamp->GetTime(&whole));
  EXPECT_EQ(23, hour);
  EXPECT_EQ(58, minute);
  EXPECT_EQ(0, ShrCompareTime(&time, &whole));
  EXPECT_EQ(E_POINTER, stamp->GetHour(nullptr));
  EXPECT_EQ(E_POINTER, ShrTimeStampCreate(nullptr, &stamp));
  EXPECT_EQ(nullptr, stamp);
}

TEST(TimeStamp, MinutesBetweenCountTheDate) {
  struct Case {
    const char* name;
    ShrTime from, to;
    LONG minutes;
  };
  // The second row is a full day less half an hour, 1440 - 30 = 1410. From 28 February to 1 March
  // 2028 are two days because of the 29th. A later start gives a negative result.
  const Case kCases[] = {
      {"same hour", TimeStampTestTime(2026, 3, 1, 10, 20), TimeStampTestTime(2026, 3, 1, 10, 50), 30},
      {"next day, earlier clock", TimeStampTestTime(2026, 3, 1, 10, 50), TimeStampTestTime(2026, 3, 2, 10, 20), 1410},
      {"over midnight", TimeStampTestTime(2026, 12, 31, 23, 58), TimeStampTestTime(2027, 1, 1, 0, 3), 5},
      {"over a leap day", TimeStampTestTime(2028, 2, 28, 12, 0), TimeStampTestTime(2028, 3, 1, 12, 0), 2 * 24 * 60},
      {"backwards", TimeStampTestTime(2026, 3, 2, 0, 0), TimeStampTestTime(2026, 3, 1, 23, 0), -60},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.minutes, ShrMinutesBetween(&c.from, &c.to));
  }
}

TEST(TimeStamp, LocalTimeComesFromTheClockSourceWhileOneIsSet) {
  g_timeStampTestNow = TimeStampTestTime(2031, 7, 4, 6, 7);
  // The previous source is kept and put back below, so that the test clock does not stay in force
  // for other tests.
  ShrClockSource previous = ShrSetClockSource(TimeStampTestClock);
  ShrTime now{};
  ShrGetLocalTime(&now);
  EXPECT_EQ(TimeStampTestClock, ShrSetClockSource(previous));
  EXPECT_EQ(0, ShrCompareTime(&g_timeStampTestNow, &now));
  ShrGetLocalTime(&now);
  // 131 is the test clock's year, 2031 counted from 1900.
  EXPECT_NE(131, now.year) << "the system clock again";
}
