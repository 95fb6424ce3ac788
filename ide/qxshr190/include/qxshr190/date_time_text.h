// date_time_text.h - the current date or time as the IDE shows it.
#pragma once

#include "qxshr190/dates.h"

#define SHR_DATE_TEXT 0  // "yyyy-mm-dd"
#define SHR_TIME_TEXT 1  // "hh:mm:ss"

// The current local date or time as text; at most capacity - 1 characters and a terminator. The length
// written; 0 for another part or no buffer.
SHRAPI int ShrGetDateTimeText(LPWSTR out, int capacity, LONG part);
