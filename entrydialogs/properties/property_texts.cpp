// property_texts.cpp - the texts the property pages show.
#include "entrydialogs/properties/property_texts.h"

#include <qxshr190/dates.h>
#include <win/text.h>

#include <algorithm>
#include <ctime>

#include "framework/module_instance.h"

namespace qxlib {
namespace {

// Turns raw values into the text of the property pages: a kind code into two suffixes, a time into
// a date line, a long path into one with its middle cut out. The functions keep no state and can
// be called in any order. Entry stamps follow the pattern that ShrFormatDateTime delivers, while
// file dates have a fixed month/day/year layout and take only their AM or PM text from the
// module's strings.
constexpr UINT kAmTextId = 30549;
constexpr UINT kPmTextId = 30550;
constexpr size_t kLocationMax = 259;

std::u16string PropertyString(UINT id) {
  char16_t buffer[64] = {};
  int length = LoadStringW(ModuleInstance(), id, buffer, 64);
  // LoadStringW returns 0 for a string it cannot load, which gives an empty text here.
  return std::u16string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace

PropertySuffixes EntryPropertySuffixes(LONG kindCode) {
  switch (kindCode) {
    case 0: return {u"sra", u"apl"};
    case 1:
    case 25:  // a report is stored as a Gridlet
      return {u"srd", u"gto"};
    case 2: return {u"srf", u"fun"};
    case 7: return {u"srm", u"men"};
    case 9: return {u"srs", u"str"};
    case 15: return {u"sru", u"udo"};
    case 26: return {u"srq", u""};
    case 34: return {u"srp", u""};
    case 35: return {u"srj", u""};
    case 36: return {u"srx", u"xxy"};
    default: return {u"srw", u"win"};
  }
}

std::u16string EntryStampText(LONG seconds) {
  WCHAR pattern[64] = {};
  ShrFormatDateTime(u"[SHORTDATE] [TIME]", pattern, 64);
  std::time_t stamp = seconds;
  std::tm local{};
  localtime_r(&stamp, &local);
  // The tm fields go over unchanged, with years counted from 1900 and months from 0: March 2024 is
  // passed as 124 and 2.
  ShrTime time{local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  WCHAR shown[128] = {};
  int length = ShrFormatFileTime(&time, pattern, shown, 128);
  return std::u16string(shown, static_cast<size_t>(std::max(length, 0)));
}

std::u16string FilePropertyDateText(const SYSTEMTIME& local) {
  unsigned hour = local.wHour;
  // Taken before the hour is changed: 12 stays 12 and 13 becomes 1, and both are still PM.
  bool afternoon = hour >= 12;
  if (hour > 12) hour -= 12;
  if (hour == 0) hour = 12;  // midnight's hour is 12 AM, not 0
  std::u16string half = PropertyString(afternoon ? kPmTextId : kAmTextId);
  const char16_t* format =
      hour < 10 ? u"%.2u/%.2u/%.4u %.1u:%.2u:%.2u %s" : u"%.2u/%.2u/%.4u %.2u:%.2u:%.2u %s";
  return text::Format(format, unsigned{local.wMonth}, unsigned{local.wDay}, unsigned{local.wYear}, hour,
                      unsigned{local.wMinute}, unsigned{local.wSecond}, half.c_str());
}

std::u16string ShortenLocation(const std::u16string& location, size_t limit) {
  if (location.size() <= limit) return location;
  if (location.size() > kLocationMax) limit = std::min(limit, kLocationMax);
  size_t begin = location.find(u'\\');        // the beginning is [0, begin)
  size_t end = location.rfind(u'\\');         // the end is [end, size)
  // With fewer than two backslashes there is no middle to drop, so the location comes back whole
  // even when it exceeds the limit.
  if (begin == std::u16string::npos || begin >= end) return location;
  size_t room = limit > 3 ? limit - 3 : 0;
  auto fits = [&](size_t b, size_t e) { return b + (location.size() - e) < room; };
  // The end and the beginning grow by one segment in turn, and the first side that cannot grow
  // stops both. With limit 16, room is 13 and C:\aaa\bbb\ccc\dd starts as "C:" and "\dd". The end
  // grows to "\ccc\dd" (2 + 7 = 9); the beginning would become "C:\aaa" (6 + 7 = 13, not below
  // 13), so the result is C:...\ccc\dd.
  for (bool growEnd = true;; growEnd = !growEnd) {
    if (growEnd) {
      size_t next = location.rfind(u'\\', end - 1);
      if (next == std::u16string::npos || next <= begin || !fits(begin, next)) break;
      end = next;
    } else {
      size_t next = location.find(u'\\', begin + 1);
      if (next == std::u16string::npos || next >= end || !fits(next, end)) break;
      begin = next;
    }
  }
  return location.substr(0, begin) + u"..." + location.substr(end);
}

}  // namespace qxlib
