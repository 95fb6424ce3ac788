// dates.cpp - date and time texts.
#include "qxshr190/dates.h"

#include <algorithm>
#include <ctime>
#include <string>

namespace {

// Expands named patterns into letter patterns, formats a ShrTime by such a pattern, reads the
// local time, and parses and compares times. The output of ShrFormatDateTime serves as the pattern
// for ShrFormatFileTime. ShrTime counts years from 1900 and months from 0, so formatting adds back
// what parsing takes off. Text results are cut to capacity - 1 units and terminated, and the
// returned length is what was written; a null buffer or a capacity below 1 gives 0 and writes
// nothing.
int Finish(const std::u16string& text, LPWSTR out, int capacity) {
  if (!out || capacity <= 0) return 0;
  size_t length = std::min(text.size(), static_cast<size_t>(capacity) - 1);
  text.copy(out, length);
  out[length] = 0;
  return static_cast<int>(length);
}

// Text written into a caller's buffer of capacity characters, cut to capacity - 1 and terminated.
class BoundedText {
 public:
  // The second initializer reads m_out, so m_out must stay declared before m_room.
  BoundedText(LPWSTR out, int capacity)
      : m_out(out && capacity > 0 ? out : nullptr), m_room(m_out ? static_cast<size_t>(capacity) - 1 : 0) {}

  void Append(std::u16string_view part) {
    if (!m_out) return;
    // m_length never passes m_room, so the subtraction cannot wrap; once the buffer is full,
    // further parts add nothing.
    size_t length = std::min(part.size(), m_room - m_length);
    part.copy(m_out + m_length, length);
    m_length += length;
  }

  // At least width digits, zeros in front; a minus sign before them.
  void Digits(int value, size_t width) {
    // Filled from the end. The value 7 with width 2 puts '7' in slot 15 and '0' in slot 14, giving
    // "07". Padding stops at slot 1, which leaves slot 0 for a minus sign.
    char16_t digits[16];
    size_t start = sizeof(digits) / sizeof(digits[0]);
    bool negative = value < 0;
    // Negated as unsigned, because the lowest int has no positive counterpart.
    unsigned magnitude = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
      digits[--start] = static_cast<char16_t>(u'0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    size_t count = sizeof(digits) / sizeof(digits[0]) - start;
    for (; count < width && start > 1; ++count) digits[--start] = u'0';
    if (negative) digits[--start] = u'-';
    Append({digits + start, sizeof(digits) / sizeof(digits[0]) - start});
  }

  int Finish() {
    if (!m_out) return 0;
    m_out[m_length] = 0;
    return static_cast<int>(m_length);
  }

 private:
  LPWSTR m_out;
  size_t m_room;
  size_t m_length = 0;
};

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool IsTimeSeparator(char16_t c) { return c == u' ' || c == u':' || c == u'.' || c == u'-' || c == u'/'; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A number of minDigits to maxDigits digits at the front of the text, taken off it.
bool TakeNumber(std::u16string_view& rest, size_t minDigits, size_t maxDigits, int* value) {
  // Digits past maxDigits stay in the text: from "123-" with a limit of 2 it takes 12, and the
  // caller then finds '3' where it wants '-'. On failure neither rest nor value changes.
  size_t count = 0;
  int number = 0;
  while (count < rest.size() && count < maxDigits && IsDigit(rest[count])) number = number * 10 + (rest[count++] - u'0');
  if (count < minDigits) return false;
  rest.remove_prefix(count);
  *value = number;
  return true;
}

bool TakeChar(std::u16string_view& rest, char16_t c) {
  if (rest.empty() || rest.front() != c) return false;
  rest.remove_prefix(1);
  return true;
}

void SkipBlanks(std::u16string_view& rest) {
  while (!rest.empty() && (rest.front() == u' ' || rest.front() == u'\t')) rest.remove_prefix(1);
}

// The month must be 1 to 12, as it indexes the table. Century years are leap only when divisible
// by 400: February has 29 days in 2000 and 28 in 1900.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Gives 1, 0 or -1 by comparing, since a difference of two ints could overflow.
int Order(int a, int b) { return (a > b) - (a < b); }

}  // namespace

SHRAPI int ShrFormatDateTime(LPCWSTR templateText, LPWSTR out, int capacity) {
  static constexpr std::pair<std::u16string_view, std::u16string_view> kNames[] = {
      {u"[GENERAL]", u"yyyy-mm-dd"}, {u"[SHORTDATE]", u"yyyy-mm-dd"}, {u"[TIME]", u"hh:mm:ss"}};
  if (!templateText) return Finish(u"", out, capacity);
  try {
    std::u16string_view rest(templateText);
    std::u16string pattern;
    while (!rest.empty()) {
      bool named = false;
      for (auto [name, replacement] : kNames) {
        // Names match in exact case at any position, and what matches none is copied unit by unit:
        // "[TIME] x" becomes "hh:mm:ss x".
        if (rest.substr(0, name.size()) == name) {
          pattern += replacement;
          rest.remove_prefix(name.size());
          named = true;
          break;
        }
      }
      if (!named) {
        pattern += rest.front();
        rest.remove_prefix(1);
      }
    }
    return Finish(pattern, out, capacity);
  } catch (const std::bad_alloc&) {
    return Finish(u"", out, capacity);
  }
}

SHRAPI int ShrFormatFileTime(const ShrTime* time, LPCWSTR pattern, LPWSTR out, int capacity) {
  if (!time || !pattern) return Finish(u"", out, capacity);
  // Written straight into the caller's buffer: listings format two texts per entry.
  BoundedText text(out, capacity);
  std::u16string_view p(pattern);
  // Tells minutes from months. In "yyyy-mm-dd hh:mm:ss" the first "mm" follows a year and is the
  // month, the second follows the hour and is the minute. In "mm:ss" the following second decides.
  bool afterHour = false;
  for (size_t i = 0; i < p.size();) {
    // Pattern letters count in either case, but the default branch copies from p itself, so
    // literal text keeps its case.
    char16_t letter = Lower(p[i]);
    size_t run = 1;
    while (i + run < p.size() && Lower(p[i + run]) == letter) ++run;
    // A minute is an "m" run after an hour or before a second.
    size_t next = i + run;
    while (next < p.size() && IsTimeSeparator(p[next])) ++next;
    bool beforeSecond = next < p.size() && Lower(p[next]) == u's';
    switch (letter) {
      case u'y':
        // For a stored year of 124, four or more letters give "2024" and fewer give "24".
        if (run >= 4)
          text.Digits(time->year + 1900, 4);
        else
          text.Digits((time->year + 1900) % 100, 2);
        break;
      case u'm':
        text.Digits((afterHour || beforeSecond) ? time->minute : time->month + 1, run >= 2 ? 2 : 1);
        break;
      case u'd':
        text.Digits(time->day, run >= 2 ? 2 : 1);
        break;
      case u'h':
        text.Digits(time->hour, run >= 2 ? 2 : 1);
        break;
      case u's':
        text.Digits(time->second, run >= 2 ? 2 : 1);
        break;
      default:
        text.Append(p.substr(i, run));
        break;
    }
    // Other letters and separators leave the flag alone, so an "m" run stays a minute until the
    // next year or day.
    if (letter == u'h')
      afterHour = true;
    else if (letter == u'y' || letter == u'd')
      afterHour = false;
    i += run;
  }
  return text.Finish();
}

namespace shr {
bool ReadClockSource(ShrTime* out);
}

SHRAPI void ShrGetLocalTime(ShrTime* out) {
  if (!out) return;
  // A true return means out is already filled; the system clock is read only otherwise.
  if (shr::ReadClockSource(out)) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // std::tm has the same year and month bases as ShrTime, so the fields are copied unchanged.
  localtime_r(&now, &local);
  *out = {local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// Takes "yyyy-m-d", optionally followed by "h:m" or "h:m:s". "2024-2-29 7:05" gives year 124,
// month 1, day 29, hour 7, minute 5, second 0. out is written only on success.
SHRAPI BOOL ShrParseDateTime(LPCWSTR textIn, ShrTime* out) {
  if (!textIn || !out) return FALSE;
  std::u16string_view rest(textIn);
  SkipBlanks(rest);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!TakeNumber(rest, 4, 4, &year) || !TakeChar(rest, u'-') || !TakeNumber(rest, 1, 2, &month) ||
      !TakeChar(rest, u'-') || !TakeNumber(rest, 1, 2, &day))
    return FALSE;
  // The month is tested first, so DaysInMonth is never called with one outside its table.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return FALSE;
  SkipBlanks(rest);
  if (!rest.empty()) {
    if (!TakeNumber(rest, 1, 2, &hour) || !TakeChar(rest, u':') || !TakeNumber(rest, 1, 2, &minute)) return FALSE;
    // Seconds may be left out and are then 0, but a colon after the minutes must be followed by a
    // number.
    if (TakeChar(rest, u':') && !TakeNumber(rest, 1, 2, &second)) return FALSE;
    SkipBlanks(rest);
    if (!rest.empty() || hour > 23 || minute > 59 || second > 59) return FALSE;
  }
  *out = {year - 1900, month - 1, day, hour, minute, second};
  return TRUE;
}

SHRAPI int ShrCompareTime(const ShrTime* first, const ShrTime* second) {
  // A null time sorts before a real one, and two nulls are equal.
  if (!first || !second) return Order(first != nullptr, second != nullptr);
  const int a[] = {first->year, first->month, first->day, first->hour, first->minute, first->second};
  const int b[] = {second->year, second->month, second->day, second->hour, second->minute, second->second};
  // Runs from year down to second, so the first field that differs decides.
  for (size_t i = 0; i < 6; ++i)
    if (int order = Order(a[i], b[i])) return order;
  return 0;
}
