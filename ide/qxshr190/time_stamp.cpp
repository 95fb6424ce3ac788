// time_stamp.cpp - time stamp objects and the replaceable clock of ShrGetLocalTime.
#include "qxshr190/time_stamp.h"

#include <atomic>

#include "ref_counted.h"

namespace shr {
namespace {

// Provides time stamp objects that keep their own copy of a ShrTime, the difference between two
// times in minutes, and a clock function that can be swapped at run time. ShrSetClockSource
// exchanges the shared pointer atomically and ReadClockSource calls whatever it finds there,
// returning false when none is set.
std::atomic<ShrClockSource> g_clockSource{nullptr};

class TimeStamp final : public RefCounted<IShrTimeStamp, &IID_IShrTimeStamp> {
 public:
  explicit TimeStamp(const ShrTime& time) : m_time(time) {}
  HRESULT GetTime(ShrTime* out) override {
    if (!out) return E_POINTER;
    *out = m_time;
    return S_OK;
  }
  HRESULT GetHour(LONG* hour) override {
    if (!hour) return E_POINTER;
    *hour = m_time.hour;
    return S_OK;
  }
  HRESULT GetMinute(LONG* minute) override {
    if (!minute) return E_POINTER;
    *minute = m_time.minute;
    return S_OK;
  }

 private:
  const ShrTime m_time;
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian); month 1 to 12.
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
  // January and February count as the end of the previous year, which puts the leap day last.
  year -= month <= 2;
  // Rounds down for negative years too: -1 belongs to era -1, where plain division would give 0.
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  // Days since 1 March: for 1 April the month term is 1, and (153 + 2) / 5 gives 31.
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years have 146097 days; the last number moves day 0 from 1 March of year 0 to 1970-01-01.
  return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

long long MinutesOf(const ShrTime& time) {
  // Years count from 1900 and months from 0, so 124 and 0 mean January 2024.
  long long days = DaysFromCivil(time.year + 1900LL, static_cast<unsigned>(time.month + 1), static_cast<unsigned>(time.day));
  return (days * 24 + time.hour) * 60 + time.minute;
}

}  // namespace

// The time from the clock a test set, when there is one.
bool ReadClockSource(ShrTime* out) {
  // Loaded once, so the pointer tested is the one called even if another thread swaps it.
  ShrClockSource source = g_clockSource.load(std::memory_order_acquire);
  if (!source) return false;
  source(out);
  return true;
}

}  // namespace shr

SHRAPI HRESULT ShrTimeStampCreate(const ShrTime* time, IShrTimeStamp** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!time) return E_POINTER;
  *out = new (std::nothrow) shr::TimeStamp(*time);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Negative when to is earlier; 23:50 to 00:10 the next day gives 20. A null argument gives 0, just
// like equal times.
SHRAPI LONG ShrMinutesBetween(const ShrTime* from, const ShrTime* to) {
  if (!from || !to) return 0;
  return static_cast<LONG>(shr::MinutesOf(*to) - shr::MinutesOf(*from));
}

SHRAPI ShrClockSource ShrSetClockSource(ShrClockSource source) {
  // Hands back the previous source so that the caller can restore it.
  return shr::g_clockSource.exchange(source, std::memory_order_acq_rel);
}
