// property_texts.h - the texts the property pages show: the suffixes of an entry kind, an entry's time stamp,
// the file page's date line on the 12-hour clock and a long location shortened around "...".
#pragma once

#include <windows.h>

#include <string>

namespace qxlib {

// The source suffix of an entry kind and its compiled suffix (empty when the kind has no compiled entry).
struct PropertySuffixes {
  const char16_t* source;
  const char16_t* compiled;
};
PropertySuffixes EntryPropertySuffixes(LONG kindCode);

// An entry's time stamp (seconds since 1970, read as a local time) in the IDE's "[SHORTDATE] [TIME]".
std::u16string EntryStampText(LONG seconds);

// "mm/dd/yyyy h:mm:ss AM" of a local time, with the texts 30549 ("AM") and 30550 ("PM").
std::u16string FilePropertyDateText(const SYSTEMTIME& local);

// The location as its first segments, "..." and its last segments, below `limit` characters together
// (the ends alone when even they are longer); a location of at most `limit` characters is kept.
std::u16string ShortenLocation(const std::u16string& location, size_t limit);

}  // namespace qxlib
