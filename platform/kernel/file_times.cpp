// file_times.cpp - the clock, and conversions between FILETIME, SYSTEMTIME and local time.
#include <time.h>

#include "kernel/file_system.h"
#include "win/error.h"

namespace {

// Turns Windows tick counts into calendar fields and back, and moves them between UTC and local
// time. A FILETIME is joined into one 64-bit number for arithmetic and split again for the caller.
// Calendar conversions pass through a day number counted from 1970, shifted by kDaysTo1970 to meet
// the 1601 start of FILETIME. Local conversions add or subtract the zone's offset at the moment
// concerned. Conversions that refuse their input set ERROR_INVALID_PARAMETER and leave the output
// as it was.
constexpr int64_t kTicksPerMillisecond = 10000;
constexpr int64_t kMillisecondsPerDay = 86400000;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysTo1970 = 134774;
// The largest value that stays non-negative as int64_t, which the signed division in
// FileTimeToSystemTime relies on.
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

uint64_t ValueOf(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

FILETIME FileTimeOf(uint64_t value) {
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count towards the previous year, so a leap day is the last day of its
  // year and shifts no later month.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: that day gives 0 and 29 February gives 337 + 28 = 365.
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days. For 1970-01-01, y is 1969, era 4 and doe 135080; 584388 +
  // 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  // Division truncates towards zero, so negative days are lowered first to keep doe within 0 to
  // 146096.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365; without that the era's last day, 146096, would
  // give year 400 instead of 399.
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// The month indexes the table unchecked, so it must be 1 to 12.
unsigned DaysInMonth(unsigned year, unsigned month) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The local zone's offset from UTC, in seconds, at a moment given in seconds since 1970.
int64_t LocalOffsetAt(int64_t unixSeconds) {
  ::tzset();  // pick up a changed TZ
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm local;
  return ::localtime_r(&t, &local) ? local.tm_gmtoff : 0;
}

int64_t UnixSecondsOf(uint64_t value) { return platform::TimespecFromFileTime(FileTimeOf(value)).tv_sec; }

// Computes the result before writing it, so from and to may be the same object. A result before
// 1601 is refused.
bool Shift(const FILETIME* from, LPFILETIME to, int64_t seconds) {
  int64_t shifted = static_cast<int64_t>(ValueOf(*from)) + seconds * platform::kFileTimeTicksPerSecond;
  if (shifted < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *to = FileTimeOf(static_cast<uint64_t>(shifted));
  return true;
}

}  // namespace

WINBASEAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME time) {
  if (!time) return;
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  *time = platform::FileTimeFromTimespec(now);
}

WINBASEAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
  if (!fileTime || !systemTime || ValueOf(*fileTime) > kMaxFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Ticks below a millisecond are dropped, so a round trip through SYSTEMTIME can lose them.
  int64_t milliseconds = static_cast<int64_t>(ValueOf(*fileTime)) / kTicksPerMillisecond;
  int64_t days = milliseconds / kMillisecondsPerDay;
  int64_t inDay = milliseconds % kMillisecondsPerDay;
  int64_t year;
  unsigned month, day;
  CivilFromDays(days - kDaysTo1970, year, month, day);
  systemTime->wYear = static_cast<WORD>(year);
  systemTime->wMonth = static_cast<WORD>(month);
  systemTime->wDay = static_cast<WORD>(day);
  systemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  systemTime->wHour = static_cast<WORD>(inDay / 3600000);
  systemTime->wMinute = static_cast<WORD>(inDay / 60000 % 60);
  systemTime->wSecond = static_cast<WORD>(inDay / 1000 % 60);
  systemTime->wMilliseconds = static_cast<WORD>(inDay % 1000);
  return TRUE;
}

WINBASEAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime) {
  if (!systemTime || !fileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SYSTEMTIME& s = *systemTime;
  // The month's range is tested before DaysInMonth uses it. Year 30827 is the last that fits whole
  // in a signed 64-bit tick count. wDayOfWeek is ignored.
  bool valid = s.wYear >= 1601 && s.wYear <= 30827 && s.wMonth >= 1 && s.wMonth <= 12 && s.wDay >= 1 &&
               s.wDay <= DaysInMonth(s.wYear, s.wMonth) && s.wHour < 24 && s.wMinute < 60 && s.wSecond < 60 &&
               s.wMilliseconds < 1000;
  if (!valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t days = DaysFromCivil(s.wYear, s.wMonth, s.wDay) + kDaysTo1970;
  int64_t milliseconds = days * kMillisecondsPerDay + s.wHour * 3600000LL + s.wMinute * 60000LL +
                         s.wSecond * 1000LL + s.wMilliseconds;
  *fileTime = FileTimeOf(static_cast<uint64_t>(milliseconds * kTicksPerMillisecond));
  return TRUE;
}

WINBASEAPI BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
  if (!fileTime || !localFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Uses the offset in force at the converted moment, not the one in force now.
  return Shift(fileTime, localFileTime, LocalOffsetAt(UnixSecondsOf(ValueOf(*fileTime))));
}

WINBASEAPI BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime) {
  if (!localFileTime || !fileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The offset depends on the UTC moment we are looking for: guess with the local reading, then correct.
  int64_t local = UnixSecondsOf(ValueOf(*localFileTime));
  // Say the offset goes from -5 to -4 hours at 07:00 UTC and the local reading is 03:30. The first
  // lookup gives -5 and the guess 08:30 UTC; the second gives -4, hence 07:30 UTC.
  int64_t offset = LocalOffsetAt(local - LocalOffsetAt(local));
  return Shift(localFileTime, fileTime, -offset);
}

WINBASEAPI void WINAPI GetSystemTime(LPSYSTEMTIME time) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  FileTimeToSystemTime(&now, time);
}

WINBASEAPI void WINAPI GetLocalTime(LPSYSTEMTIME time) {
  FILETIME now, local;
  GetSystemTimeAsFileTime(&now);
  if (FileTimeToLocalFileTime(&now, &local)) FileTimeToSystemTime(&local, time);
}

WINBASEAPI LONG WINAPI CompareFileTime(const FILETIME* a, const FILETIME* b) {
  // A null time counts as 0, the earliest value, so two nulls compare equal.
  uint64_t x = a ? ValueOf(*a) : 0, y = b ? ValueOf(*b) : 0;
  return x < y ? -1 : x > y ? 1 : 0;
}
