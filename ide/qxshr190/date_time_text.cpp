// date_time_text.cpp - the current date or time in the IDE's general patterns.
#include "qxshr190/date_time_text.h"

SHRAPI int ShrGetDateTimeText(LPWSTR out, int capacity, LONG part) {
  if (!out || capacity <= 0) return 0;
  out[0] = 0;
  if (part != SHR_DATE_TEXT && part != SHR_TIME_TEXT) return 0;
  WCHAR pattern[32] = {};
  ShrFormatDateTime(part == SHR_DATE_TEXT ? u"[SHORTDATE]" : u"[TIME]", pattern, 32);
  ShrTime now = {};
  ShrGetLocalTime(&now);
  return ShrFormatFileTime(&now, pattern, out, capacity);
}
