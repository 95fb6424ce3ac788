// entry_listing_line.cpp - the line of one entry that the entry dialogs' directory walk adds to a list box.
#include <qxshr190/dates.h>

#include <ctime>
#include <string>

#include "entrydialogs/records/entry_records.h"

namespace {

constexpr size_t kLongestListedName = 259;
constexpr int kListingDateCapacity = 121;

// Sources of projects, pipelines and queries sort under their entries' letters.
void RewriteListedSourceSuffix(std::u16string& line, size_t nameStart) {
  size_t dot = line.rfind(u'.');
  if (dot == std::u16string::npos || dot < nameStart || line.compare(dot + 1, 2, u"sr") != 0 ||
      line.size() < dot + 4)
    return;
  std::u16string_view replacement;
  switch (line[dot + 3]) {
    case u'j':
      replacement = u"jjj";
      break;
    case u'p':
      replacement = u"pip";
      break;
    case u'q':
      replacement = u"qry";
      break;
    default:
      return;
  }
  line.replace(dot + 1, std::u16string::npos, replacement);
}

ShrTime ListingTimeOf(LONG modified) {
  ShrTime time{};
  if (modified <= 0) {
    ShrGetLocalTime(&time);
    return time;
  }
  std::time_t seconds = modified;
  std::tm local{};
  localtime_r(&seconds, &local);
  time = {local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  return time;
}

// The time in the pattern, appended to the line.
void AppendListingTime(std::u16string& line, const ShrTime& time, LPCWSTR pattern) {
  WCHAR buffer[kListingDateCapacity];
  int length = ShrFormatFileTime(&time, pattern ? pattern : u"", buffer, kListingDateCapacity);
  line.append(buffer, static_cast<size_t>(length));
}

void AppendListingSize(std::u16string& line, unsigned long size) {
  char16_t digits[24];
  size_t start = sizeof(digits) / sizeof(digits[0]);
  do {
    digits[--start] = static_cast<char16_t>(u'0' + size % 10);
    size /= 10;
  } while (size);
  line.append(digits + start, sizeof(digits) / sizeof(digits[0]) - start);
}

// The date and time of the last entry listed: the entries of a library mostly share their times (all those
// saved in one batch), and the local time and its two texts cost more than the rest of the line.
struct ListedTimes {
  LONG modified = 0;
  std::u16string datePattern, timePattern;
  std::u16string text;  // the date, a space, the time
};

void AppendListingTimes(std::u16string& line, LONG modified, LPCWSTR datePattern, LPCWSTR timePattern) {
  thread_local ListedTimes last;
  std::u16string_view date = text::View(datePattern), time = text::View(timePattern);
  // Without a time of its own an entry shows the present one, which is never kept.
  if (modified <= 0 || modified != last.modified || date != last.datePattern || time != last.timePattern) {
    const ShrTime when = ListingTimeOf(modified);
    std::u16string text;
    AppendListingTime(text, when, datePattern);
    text += u' ';
    AppendListingTime(text, when, timePattern);
    if (modified <= 0) {
      line += text;
      return;
    }
    last.modified = modified;
    last.datePattern.assign(date);
    last.timePattern.assign(time);
    last.text = std::move(text);
  }
  line += last.text;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int PL_UtilLibEntryListExt(const ShrEntryListRecordEx* entry,
                                                                             void* context) {
  auto* list = static_cast<EntryListContext*>(context);
  if (!entry || !list) return 0;
  try {
    // Any length: a long name and comment must not be cut. Built in place, in a buffer that the lines of a
    // listing share; a mark of 0 ends the line there, as a formatted %c would.
    std::u16string_view name = text::View(entry->name).substr(0, kLongestListedName);
    std::u16string_view comment = text::View(entry->comment);
    thread_local std::u16string line;
    line.clear();
    line.reserve(name.size() + comment.size() + 64);
    line += u' ';  // the kind letter, known once the suffix is rewritten
    line += name;
    RewriteListedSourceSuffix(line, 1);
    size_t dot = line.rfind(u'.');
    if (dot != std::u16string::npos && dot > 0 && dot + 1 < line.size()) line[0] = line[dot + 1];
    line += u" (";
    line += entry->mark;
    line += u") (";
    AppendListingSize(line, entry->size);
    line += u") ";
    AppendListingTimes(line, entry->modifiedTime, list->dateFormat, list->timeFormat);
    line += u' ';
    line += comment;
    return SendMessageW(list->listWindow, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str())) >= 0 ? 1 : 0;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}
