// entry_listing_line.cpp - the line of one entry that the entry dialogs' directory walk adds to a list box.
#include <qxshr190/dates.h>

#include <ctime>
#include <string>

#include "entrydialogs/records/entry_records.h"

namespace {

constexpr size_t kLongestListedName = 259;
constexpr int kListingDateCapacity = 121;

// Sources of projects, pipelines and queries sort under their entries' letters.
void RewriteListedSourceSuffix(std::u16string& name) {
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos || name.compare(dot + 1, 2, u"sr") != 0 || name.size() < dot + 4) return;
  std::u16string_view replacement;
  switch (name[dot + 3]) {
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
  name.replace(dot + 1, std::u16string::npos, replacement);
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

std::u16string FormatListingTime(const ShrTime& time, LPCWSTR pattern) {
  WCHAR buffer[kListingDateCapacity] = {};
  ShrFormatFileTime(&time, pattern ? pattern : u"", buffer, kListingDateCapacity);
  return buffer;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int PL_UtilLibEntryListExt(const ShrEntryListRecordEx* entry,
                                                                             void* context) {
  auto* list = static_cast<EntryListContext*>(context);
  if (!entry || !list) return 0;
  try {
    std::u16string name(text::View(entry->name).substr(0, kLongestListedName));
    RewriteListedSourceSuffix(name);
    size_t dot = name.rfind(u'.');
    WCHAR letter = dot != std::u16string::npos && dot + 1 < name.size() ? name[dot + 1] : u' ';
    // Any length: a long name and comment must not be cut.
    std::u16string line = text::Format(u"%c%s (%c) (%lu)", letter, name.c_str(), entry->mark,
                                       static_cast<unsigned long>(entry->size));
    ShrTime time = ListingTimeOf(entry->modifiedTime);
    line += u' ';
    line += FormatListingTime(time, list->dateFormat);
    line += u' ';
    line += FormatListingTime(time, list->timeFormat);
    line += u' ';
    line += entry->comment;
    return SendMessageW(list->listWindow, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str())) >= 0 ? 1 : 0;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}
