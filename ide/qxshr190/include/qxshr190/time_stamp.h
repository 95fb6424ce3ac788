// time_stamp.h - a time stamp object over a local time, and the clock that ShrGetLocalTime reads.
#pragma once

#include <windows.h>

#include "qxshr190/dates.h"

// {6B1F0C52-3E7A-4C1B-9F0D-2A64C1E8B731}
inline constexpr IID IID_IShrTimeStamp = {0x6B1F0C52, 0x3E7A, 0x4C1B, {0x9F, 0x0D, 0x2A, 0x64, 0xC1, 0xE8, 0xB7, 0x31}};

// An immutable moment, as ShrGetLocalTime gave it.
struct IShrTimeStamp : IUnknown {
  // 3: the whole time, date included.
  virtual HRESULT GetTime(ShrTime* out) = 0;
  // 4: the hour, 0 to 23.
  virtual HRESULT GetHour(LONG* hour) = 0;
  // 5: the minute, 0 to 59.
  virtual HRESULT GetMinute(LONG* minute) = 0;
};

// A stamp of the time with one reference; E_POINTER for a null time or out.
SHRAPI HRESULT ShrTimeStampCreate(const ShrTime* time, IShrTimeStamp** out);

// Minutes from the first time to the second, by their dates and times (seconds are ignored); negative when the
// second is earlier.
SHRAPI LONG ShrMinutesBetween(const ShrTime* from, const ShrTime* to);

// Where ShrGetLocalTime reads the time: a function of the caller's, or null for the system clock. Returns the
// one replaced. Tests set a clock of their own so that ages do not depend on waiting.
typedef void (*ShrClockSource)(ShrTime* out);
SHRAPI ShrClockSource ShrSetClockSource(ShrClockSource source);
