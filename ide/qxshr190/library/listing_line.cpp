// listing_line.cpp - the line a library listing writes for one entry.
#include "library/listing_line.h"

#include <ctime>

#include "qxshr190/dates.h"

namespace shr {
namespace {

std::u16string Formatted(const ShrTime& time, LPCWSTR pattern) {
  WCHAR buffer[128];
  // A null pattern is passed on as an empty text. The returned length, not a search for the
  // terminator, sets how much of the buffer is kept.
  int length = ShrFormatFileTime(&time, pattern ? pattern : u"", buffer, 128);
  return std::u16string(buffer, static_cast<size_t>(length));
}

}  // namespace

char16_t ListingMarker(std::u16string_view name) {
  static constexpr std::pair<std::u16string_view, char16_t> kKinds[] = {
      {u"apl", u'a'}, {u"gto", u'd'}, {u"fun", u'f'}, {u"jjj", u'j'}, {u"men", u'm'}, {u"pip", u'p'},
      {u"qry", u'q'}, {u"str", u's'}, {u"udo", u'u'}, {u"win", u'w'}, {u"xxy", u'x'}};
  size_t dot = name.find_last_of(u'.');
  // A dot at the very end counts as no suffix: "Log" and "Log." both give "L", in the name's own
  // case, and an empty name gives a space.
  if (dot == std::u16string_view::npos || dot + 1 == name.size()) return name.empty() ? u' ' : name[0];
  std::u16string suffix = text::ToLower(name.substr(dot + 1));
  if (suffix.size() == 3 && suffix.compare(0, 2, u"sr") == 0) return u's';
  // Only "gto" has a letter other than its own first one, so "d_main.GTO" gives "d".
  for (auto [kind, letter] : kKinds)
    if (suffix == kind) return letter;
  // Never empty here, since a name ending in its dot has returned above.
  return suffix[0];
}

std::u16string ListingLine(const ShrEntryListRecordEx& record, LPCWSTR datePattern, LPCWSTR timePattern) {
  std::time_t seconds = record.modifiedTime > 0 ? record.modifiedTime : std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The fields go over as std::tm counts them, years from 1900 and months from 0: March 2024 is
  // 124 and 2.
  ShrTime time{local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  std::u16string name(text::View(record.name));
  std::u16string line(1, ListingMarker(name));
  line += name;
  line += u" (";
  // A zero mark is written as a space, which keeps the column one character wide.
  line += record.mark ? record.mark : u' ';
  line += u") (";
  line += text::FromUtf8(std::to_string(record.size));
  line += u") ";
  line += Formatted(time, datePattern);
  line += u' ';
  line += Formatted(time, timePattern);
  line += u' ';
  line += text::View(record.comment);
  return line;
}

}  // namespace shr
