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
// The current local time.
SHRAPI void ShrGetLocalTime(ShrTime* out);
