// dates.h - date and time texts.
#pragma once

#include "qxshr190/memory.h"

// A broken-down local time.
struct ShrTime {
  int year;   // counted from 1900
  int month;  // 0 to 11
  int day;    // 1 to 31
  int hour;   // 0 to 23
  int minute;
  int second;
};

// Turns a template into a pattern for ShrFormatFileTime: "[GENERAL]" and "[SHORTDATE]" become the date
// "yyyy-mm-dd", "[TIME]" the time "hh:mm:ss"; every other character is kept. Writes at most capacity - 1
// characters and a terminator; returns the length written.
SHRAPI int ShrFormatDateTime(LPCWSTR templateText, LPWSTR out, int capacity);
// Formats a time with a pattern: "yyyy" and "yy" the year, "mm"/"m" the month, "dd"/"d" the day, "hh"/"h"
// the hour, "mm"/"m" after an hour or before seconds the minute, "ss"/"s" the second; two letters give two
// digits. Other characters are kept. Returns the length written, as ShrFormatDateTime.
SHRAPI int ShrFormatFileTime(const ShrTime* time, LPCWSTR pattern, LPWSTR out, int capacity);
// The current local time; from the clock ShrSetClockSource set, when one is set.
SHRAPI void ShrGetLocalTime(ShrTime* out);
// Reads a date as the IDE's general date pattern writes it, "yyyy-mm-dd", optionally followed by a time
// "hh:mm" or "hh:mm:ss"; blanks around it are allowed. Nonzero when the text names a real date and time,
// which then goes to *out; 0 (and *out untouched) otherwise.
SHRAPI BOOL ShrParseDateTime(LPCWSTR text, ShrTime* out);
// Orders two times: negative, 0 or positive as the first is earlier than, equal to or later than the second.
SHRAPI int ShrCompareTime(const ShrTime* first, const ShrTime* second);
